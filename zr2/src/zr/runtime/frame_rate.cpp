/*
 * Keeps a running average over a ring of frame durations, and separately paints a small text box
 * in a corner of a widget. The painted figures come from ZRSystem, not from a FrameRate object.
 * Painting measures the text first, since the box size decides where a right or bottom corner
 * places it.
 */
#include "zr/runtime/frame_rate.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/render_stats.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

void FrameRate::frame(double dt) {
    // The slot at next holds the oldest duration, or 0 until the ring has filled, so the sum stays
    // current without a rescan. This must come before the slot is overwritten.
    sum += dt - samples[next];
    samples[next] = dt;
    next = (next + 1) % kSamples;
    if (count < kSamples) ++count;
    // count is at least 1 by now. After frames of 0.01 and 0.03 s the average is 0.04 / 2 = 0.02,
    // which fps() turns into 50.
    average = sum / count;
}

namespace {

constexpr qk::Color kBoxColor(0x96000000u);
constexpr uint32_t kTextFlags = 17;

// The overlay's text: frames per second and the frame time while frames
// come continuously, else a digit that steps with each painted frame.
void frameRateText(char (&text)[32]) {
    if (ProcessFrameState::instance().continuousRepaint)
        qk::snPrintf(text, sizeof(text), "fps %.1f\t (%.2f ms)", double(ZRSystem::getRenderStats().framesPerSecond),
                     ZRSystem::getRenderDeltaTime() * 1000.0);
    else
        qk::snPrintf(text, sizeof(text), "%d", int(ZRSystem::getFrameId() % 10));
}

} // namespace

void drawFrameRate(DrawList* list, const ZRWidget* widget, FrameRatePosition position, qk::Vec2T<int> inset) {
    if (list == nullptr || widget == nullptr) return;
    FontPtr font = const_cast<ZRWidget*>(widget)->getFont();
    if (!font) return;
    char text[32];
    frameRateText(text);
    const qk::DimensionConverter conv = widget->dimConv();
    const qk::Vec2T<int> px = conv.dipToPx(inset);
    // One pixel of padding scaled by the DPI ratio and never below 1: 144 over 96 gives 1.5,
    // rounded to 2. A zero source DPI would divide by zero, so it takes 1 directly.
    const int pad = conv.srcDpi == 0 ? 1 : std::max(1, int(std::lround(double(conv.dstDpi) / conv.srcDpi)));
    const TextPaintConfig config = FontStash::makeTextConfig(font, qk::Color(0xFFFFFFFFu), kTextFlags);
    qk::RectT<float> bounds;
    FontStash::textBounds(config, {0.0f, 0.0f}, text, bounds);
    const float boxW = bounds.w + float(2 * pad), boxH = bounds.h + float(2 * pad);
    const float width = float(widget->getRect().w), height = float(widget->getRect().h);
    const bool right = position == FrameRatePosition::TopRight || position == FrameRatePosition::BottomRight;
    const bool bottom = position == FrameRatePosition::BottomLeft || position == FrameRatePosition::BottomRight;
    // With width 200, inset 10 and a box of 50, the right-hand x is 140.
    const float x = right ? width - float(px.x) - boxW : float(px.x);
    const float y = bottom ? height - float(px.y) - boxH : float(px.y);
    // Filled before the text is drawn, so that the text lies on top.
    list->fillQuad(x, y, boxW, boxH, kBoxColor);
    FontStash::drawText(list, config, {x + float(pad), y + float(pad)}, text);
}

void drawFrameRate(DrawList* list, const Viewport* viewport, FrameRatePosition position, qk::Vec2T<int> inset) {
    // A null root is caught by the widget overload.
    if (viewport != nullptr) drawFrameRate(list, viewport->root, position, inset);
}

} // namespace zr
