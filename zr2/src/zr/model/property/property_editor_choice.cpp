/*
 * Connects three choice editors to their properties: a check box for one flag keyword, a combo box
 * for an enum, and a row of toggle buttons for an enum. Values flow in through updateFromProperty,
 * which sets the control inside a BusyScope, and out through onEvent, which writes the new value
 * when its own control reports Changed and hands other events to ZRBoxLayout. The enum editors
 * also prepare their choices in onPropertyAssigned, which has to come before updateFromProperty so
 * that the current index has something to select.
 */
#include "zr/model/property/property_editor_choice.h"

#include "zr/resource/property/property_value_types.h"
#include "zr/controls/zr_icon.h"
#include "zr/layout/layout_enums.h"

namespace zr {

// ---- Flag items -----------------------------------------------------------------

PropertyEditorFlagItemCheckbox::PropertyEditorFlagItemCheckbox() {
    setStandardControlLayout(&control, false);
    addChildRelative(&control, WidgetZRel::Before, nullptr);
}

void PropertyEditorFlagItemCheckbox::updateFromProperty() {
    BusyScope busy(*this);
    control.setValue(getPropertyValueFlag() ? 1 : 0);
}

bool PropertyEditorFlagItemCheckbox::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed || event.target != &control) return ZRBoxLayout::onEvent(event);
    setPropertyValueFlag(control.getValue() != 0);
    return true;
}

// ---- Drop-down --------------------------------------------------------------------

PropertyEditorEnumDropdown::PropertyEditorEnumDropdown() {
    setStandardControlLayout(&combo, true);
    combo.setTextAlign(TextAlign::Left);
    combo.addCSSClass(makeZRID("property"));
    addChildRelative(&combo, WidgetZRel::Before, nullptr);
}

// The combo box points at enumSource, a member of this same object, so the link is cut while both
// are still alive.
PropertyEditorEnumDropdown::~PropertyEditorEnumDropdown() { combo.setSource(nullptr); }

void PropertyEditorEnumDropdown::onPropertyAssigned() {
    BusyScope busy(*this);
    const VirtualEnumInfoI* info = getEnumInfo();
    // Without an enum description there is nothing to list, and the keywords of an earlier
    // property must not stay on offer.
    if (info == nullptr) {
        combo.setSource(nullptr);
        return;
    }
    enumSource.setEnumInfo(*info);
    combo.setSource(&enumSource);
}

void PropertyEditorEnumDropdown::updateFromProperty() {
    BusyScope busy(*this);
    combo.setValue(getPropertyValueEnumIndex());
}

bool PropertyEditorEnumDropdown::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed || event.target != &combo) return ZRBoxLayout::onEvent(event);
    // The event decides whether this write is intermediate or final; the segmented editor below
    // writes final values only.
    setPropertyValueEnumIndex(combo.getValue(), isIntermediate(event));
    return true;
}

// ---- Segments -----------------------------------------------------------------------

PropertyEditorEnumSegmented::PropertyEditorEnumSegmented()
    : PropertyEditorEnumSegmented(std::span<const qk::ImmutableString>()) {}

PropertyEditorEnumSegmented::PropertyEditorEnumSegmented(std::span<const qk::ImmutableString> icons) {
    // Icons are matched by enumeration index, hidden keywords included: entry 2 belongs to keyword
    // 2 even if keyword 1 gets no button.
    for (const qk::ImmutableString& icon : icons) iconClasses.push_back(icon);
    setSpacing(0);
    setMainAxisDistribution(LayoutDistribution::EqualAvailable);
    setIgnoreMaxMain(true);
    addCSSClass(makeZRID("property-segments"));
    setStandardControlLayout(this, true);
}

void PropertyEditorEnumSegmented::buildSegments() {
    const VirtualEnumInfoI* info = getEnumInfo();
    // Buttons are kept when the enum type is the one they were built for, so moving to another row
    // of that type costs no rebuild. A null description also leaves them as they are.
    if (info == nullptr || info->typeIdentity() == builtFor) return;
    for (ZRButton* button : segments) delete button;
    segments.clear();
    segmentIndexes.clear();
    builtFor = info->typeIdentity();
    const qk::Vec2T<int> minSize = dimConv().dipToPx(qk::Vec2T<int>{16, 16});
    for (int i = 0; i < info->count(); ++i) {
        // Hidden keywords get no button, so button position and enumeration index can differ: with
        // indexes 0, 1 and 2 and 1 hidden, segmentIndexes becomes {0, 2}.
        if (!info->getShowInEditor(i)) continue;
        auto* button = new ZRButton();
        button->setToggleMode(true);
        button->setIsFocusable(false);
        button->setGravity(Gravity::All);
        button->addCSSClass(makeZRID("property-segment"));
        LayoutParams params;
        params.minWidth = minSize.x;
        params.minHeight = minSize.y;
        params.maxWidth = 10000;
        button->setLayoutParams(params);
        const qk::ImmutableString keyword(info->getKeywordFromIndex(i));
        // The icon list may be shorter than the enum or hold empty entries; such keywords show
        // their text instead. With an icon, the keyword moves to the tooltip.
        if (size_t(i) < iconClasses.size() && !iconClasses[size_t(i)].empty()) {
            auto* icon = new ZRIcon();
            icon->setCSSClassString(qk::ImmutableString(std::string(iconClasses[size_t(i)].view()) +
                                                        " property-segment-icon"));
            icon->setIgnoreInput(true);
            button->getContentRoot()->addChildRelative(icon, WidgetZRel::Before, nullptr);
            if (auto* box = typedCast<ZRBoxLayout>(button->getContentRoot()))
                box->setMainAxisAlign(MainAxisAlign::Center);
            button->setTooltipText(keyword);
        } else {
            button->setText(keyword);
        }
        addChildRelative(button, WidgetZRel::Before, nullptr);
        // Both arrays grow together, so segments[k] stands for enumeration index
        // segmentIndexes[k]; updateFromProperty and onEvent rely on this pairing.
        segments.push_back(button);
        segmentIndexes.push_back(i);
    }
}

void PropertyEditorEnumSegmented::onPropertyAssigned() {
    if (rowContext.property != nullptr) buildSegments();
}

void PropertyEditorEnumSegmented::updateFromProperty() {
    BusyScope busy(*this);
    const int current = getPropertyValueEnumIndex();
    // At most one button ends up on, because each index is stored once. If the current index has
    // no button, as with a hidden keyword, all are turned off.
    for (size_t k = 0; k < segments.size(); ++k) segments[k]->setValue(segmentIndexes[k] == current ? 1 : 0);
}

bool PropertyEditorEnumSegmented::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed) return ZRBoxLayout::onEvent(event);
    size_t k = 0;
    while (k < segments.size() && segments[k] != event.target) ++k;
    if (k == segments.size()) return ZRBoxLayout::onEvent(event);
    // Clicking the button that is already on toggles it to 0, so nothing is written and the update
    // below turns it on again. Clicking another one writes its index, and the update turns the old
    // one off.
    if (segments[k]->getValue() != 0 && rowContext.property != nullptr)
        setPropertyValueEnumIndex(segmentIndexes[k], false);
    // The row always shows exactly the current value's button.
    clearValueSetMark();
    updateFromProperty();
    return true;
}

} // namespace zr
