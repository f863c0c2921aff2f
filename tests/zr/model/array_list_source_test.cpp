/*
 * Exercises StringItemSource, a tree of text items, both through the indexes and values it returns
 * and through the announcements it makes. A viewer attached to the source turns each announcement
 * into a line of a shared log: the overrides here write parent and ranges, and the base viewer
 * writes the entries that begin with "V:". Tests prepare their items, empty the log where the
 * preparation could have written to it, make the call in question and compare the log. A refused
 * or needless call has to leave the log empty.
 */
#include "../widget/widget_fixture.h"
#include "recording_viewer.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

using test::Log;

// Counts live items so tests can see which subtrees were deleted.
class CountedItem : public StringItem {
public:
    explicit CountedItem(const char* text) : StringItem(qk::ImmutableString(text), 0) { ++live; }
    ~CountedItem() override { --live; }
    // Shared by all instances and kept from test to test, so a test sets it to zero before
    // creating its items.
    static inline int live = 0;
};

// Writes the parent and ranges of every structural change into the log.
class ChangeViewer : public test::RecordingViewer {
public:
    explicit ChangeViewer(Log* log) : RecordingViewer("V", log) {}
    // Replaces the base viewer's entry instead of adding to it. Each run is written as row+count,
    // so one item added at the front of the root reads "insert under root 0+1".
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
        std::string entry = "insert under " + rowName(parent);
        for (const RowAndCount& run : insertion.entries)
            entry += " " + std::to_string(run.row) + "+" + std::to_string(run.count);
        log->push_back(entry);
    }
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override {
        std::string entry = "remove under " + rowName(parent);
        // Ranges include their last row, so removing row 1 alone reads "1..1".
        for (const RowRange& r : removal.ranges)
            entry += " " + std::to_string(r.first) + ".." + std::to_string(r.last);
        log->push_back(entry);
    }
    // Names the parents whose children are reordered, not the rows that move.
    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override {
        std::string entry = "sort";
        for (const SafeItemIndex& p : parents) entry += " " + rowName(p.get());
        log->push_back(entry);
    }

private:
    static std::string rowName(const ItemIndex& index) {
        // Validity is checked first because the last step goes through index.source. The root is
        // checked next because its own text is empty and would leave the entry without a name.
        if (!index.isValid()) return "invalid";
        if (index.id == ItemIndex::kRootId) return "root";
        return index.source->getString(index, 0).view().data();
    }
};

class ArrayListSource : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.setSource(src);
        // Drops anything that attaching the viewer wrote, so each test starts with an empty log.
        log.clear();
    }
    void TearDown() override { viewer.setSource(nullptr); }
    ItemIndex root() { return src.getRootIndex(); }
    // Passing true as the last argument adds the item without an announcement. The deletion test
    // adds five items that way and still finds only the removal in its log. The source owns the
    // item once the add succeeds.
    ItemIndex add(const ItemIndex& parent, const char* text) {
        return src.addItem(parent, new StringItem(qk::ImmutableString(text), 0), true);
    }
    // Texts of the children of parent, in order.
    std::vector<std::string> texts(const ItemIndex& parent) {
        std::vector<std::string> out;
        // Walks by sibling until the index turns invalid, so a parent without children gives an
        // empty list.
        for (ItemIndex i = src.getIndexFirstChild(parent); i.isValid(); i = src.getIndexNext(i))
            out.push_back(std::string(src.getString(i, 0).view()));
        return out;
    }

    // Declared first and so destroyed last, since the viewer keeps a pointer to it.
    Log log;
    StringItemSource src;
    ChangeViewer viewer{&log};
};

TEST_F(ArrayListSource, AddsAnnounceOneRowUnderTheirParent) {
    const ItemIndex a = src.addItem(root(), new StringItem(qk::ImmutableString("a"), 0), false);
    EXPECT_EQ(a.row, 0);
    EXPECT_EQ(a.source, &src);
    const ItemIndex c = src.addItem(root(), new StringItem(qk::ImmutableString("c"), 0), false);
    // c is at row 1 at this point, so b is announced at row 1 and c moves to row 2. The index held
    // in c is a plain value and still says 1.
    const ItemIndex b = src.addItemBefore(c, new StringItem(qk::ImmutableString("b"), 0), false);
    EXPECT_EQ(b.row, 1);
    const ItemIndex child = src.addItem(a, new StringItem(qk::ImmutableString("a1"), 0), false);
    EXPECT_EQ(child.row, 0);
    EXPECT_EQ(src.getIndexParent(child), a);
    EXPECT_EQ(texts(root()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(log, (Log{"insert under root 0+1", "V:afterInsert", "insert under root 1+1", "V:afterInsert",
                        "insert under root 1+1", "V:afterInsert", "insert under a 0+1", "V:afterInsert"}));
}

TEST_F(ArrayListSource, RefusedAddsAnnounceNothingAndLeaveTheItemWithTheCaller) {
    const ItemIndex a = add(root(), "a");
    StringItemSource other;
    const ItemIndex foreign = other.addItem(other.getRootIndex(), new StringItem(qk::ImmutableString("f"), 0), true);
    log.clear();
    // Four ways to name no usable place: an invalid index, the root, which has no row to insert
    // before, an index of another source, and a known id with row -1.
    const ItemIndex cases[] = {ItemIndex::kInvalidIndex, root(), foreign, ItemIndex{a.id, &src, -1, 0}};
    for (const ItemIndex& at : cases) {
        // The smart pointer keeps ownership because a refused item is not taken over. If the
        // source kept it as well, it would be deleted twice. The null parent shows that it was
        // never linked in.
        auto item = std::make_unique<StringItem>(qk::ImmutableString("x"), 0);
        EXPECT_FALSE(src.addItemBefore(at, item.get(), false).isValid());
        EXPECT_EQ(item->parent, nullptr);
    }
    auto item = std::make_unique<StringItem>(qk::ImmutableString("x"), 0);
    EXPECT_FALSE(src.addItem(ItemIndex::kInvalidIndex, item.get(), false).isValid());
    EXPECT_FALSE(src.addItem(foreign, item.get(), false).isValid()) << "a parent of another source";
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(src.getNumChildren(root()), 1);
}

TEST_F(ArrayListSource, DeletingAnItemRemovesOneRowAndItsWholeSubtree) {
    CountedItem::live = 0;
    src.addItem(root(), new CountedItem("a"), true);
    const ItemIndex b = src.addItem(root(), new CountedItem("b"), true);
    src.addItem(src.addItem(b, new CountedItem("b1"), true), new CountedItem("b11"), true);
    src.addItem(root(), new CountedItem("c"), true);
    ASSERT_EQ(CountedItem::live, 5);
    // Takes b, b1 and b11 with it, leaving 5 - 3 = 2 live items. Only the row of b is announced,
    // since its descendants go with it.
    src.deleteItem(b, false);
    EXPECT_EQ(CountedItem::live, 2);
    EXPECT_EQ(log, (Log{"remove under root 1..1", "V:afterRemove"}));
    EXPECT_EQ(texts(root()), (std::vector<std::string>{"a", "c"}));

    log.clear();
    src.deleteItem(root(), false);
    // The id belongs to "a", which still exists, but only rows 0 and 1 are left. The row is
    // checked too, so a matching id is not enough to delete anything.
    src.deleteItem(ItemIndex{src.getIndexChild(0, root()).id, &src, 5, 0}, false);
    EXPECT_TRUE(log.empty()) << "the root and rows outside their list are refused";
    EXPECT_EQ(CountedItem::live, 2);
}

TEST_F(ArrayListSource, ResetsAreAnnouncedOnlyWhenItemsGo) {
    // The source is still empty here, so there is nothing to reset and nothing to announce.
    src.deleteAllItems();
    EXPECT_TRUE(log.empty());
    add(root(), "a");
    src.deleteAllItems();
    EXPECT_EQ(log, (Log{"V:beforeReset", "V:afterReset"}));
    EXPECT_EQ(src.getNumChildren(root()), 0);

    log.clear();
    {
        // Declared before the source so that it outlives it: at the end of the block the source is
        // destroyed first, with this viewer still attached to hear its last announcements.
        ChangeViewer late(&log);
        StringItemSource doomed;
        late.setSource(doomed);
        doomed.addItem(doomed.getRootIndex(), new StringItem(qk::ImmutableString("x"), 0), true);
        log.clear();
    }
    // Compares the first two entries only and leaves open what else the destruction writes after
    // the reset.
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"V:beforeReset", "V:afterReset"}));
}

TEST_F(ArrayListSource, SortsAreStableAndReorderOneLevelOnly) {
    struct Case {
        ItemSource::SortOrder order;
        int column;
        std::vector<std::string> expected;
        bool announced;
    };
    using O = ItemSource::SortOrder;
    // Order None and column -1 both leave the rows as they were added and announce nothing, yet
    // sort() still returns true for them.
    const Case cases[] = {
        {O::Ascending, 0, {"a", "ab", "b", "b", "c"}, true},
        {O::Descending, 0, {"c", "b", "b", "ab", "a"}, true},
        {O::None, 0, {"b", "a", "c", "b", "ab"}, false},
        {O::Ascending, -1, {"b", "a", "c", "b", "ab"}, false},
    };
    for (const Case& c : cases) {
        src.deleteAllItems();
        std::vector<ItemIndex> rows;
        for (const char* t : {"b", "a", "c", "b", "ab"}) rows.push_back(add(root(), t));
        // The two "b" rows are told apart by their tag.
        src.itemOf(rows[0])->tag = ZRValue(qk::ImmutableString("first"));
        // The descending case makes this tag matter: simply reversing an ascending result would
        // put "second" ahead of "first".
        src.itemOf(rows[3])->tag = ZRValue(qk::ImmutableString("second"));
        // Added in falling order, so a sort that went down into the children would show up as "y",
        // "z". The index rows[0] is still right because the later rows were appended behind it.
        for (const char* t : {"z", "y"}) add(rows[0], t);
        // Filling the source again has reset it, and from the second case on that reset is in the
        // log.
        log.clear();
        EXPECT_TRUE(src.sort(c.order, c.column));
        EXPECT_EQ(texts(root()), c.expected);
        const ItemIndex firstB = src.findFirstMatch("b");
        EXPECT_EQ(texts(firstB), (std::vector<std::string>{"z", "y"})) << "grandchildren keep their order";
        EXPECT_EQ(src.getTag(firstB).getAsString().view(), "first") << "equal texts keep their order";
        EXPECT_EQ(log, c.announced ? (Log{"sort", "V:afterSort"}) : Log{});
    }
    // Sorting one item's children names that item as the sorted parent.
    const ItemIndex b = src.findFirstMatch("b");
    log.clear();
    // This overload takes the item itself. It works on the children left by the last case above,
    // still in the order "z", "y".
    src.sort(src.itemOf(b), ItemSource::SortOrder::Ascending, 0);
    EXPECT_EQ(log, (Log{"sort b", "V:afterSort"}));
    EXPECT_EQ(texts(b), (std::vector<std::string>{"y", "z"}));
}

TEST_F(ArrayListSource, NavigationAndCellsAnswerInvalidIndexesQuietly) {
    const ItemIndex a = add(root(), "a");
    const ItemIndex b = add(root(), "b");
    src.itemOf(a)->image = 9;
    src.itemOf(a)->id = 4;
    EXPECT_EQ(src.getIndexNext(a), b);
    EXPECT_EQ(src.getIndexPrev(b), a);
    EXPECT_FALSE(src.getIndexPrev(a).isValid());
    EXPECT_FALSE(src.getIndexNext(b).isValid());
    EXPECT_FALSE(src.getIndexNext(root()).isValid());
    EXPECT_EQ(src.getIndexParent(a), root());
    EXPECT_FALSE(src.getIndexParent(root()).isValid());
    EXPECT_EQ(src.getIndexLastChild(root()), b);
    EXPECT_FALSE(src.getIndexFirstChild(a).isValid());
    // Rows 0 and 1 exist, so 2 is the first row past the end.
    EXPECT_FALSE(src.getIndexChild(2, root()).isValid());
    EXPECT_FALSE(src.getIndexChild(-1, root()).isValid());
    EXPECT_EQ(src.getImage(a, 0), ZRID(9));
    EXPECT_EQ(src.getImage(a, 1), ZRID(0)) << "images belong to the first column";
    EXPECT_EQ(src.getID(a), ZRID(4));
    EXPECT_EQ(src.getValue(root(), 0).getAsString().view(), "");
    EXPECT_EQ(src.getValue(a, 3).getAsString().view(), "a") << "every column shows the text";
    // An invalid index gives a default value, whereas the root above answers with an empty text.
    EXPECT_EQ(src.getValue(ItemIndex::kInvalidIndex, 0).getType(), ZRValue().getType());
    EXPECT_EQ(src.getNumChildren(ItemIndex::kInvalidIndex), 0);
    EXPECT_EQ(src.getID(ItemIndex::kInvalidIndex), ZRID(0));

    // Stored rows are trusted: an index taken before an insertion in front
    // of its item steps to the child now one further on.
    src.addItemBefore(a, new StringItem(qk::ImmutableString("front"), 0), true);
    // The list is now "front", "a", "b" and the old index still says row 0, so its next is row 1,
    // which is "a" itself and not "b".
    EXPECT_EQ(src.getString(src.getIndexNext(a), 0).view(), "a");
}

TEST_F(ArrayListSource, TypeNamesListEveryLevel) {
    const char* names[5] = {};
    // Levels run from 0 to 4, which fills the five slots of names. The assertion stops the test
    // before the list is written if the number of levels ever changes.
    ASSERT_EQ(src.typeLevel(), 4);
    src.classNameList(names);
    EXPECT_STREQ(names[2], "ZROBJECT_TEMPLATE(ItemSourceArrayListBaseT<ItemT>)");
    EXPECT_STREQ(names[3], "ZROBJECT_TEMPLATE(ItemSourceArrayListT<ItemT>)");
    EXPECT_STREQ(names[4], "StringItemSource");
    EXPECT_NE(typedCast<ItemSourceArrayListBaseT<StringItem>>(&src), nullptr);
}

TEST_F(ArrayListSource, ItemFlagsChangeWithOneDataAnnouncement) {
    const ItemIndex a = add(root(), "a");
    const ItemIndex a1 = add(a, "a1");
    log.clear();
    EXPECT_TRUE(src.setItemFlag(a1, ItemFlags::Disabled, true));
    EXPECT_EQ(src.getFlags(a1), uint32_t(ItemFlags::Disabled));
    EXPECT_EQ(log, (Log{"V:data"}));
    // A data change is described by parent and row range, so the viewer is given a and not a1.
    EXPECT_EQ(viewer.lastParent, a) << "the row is announced under its parent";
    // A mask that joins these two flags is refused as a whole: Disabled stays set and no
    // announcement is made. The same holds for an invalid index, which is why the log still has
    // its single entry at the end.
    EXPECT_FALSE(src.setItemFlag(a1, ItemFlags::ChildrenUnknown | ItemFlags::Disabled, false));
    EXPECT_FALSE(src.setItemFlag(ItemIndex::kInvalidIndex, ItemFlags::Disabled, true));
    EXPECT_EQ(src.getFlags(a1), uint32_t(ItemFlags::Disabled));
    EXPECT_EQ(log.size(), 1u);
}

TEST(StringItemData, ResourceTextMakesSeparatorsOfASingleDash) {
    struct Case {
        const char* text;
        bool separator;
    };
    const Case cases[] = {{"-", true}, {"--", false}, {"", false}, {"a", false}};
    for (const Case& c : cases) {
        StringItem item;
        // Set beforehand so that the other texts prove the flag is cleared as well. Only exactly
        // "-" keeps it; "--" and the empty text take it away, and the text is stored unchanged in
        // each case.
        item.setFlag(ItemFlags::Separator, true);
        item.setStringFromResource(qk::ImmutableString(c.text));
        EXPECT_EQ(item.getFlag(ItemFlags::Separator), c.separator) << c.text;
        EXPECT_EQ(item.getString().view(), c.text);
    }
}

class StringSourceWidgets : public test::WidgetFixture {};

TEST_F(StringSourceWidgets, RowWidgetsCarryTheItemId) {
    StringItemSource src;
    const ItemIndex a = src.addItem(src.getRootIndex(), new StringItem(qk::ImmutableString("a"), 42), true);
    const ItemIndex sep = src.addItem(src.getRootIndex(), new StringItem(qk::ImmutableString("-"), 0, ItemFlags::Separator), true);
    // Starts at 1, so the 0 checked for the separator can only have been written by
    // createItemWidget().
    int span = 1;
    std::unique_ptr<ZRWidget> w(src.createItemWidget(a, 0, nullptr, nullptr, span));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getID(), ZRID(42));
    // Handing the widget back for reuse must return the same pointer. It stays owned by w, so the
    // result is only compared and not wrapped again.
    EXPECT_EQ(src.createItemWidget(a, 0, w.get(), nullptr, span), w.get());
    EXPECT_EQ(src.createItemWidget(ItemIndex::kInvalidIndex, 0, nullptr, nullptr, span), nullptr);
    std::unique_ptr<ZRWidget> line(src.createItemWidget(sep, 0, nullptr, nullptr, span));
    EXPECT_NE(line, nullptr);
    EXPECT_EQ(span, 0) << "a separator spans the row";
}

} // namespace
} // namespace zr
