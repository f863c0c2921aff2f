#pragma once

#include "zraudio/widgets/playback_meter_state.h"
#include "zr/graphics/render/draw_list.h"

namespace zr {

enum class HPlaybackMeterStyle : int32_t { Plain = 0, RMS = 1, Gradient = 2 };

// A level bar lying horizontally, drawn into bounds its owner gives it.
class HorizontalPlaybackMeter : public PlaybackMeterState {
public:
    HorizontalPlaybackMeter();

    void setBounds(float x, float y, float width, float height);
    void setMeterStyle(HPlaybackMeterStyle value) { PlaybackMeterState::setMeterStyle(int(value)); }
    void setShowOverload(bool on) { showOverload = on; }
    void setEnabled(bool on) { enabled = on; }

    // The bar's length for a level, in whole pixels.
    float sampleValueToWidth(float dB) const;
    GradientHandle createGradient(DrawList& list) const;

    void drawBackground(DrawList& list) const;
    void drawClippedIndicator(DrawList& list) const;
    void drawPeakMarkers(DrawList& list) const;
    void drawBarStyleDefault(DrawList& list) const;
    void drawBarStyleRMS(DrawList& list) const;
    void drawBarStyleGradient(DrawList& list) const;
    void drawMeterBar(DrawList& list) const;
    void draw(DrawList& list) const;

private:
    // The bar's length without the clip indicator's reserve.
    float barLength() const;
    float lengthOf(float dB) const;

    float x = 0, y = 0, width = 100, height = 6;
    bool showOverload = true;
    bool enabled = true;
};

} // namespace zr
