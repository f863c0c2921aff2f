#pragma once

#include "vg/damage_tracker.h"

#include <array>
#include <vector>

namespace zr {

// Which parts of a window's back buffer to copy from the kept picture before
// a swap. The picture's changes of the last few frames are remembered: a back
// buffer last shown n swaps ago lacks the changes of those n frames, a kept
// one (n = 1) only this frame's. Boxes the window system lost are copied
// again in the frame they are reported, and handed to the swap with the rest.
class PresentRegion {
public:
    // Frames whose changes are remembered; an older back buffer is copied whole.
    static constexpr int kFramesKept = 4;
    // More boxes than this in one present become the box around them.
    static constexpr size_t kMostBoxes = 8;

    // The picture changed there in this frame.
    void changed(const vg::PixelRect& box);
    // The window lost its pixels there.
    void lost(const vg::PixelRect& box);
    // Nothing of the back buffer can be trusted (a new surface or size).
    void forget();
    // Whether the next present copies the whole window.
    bool presentsWhole() const { return wholeNext; }
    // The boxes the picture changed in this frame so far.
    const std::vector<vg::PixelRect>& changedBoxes() const { return frameBoxes; }
    // Ends the frame: the boxes (top left origin, inside width by height) to
    // copy into a back buffer of that age (0: unknown contents).
    const std::vector<vg::PixelRect>& present(int age, int width, int height);

private:
    void add(std::vector<vg::PixelRect>& into, const vg::PixelRect& box) const;

    std::vector<vg::PixelRect> frameBoxes;
    std::vector<vg::PixelRect> lostBoxes;
    // Changes of the frames before, newest at `newest`.
    std::array<std::vector<vg::PixelRect>, kFramesKept> history;
    int newest = 0;
    int remembered = 0;
    bool wholeNext = true;
    std::vector<vg::PixelRect> result;
};

} // namespace zr
