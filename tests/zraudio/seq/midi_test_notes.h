#pragma once

#include "zraudio/seq/midi_edit_model.h"

#include <ostream>
#include <vector>

namespace zr::seq::test {

// Start, length and key of a note, and its selection, as tables state them.
struct Span {
    long long pos;
    long long len;
    int key;
    bool selected = false;
    bool operator==(const Span&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "{" << s.pos << "," << s.len << "," << s.key << (s.selected ? ",sel}" : "}");
}

inline std::vector<Span> spansOf(const std::vector<EditNote>& notes) {
    std::vector<Span> out;
    for (const EditNote& n : notes)
        out.push_back({n.pos, n.len, n.key, n.selected != 0});
    return out;
}

inline void loadSpans(MidiEditModel& m, const std::vector<Span>& spans) {
    std::vector<MidiNote> records;
    for (const Span& s : spans)
        records.push_back({s.pos, s.len, int16_t(s.key), 100, 100, 0, 0, 0, 0});
    m.load(records.data(), int(records.size()), 0, nullptr, 0);
    // Selection by the table's order, which load keeps for sorted tables.
    for (size_t i = 0; i < spans.size(); ++i)
        m.notes[i].selected = spans[i].selected;
}

} // namespace zr::seq::test
