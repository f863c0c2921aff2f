/*
 * Copies selected notes into the model's own clipboard, which undo does not touch, and pastes them
 * relative to their earliest start.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {

void MidiEditModel::copy() {
    clipboard.clear();
    clipboardAnchor = 0;
    for (const EditNote& n : notes) {
        if (!n.selected)
            continue;
        EditNote c = n;
        c.id = 0;
        c.selected = 0;
        clipboardAnchor = clipboard.empty() ? c.pos : std::min(clipboardAnchor, c.pos);
        clipboard.push_back(std::move(c));
    }
}

void MidiEditModel::cut() {
    copy();
    if (!clipboard.empty())
        deleteSelected();
}

// Only pasted notes are selected when overlaps are resolved, so they win over existing ones.
// Copies from 480 and 960 pasted at 1920 land at 1920 and 2400.
void MidiEditModel::pasteAt(long long tick) {
    if (clipboard.empty())
        return;
    beginEdit();
    clearSelection();
    for (const EditNote& c : clipboard) {
        if (int(notes.size()) >= kMaxNotes)
            break;
        EditNote n = copyOf(c, true);
        n.pos = std::max(0LL, tick + c.pos - clipboardAnchor);
        notes.push_back(std::move(n));
    }
    resolveOverlapsForSelection();
    sortByPos();
}

} // namespace zr::seq
