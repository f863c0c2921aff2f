/*
 * Carries the value of one property row between the property and the editor's controls.
 * assignProperty() binds the row and has the controls filled; typed reads and writes end in
 * readRaw() and writeRaw(), which choose between direct access and the item source's tree walk. A
 * write marks the editor busy, invalidates a widget target and reports to the item source; a text
 * entry adds one final report when typing ends. The enumeration and flag classes translate
 * positions and keyword bits to whole values on top of this.
 */
#include "zr/model/property/property_editor_base.h"

#include "zr/resource/property/property_value_types.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

bool holdsOrContains(const ZRWidget* self, const ZRWidget* widget) {
    return widget != nullptr && (widget == self || self->isAncestorOf(widget));
}

} // namespace

// The earlier state is read before the flag is set, so scopes can nest: an inner one leaves the
// editor busy and the outermost clears the mark.
PropertyEditorBase::BusyScope::BusyScope(PropertyEditorBase& editor)
    : editor(editor), wasBusy(editor.getFlag(wflag::kEventsSuspended)) {
    editor.setFlag(wflag::kEventsSuspended, true);
}

PropertyEditorBase::BusyScope::~BusyScope() { editor.setFlag(wflag::kEventsSuspended, wasBusy); }

PropertyEditorBase::PropertyEditorBase() : ZRBoxLayout(LayoutAxis::X) {}

void PropertyEditorBase::assignProperty(const PropertyContext& context, int row) {
    int32_t handle = -1;
    // The handle is found through the item source and row handle, so both must be set before this
    // call; 0xFFFF stands for no row.
    if (itemSource != nullptr && rowHandle != 0xFFFF) handle = itemSource->getPropertyTree().getData(rowHandle).metadataHandle;
    if (rowContext == context && rowNumber == row && metadataHandle == handle) return;
    rowContext = context;
    rowNumber = row;
    metadataHandle = handle;
    // Controls take their new state without transitions.
    AnimationBlocker blocker(true);
    onPropertyAssigned();
    updateFromProperty();
}

PropertyTreeNode PropertyEditorBase::getTreeNode() const {
    if (itemSource == nullptr) return {};
    return itemSource->nodeOf(rowHandle);
}

void PropertyEditorBase::keepTypedName(const qk::ImmutableString& name) {
    if (PropertyTreeNode node = getTreeNode(); node.isValid()) node.data().typedName = name;
}

bool PropertyEditorBase::isEditing() const {
    if (isBusy()) return true;
    // Focus alone is not editing: until the editor has set a value there is no input to lose, and
    // a refresh may go ahead.
    if (!valueSet) return false;
    return holdsOrContains(this, getCapturedWidget()) || holdsOrContains(this, getFocusedWidget());
}

void PropertyEditorBase::notifyPropertyValueWasSet(bool intermediate) {
    valueSet = true;
    if (itemSource != nullptr) itemSource->editorHasSetPropertyValue(getTreeNode(), intermediate);
}

bool PropertyEditorBase::readRaw(void* out, bool effective) const {
    if (!hasTarget()) return false;
    PropertyBase::GetValueData request{out, effective};
    if (readsDeepNested()) return itemSource->treeWalkAccess(getTreeNode(), PropertyBase::GetValue, &request);
    return rowContext.property->directAccess(rowContext, PropertyBase::GetValue, &request);
}

void PropertyEditorBase::writeRaw(const void* value, bool intermediate) {
    if (!hasTarget()) return;
    valueSet = true;
    // The scope lasts through the report below, so a refresh set off by it finds isEditing() true.
    BusyScope busy(*this);
    // A write hands over the value pointer itself, where a read passes a GetValueData request; the
    // shared access call takes a non-const pointer for both.
    void* data = const_cast<void*>(value);
    if (readsDeepNested()) itemSource->treeWalkAccess(getTreeNode(), PropertyBase::SetValue, data);
    else rowContext.property->directAccess(rowContext, PropertyBase::SetValue, data);
    invalidateTarget();
    notifyPropertyValueWasSet(intermediate);
}

// The field must outlive the entry, whose destructor unregisters from it.
PropertyEditorBase::TextEntry::TextEntry(PropertyEditorBase& editor, ZRWidget& field) : editor(editor), field(field) {
    field.addListener(this);
}

PropertyEditorBase::TextEntry::~TextEntry() { field.removeListener(this); }

void PropertyEditorBase::TextEntry::commit() {
    if (!pending) return;
    // Cleared first, so Enter followed by loss of focus reports once. No value is written here:
    // the intermediate write has already stored it, and this report marks it final.
    pending = false;
    // An editor on its way out no longer knows whether its row still holds.
    if (editor.isDying() || !editor.hasTarget()) return;
    BusyScope busy(editor);
    editor.invalidateTarget();
    editor.notifyPropertyValueWasSet(false);
}

void PropertyEditorBase::TextEntry::onEditorEvent(const WidgetEvent& event) {
    // Plain keys reach the editor too, before their character is typed:
    // only Enter and keys with a command modifier end the entry.
    constexpr ModifierKeys kCommandKeys = modifier::kCtrl | modifier::kAlt | modifier::kSuper;
    // Ctrl+S ends the entry, while a plain or shifted S does not.
    const bool endsEntry =
        event.type == EventType::Shortcut ||
        (event.type == EventType::KeyDown && (event.key == Key::Enter || (event.modifierKeys & kCommandKeys) != 0));
    if (endsEntry) commit();
}

void PropertyEditorBase::TextEntry::onWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason) {
    if (widget == &field && !focused) commit();
}

void PropertyEditorBase::invalidateTarget() {
    // The target pointer is untyped, so the cast below holds for the Widget kind alone.
    if (rowContext.targetType != PropertyContext::Widget || rowContext.target == nullptr) return;
    static_cast<ZRWidget*>(rowContext.target)->invalidate();
}

void PropertyEditorBase::setStandardControlLayout(ZRWidget* control, bool withWidth) {
    control->setGravity(Gravity(13));
    if (!withWidth) return;
    LayoutParams params;
    params.minWidth = 20;
    params.prefWidth = 150;
    params.maxWidth = 150;
    control->setLayoutParams(params);
}

const VirtualEnumInfoI* PropertyEditorEnumBase::getEnumInfo() const {
    const auto* property = typedCast<EnumPropertyBase>(rowContext.property);
    return property != nullptr ? property->getEnumInfo() : nullptr;
}

int PropertyEditorEnumBase::getPropertyValueEnumIndex() const {
    const VirtualEnumInfoI* info = getEnumInfo();
    std::optional<long long> value = getPropertyValue(false);
    if (info == nullptr || !value) return -1;
    return info->getIndexFromValue(*value);
}

void PropertyEditorEnumBase::setPropertyValueEnumIndex(int index, bool intermediate) {
    const VirtualEnumInfoI* info = getEnumInfo();
    // An index outside the enumeration, such as the -1 from getPropertyValueEnumIndex(), writes
    // nothing.
    if (rowContext.property == nullptr || info == nullptr || index < 0 || index >= info->count()) return;
    setPropertyValue(info->getValueFromIndex(index), intermediate);
}

std::optional<long long> PropertyEditorFlagItemBase::flagMask() const {
    const auto* property = typedCast<EnumPropertyBase>(rowContext.property);
    const VirtualEnumInfoI* info = property != nullptr ? property->getEnumInfo() : nullptr;
    if (info == nullptr || itemSource == nullptr || rowHandle == 0xFFFF) return std::nullopt;
    const int flag = itemSource->getPropertyTree().getData(rowHandle).flagIndex;
    if (flag >= info->count()) return std::nullopt;
    return info->getValueFromIndex(flag);
}

bool PropertyEditorFlagItemBase::getPropertyValueFlag() const {
    std::optional<long long> mask = flagMask();
    std::optional<long long> value = getPropertyValue(false);
    // With value 5, mask 4 counts as set (4 & ~5 = 0) and mask 6 does not (6 & ~5 = 2).
    return mask && value && (*mask & ~*value) == 0;
}

void PropertyEditorFlagItemBase::setPropertyValueFlag(bool on) {
    std::optional<long long> mask = flagMask();
    std::optional<long long> value = getPropertyValue(false);
    if (!mask || !value) return;
    // Bits outside the mask are kept: from 5, mask 2 on gives 7 and mask 4 off gives 1. Keywords
    // that share bits affect each other: mask 3 off turns 5 into 4, which also unsets keyword 1.
    setPropertyValue(on ? (*value | *mask) : (*value & ~*mask), false);
}

} // namespace zr
