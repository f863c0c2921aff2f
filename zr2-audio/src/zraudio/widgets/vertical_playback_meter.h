#pragma once

#include "zraudio/widgets/playback_meter_state.h"
#include "zr/graphics/render/draw_list.h"

namespace zr {

enum class VPlaybackMeterStyle : int32_t { Plain = 0, RMS = 1, Gradient = 2 };

// Which corners of a rectangle are rounded.
enum class RoundedEdge : int { None = 0, Top = 1, Bottom = 2, All = 3 };

// A level bar standing vertically and growing upward, with a clip zone at
// its top, drawn into bounds its owner gives it. Nothing is rounded to
// whole pixels.
class VerticalPlaybackMeter : public PlaybackMeterState {
public:
    VerticalPlaybackMeter() = default;

    void setBounds(float x, float y, float width, float height);
    void setMeterStyle(VPlaybackMeterStyle value) { PlaybackMeterState::setMeterStyle(int(value)); }
    void setShowClippedInfo(bool on) { showClippedInfo = on; }
    void setOverloadHeight(int value) { overloadHeight = value; }

    float sampleValueToHeight(float dB) const;
    GradientHandle createGradient(DrawList& list) const;

    void drawBackground(DrawList& list) const;
    void drawClippedIndicator(DrawList& list) const;
    void drawPeakMarkers(DrawList& list) const;
    void drawBarStyleDefault(DrawList& list) const;
    void drawBarStyleRMS(DrawList& list) const;
    void drawBarStyleGradient(DrawList& list) const;
    void drawMeterBar(DrawList& list) const;
    void draw(DrawList& list) const;
    static void drawRoundedRect(DrawList& list, qk::Color color, float x, float y, float width, float height,
                                float radius, RoundedEdge edge);

private:
    float x = 0, y = 0, width = 20, height = 140;
    int overloadHeight = 4;
    bool showClippedInfo = true;
};

} // namespace zr
