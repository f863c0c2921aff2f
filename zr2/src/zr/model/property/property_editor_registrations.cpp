/*
 * Fills the editor database with the stock editors: generic entries, plus two that apply only
 * under a hint. The order of these calls does not affect the result, because a hinted entry beats
 * a generic one wherever it stands.
 */
#include "zr/model/property/property_editor_choice.h"
#include "zr/model/property/property_editor_color.h"
#include "zr/model/property/property_editor_file.h"
#include "zr/model/property/property_editor_number.h"
#include "zr/model/property/property_editor_text.h"
#include "zr/model/property/property_tree_item_source.h"

namespace zr {

// The default editor of each kind; Void, Multi and a flags property's own
// row keep a text cell.
void PropertyTreeItemSource::registerEditors() {
    editorDb.registerEditorType<PropertyEditorBoolCheckbox>();
    // The hint word must equal HintToggleSwitch exactly; a Bool row with any further hint bit set
    // gets the check box.
    editorDb.registerEditorType<PropertyEditorBoolToggleSwitch>({}, HintToggleSwitch);
    editorDb.registerEditorType<PropertyEditorString>();
    editorDb.registerEditorType<PropertyEditorFile>({}, HintFile);
    editorDb.registerEditorType<PropertyEditorId>();
    editorDb.registerEditorType<PropertyEditorFloatingPoint>();
    editorDb.registerEditorType<PropertyEditorInteger>();
    editorDb.registerEditorType<PropertyEditorEnumDropdown>();
    editorDb.registerEditorType<PropertyEditorFlagItemCheckbox>();
    editorDb.registerEditorType<PropertyEditorColor>();
}

} // namespace zr
