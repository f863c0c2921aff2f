#pragma once

#include "zr/controls/zr_button.h"
#include "zr/model/property/property_editor_base.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

// Edits a path held in a String row. Besides typing (each change written
// as an intermediate value, the entry ending with one final write), the
// path can come from the system's file chooser behind the "..." button or
// from a file dragged onto the field.
class PropertyEditorFile : public PropertyEditorMappedBaseT<qk::ImmutableString> {
    ZR_TYPED_OBJECT(PropertyEditorFile, PropertyEditorMappedBaseT<qk::ImmutableString>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::String;
    static constexpr bool kEditsFlagItems = false;

    PropertyEditorFile();
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;

    ZREditField& getField() { return field; }
    ZRButton& getBrowseButton() { return browse; }
    // What the dialog's choice does: the normalised path is written.
    void applyChosenPath(const qk::ImmutableString& path);

private:
    void openDialog();
    bool onDragEvent(const WidgetEvent& event);

    ZRBoxLayout row;
    ZREditField field;
    ZRButton browse;
    TextEntry entry{*this, field};
};

} // namespace zr
