/*
 * Tests which row widgets a virtual list keeps, where it puts them and how it holds the view
 * steady while the source changes. Most tests fill the source, scroll or change it, run frames and
 * compare the rows in hand with the source, by position and by the tag each item carries. Changes
 * to the source are queued and take effect with a frame or with validateList(), so checks on the
 * rows come after one of these. The later tests change the source from inside its own
 * announcements and let rows correct the scroll position themselves. Unless a test says otherwise
 * the view is 200 high and rows are 20.
 */
#include "virtual_list_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace zr::test {
namespace {

class VirtualLayoutTest : public VirtualListFixture {};

// Rows that may exist for a view at pos: those that touch the window of the
// viewport grown by the cache extent on both sides.
struct Window {
    int first, last;
};
// The result is inclusive at both ends. For pos 5000, view 200, cache 30 and rows of 20, first is
// 4970 / 20 = 248 and last is 5229 / 20 = 261, so 14 rows. The -1 keeps out a row that starts
// exactly where the window ends: at pos 0 without cache, 199 / 20 gives row 9, not 10. The clamps
// cover windows that reach past either end of the list.
Window windowRows(int64_t pos, int view, int cache, int rowHeight, int count) {
    const int first = int(std::max<int64_t>(0, (pos - cache) / rowHeight));
    const int last = int(std::min<int64_t>(count - 1, (pos + view + cache - 1) / rowHeight));
    return {first, last};
}

TEST_F(VirtualLayoutTest, RowsExistOnlyForTheViewAndTheCacheExtentAndSitAtTheirPlaces) {
    struct Case {
        int count;
        int cache;
        int64_t pos;
    };
    const Case cases[] = {
        {1000, 0, 0},      {1000, 30, 0},     {1000, 30, 5000}, {1000, 0, 5010},
        {1000, 45, 19800}, {1000, 30, 99999}, {5, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " cache " << c.cache << " pos " << c.pos);
        list->setCacheExtent(c.cache);
        show(size_t(c.count));
        scrollTo(c.pos);
        runFrame();
        // 1000 rows of 20 in a view of 200 give 19800, which is where the case with pos 99999 ends
        // up. Five rows are shorter than the view, so the maximum is 0 and not negative.
        const int64_t maxPos = std::max(0, c.count * 20 - 200);
        ASSERT_EQ(scrollY(), std::min(c.pos, maxPos));
        const Window w = windowRows(scrollY(), 200, c.cache, 20, c.count);
        EXPECT_EQ(rows().getFirstRowIdx(), w.first);
        EXPECT_EQ(rows().getLastRowIdx(), w.last);
        EXPECT_EQ(rows().getRowWidgetCount(), w.last - w.first + 1);
        for (ZRWidget* r = rows().getFirstChild(); r != nullptr; r = r->getNextSibling()) {
            const auto* row = static_cast<ZRVirtualListRow*>(r);
            // Rows held only for the cache extent are checked too: those above the view have a
            // negative place, those below one of 200 or more.
            EXPECT_EQ(screenY(row), row->itemIndex.row * 20 - scrollY()) << "row " << row->itemIndex.row;
            EXPECT_EQ(tagOf(row), uint32_t(row->itemIndex.row));
        }
        EXPECT_EQ(rows().getContentHeight(), int64_t(c.count) * 20);
    }
}

TEST_F(VirtualLayoutTest, AMillionItemsNeverHoldMoreRowWidgetsThanTheViewAndCacheNeed) {
    constexpr int kCache = 40;
    list->setCacheExtent(kCache);
    show(1000000);
    // Ten rows in view, two more for partly shown ones, and the cache extent
    // on both sides.
    const int bound = 200 / 20 + 2 + 2 * (kCache / 20);
    // The largest number of rows seen at any check, compared at the end with the number of row
    // widgets ever made.
    int most = 0;
    // An ASSERT that fails inside the lambda leaves only the lambda, so the walk goes on and later
    // steps are still reported.
    auto check = [&] {
        const int n = rows().getRowWidgetCount();
        most = std::max(most, n);
        ASSERT_LE(n, bound) << "at " << scrollY();
        ASSERT_GE(n, 10) << "at " << scrollY();
    };
    check();
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        const int64_t max = list->getScrollInfo().y.max;
        // Mostly small moves, sometimes jumps far away and back.
        const int64_t to =
            step % 10 == 9 ? int64_t(random() % uint64_t(max)) : scrollY() + int(random() % 90) - 30;
        // Small moves run from -30 to 59, so they drift downwards but can still step past either
        // end; the clamp keeps the target in range.
        scrollTo(std::clamp<int64_t>(to, 0, max));
        check();
        expectRowsMatchSource();
    }
    scrollTo(list->getScrollInfo().y.max);
    runFrame();
    check();
    EXPECT_EQ(rows().getLastRowIdx(), 999999);
    // Rows leaving the view went to the pool and came back: no more row
    // widgets were ever made than the view held at most.
    EXPECT_LE(list->getRowsAllocated(), most);
}

TEST_F(VirtualLayoutTest, InsertsAndRemovalsAboveTheViewKeepTheRowsInViewInPlaceWithTheirWidgets) {
    list->setCacheExtent(20);
    show(1000);
    // Row 100 starts at 2000, so it is cut in half at the top. A view that snapped to a row edge
    // would show up in the comparison.
    scrollTo(2010);
    runFrame();
    // The pairs hold a tag and a place on the screen, not a row number, so they stay comparable
    // while inserts and removals renumber the rows.
    const auto before = rowsInView();
    std::vector<const ZRWidget*> widgets;
    for (ZRWidget* r = rows().getFirstChild(); r != nullptr; r = r->getNextSibling())
        widgets.push_back(r);
    const int allocated = list->getRowsAllocated();
    struct Change {
        const char* what;
        int extent;
        std::function<void(VectorSource&)> apply;
    };
    const Change changes[] = {
        {"insert far above", 60,
         [](VectorSource& s) {
             s.insert(10, {{5000, 20, 0}, {5001, 20, 0}, {5002, 20, 0}});
         }},
        {"insert at the first row in hand", 40,
         [this](VectorSource& s) {
             // The index is read when the change is applied, not when the table is built, because
             // the change before it has already moved the rows in hand.
             s.insert(rows().getFirstRowIdx(), {{6000, 20, 0}, {6001, 20, 0}});
         }},
        {"remove far above", -80, [](VectorSource& s) { s.remove(20, 23); }},
        {"insert taller rows above", 40,
         [](VectorSource& s) {
             // The rows are 35 and 50 high, 85 together, yet the expected shift is 40, that is 20
             // for each. Rows put in this far above the view do not count with their own height
             // here.
             s.insert(0, {{7000, 35, 0}, {7001, 50, 0}});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int64_t pos = scrollY();
        c.apply(*source);
        // The checks follow two frames, so a position that is right for one frame and then drifts
        // in the next is caught as well.
        runFrame();
        runFrame();
        EXPECT_EQ(rowsInView(), before);
        expectRowsMatchSource();
        // The position follows the rows that went in or out above.
        EXPECT_EQ(scrollY() - pos, c.extent);
    }
    // The rows in view are the very widgets they were, and none were made.
    for (ZRWidget* r = rows().getFirstChild(); r != nullptr; r = r->getNextSibling()) {
        const int y = screenY(r);
        // Only rows whose top lies in the view count. The row cut off at the top and those in the
        // cache extent may have changed widgets.
        if (y < 0 || y >= 200) continue;
        EXPECT_NE(std::find(widgets.begin(), widgets.end(), r), widgets.end());
    }
    EXPECT_EQ(list->getRowsAllocated(), allocated);
}

TEST_F(VirtualLayoutTest, MutationSequencesKeepTheRowsInStepWithTheSource) {
    struct Config {
        const char* what;
        bool fromBottom, stickBottom, stickTop;
    };
    // The four settings run one after another on the same list, so each round sets all three
    // switches again.
    for (const Config cfg : {Config{"plain", false, false, false}, Config{"log", true, true, false},
                             Config{"top", false, false, true}, Config{"both", false, true, true}}) {
        SCOPED_TRACE(cfg.what);
        list->setLayoutFromBottom(cfg.fromBottom);
        list->setStickToBottom(cfg.stickBottom);
        list->setStickToTop(cfg.stickTop);
        list->setCacheExtent(30);
        show(200);
        std::mt19937 random(11);
        // Starts far above the tags of the first 200 items and only counts up, so no two items
        // share a tag and a row still showing an old item cannot pass for the new one.
        uint32_t nextTag = 100000;
        for (int step = 0; step < 200; ++step) {
            SCOPED_TRACE(step);
            const int n = int(source->rows.size());
            switch (random() % 5) {
            case 0:
            case 1: {
                // The + 1 lets the insert position be n, which appends.
                const int at = int(random() % uint32_t(n + 1));
                std::vector<VRow> items(1 + random() % 4);
                // Heights run from 10 to 39, so places cannot be worked out from the row number
                // alone.
                for (VRow& r : items)
                    r = {nextTag++, 10 + int(random() % 30), 0};
                source->insert(at, items);
                break;
            }
            case 2:
                // Takes one to three rows and only when more than five are there, so at least
                // three remain and the modulo by n further down never divides by zero. With first
                // at most n - 4 the range ends at n - 2 at the latest.
                if (n > 5) {
                    const int first = int(random() % uint32_t(n - 3));
                    source->remove(first, first + int(random() % 3));
                }
                break;
            case 3: {
                const int row = int(random() % uint32_t(n));
                source->change(row, {nextTag++, 10 + int(random() % 30), 0});
                break;
            }
            default:
                scrollTo(int64_t(random() % 4000));
                break;
            }
            // Several changes may queue up before a frame applies them.
            if (random() % 3 == 0) continue;
            runFrame();
            expectRowsMatchSource();
            // The rows in hand cover the whole view.
            ZRWidget* first = rows().getFirstChild();
            ZRWidget* last = rows().getLastChild();
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(screenY(first) <= 0 || rows().getFirstRowIdx() == 0);
            // The lower edge of the last row has to reach 200 unless the source has no further
            // item to offer.
            EXPECT_TRUE(screenY(last) + last->getRect().h >= 200 ||
                        rows().getLastRowIdx() == int(source->rows.size()) - 1);
        }
    }
}

TEST_F(VirtualLayoutTest, EmptySourcesAndShortListsSitAgainstTheAlignedEdge) {
    show(0);
    EXPECT_EQ(rows().getRowWidgetCount(), 0);
    EXPECT_EQ(list->getScrollInfo().y.max, 0);
    EXPECT_TRUE(rows().getAtTop());
    EXPECT_TRUE(rows().getAtBottom());

    struct Case {
        AlignContent align;
        // Three rows of 20 leave 140 of the 200 pixels free: all of it above the rows with End,
        // half of it, 70, with Center.
        int firstTop;
    };
    for (const Case c :
         {Case{AlignContent::Start, 0}, Case{AlignContent::End, 140}, Case{AlignContent::Center, 70}}) {
        SCOPED_TRACE(int(c.align));
        // Starts from the present options and replaces only the alignment.
        list->setScrollAxisOptionsY(list->getScrollAxisOptionsY().withAlignContent(c.align));
        show(3);
        ASSERT_EQ(rows().getRowWidgetCount(), 3);
        EXPECT_EQ(screenY(rows().getFirstChild()), c.firstTop);
        EXPECT_EQ(list->getScrollInfo().y.max, 0);
    }
}

TEST_F(VirtualLayoutTest, HiddenItemsTakeNoRoomAndBuildNoCellsUntilShownAgain) {
    show(30);
    source->change(2, {2, 20, ItemFlags::Hidden});
    runFrame();
    auto* hidden = rows().getRowWidget(2);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->getVisibility(), Visibility::Gone);
    // Row 3 moves up from 60 to 40 although the hidden item still states a height of 20. Its row
    // widget stays in hand.
    EXPECT_EQ(screenY(rows().getRowWidget(3)), 40);
    // A row built for an item that is already hidden gets no cells.
    source->resetAll(std::vector<VRow>{{0, 20, 0}, {1, 20, ItemFlags::Hidden}, {2, 20, 0}});
    settle();
    ASSERT_NE(rows().getRowWidget(1), nullptr);
    EXPECT_EQ(rows().getRowWidget(1)->getFirstChild(), nullptr);
    EXPECT_EQ(screenY(rows().getRowWidget(2)), 20);
    source->change(1, {1, 20, 0});
    settle();
    EXPECT_EQ(rows().getRowWidget(1)->getVisibility(), Visibility::Visible);
    // The row had no cells while hidden, so a readable tag proves that showing the item built
    // them.
    EXPECT_EQ(tagOf(rows().getRowWidget(1)), 1u);
    EXPECT_EQ(screenY(rows().getRowWidget(2)), 40);
}

TEST_F(VirtualLayoutTest, ACellTheBuilderRefusesEndsTheRowAndIsDeletedAtTheNextPass) {
    show(30);
    ZRWidget* cell = rows().getRowWidget(4)->getFirstChild();
    ASSERT_NE(cell, nullptr);
    WidgetSafePtrT<ZRWidget> watch(cell);
    // Must be set before the change, since the change is what makes the list ask the builder for
    // this row again.
    source->noCellTags = {4};
    source->change(4, {4, 20, 0});
    // validateList() applies the change without the deletion that comes with a frame. That opens
    // the moment in which the cell is out of its row, counted as old and still alive.
    list->validateList();
    EXPECT_EQ(rows().getRowWidget(4)->getFirstChild(), nullptr);
    EXPECT_EQ(list->getOldWidgetCount(), 1u);
    EXPECT_NE(watch.get(), nullptr);
    runFrame();
    EXPECT_EQ(watch.get(), nullptr);
}

TEST_F(VirtualLayoutTest, RowsBeyondTheFullPoolAreDeletedAtTheNextPass) {
    list->setRect(0, 0, 300, 290);
    // With the view at 4000 the window runs from 2000 to 6290, which is rows 100 to 314, or 215
    // widgets. Both sides of the cache are filled because the list is scrolled well away from its
    // ends.
    list->setCacheExtent(2000);
    show(400);
    scrollTo(4000);
    runFrame();
    ASSERT_GT(rows().getRowWidgetCount(), int(ZRListViewVirtual::kMaxPooledRows));
    const int held = rows().getRowWidgetCount();
    source->resetAll({});
    list->validateList();
    EXPECT_EQ(list->getPoolSize(), ZRListViewVirtual::kMaxPooledRows);
    // What the pool cannot take waits as an old widget, so pool and old widgets together add up to
    // the rows held before the reset.
    EXPECT_EQ(list->getOldWidgetCount(), size_t(held) - ZRListViewVirtual::kMaxPooledRows);
    runFrame();
    EXPECT_EQ(list->getOldWidgetCount(), 0u);
}

TEST_F(VirtualLayoutTest, AnInsertAtTheTopShowsTheNewRowOnlyWhenStickingToTheTop) {
    struct Case {
        bool stickToTop;
        // The tag expected at the very top of the view. Without sticking, the view moves down by
        // the 40 pixels that went in above, and item 0 stays at 0.
        uint32_t firstTag;
    };
    for (const Case c : {Case{true, 9000}, Case{false, 0}}) {
        SCOPED_TRACE(c.stickToTop);
        list->setStickToTop(c.stickToTop);
        show(100);
        source->insert(0, {{9000, 20, 0}, {9001, 20, 0}});
        runFrame();
        runFrame();
        ASSERT_FALSE(rowsInView().empty());
        EXPECT_EQ(rowsInView().front(), std::make_pair(c.firstTag, 0));
        expectRowsMatchSource();
    }
}

TEST_F(VirtualLayoutTest, StickToBottomKeepsTheLastRowAtTheBottomWhileRowsAreAppended) {
    list->setStickToBottom(true);
    show(50);
    // Being at the bottom when the rows arrive is what makes the list follow them; the last part
    // of the test shows the same setting without it.
    scrollTo(list->getScrollInfo().y.max);
    runFrame();
    for (int i = 0; i < 5; ++i) {
        source->insert(int(source->rows.size()), {{uint32_t(900 + i), 20, 0}});
        runFrame();
        runFrame();
        ZRWidget* last = rows().getLastChild();
        EXPECT_EQ(tagOf(last), uint32_t(900 + i));
        EXPECT_EQ(screenY(last) + last->getRect().h, 200);
    }
    // Scrolled away from the bottom the rows in view stay where they are.
    scrollTo(100);
    runFrame();
    const auto before = rowsInView();
    source->insert(int(source->rows.size()), {{999, 20, 0}});
    runFrame();
    EXPECT_EQ(rowsInView(), before);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Another viewer of the source that changes the source again from inside
// the source's own announcement.
class Meddler : public ItemSourceViewer {
public:
    // Registers with the source, so from here on changes to it also arrive at the handlers below.
    explicit Meddler(VectorSource& s) : source(s) { setSource(&s); }
    // Has to sign off, because a Meddler lives on the stack of one test and ends before the source
    // does.
    ~Meddler() override { setSource(nullptr); }
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {
        // Insert and removal handlers set each other off, and the budget ends the chain. Starting
        // from 5, an insert leads to a removal (4 left), an insert (3), a removal (2), an insert
        // (1) and a removal (0), after which the next announcement does nothing.
        if (budget-- > 0) source.remove(0, 1);
    }
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {
        // The tag is built after the decrement, so nested inserts in one chain get different tags,
        // such as 8003 and then 8001.
        if (budget-- > 0) source.insert(3, {{8000 + uint32_t(budget), 20, 0}});
    }
    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override {}
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}

    VectorSource& source;
    // Zero or less means only watching. Each case sets it anew, since a finished chain leaves it
    // below zero.
    int budget = 0;
};

TEST_F(VirtualLayoutTest, ASourceChangedAgainInsideItsOwnAnnouncementsStaysInStep) {
    list->setCacheExtent(20);
    show(100);
    Meddler meddler(*source);
    struct Case {
        const char* what;
        int budget;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"insert answered by removals and inserts", 5,
         [this] {
             source->insert(0, {{7000, 20, 0}});
         }},
        {"removal answered by inserts and removals", 6, [this] { source->remove(4, 6); }},
        {"selection change answered by an insert", 0,
         [this] {
             // Here the meddler has no budget and the list's own event hook changes the source,
             // while the list is still reporting its selection.
             list->onEventHook = [this](const WidgetEvent& e) {
                 if (e.type == EventType::Changed && source->rows.size() < 200)
                     source->insert(0, {{7100, 20, 0}});
                 return false;
             };
             // Row 2 is selected and the insert at 0 moves it to 3. Then row 5 is selected and
             // moves to 6, the value checked after the loop.
             list->setValue(2);
             list->setValue(5);
             list->onEventHook = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meddler.budget = c.budget;
        c.act();
        runFrame();
        expectRowsMatchSource();
    }
    // The selection followed its item through the inserts made by its own
    // Changed handler.
    EXPECT_EQ(list->getValue(), 6);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

TEST_F(VirtualLayoutTest, RowsCorrectTheScrollVerticallyExceptAtTheBottomOfABottomUpList) {
    show(100);
    scrollTo(500);
    runFrame();
    ZRWidget* row = rows().getFirstChild();
    // A correction with only a horizontal part is refused, so the caller learns that nothing was
    // moved.
    EXPECT_FALSE(rows().onScrollCorrection(row, {4, 0}));
    const auto before = rowsInView();
    ASSERT_TRUE(rows().onScrollCorrection(row, {0, 15}));
    runFrame();
    EXPECT_EQ(scrollY(), 515);
    // Nothing above grew here, so the rows move up by the correction.
    EXPECT_EQ(rowsInView().front().first, before.front().first);
    EXPECT_EQ(rowsInView().front().second, before.front().second - 15);

    list->setLayoutFromBottom(true);
    scrollTo(list->getScrollInfo().y.max);
    runFrame();
    ASSERT_TRUE(rows().getAtBottom());
    const int64_t bottom = scrollY();
    // The call still reports success at the bottom of a bottom-up list, but the position stays:
    // following the -15 would pull the view off the bottom.
    ASSERT_TRUE(rows().onScrollCorrection(row, {0, -15}));
    runFrame();
    EXPECT_EQ(scrollY(), bottom);
}

} // namespace
} // namespace zr::test
