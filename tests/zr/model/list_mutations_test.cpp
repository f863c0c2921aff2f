/*
 * Checks that ListMutations folds a sequence of row insertions, removals and data changes into a
 * single step with the same effect: removals first, then insertions, then changes. Removals count
 * rows of the original list, insertions count rows left after the removals, and changes count rows
 * of the final list. Worked cases compare the three lists after prepare, and a random test
 * compares them with a reference model that takes the same mutations one by one.
 */
#include "mutation_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace zr {
namespace {

using Ranges = std::vector<RowRange>;
using Entries = std::vector<RowAndCount>;

// The pairs mean row and count for 'i', but first and last row, both inclusive, for 'r' and 'd'.
struct Step {
    char kind; // 'i' insert, 'r' remove, 'd' data change
    std::vector<std::pair<int, int>> spans;
};

RowInsertion insertionOf(const Step& s) {
    RowInsertion r;
    for (auto [row, count] : s.spans) r.entries.push_back({row, count});
    return r;
}
RowSet setOf(const Step& s) {
    RowSet r;
    for (auto [a, b] : s.spans) r.ranges.push_back({a, b});
    return r;
}

// Feeds one step to m in the form its kind needs; another letter would do nothing.
void apply(ListMutations& m, const Step& s) {
    if (s.kind == 'i') m.addRowInsertion(insertionOf(s));
    if (s.kind == 'r') {
        RowRemoval rem;
        rem.ranges = setOf(s).ranges;
        m.addRowRemoval(rem);
    }
    if (s.kind == 'd') {
        RowDataChange c;
        c.ranges = setOf(s).ranges;
        m.addDataChange(c);
    }
}

TEST(ListMutations, WorkedCasesRebaseToRemoveInsertRefresh) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Ranges removals;
        Entries insertions;
        Ranges changes;
    };
    // For "insert past a block" the second insertion is at row 5 of a list that already has 2
    // extra rows, so it is kept as row 3. For "removals merge forward" the second removal hits row
    // 2, which was row 4 at the start, hence 2..4. For "insertion splits a change" the changed
    // rows 4..6 move down by 2 and become 6..8.
    const Case cases[] = {
        {"insert then remove an inserted row", {{'i', {{3, 2}}}, {'r', {{3, 3}}}}, {}, {{3, 1}}, {}},
        {"insert then remove around it", {{'i', {{3, 2}}}, {'r', {{2, 5}}}}, {{2, 3}}, {}, {}},
        {"remove then insert at the place", {{'r', {{3, 3}}}, {'i', {{3, 4}}}}, {{3, 3}}, {{3, 4}}, {}},
        {"insert right after a block joins it", {{'i', {{2, 2}}}, {'i', {{4, 1}}}}, {}, {{2, 3}}, {}},
        {"insert at a block's start joins it", {{'i', {{2, 2}}}, {'i', {{2, 1}}}}, {}, {{2, 3}}, {}},
        {"insert past a block", {{'i', {{2, 2}}}, {'i', {{5, 1}}}}, {}, {{2, 2}, {3, 1}}, {}},
        {"removals merge forward", {{'r', {{2, 3}}}, {'r', {{2, 2}}}}, {{2, 4}}, {}, {}},
        {"removals merge backward", {{'r', {{2, 3}}}, {'r', {{1, 1}}}}, {{1, 3}}, {}, {}},
        {"removal before a block moves it", {{'i', {{2, 2}}}, {'r', {{0, 0}}}}, {{0, 0}}, {{1, 2}}, {}},
        {"change then insert before it", {{'d', {{5, 5}}}, {'i', {{5, 2}}}}, {}, {{5, 2}}, {{7, 7}}},
        {"insertion splits a change", {{'d', {{2, 6}}}, {'i', {{4, 2}}}}, {}, {{4, 2}}, {{2, 3}, {6, 8}}},
        {"removal shrinks a change", {{'d', {{2, 6}}}, {'r', {{4, 4}}}}, {{4, 4}}, {}, {{2, 5}}},
        {"changes one by one", {{'d', {{1, 1}}}, {'d', {{3, 3}}}, {'d', {{2, 2}}}}, {}, {}, {{1, 3}}},
    };
    for (const Case& c : cases) {
        ListMutations m;
        for (const Step& s : c.steps) apply(m, s);
        // Needed before comparing, because changes may still be unsorted and unmerged until then.
        m.prepare();
        EXPECT_EQ(Ranges(m.removals.ranges.begin(), m.removals.ranges.end()), c.removals) << c.name;
        EXPECT_EQ(Entries(m.insertions.entries.begin(), m.insertions.entries.end()), c.insertions) << c.name;
        EXPECT_EQ(Ranges(m.dataChanges.ranges.begin(), m.dataChanges.ranges.end()), c.changes) << c.name;
    }
}

TEST(ListMutations, ChangesAddedOneByOneWaitForPrepareToBeSorted) {
    ListMutations m;
    for (int row : {1, 3, 2}) m.addDataChange(RowDataChange{{row, row}});
    // Row 2 would close the gap between 1 and 3, but it is stored as a range of its own until
    // prepare joins them to 1..3.
    EXPECT_EQ(m.dataChanges.ranges.size(), 3u);
    EXPECT_TRUE(m.dataChanges.needsSort);
    m.prepare();
    EXPECT_EQ(Ranges(m.dataChanges.ranges.begin(), m.dataChanges.ranges.end()), (Ranges{{1, 3}}));
}

TEST(ListMutations, AFullResetSwallowsChangesUntilCleared) {
    ListMutations m;
    // Recorded before the reset, to show that a reset also drops what was already collected.
    m.addRowRemoval(RowRemoval{{1, 1}});
    m.setFullReset();
    m.addRowInsertion(RowInsertion{{0, 3}});
    m.addDataChange(RowDataChange{{0, 0}});
    EXPECT_TRUE(m.fullReset);
    EXPECT_TRUE(m.removals.empty() && m.insertions.empty() && m.dataChanges.empty());
    // Ends the reset state; the same insertion that was swallowed above is kept from here on.
    m.clear();
    m.addRowInsertion(RowInsertion{{0, 3}});
    EXPECT_FALSE(m.fullReset);
    EXPECT_EQ(m.insertions.entries.size(), 1u);
    ListMutations copy;
    // Assigns to an existing object on purpose, which exercises copy assignment and not the copy
    // constructor.
    copy = m;
    EXPECT_EQ(copy.insertions.entries[0], (RowAndCount{0, 3}));
}

// Random sequences in normal form against the one-by-one reference.
TEST(ListMutations, ReplaysExactlyWhatWasAppliedOneByOne) {
    // The fixed seed repeats the same sequences on each run, so a reported round can be replayed
    // with the same standard library.
    std::mt19937 rng(42);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        test::MutationReference ref(pick(0, 12));
        ListMutations m;
        std::string history;
        for (int step = pick(1, 8); step > 0; --step) {
            const int n = ref.count();
            const int kind = pick(0, 2);
            if (kind == 0) {
                RowInsertion ins;
                // The start is at most n, so there is at least one entry and entries[0] below is
                // valid. Row n itself is allowed and means appending.
                int row = pick(0, std::min(n, 3));
                while (row <= n && ins.entries.size() < 3) {
                    ins.entries.push_back({row, pick(1, 3)});
                    // The rows strictly ascend and count the list before this insertion, so the
                    // counts already chosen are not added.
                    row += pick(1, 4);
                }
                ref.insert(ins);
                m.addRowInsertion(ins);
                history += " i" + std::to_string(ins.entries[0].row);
            } else if (n > 0) {
                // Reached only with rows present; on an empty list a removal or change is skipped.
                RowSet set;
                int row = pick(0, n - 1);
                while (row < n && set.ranges.size() < 3) {
                    const int last = std::min(n - 1, row + pick(0, 2));
                    set.ranges.push_back({row, last});
                    // The next range starts at least two rows after last, for example at 6 after
                    // 4. One untouched row stays between them, so the ranges neither overlap nor
                    // touch.
                    row = last + pick(2, 4);
                }
                if (kind == 1) {
                    RowRemoval rem;
                    rem.ranges = set.ranges;
                    ref.remove(rem);
                    m.addRowRemoval(rem);
                    history += " r" + std::to_string(set.ranges[0].first);
                } else {
                    RowDataChange c;
                    c.ranges = set.ranges;
                    ref.change(c);
                    m.addDataChange(c);
                    history += " d" + std::to_string(set.ranges[0].first);
                }
            }
            // Compared after every step and not just at the end, so the last entry in history is
            // the step that broke the match. The history names only the first row of each
            // mutation.
            const std::string diff = ref.check(m);
            ASSERT_EQ(diff, "") << "round " << round << ":" << history;
        }
    }
}

} // namespace
} // namespace zr
