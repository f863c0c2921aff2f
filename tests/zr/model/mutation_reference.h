#pragma once

// A plain list that applies insertions, removals and data changes one by
// one, to check what a ListMutations queue claims against.

#include "zr/model/list_mutations.h"

#include <string>
#include <vector>

namespace zr::test {

class MutationReference {
public:
    struct Row {
        int base = -1; // position when the queue was cleared; -1 for new rows
        bool changed = false;
    };

    explicit MutationReference(int count) {
        for (int i = 0; i < count; ++i) rows.push_back({i, false});
        baseCount = count;
    }

    void insert(const RowInsertion& ins) {
        int shift = 0;
        for (const RowAndCount& e : ins.entries) {
            rows.insert(rows.begin() + e.row + shift, size_t(e.count), Row{});
            shift += e.count;
        }
    }
    void remove(const RowRemoval& rem) {
        for (size_t i = rem.ranges.size(); i-- > 0;)
            rows.erase(rows.begin() + rem.ranges[i].first, rows.begin() + rem.ranges[i].last + 1);
    }
    void change(const RowDataChange& c) {
        for (const RowRange& r : c.ranges)
            for (int i = r.first; i <= r.last; ++i) rows[size_t(i)].changed = true;
    }

    // Empty when the queue replays to the same rows and changes, else what
    // differs.
    std::string check(ListMutations m) const {
        m.prepare();
        if (!m.removals.verifySorted()) return "removals out of normal form";
        if (!m.insertions.verifySorted()) return "insertions out of normal form";
        std::vector<Row> replay;
        for (int i = 0; i < baseCount; ++i)
            if (!m.removals.containsRow(i)) replay.push_back({i, false});
        int shift = 0;
        for (const RowAndCount& e : m.insertions.entries) {
            if (e.row < 0 || e.row > int(replay.size()) - shift) return "insertion beyond the survivors";
            replay.insert(replay.begin() + e.row + shift, size_t(e.count), Row{});
            shift += e.count;
        }
        if (replay.size() != rows.size()) return "row count differs";
        for (size_t i = 0; i < rows.size(); ++i)
            if (replay[i].base != rows[i].base) return "row " + std::to_string(i) + " differs";
        for (size_t i = 0; i < rows.size(); ++i)
            if (m.dataChanges.containsRow(int(i)) != rows[i].changed)
                return "changed state of row " + std::to_string(i) + " differs";
        return {};
    }

    int count() const { return int(rows.size()); }

private:
    std::vector<Row> rows;
    int baseCount = 0;
};

} // namespace zr::test
