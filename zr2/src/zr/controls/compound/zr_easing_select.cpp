/*
 * Maps one easing number to two combo box rows and back. Values 1 to 3 are the curves without a
 * direction; from 4 on, each curve takes four consecutive values, one per direction. A pick in
 * either box reaches onEvent, which combines both rows with toEasing and calls setEasing; that
 * updates the boxes silently and then sends a single Changed event.
 */
#include "zr/controls/compound/zr_easing_select.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

// Row order is part of the arithmetic: the three curves without a direction come first, and the
// others follow in the order of their easing values.
constexpr const char* kCurveNames[] = {"Step", "Linear", "SmoothStep", "Quad",    "Cubic",   "Quart", "Quint",
                                       "Sine", "Expo",   "Circ",       "Elastic", "Back",    "Bounce"};
constexpr const char* kDirectionNames[] = {"Ease In", "Ease Out", "Ease In-Out", "Ease Out-In"};

void fill(ZRComboBox& box, std::span<const char* const> names) {
    for (const char* name : names)
        box.getItems().addStringItem(new StringItem(qk::ImmutableString(name), makeZRID(name)));
}

} // namespace

ZREasingSelect::ZREasingSelect() : ZRBoxLayout(LayoutAxis::X) {
    setGravity(Gravity::LeftRight);
    curve.setGravity(Gravity::LeftRight);
    direction.setGravity(Gravity::LeftRight);
    // Two pickers, not a run of text to select across.
    setFlag(wflag::kTextSelectPress, false);
    curve.setTextAlign(TextAlign::Left);
    direction.setTextAlign(TextAlign::Left);
    fill(curve, kCurveNames);
    fill(direction, kDirectionNames);
    // The field starts at 0, so value 2 counts as a change and selects Linear, with the direction
    // box disabled.
    setEasing(qk::Easing(2));
    addChildRelative(&curve, WidgetZRel::Before, nullptr);
    addChildRelative(&direction, WidgetZRel::Before, nullptr);
}

ZREasingSelect::~ZREasingSelect() {
    // The boxes are members and are destroyed before the base class destructor runs, so they must
    // leave the child list here.
    if (direction.getParent() == this) removeChild(&direction);
    if (curve.getParent() == this) removeChild(&curve);
}

int ZREasingSelect::toEasing(int c, int d) {
    if (unsigned(c) <= 2u) return c + 1;
    // Quad, row 3, with Ease In gives 12 + 0 - 8 = 4, and Bounce, row 12, with Ease Out-In gives
    // 48 + 3 - 8 = 43. An empty curve box, row -1, comes out negative and becomes 0, which
    // setEasing ignores.
    const int e = 4 * c + d - 8;
    return e < 0 ? 0 : (e > kLastEasing ? kLastEasing : e);
}

void ZREasingSelect::setEasing(qk::Easing e) {
    const int v = int(e);
    if (v < 1 || v > kLastEasing || e == easing) return;
    easing = e;
    {
        // The selectors' own Changed events stop here.
        const bool wasSuspended = getFlag(wflag::kEventsSuspended);
        setFlag(wflag::kEventsSuspended, true);
        if (v > 3) {
            // The reverse of toEasing: value 10 gives row 6 / 4 + 3 = 4, Cubic, and direction 10 %
            // 4 = 2, Ease In-Out.
            curve.selectIndex((v - 4) / 4 + 3, false);
            direction.selectIndex(v % 4, false);
            direction.setState(WidgetState::Disabled, false);
        } else {
            curve.selectIndex(v - 1, false);
            direction.selectIndex(-1, false);
            direction.setState(WidgetState::Disabled, true);
        }
        // The earlier state is put back instead of false, so a suspension by the caller outlasts
        // this call.
        setFlag(wflag::kEventsSuspended, wasSuspended);
    }
    WidgetEvent changed(EventType::Changed);
    changed.value = 0;
    invokeEvent(changed);
}

void ZREasingSelect::setValue(int v) { setEasing(qk::Easing(v < 0 ? 0 : (v > kLastEasing ? kLastEasing : v))); }

void ZREasingSelect::setTextAlign(TextAlign align) {
    curve.setTextAlign(align);
    direction.setTextAlign(align);
}

bool ZREasingSelect::onEvent(const WidgetEvent& e) {
    if (e.type != EventType::Changed || (e.target != &curve && e.target != &direction))
        return ZRBoxLayout::onEvent(e);
    int d;
    if (e.target == &direction) {
        d = direction.getValue() < 0 ? 1 : direction.getValue();
        lastDirection = d;
    } else {
        // Curves without a direction empty the direction box, so the last pick is kept apart.
        // After Cubic with Ease In-Out, going to Linear and back to Cubic gives 16 + 2 - 8 = 10
        // again.
        d = lastDirection < 0 ? 1 : lastDirection;
    }
    setEasing(qk::Easing(toEasing(curve.getValue(), d)));
    return true;
}

void ZREasingSelect::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        const qk::ImmutableString name = node->getValueString("easing", {}, inflateLogger(info));
        if (!name.empty()) {
            for (const EnumInfoEntry& entry : EnumInfoDef<qk::Easing>::kInfo) {
                // Hidden keywords are not accepted, and an unknown one leaves the easing as it
                // was.
                if ((entry.flags & EnumInfoEntry::Hidden) != 0 || entry.keyword != name.view()) continue;
                setEasing(qk::Easing(entry.value));
                break;
            }
        }
    }
    ZRBoxLayout::onInflate(info);
}

WidgetTypeProperties& ZREasingSelect::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRBoxLayout::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index;
        static auto easingProp =
            makeProperty("easing", &ZREasingSelect::setEasing, &ZREasingSelect::getEasing, "ZREasingSelect");
        describeLayoutProperty(built, easingProp, "Easing", "Easing function.");
        return built;
    }();
    return properties;
}

} // namespace zr
