/*
 * Drives a needle drawing from the UI clock and from layout attributes. tickFrame advances the
 * needle and asks for a repaint once it has moved far enough from where it was last painted;
 * onPaint records that position, which closes the loop. Colours are resolved during painting, when
 * the cache asks for it.
 */
#include "zraudio/widgets/zr_needle_meter.h"

#include "zr/layout/layout_inflate.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>

namespace zr {

namespace {
// The longest step the ballistics get at once: after a stall of 2 on the clock, the needle still
// advances by just 0.25.
constexpr double kMaxFrameGap = 0.25;
constexpr float kRepaintTravel = 0.25f;
} // namespace

ZRNeedleMeter::ZRNeedleMeter() { drawing.majorTicks = {0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 20.0f}; }

ZRNeedleMeter::~ZRNeedleMeter() = default;

void ZRNeedleMeter::tickFrame() {
    const double now = ZRSystem::getTime();
    // The first call has no earlier time to measure from, so the needle jumps to its value instead
    // of swinging there.
    if (lastStep < 0.0) {
        drawing.snapTo(drawing.getValue());
        lastStep = now;
        invalidate();
        return;
    }
    const double dt = std::min(now - lastStep, kMaxFrameGap);
    // Skipped when the clock stood still or went back; lastStep follows the clock either way.
    if (dt > 0.0) drawing.tick(float(dt));
    lastStep = now;
    // Compared with the painted needle, not the previous frame, so slow movement adds up: three
    // frames of 0.1 travel reach 0.3 and repaint.
    if (drawing.tipTravel(drawing.getNeedle(), paintedNeedle) >= kRepaintTravel) invalidate();
}

void ZRNeedleMeter::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    drawing.setBounds(0.0f, 0.0f, float(rect.w), float(rect.h));
}

void ZRNeedleMeter::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // A missing child node leaves its settings alone. Within a range node a missing end keeps
        // its present value, while ballistics and sweep fall back to the fixed numbers given here.
        if (ZRNode* range = node->getNode("range"))
            drawing.setRange(range->getValueFloat("min", drawing.rangeMin(), logger),
                             range->getValueFloat("max", drawing.rangeMax(), logger));
        if (ZRNode* ballistics = node->getNode("ballistics"))
            drawing.setBallistics(ballistics->getValueFloat("rise-ms", 120.0f, logger),
                                  ballistics->getValueFloat("fall-ms", 380.0f, logger));
        if (ZRNode* sweep = node->getNode("sweep"))
            drawing.setSweepDeg(sweep->getValueFloat("start-deg", -38.0f, logger),
                                sweep->getValueFloat("end-deg", 38.0f, logger));
        // Unlike the child nodes, these two are written on every inflate, so leaving them out
        // resets them to false and 1.
        drawing.reversed = node->getValueBool("reversed", false, logger);
        drawing.minorTicks = node->getValueInt("minor-ticks", 1, logger);
        const qk::ImmutableString label = node->getValueString("label", {}, logger);
        if (!label.empty()) drawing.label = label;
        const qk::ImmutableString unit = node->getValueString("unit", {}, logger);
        if (!unit.empty()) drawing.unit = unit;
    }
    ZRWidget::onInflate(info);
}

void ZRNeedleMeter::resolveColors(const PaintProps& props) {
    const qk::Color text(props.textColor);
    NeedleMeter& m = drawing;
    // Face, rim, needle and pivot offer the meter's present colour as fallback, which after the
    // first pass is the last one resolved; tick and text offer the widget's text colour.
    m.faceColor = cssVarColor(*this, "--zr-needle-meter-face", m.faceColor);
    m.bezelColor = cssVarColor(*this, "--zr-needle-meter-rim", m.bezelColor);
    m.tickColor = cssVarColor(*this, "--zr-needle-meter-tick", text);
    m.textColor = cssVarColor(*this, "--zr-needle-meter-text", text);
    m.needleColor = cssVarColor(*this, "--zr-needle-meter-needle", m.needleColor);
    m.hubColor = cssVarColor(*this, "--zr-needle-meter-pivot", m.hubColor);
}

void ZRNeedleMeter::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    drawing.font = getFont();
    drawing.setBounds(0.0f, 0.0f, float(rect.w), float(rect.h));
    paintedNeedle = drawing.getNeedle();
    if (colorCache.refresh(*this, props)) resolveColors(props);
    drawing.draw(*list);
}

} // namespace zr
