#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class StyleEdit;

// One recorded edit: bytes inserted or removed at a global offset.
struct UndoEvent {
    qk::ImmutableString text;
    int32_t gofs = 0;
    bool insert = false;
    // Undo and redo go on with the next record of the same group.
    bool chained = false;
};

// Undo and redo history of one engine. Consecutive typing merges into one
// record; groups undo as one unit.
class UndoRedoStack {
public:
    UndoEvent* commit(StyleEdit* edit, int gofs, int len, std::string_view text, bool insert, bool chained);
    UndoEvent* commit(StyleEdit* edit, int gofs, int len, std::string_view text, bool insert) {
        return commit(edit, gofs, len, text, insert, false);
    }
    UndoEvent* tryMergeWithPrevious(int gofs, int len, std::string_view text, bool insert);
    void undo(StyleEdit* edit);
    void redo(StyleEdit* edit);
    void apply(StyleEdit* edit, const UndoEvent& event, bool undo);
    void beginUndoGroup();
    void endUndoGroup();
    void clear(bool clearUndos, bool clearRedos);

    std::vector<UndoEvent> undos;
    std::vector<UndoEvent> redos;
    bool applying = false;
    std::vector<int32_t> groupStarts;
};

} // namespace zr
