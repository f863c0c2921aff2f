#pragma once

#include "zr/layout/zr_box_layout.h"
#include "zr/model/property/property_tree.h"
#include "zr/resource/property/property_kind.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <optional>

namespace zr {

class ItemSource;
class PropertyTreeItemSource;

// The widget in the Value cell of one property row. It reads the row's
// value into its controls and writes changes back through the row's
// property, then tells the item source. While it fills its controls from
// code or writes, its event-block flag is set, so the Changed events its
// own controls raise stop at the editor and cause no write-back.
//
// UI thread only.
class PropertyEditorBase : public ZRBoxLayout {
    ZR_TYPED_OBJECT(PropertyEditorBase, ZRWidget)

public:
    PropertyEditorBase();

    // Binds the editor to a row; nothing happens when context, row and
    // metadata handle are what it already has.
    void assignProperty(const PropertyContext& context, int row);
    PropertyTreeNode getTreeNode() const;
    // The user is working in it: a refresh would overwrite their input.
    bool isEditing() const;
    // For editors that changed the value other than through setPropertyValue.
    void notifyPropertyValueWasSet(bool intermediate);

    virtual void setItemSource(ItemSource* source) { (void)source; }
    virtual void onPropertyAssigned() {}
    virtual void updateFromProperty() = 0;

    // Set by the item source when it builds or reuses the editor.
    void setPropertySource(PropertyTreeItemSource* source) { itemSource = source; }
    PropertyTreeItemSource* getPropertySource() const { return itemSource; }
    void setRowHandle(uint16_t handle) { rowHandle = handle; }
    uint16_t getRowHandle() const { return rowHandle; }
    void setRowContext(const PropertyContext& context) { rowContext = context; }
    const PropertyContext& getRowContext() const { return rowContext; }
    void setRowNumber(int row) { rowNumber = row; }
    int getRowNumber() const { return rowNumber; }
    void setMetadataHandle(int32_t handle) { metadataHandle = handle; }
    int32_t getMetadataHandle() const { return metadataHandle; }
    bool hasSetValue() const { return valueSet; }
    bool isBusy() const { return getFlag(wflag::kEventsSuspended); }

protected:
    // Sets the busy mark for its lifetime and restores the earlier state.
    class BusyScope {
    public:
        explicit BusyScope(PropertyEditorBase& editor);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        PropertyEditorBase& editor;
        bool wasBusy;
    };

    // Typing in one of the editor's text fields. The editor writes each
    // change as an intermediate value; the entry ends with one final write
    // when Enter or a shortcut reaches the editor from the field (before the
    // shortcut runs further up, so a save finds the value written) or when
    // the field loses the focus. The resource editor writes its text for
    // that final write only: a typed word is one undo step there.
    class TextEntry : public WidgetListener {
    public:
        TextEntry(PropertyEditorBase& editor, ZRWidget& field);
        ~TextEntry() override;
        TextEntry(const TextEntry&) = delete;
        TextEntry& operator=(const TextEntry&) = delete;

        // The editor has written a typed value as an intermediate one.
        void typed() { pending = true; }
        // The final write of the row's current value, once per entry.
        void commit();
        // For every event that reaches the editor; it is never consumed.
        void onEditorEvent(const WidgetEvent& event);

    private:
        void onWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason reason) override;

        PropertyEditorBase& editor;
        ZRWidget& field;
        bool pending = false;
    };

    // No property or target: reads give nothing and writes do nothing.
    bool hasTarget() const { return rowContext.property != nullptr && rowContext.target != nullptr; }
    bool readsDeepNested() const { return rowContext.isDeepNested() && itemSource != nullptr; }
    bool showsEffective() const {
        return rowContext.property != nullptr && (rowContext.property->hints & HintShowEffective) != 0;
    }
    // The row's value into out (of the property's mapped type); false when
    // there is none.
    bool readRaw(void* out, bool effective) const;
    // The tree-walk or direct write of an untyped value, then the report.
    void writeRaw(const void* value, bool intermediate);
    void clearValueSetMark() { valueSet = false; }
    // Keeps the text an Id value is about to be written from on the row.
    void keepTypedName(const qk::ImmutableString& name);
    void invalidateTarget();
    // The inner control's usual shape: gravity left, top and bottom and
    // the width 20/150/150 in design units.
    static void setStandardControlLayout(ZRWidget* control, bool withWidth);
    static bool isIntermediate(const WidgetEvent& event) { return event.inProgress || event.pending; }

    PropertyContext rowContext;
    PropertyTreeItemSource* itemSource = nullptr;
    int32_t rowNumber = -1;
    uint16_t rowHandle = 0xFFFF;
    int32_t metadataHandle = -1;
    bool valueSet = false;
};

// The typed side of an editor: reads and writes the row's value as MappedT.
template <class MappedT>
class PropertyEditorMappedBaseT : public PropertyEditorBase {
    ZR_TYPED_OBJECT(PropertyEditorMappedBaseT<MappedT>, PropertyEditorBase)

public:
    std::optional<MappedT> getPropertyValue(bool effective) const {
        MappedT value{};
        if (!readRaw(&value, effective)) return std::nullopt;
        return value;
    }
    void setPropertyValue(const MappedT& value, bool intermediate) { writeRaw(&value, intermediate); }
};

// Shared by the enumeration editors (values are 64-bit).
class PropertyEditorEnumBase : public PropertyEditorMappedBaseT<long long> {
    ZR_TYPED_OBJECT(PropertyEditorEnumBase, PropertyEditorMappedBaseT<long long>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Enum;
    static constexpr bool kEditsFlagItems = false;

    // Position of the value in the enum information, -1 when there is none.
    int getPropertyValueEnumIndex() const;
    void setPropertyValueEnumIndex(int index, bool intermediate);
    const VirtualEnumInfoI* getEnumInfo() const;
};

// Shared by the editors of one keyword of a flags property.
class PropertyEditorFlagItemBase : public PropertyEditorMappedBaseT<long long> {
    ZR_TYPED_OBJECT(PropertyEditorFlagItemBase, PropertyEditorMappedBaseT<long long>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Flags;
    static constexpr bool kEditsFlagItems = true;

    // All bits of the row's keyword are set in the value.
    bool getPropertyValueFlag() const;
    void setPropertyValueFlag(bool on);

private:
    std::optional<long long> flagMask() const;
};

} // namespace zr
