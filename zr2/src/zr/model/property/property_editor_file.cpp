/*
 * Edits a path in a text field that has a browse button inside it and accepts dropped files.
 * Chosen and dropped paths pass through FilePath, while typed text is written as it stands. A
 * dialog choice goes straight to the property; a drop goes through the field and then takes the
 * same route as typing.
 */
#include "zr/model/property/property_editor_file.h"

#include "zr/dragdrop/drag_drop.h"
#include "zr/file/file_path.h"
#include "zr/runtime/context_services.h"

namespace zr {

PropertyEditorFile::PropertyEditorFile() : row(LayoutAxis::X) {
    setStandardControlLayout(&row, true);
    field.addCSSClass(makeZRID("property"));
    setStandardControlLayout(&field, true);
    field.setGravity(Gravity::All);
    field.setFocusSelectAll(false);
    browse.setText(qk::ImmutableString("..."));
    browse.setGravity(Gravity(14));
    browse.addCSSClass(makeZRID("flat"));
    field.getContentRoot()->addChildRelative(&browse, WidgetZRel::Before, nullptr);
    row.addChildRelative(&field, WidgetZRel::Before, nullptr);
    addChildRelative(&row, WidgetZRel::Before, nullptr);
}

void PropertyEditorFile::updateFromProperty() {
    BusyScope busy(*this);
    if (std::optional<qk::ImmutableString> value = getPropertyValue(false)) {
        field.setText(*value, CaretPosBegin);
        return;
    }
    // With no value of its own, the row shows the effective path as a placeholder only; the text
    // itself stays empty.
    if (showsEffective()) {
        if (std::optional<qk::ImmutableString> effective = getPropertyValue(true)) field.setPlaceholderText(*effective);
    }
    field.setText(qk::ImmutableString(), CaretPosBegin);
}

void PropertyEditorFile::applyChosenPath(const qk::ImmutableString& path) {
    // This write is final at once, as a dialog choice has no typing left to finish.
    setPropertyValue(FilePath(path).text(), false);
}

void PropertyEditorFile::openDialog() {
    FileDialog dialog(FileDialogKind::Open);
    // The choice comes later; the editor may be gone by then.
    WidgetSafePtrT<PropertyEditorFile> self(this);
    // The callback holds its own copy of self, because the local one ends with openDialog.
    dialog.open(this, qk::Function<void(const qk::ImmutableString&)>([self](const qk::ImmutableString& path) {
                    if (PropertyEditorFile* editor = self.get()) editor->applyChosenPath(path);
                }));
}

bool PropertyEditorFile::onDragEvent(const WidgetEvent& event) {
    DragDrop* drag = DragDrop::fromEvent(event);
    switch (event.type) {
    case EventType::DragEnter:
    case EventType::DragOver:
        // DragOver can arrive many times during one drag, so the state is set only when it is not
        // already on.
        if (!field.hasState(WidgetState::DropTarget)) field.setState(WidgetState::DropTarget, true);
        if (drag != nullptr) drag->setAcceptedDropEffect(7);
        return true;
    case EventType::DragLeave: field.setState(WidgetState::DropTarget, false); return true;
    case EventType::DragDrop: {
        const std::vector<qk::ImmutableString>* files = drag != nullptr ? drag->getFileList() : nullptr;
        // The field reports the new text, and that writes it; a drop is a
        // whole entry.
        if (files != nullptr && !files->empty()) {
            // The row holds one path, so the first dropped file is used and the rest are ignored.
            // The text is set before the commit, which then ends the entry with the new path.
            field.setText(FilePath(files->front()).text(), CaretPosBegin);
            entry.commit();
        }
        // A drop clears the highlight itself, even when it brought no files, since the DragLeave
        // case does not run for this event.
        field.setState(WidgetState::DropTarget, false);
        return true;
    }
    default: return false;
    }
}

bool PropertyEditorFile::onEvent(const WidgetEvent& event) {
    entry.onEditorEvent(event);
    if (event.type == EventType::Click && event.target == &browse) {
        openDialog();
        return true;
    }
    if (event.type == EventType::Changed && event.target == &field) {
        // The text is not normalised here, so a half-typed path is not rewritten under the caret.
        setPropertyValue(field.getText(), true);
        entry.typed();
        return true;
    }
    if (isDragEventType(event.type)) return onDragEvent(event);
    return ZRBoxLayout::onEvent(event);
}

} // namespace zr
