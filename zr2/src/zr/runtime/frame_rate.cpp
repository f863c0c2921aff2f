#include "zr/runtime/frame_rate.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

void FrameRate::frame(double dt) {
    sum += dt - samples[next];
    samples[next] = dt;
    next = (next + 1) % kSamples;
    if (count < kSamples) ++count;
    average = sum / count;
}

namespace {

constexpr double kFrame60 = 1.0 / 60.0;
constexpr float kGraphHeight = 40.0f;
constexpr float kPadding = 2.0f;

qk::Color barColor(double dt) {
    if (dt <= kFrame60 * 1.05) return qk::Color(64, 192, 64);
    if (dt <= kFrame60 * 2.1) return qk::Color(224, 192, 48);
    return qk::Color(224, 48, 48);
}

} // namespace

void drawFrameRate(DrawList* list, qk::Vec2T<int> viewportSize, float scale, FrameRatePosition position,
                   qk::Vec2T<int> inset, const FrameRate& rate) {
    if (list == nullptr || !(scale > 0)) return;
    const float w = (FrameRate::kSamples + 2 * kPadding) * scale;
    const float h = (kGraphHeight + 2 * kPadding) * scale;
    const bool right = position == FrameRatePosition::TopRight || position == FrameRatePosition::BottomRight;
    const bool bottom = position == FrameRatePosition::BottomLeft || position == FrameRatePosition::BottomRight;
    const float x = right ? float(viewportSize.x) - w - float(inset.x) * scale : float(inset.x) * scale;
    const float y = bottom ? float(viewportSize.y) - h - float(inset.y) * scale : float(inset.y) * scale;
    list->fillQuad(x, y, w, h, qk::Color(0, 0, 0, 192));
    const float base = y + h - kPadding * scale;
    const float left = x + (kPadding + float(FrameRate::kSamples - rate.count)) * scale;
    for (int i = 0; i < rate.count; ++i) {
        const double dt = rate.sample(i);
        const float bar = float(std::clamp(dt / (2 * kFrame60), 0.0, 1.0)) * kGraphHeight * scale;
        if (bar > 0) list->fillQuad(left + float(i) * scale, base - bar, scale, bar, barColor(dt));
    }
}

} // namespace zr
