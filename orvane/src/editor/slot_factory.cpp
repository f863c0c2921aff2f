/*
 * Builds the widget for a panel slot from the slot's role, options and attributes in the SVG text.
 * slotFactory picks a maker by role, then gives whatever it made the same focus, background,
 * class, ID and tooltip settings. A null return means that the slot gets no widget from here. The
 * functions keep no state of their own; the instance, processor and poll list come in through
 * SlotFactoryUser.
 */
#include "editor/slot_factory.h"

#include "editor/orv_cap.h"
#include "editor/orv_keys.h"
#include "editor/orv_slider.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "qk/string/number_text.h"
#include "zr/file/zr_id.h"
#include "zra/core/plugin_instance.h"

#include <string>

namespace orvane {

namespace {

// Reads the leading decimal digits: "41|44" gives 41, while an empty text or "-3" gives 0.
int leadingInt(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Stopping past 100000 keeps v at 1000009 or less, so a long run of digits cannot overflow
        // the int.
        if (v > 100000) break;
    }
    return v;
}

// "a,b": two numbers with a comma between them, as the panel's travel
// attribute holds its two ends.
bool readPair(std::string_view text, double& a, double& b) {
    const size_t first = qk::readNumber(text, a);
    if (first == 0 || first >= text.size() || text[first] != ',') return false;
    return qk::readNumber(text.substr(first + 1), b) > 0;
}

zr::ZRWidget* makeKeys(const SlotFactoryUser& u, const zra::SvgSlot& slot) {
    int lowest = 41, count = 44;
    keyboardRange(slot.options.view(), lowest, count);
    auto* keys = new OrvKeys(lowest, count);
    keys->setInstance(u.instance);
    keys->setProcessor(u.processor);
    if (u.framePoll) keys->attachPoll(u.framePoll);
    return keys;
}

zr::ZRWidget* makeSlider(const SlotFactoryUser& u, const zra::SvgSlot& slot, int paramIndex) {
    const std::string id(slot.id.view());
    const bool horizontal = zra::slotAttr(u.svgText, id, "orient") == "h";
    const std::string travel = zra::slotAttr(u.svgText, id, "travel");
    double a = 0, b = 0;
    const double extent = horizontal ? slot.w : slot.h;
    // Checked before the new below, so a refused slot leaks nothing; the negated test also turns
    // away a NaN extent.
    if (!readPair(travel, a, b) || !(extent > 0)) return nullptr;
    const double origin = horizontal ? slot.x : slot.y;
    auto* slider = new OrvSlider();
    slider->horizontal = horizontal;
    // The ends swap: a vertical slot at y = 100, 200 high, with travel "120,280" gets travelMin
    // 0.9 and travelMax 0.1.
    slider->travelMin = (b - origin) / extent;
    slider->travelMax = (a - origin) / extent;
    const std::string_view colour = slot.options.view();
    slider->capColor = colour == "yellow" ? kCapYellow : colour == "blue" ? kCapBlue : colour == "black" ? kCapBlack : kCapRed;
    slider->black = colour == "black";
    slider->param = &paramDefs()[paramIndex];
    slider->defaultValue = slider->param->defaultValue;
    const bool above = (!horizontal && slot.id.view() != "tune") || colour == "yellow";
    slider->readoutSide = above ? 1 : 2;
    slider->volume = slot.id.view() == "volume";
    return slider;
}

zr::ZRWidget* makeCap(const SlotFactoryUser& u, const zra::SvgSlot& slot, bool radio) {
    auto* cap = new OrvCap();
    const std::string_view shape = slot.options.view();
    cap->shape = shape == "square" ? OrvCap::Square : shape == "square-red" ? OrvCap::SquareRed : OrvCap::Round;
    cap->kind = radio ? OrvCap::Radio : OrvCap::Toggle;
    if (radio) cap->radioValue = leadingInt(zra::slotAttr(u.svgText, slot.id.view(), "index"));
    return cap;
}

} // namespace

void keyboardRange(std::string_view options, int& lowest, int& count) {
    const size_t bar = options.find('|');
    lowest = leadingInt(options.substr(0, bar));
    // Text without a bar gives count 0 here, which the test below turns into 44: "36" yields 36
    // and 44, "36|61" yields 36 and 61.
    count = bar == std::string_view::npos ? 0 : leadingInt(options.substr(bar + 1));
    if (lowest < 1) lowest = 41;
    if (count < 1) count = 44;
}

zr::ZRWidget* slotFactory(void* user, const zra::SvgSlot& slot, int paramIndex) {
    if (user == nullptr) return nullptr;
    const SlotFactoryUser& u = *static_cast<const SlotFactoryUser*>(user);
    const std::string_view role = slot.role.view();
    zr::ZRWidget* made = nullptr;
    // Tested ahead of the index check, since a keyboard slot needs no parameter; makeSlider relies
    // on that check when it indexes paramDefs().
    if (role == "keyboard")
        made = makeKeys(u, slot);
    else if (paramIndex < 0 || paramIndex >= kNumParams)
        return nullptr;
    else if (role == "slider")
        made = makeSlider(u, slot, paramIndex);
    else if (role == "toggle" || role == "radio")
        made = makeCap(u, slot, role == "radio");
    if (made == nullptr) return nullptr;
    made->setIsFocusable(false);
    made->setPaintNoBackground(true);
    made->addCSSClass(zr::makeZRID("orv-controls"));
    made->setID(zr::makeZRID(slot.id.view()));
    const std::string_view tip = paramTooltip(paramIndex);
    if (!tip.empty()) made->setTooltipText(qk::ImmutableString(tip));
    return made;
}

} // namespace orvane
