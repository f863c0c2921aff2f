/*
 * Feeds dB levels into two bar drawings, one horizontal and one vertical, and paints them with
 * colours resolved from CSS variables. Both constructors set a gradient style and share one preset
 * for range and peak interval. After that a new value goes straight to the drawing and a resize
 * moves its bounds. Painting refreshes the colour cache first, since the drawing reads its colours
 * from the state that the resolver fills.
 */
#include "zraudio/widgets/zr_playback_meters.h"

#include <cstdio>

namespace zr {

namespace {

// How a slot falls back when its variable is missing.
enum class Fallback { Current, Text, TextAlpha, BackgroundAlpha };

// One colour slot: its index into the state's colours, the last part of its variable name and what
// to use without that variable. The alpha counts only for the two alpha fallbacks, so the other
// rows leave it 0.
struct SlotVariable {
    int slot;
    const char* role;
    Fallback fallback;
    uint8_t alpha;
};

constexpr SlotVariable kSlotVariables[] = {
    {PlaybackMeterState::kBarDefault, "default", Fallback::Text, 0},
    {PlaybackMeterState::kGradientLow, "green", Fallback::Current, 0},
    {PlaybackMeterState::kGradientMid, "yellow", Fallback::Current, 0},
    {PlaybackMeterState::kGradientHigh, "red", Fallback::Current, 0},
    {PlaybackMeterState::kBackground, "background", Fallback::BackgroundAlpha, 0xB3},
    {PlaybackMeterState::kClipped, "clipped", Fallback::Current, 0},
    {PlaybackMeterState::kClipOff, "clip-off", Fallback::TextAlpha, 0x80},
    {PlaybackMeterState::kBarRMS, "rms", Fallback::TextAlpha, 0xCC},
    {PlaybackMeterState::kRMSOverlay, "rms-overlay", Fallback::Current, 0},
    {PlaybackMeterState::kPeakMarker, "peak-marker", Fallback::Current, 0},
};

// Computes the colour a slot gets when its variable is not set. For example "clip-off" becomes the
// text colour at alpha 0x80, about half opaque, while "green" keeps what the slot already holds.
qk::Color fallbackFor(const SlotVariable& v, qk::Color current, const PaintProps& props) {
    switch (v.fallback) {
    case Fallback::Text: return qk::Color(props.textColor);
    case Fallback::TextAlpha: return withAlpha(qk::Color(props.textColor), v.alpha);
    case Fallback::BackgroundAlpha: return withAlpha(qk::Color(props.fillColor), v.alpha);
    case Fallback::Current: break;
    }
    return current;
}

qk::RectT<float> floatRect(const qk::RectT<int>& r) { return {float(r.x), float(r.y), float(r.w), float(r.h)}; }

// What both meter widgets start from: a 600 ms recent peak over -60..0 dB.
template <class Meter> void presetMeter(Meter& meter, const qk::RectT<int>& padding) {
    meter.setRecentPeakInterval(600);
    meter.setMinDisplayedLevel(-60.0f);
    meter.setMaxDisplayedLevel(0.0f);
    const qk::RectT<float> r = floatRect(padding);
    meter.setBounds(r.x, r.y, r.w, r.h);
}

} // namespace

void resolvePlaybackMeterColors(const ZRWidget& widget, const PaintProps& props, const char* prefix,
                                PlaybackMeterState& state) {
    for (const SlotVariable& v : kSlotVariables) {
        char name[64];
        // With prefix "hpmeter" and role "peak-marker" this gives "--zr-hpmeter-peak-marker", 24
        // characters. A much longer prefix would be cut at 63 characters and name a different
        // variable.
        std::snprintf(name, sizeof name, "--zr-%s-%s", prefix, v.role);
        qk::Color& slot = state.colors[size_t(v.slot)];
        // The slot is both input and output: its present colour is passed in as the fallback
        // before the result overwrites it.
        slot = cssVarColor(widget, name, fallbackFor(v, slot, props));
    }
}

// ---- Horizontal -----------------------------------------------------------------------

ZRHorizontalPlaybackMeter::ZRHorizontalPlaybackMeter() {
    drawing.setMeterStyle(HPlaybackMeterStyle::Gradient);
    drawing.setShowOverload(true);
    presetMeter(drawing, getPaddingRect());
}

ZRHorizontalPlaybackMeter::~ZRHorizontalPlaybackMeter() = default;

void ZRHorizontalPlaybackMeter::setValueDouble(double dB) {
    value = dB;
    drawing.setCurrentLevel(float(dB));
    invalidate();
}

void ZRHorizontalPlaybackMeter::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    // The padding rectangle follows the widget's size, so it is read again only after the base
    // class has handled the resize.
    const qk::RectT<float> r = floatRect(getPaddingRect());
    drawing.setBounds(r.x, r.y, r.w, r.h);
}

void ZRHorizontalPlaybackMeter::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    // The variables are looked up only when the cache reports a change, not on each paint.
    if (colorCache.refresh(*this, props)) resolvePlaybackMeterColors(*this, props, "hpmeter", drawing);
    drawing.draw(*list);
}

// ---- Vertical -------------------------------------------------------------------------

ZRVerticalPlaybackMeter::ZRVerticalPlaybackMeter() {
    drawing.setMeterStyle(VPlaybackMeterStyle::Gradient);
    drawing.setShowClippedInfo(true);
    presetMeter(drawing, getPaddingRect());
}

ZRVerticalPlaybackMeter::~ZRVerticalPlaybackMeter() = default;

void ZRVerticalPlaybackMeter::setValueDouble(double dB) {
    drawing.setCurrentLevel(float(dB));
    invalidate();
}

void ZRVerticalPlaybackMeter::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    const qk::RectT<float> r = floatRect(getPaddingRect());
    drawing.setBounds(r.x, r.y, r.w, r.h);
}

void ZRVerticalPlaybackMeter::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (colorCache.refresh(*this, props)) resolvePlaybackMeterColors(*this, props, "vpmeter", drawing);
    drawing.draw(*list);
}

} // namespace zr
