#pragma once

#include "roll_test_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace zr::seq::test {

// The fields an edit table states: start, length, key, flags.
struct Shape {
    Tick pos;
    Tick len;
    int key;
    int flags = 0;
    bool operator==(const Shape&) const = default;
};

inline std::vector<Shape> shapes(const std::vector<RollNote>& notes) {
    std::vector<Shape> out;
    for (const RollNote& n : notes)
        out.push_back({n.pos, n.len, n.key, n.flags});
    return out;
}

inline std::vector<RollNote> fromShapes(const std::vector<Shape>& in) {
    std::vector<RollNote> out;
    for (const Shape& s : in)
        out.push_back(note(s.pos, s.len, s.key, uint8_t(s.flags)));
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << "{" << s.pos << "," << s.len << "," << s.key << "," << s.flags << "}";
}

// One row of an edit table.
struct EditCase {
    std::string what;
    std::vector<Shape> before;
    std::function<void(PianoRollModel&)> edit;
    std::vector<Shape> after;
    // The undo name; empty when the edit must leave no step.
    std::string step;
};

// Loads the notes (their Selected flags kept), applies the edit and checks
// the result, then that undo gives the notes before and redo those after.
inline void checkEdit(const EditCase& c) {
    SCOPED_TRACE(c.what);
    PianoRollModel m;
    std::vector<RollNote> before = fromShapes(c.before);
    std::stable_sort(before.begin(), before.end(), notePosLess);
    loadNotes(m, before);
    for (size_t i = 0; i < before.size(); ++i)
        m.notes[i].flags = before[i].flags;
    m.recount();
    auto start = m.notes;
    c.edit(m);
    EXPECT_EQ(shapes(m.notes), c.after);
    if (c.step.empty()) {
        EXPECT_TRUE(m.undoStack.empty());
        return;
    }
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, c.step);
    auto done = m.notes;
    m.undo();
    EXPECT_EQ(m.notes, start);
    m.redo();
    EXPECT_EQ(m.notes, done);
}

} // namespace zr::seq::test
