#pragma once

namespace zr {

// How long the pointer must rest on a gap before it lights up, and how long
// the light takes to come and go, in seconds.
struct GapHighlightTiming {
    double delay = 0.22;
    double fadeIn = 0.1;
    double fadeOut = 0.14;
};

// The fade of the lit gap, driven by the context's render time.
struct GapHighlightBlend {
    double armTime = 0;
    double lastTick = 0; // 0: no tick yet
    float amount = 0;    // 0 unlit .. 1 lit
    bool armed = false;  // the pointer rests on the gap
    GapHighlightTiming timing;

    // The pointer arrived; with restart the delay starts again from unlit.
    void arm(bool restart);
    // Lit at once, as when a drag begins.
    void grab();
    // Advances the fade to the current render time; true while more frames
    // are needed.
    bool tick(bool forceOn);
    bool tickAt(double now, bool forceOn);
};

} // namespace zr
