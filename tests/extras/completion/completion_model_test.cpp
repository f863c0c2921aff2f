/*
 * Checks which items CompletionModel keeps for a query and in what order. A test loads items,
 * calls refilter() or scoreInto(), and compares the labels row by row; where the order alone
 * proves too little, it also looks at an entry's score, recency or item index. The last tests use
 * texts of 4 MB to bound the memory and the scoring of very long input.
 */
#include "completion/completion_model.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

using Labels = std::vector<std::string>;

CompletionItem item(const char* label, uint8_t boost = 0, const char* sortText = "", const char* filterText = "") {
    CompletionItem it;
    it.label = qk::ImmutableString(label);
    it.boost = boost;
    it.sortText = qk::ImmutableString(sortText);
    it.filterText = qk::ImmutableString(filterText);
    return it;
}

// Goes through itemOfRow(), so the labels come in ranked order and not in the order they were
// added.
Labels rows(const CompletionModel& model) {
    Labels out;
    for (size_t r = 0; r < model.getResults().size(); ++r)
        out.push_back(model.itemOfRow(int(r)).label.toString());
    return out;
}

std::vector<CompletionItem> widgetNames() {
    return {item("ZRButton"), item("ComboBox"), item("checkbox"), item("ZRComboBox"), item("color"),
            item("combo_box_item")};
}

TEST(CompletionModel, QueriesKeepTheSubsequenceMatchesBestFirst) {
    struct Case {
        const char* query;
        Labels want;
    } const cases[] = {
        // A prefix in exact case beats the same letters further in.
        {"Combo", {"ComboBox", "combo_box_item", "ZRComboBox"}},
        // Lower-case queries match capitals; a start after '_' beats a
        // capital, and equal scores fall to the byte order of the labels.
        {"cb", {"combo_box_item", "ComboBox", "checkbox", "ZRComboBox"}},
        {"ZRB", {"ZRButton", "ZRComboBox"}},
        {"col", {"color"}},
        {"xyz", {}},
        // Longer than every text: nothing, and no read past the end.
        {"combo_box_item_x", {}},
    };
    CompletionModel model;
    model.setItems(widgetNames());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        model.refilter(c.query);
        EXPECT_EQ(rows(model), c.want);
        for (const CompletionModel::Entry& e : model.getResults())
            EXPECT_GT(e.score, 0);
    }
}

TEST(CompletionModel, TiesGoToBoostThenRecencyThenSortKeyThenArrival) {
    FuzzyMruTable mru;
    CompletionModel model;
    model.setRecencyTable(&mru);
    // "zeta" carries the sort text "a", which puts it ahead of "ab" although its label would sort
    // last.
    model.setItems({item("abc"), item("ab"), item("zeta", 0, "a"), item("dup"), item("dup"), item("late", 1),
                    item("used")});
    model.refilter("");
    EXPECT_EQ(rows(model), (Labels{"late", "zeta", "ab", "abc", "dup", "dup", "used"}))
        << "an empty query drops nothing; the sort text stands for the label";
    EXPECT_EQ(model.getResults()[4].itemIndex, 3) << "equal keys keep their arrival order";

    mru.noteUse(makeZRID("used"));
    mru.noteUse(makeZRID("abc"));
    // Scores again with the query already set, which picks up the changed recency table without
    // another refilter().
    model.scoreInto();
    EXPECT_EQ(rows(model), (Labels{"late", "abc", "used", "zeta", "ab", "dup", "dup"}))
        << "the last accepted leads its boost level";
    // Row 1 is "abc", the second use noted, so it carries 2 and beats "used", which was noted
    // first.
    EXPECT_EQ(model.getResults()[1].recency, 2u);
}

TEST(CompletionModel, BoostOutranksAnyFuzzyScore) {
    CompletionModel model;
    model.setItems({item("get_value_of_the_thing"), item("gvt", 2), item("g_v_t", 1)});
    model.refilter("gvt");
    EXPECT_EQ(rows(model), (Labels{"gvt", "g_v_t", "get_value_of_the_thing"}));
    // With a boost of 2 the score itself must reach 2 * 1048576 = 2097152, so boost is part of the
    // score and not a separate sort key.
    EXPECT_GE(model.getResults()[0].score, 2 * 1048576);
}

TEST(CompletionModel, FilterTextIsMatchedAndTheLabelShown) {
    CompletionModel model;
    // The label would match "bgc" as well, at 0, 4 and 11, so the positions 0, 1, 2 below prove
    // that the filter text was used.
    model.setItems({item("background-color", 0, "", "bgcolor"), item("border")});
    model.refilter("bgc");
    EXPECT_EQ(rows(model), (Labels{"background-color"}));
    std::vector<uint16_t> at;
    model.matchPositions(0, at);
    EXPECT_EQ(at, (std::vector<uint16_t>{0, 1, 2})) << "positions are in the filter text";
    // There is one row, so 1 and -1 are both out of range. The vector still holds the last
    // positions and must come back empty.
    model.matchPositions(1, at);
    EXPECT_TRUE(at.empty());
    model.matchPositions(-1, at);
    EXPECT_TRUE(at.empty());
    model.refilter("");
    model.matchPositions(0, at);
    EXPECT_TRUE(at.empty()) << "nothing matched by an empty query";
}

TEST(CompletionModel, AddedItemsWaitForTheNextRefilterAndClearKeepsTheTable) {
    FuzzyMruTable mru;
    mru.noteUse(makeZRID("beta"));
    CompletionModel model;
    model.setRecencyTable(&mru);
    model.refilter("b");
    model.addItems({item("alpha"), item("beta"), item("Bravo")});
    EXPECT_TRUE(model.getResults().empty());
    model.refilter("B");
    EXPECT_EQ(rows(model), (Labels{"Bravo", "beta"})) << "the exact-case start scores above recency";
    model.clear();
    EXPECT_TRUE(model.getItems().empty());
    EXPECT_TRUE(model.getQuery().empty());
    model.addItems({item("beta"), item("bet")});
    // The query is empty after clear(), so both items are listed. By sort key "bet" would come
    // first; "beta" leads through its recency alone.
    model.scoreInto();
    EXPECT_EQ(rows(model), (Labels{"beta", "bet"})) << "recency survives clear";
}

TEST(CompletionModel, NonAsciiBytesMatchOnlyThemselves) {
    CompletionModel model;
    // The first label holds all bytes of the query, C3 A9 74, but its A9 comes after the t, so
    // they are no subsequence of it.
    model.setItems({item("\xC3\x89t\xC3\xA9"), item("ete"), item("\xC3\xA9t\xC3\xA9")});
    model.refilter("\xC3\xA9t");
    EXPECT_EQ(rows(model), (Labels{"\xC3\xA9t\xC3\xA9"})) << "only A-Z fold; the capital E-acute stays apart";
    model.refilter("ET");
    EXPECT_EQ(rows(model), (Labels{"ete"}));
}

// Lengths a pasted line reaches: a word of 4 MB before the caret, an
// item as long.
constexpr size_t kPastedBytes = 4u << 20;

// Two items of 4 MB, one with its match at the start and one with it at
// the end, and two short ones.
std::vector<CompletionItem> pastedItems() {
    const std::string zeros(kPastedBytes, '0');
    CompletionItem head, tail;
    head.label = qk::ImmutableString("deadbeef" + zeros);
    tail.label = qk::ImmutableString(zeros + "deadbeef");
    // The item with the late match arrives first, so its last place in the ranking can't come from
    // arrival order.
    return {tail, head, item("deadbeef"), item("beef")};
}

TEST(CompletionModel, APastedWordOrItemCostsNoScoringMatrixOfItsLength) {
    struct Case {
        const char* what;
        std::string query;
        std::vector<CompletionItem> items;
    } cases[] = {
        {"a 4 MB word", std::string(kPastedBytes, '0'), widgetNames()},
        {"a 4 MB item", "deadbeef", pastedItems()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompletionModel model;
        model.setItems(std::move(c.items));
        // Created after setItems(), so building the items stays out of the count.
        AllocCounter counter;
        model.refilter(c.query);
        // The query is copied and lowered; a matrix of query bytes by item
        // bytes would take eight bytes for each pair.
        EXPECT_LT(counter.bytes(), 4 * c.query.size() + (1u << 20));
    }
}

TEST(CompletionModel, ALongItemIsScoredOnItsHeadAndMatchingPastItRanksLast) {
    CompletionModel model;
    model.setItems(pastedItems());
    model.refilter("deadbeef");
    ASSERT_EQ(model.getResults().size(), 3u);
    // The short item and the long one score the same; the short label is a prefix of the other and
    // so sorts first.
    EXPECT_EQ(model.itemOfRow(0).label.view(), "deadbeef");
    EXPECT_EQ(model.getResults()[1].itemIndex, 1) << "the head holds the match: scored as the short one";
    EXPECT_EQ(model.getResults()[1].score, model.getResults()[0].score);
    EXPECT_EQ(model.getResults()[2].itemIndex, 0) << "the match lies past the head";
    // The lowest score above zero: the item stays in the list, but below those whose match was
    // really scored.
    EXPECT_EQ(model.getResults()[2].score, 1);
    std::vector<uint16_t> at;
    model.matchPositions(1, at);
    EXPECT_EQ(at, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    model.matchPositions(2, at);
    EXPECT_TRUE(at.empty());
}

} // namespace
} // namespace zr::test
