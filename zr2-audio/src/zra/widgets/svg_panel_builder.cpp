/*
 * Turns the slots of a loaded panel document into child widgets tied to plugin parameters.
 * buildSvgPanel resolves each slot to a parameter id and index, offers the slot to the caller's
 * factory, and falls back to a widget chosen by role. Widgets that carry a paramId are left to
 * bind themselves; others with a parameter are bound through the editor context.
 * findParamsWithoutSvgControl resolves slots by the same route, so its answer agrees with what the
 * builder looks up.
 */
#include "zra/widgets/svg_panel_builder.h"

#include "zr/controls/zr_slider.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_check_box.h"
#include "zra/widgets/param_combo_box.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/param_knob.h"
#include "zraudio/widgets/zr_selector.h"

#include <algorithm>
#include <optional>
#include <string>

namespace zra {

namespace {

// These widget types take a paramId and connect to the parameter on their own, so the builder must
// not call ctx.bind for them as well.
bool bindsItself(const zr::ZRWidget* w) {
    return zr::typedCast<const ParamKnob>(w) != nullptr || zr::typedCast<const ParamCheckBox>(w) != nullptr ||
           zr::typedCast<const ParamComboBox>(w) != nullptr;
}

qk::RectT<double> slotRect(const SvgSlot& s) { return {s.x, s.y, s.w, s.h}; }

// The slot's own id stands in when it names no param. A negative result means that the keyword
// matched no parameter.
int64_t slotParamId(const PluginDescriptor& descriptor, const SvgSlot& slot) {
    return paramIdFromKeyword(descriptor, slot.param.empty() ? slot.id.view() : slot.param.view());
}

zr::ZRWidget* makeKnob(const SvgSlot& slot, int64_t id, const SvgPanelStyle& style, qk::RectT<double>& rect) {
    auto* knob = new ParamKnob();
    knob->paramId = id;
    if (style.proceduralKnobs) {
        knob->setProcedural(true);
        knob->setProceduralColors(style.knobStyle);
    }
    if (!slot.options.empty()) {
        const std::string_view o = slot.options.view();
        knob->setTooltipSide(o == "above"   ? zr::TooltipSide::Above
                             : o == "below" ? zr::TooltipSide::Below
                                            : zr::TooltipSide::Auto);
    }
    const double scale = style.knobScale > 0 ? style.knobScale : 1.0;
    // The knob is a centred square on the slot's shorter side. A 100 x 60 slot at (10, 20) with
    // scale 1 gives side 60 and the rect {30, 20, 60, 60}; a scale above 1 can reach past the
    // slot.
    const double side = std::min(slot.w, slot.h) * scale;
    rect = {slot.x + (slot.w - side) / 2, slot.y + (slot.h - side) / 2, side, side};
    return knob;
}

zr::ZRWidget* makeSelector(const SvgSlot& slot) {
    std::vector<std::string> pieces;
    const std::string_view o = slot.options.view();
    size_t start = 0;
    while (start <= o.size()) {
        // A missing bar counts as one at the end of the text, so the last piece is taken and start
        // then passes o.size(), which ends the loop. Empty pieces are dropped: "A||B" gives A and
        // B.
        const size_t bar = std::min(o.find('|', start), o.size());
        if (bar > start) pieces.emplace_back(o.substr(start, bar - start));
        start = bar + 1;
    }
    if (pieces.empty()) return nullptr;
    std::vector<const char*> labels;
    // The labels point into the strings of pieces, so pieces must not grow or go away until
    // setOptions has run.
    for (const std::string& p : pieces) labels.push_back(p.c_str());
    auto* selector = new zr::ZRSelector();
    selector->setOptions(labels.data(), int(labels.size()));
    const bool row = slot.w >= slot.h;
    selector->setHorizontalFirst(row);
    // A slot at least as wide as it is tall gets one row with a column per label; a taller one
    // gets a single column.
    selector->setColumns(row ? int(labels.size()) : 1);
    return selector;
}

// The builder's own widget for a slot with a parameter; null for roles it
// does not know. bindNow is set for widgets that do not bind themselves.
zr::ZRWidget* makeByRole(const SvgSlot& slot, int64_t id, const SvgPanelStyle& style, qk::RectT<double>& rect,
                         bool& bindNow) {
    const std::string_view role = slot.role.view();
    rect = slotRect(slot);
    bindNow = false;
    if (role == "knob") return makeKnob(slot, id, style, rect);
    if (role == "combo") {
        auto* combo = new ParamComboBox();
        combo->paramId = id;
        return combo;
    }
    if (role == "toggle") {
        auto* box = new ParamCheckBox();
        box->paramId = id;
        return box;
    }
    if (role == "vslider" || role == "hslider") {
        auto* slider = new zr::ZRSlider();
        slider->setAxis(role == "vslider" ? zr::LayoutAxis::Y : zr::LayoutAxis::X);
        bindNow = true;
        return slider;
    }
    if (role == "selector") {
        zr::ZRWidget* selector = makeSelector(slot);
        // Without labels there is no selector, and so nothing to bind.
        bindNow = selector != nullptr;
        return selector;
    }
    return nullptr;
}

} // namespace

int slotParamIndex(const PluginDescriptor& descriptor, const SvgSlot& slot) {
    const int64_t id = slotParamId(descriptor, slot);
    return id >= 0 ? paramIndexFromId(descriptor, id) : -1;
}

SvgPanel* buildSvgPanel(const EditorContext& ctx, const qk::ImmutableString& path, const SvgPanelStyle& style,
                        SvgSlotFactory factory, void* user) {
    auto* panel = new SvgPanel();
    if (!panel->load(path, style)) {
        delete panel;
        return nullptr;
    }
    const PluginDescriptor* descriptor = ctx.instance != nullptr ? ctx.instance->descriptor : nullptr;
    // The scope lasts until the function returns, so the factory and the widget constructors below
    // all run inside it. It stays empty when there is no plugin instance.
    std::optional<ScopedParamDescriptor> scope;
    if (descriptor != nullptr) scope.emplace(descriptor);
    const std::vector<SvgSlot>& slots = panel->slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const SvgSlot& slot = slots[i];
        const int64_t id = descriptor != nullptr ? slotParamId(*descriptor, slot) : -1;
        // An index of 0 or more implies that descriptor is not null. Without a descriptor each
        // slot gets -1, and then only the factory can supply widgets.
        const int index = id >= 0 ? paramIndexFromId(*descriptor, id) : -1;
        if (factory != nullptr) {
            if (zr::ZRWidget* made = factory(user, slot, index)) {
                // A factory widget fills the whole slot, without the square fitting that makeKnob
                // does.
                panel->placeChild(made, slotRect(slot));
                panel->setSlotWidget(i, made);
                if (index >= 0 && !bindsItself(made)) ctx.bind(made, uint32_t(index));
                continue;
            }
        }
        if (index < 0) continue;
        // makeByRole sets this rect before anything else; it equals the slot except for knobs,
        // which get their centred square.
        qk::RectT<double> rect;
        bool bindNow = false;
        zr::ZRWidget* made = makeByRole(slot, id, style, rect, bindNow);
        if (made == nullptr) continue;
        panel->placeChild(made, rect);
        panel->setSlotWidget(i, made);
        if (bindNow) ctx.bind(made, uint32_t(index));
    }
    return panel;
}

int findParamsWithoutSvgControl(const SvgPanel& panel, const PluginDescriptor& descriptor,
                                std::vector<uint16_t>& out) {
    out.clear();
    // One flag per parameter, so several slots that resolve to the same parameter count once.
    std::vector<bool> controlled(descriptor.numParams, false);
    for (const SvgSlot& slot : panel.slots()) {
        const int index = slotParamIndex(descriptor, slot);
        if (index >= 0 && index < int(controlled.size())) controlled[size_t(index)] = true;
    }
    for (uint16_t i = 0; i < descriptor.numParams; ++i) {
        const uint32_t flags = descriptor.params[i].flags;
        if ((flags & (ParamDef::kBypass | ParamDef::kHidden)) != 0 || controlled[i]) continue;
        out.push_back(i);
    }
    return int(out.size());
}

} // namespace zra
