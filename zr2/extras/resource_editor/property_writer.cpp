/*
 * Mirrors each source range the serializer removes or inserts into the document's text engine,
 * through its caret and selection. The first change of an update notes where the undo list stands,
 * and the end of the update chains everything recorded since into one step.
 */
#include "resource_editor/property_writer.h"

#include "resource_editor/resource_editor_data.h"

namespace zr {

PropertyWriter::PropertyWriter(qk::DimensionConverter converter, ResourceEditorData& document)
    : PropertySerializer(converter), document(document) {
    lineBreak = document.crlfLineBreaks ? std::string_view("\r\n") : std::string_view("\n");
    nodePredicate = [&document](ZRNode* node) { return document.getWidgetFromNode(node) != nullptr; };
}

void PropertyWriter::recordUndoStart() {
    // Later changes of the same update keep the first mark, or the undo step would lose its
    // beginning.
    if (undoRecorded) return;
    undoStart = uint32_t(document.undoRedo.undos.size());
    undoRecorded = true;
}

void PropertyWriter::onContentRemoved(int start, int end) {
    recordUndoStart();
    TextOfs from, to;
    if (!document.textOfsSetGlobalOfs(from, start, true) || !document.textOfsSetGlobalOfs(to, end, false)) return;
    document.caretPlace(from.block, from.ofs, false, true);
    document.selectionSelect(start, end);
    document.selectionRemoveContent();
}

void PropertyWriter::onContentInserted(int at, std::string_view inserted) {
    recordUndoStart();
    TextOfs where;
    if (!document.textOfsSetGlobalOfs(where, at, true)) return;
    document.caretPlace(where.block, where.ofs, false, true);
    document.selectionSelectNothing();
    const bool atEnd = where.block == document.lastBlock() && where.ofs >= where.block->length();
    document.insertText(inserted, atEnd, false);
}

void PropertyWriter::onUpdateComplete(int kind) {
    (void)kind;
    if (!undoRecorded) return;
    std::vector<UndoEvent>& undos = document.undoRedo.undos;
    // The last event stays unchained and ends the group: from start 4 with 7 events, 4 and 5 are
    // chained and 6 is not.
    for (size_t i = undoStart; i + 1 < undos.size(); ++i)
        undos[i].chained = true;
    undoStart = 0;
    undoRecorded = false;
}

} // namespace zr
