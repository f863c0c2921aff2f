/*
 * Checks the tree of banks that BankTreeSource makes of a library's index, through the calls a
 * tree view uses to move between rows. walk goes down by first child and next sibling and compares
 * parents, row numbers and counts on the way, so the navigation calls are held to one another.
 * Rows are told apart by id: a bank's id is its index plus 16, which leaves the low ids to the
 * fixed rows, 1 for all presets and 2 for favourites. The source must be given an index before it
 * has rows.
 */
#include "library_fixture.h"

#include "zra/presets/bank_tree_source.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

// Walks the tree depth first through the source's own navigation, one
// "depth:text" entry per row, checking that every child finds its parent.
void walk(BankTreeSource& source, const zr::ItemIndex& parent, int depth, std::vector<std::string>& out) {
    // Counts the siblings visited, which must match each item's own row, the child count and the
    // last child's row.
    int rows = 0;
    for (zr::ItemIndex at = source.getIndexFirstChild(parent); at.isValid(); at = source.getIndexNext(at)) {
        EXPECT_EQ(at.row, rows++);
        EXPECT_EQ(source.getIndexParent(at), parent);
        out.push_back(std::to_string(depth) + ":" + source.textOf(at));
        walk(source, at, depth + 1, out);
    }
    EXPECT_EQ(rows, source.getNumChildren(parent));
    if (rows > 0) {
        EXPECT_EQ(source.getIndexLastChild(parent).row, rows - 1);
    }
}

class BankTreeSourceTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        put("Pads/Warm.orvanepreset", "a");
        put("Pads/Soft/Dim.orvanepreset", "b");
        put("Pads/Soft/Dark.orvanepreset", "c");
        // A preset that lies directly in the preset folder is listed under the bank "User".
        put("Lead.orvanepreset", "d");
        configureInstrument(library);
    }
};

TEST_F(BankTreeSourceTest, BothModesListTheBanksWithTheirCountsAndNavigateBothWays) {
    struct Case {
        bool banksOnly;
        std::vector<std::string> rows;
    };
    // Taken from the index, so the expected text holds however many programs the instrument has.
    const int programs = int(library.index.banks[size_t(bank("Factory"))].presets.size());
    const std::string factory = "0:Factory  " + std::to_string(programs);
    // Counts cover a bank's own presets: Pads shows 1 although Soft below it has 2. With banksOnly
    // the fixed rows and the factory bank drop out.
    const Case cases[] = {
        {false, {"0:All Presets", "0:Favourites", factory, "0:Pads  1", "1:Soft  2", "0:User  1"}},
        {true, {"0:Pads  1", "1:Soft  2", "0:User  1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banksOnly);
        BankTreeSource source;
        source.banksOnly = c.banksOnly;
        source.setIndex(&library.index);
        std::vector<std::string> rows;
        walk(source, source.getRootIndex(), 0, rows);
        EXPECT_EQ(rows, c.rows);
        const zr::ItemIndex soft = source.indexOfBank(bank("Pads/Soft"));
        EXPECT_EQ(soft.id, uint64_t(bank("Pads/Soft")) + 16);
        EXPECT_EQ(source.bankOf(soft), bank("Pads/Soft"));
        EXPECT_EQ(source.scopeOfId(soft.id), bank("Pads/Soft")) << "a nested row's id names its bank";
        EXPECT_EQ(source.getIndexParent(soft), source.indexOfBank(bank("Pads")));
        EXPECT_EQ(source.getFlags(source.indexOfBank(bank("Pads"))), uint32_t(zr::MayHaveChildren));
        EXPECT_EQ(source.getFlags(soft), 0u);
        // -2 stands for the favourites row, which exists only when the fixed rows are shown.
        EXPECT_EQ(source.indexOfBank(-2).isValid(), !c.banksOnly);
    }
}

TEST_F(BankTreeSourceTest, StaleAndForeignIndexesAnswerHarmlessly) {
    BankTreeSource source;
    source.setIndex(&library.index);
    BankTreeSource other;
    // Each index fails a different check: the id, the owner, the row or validity as such.
    const zr::ItemIndex cases[] = {
        zr::ItemIndex{16 + 999, &source, 0, 0},        // a bank that is gone
        zr::ItemIndex{16, &other, 2, 0},               // another source's item
        zr::ItemIndex{16, &source, -1, 0},             // a negative row
        zr::ItemIndex::kInvalidIndex,
    };
    for (const zr::ItemIndex& index : cases) {
        EXPECT_EQ(source.bankOf(index), -1);
        // The text falls back to that of the first fixed row instead of being empty.
        EXPECT_EQ(source.textOf(index), "All Presets");
        EXPECT_EQ(source.getNumChildren(index), 0);
        EXPECT_FALSE(source.getIndexChild(0, index).isValid());
    }
    EXPECT_FALSE(source.indexOfBank(999).isValid());
    // Ids of the fixed rows, of no row and of a bank that is gone.
    const std::pair<uint64_t, int> ids[] = {{1, -1}, {2, -2}, {0, -1}, {7, -1}, {16 + 999, -1}};
    for (const auto& [id, scope] : ids) EXPECT_EQ(source.scopeOfId(id), scope) << id;
    EXPECT_FALSE(source.getIndexChild(-1, source.getRootIndex()).isValid());
    source.setIndex(nullptr);
    EXPECT_EQ(source.getNumChildren(source.getRootIndex()), 0) << "no banks, no rows at all";
}

} // namespace
} // namespace zra::test
