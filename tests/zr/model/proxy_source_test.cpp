/*
 * Tests a proxy that filters and sorts a tree input, by changing the input or the proxy's settings
 * and then comparing both the rows shown and the notifications sent. The fixture chains the input
 * to the proxy and the proxy to a viewer, which writes what it hears into a log. Most tests build
 * input rows first, attach the chain, change something and read the log, clearing it beforehand so
 * that it holds one step's entries. Input rows and proxy rows are numbered separately, so the same
 * number can mean different items on each side.
 */
#include "recording_viewer.h"
#include "support/runtime_fixture.h"
#include "tree_source.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/runtime/message_handler_private.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zr {
namespace {

using test::TreeSource;
using Log = std::vector<std::string>;

// Counts which input rows the filter tests.
class CountingProxy : public ProxySourceFilterSort {
public:
    bool onFilterAcceptsRow(const ItemIndex& inputIndex) const override {
        // Only the row number is kept, not the parent, so the set tells rows apart only in flat
        // inputs like the one in the filter-change test.
        tested.insert(inputIndex.row);
        return ProxySourceFilterSort::onFilterAcceptsRow(inputIndex);
    }
    // Mutable because the filter hook that fills it is const.
    mutable std::set<int> tested;
};

// Records the proxy's notifications with their runs and ranges.
class RunViewer : public test::RecordingViewer {
public:
    // Calls not overridden here keep the base form with the name in front, which is why expected
    // logs mix "sort 1" with "P:afterSort".
    explicit RunViewer(Log* log) : RecordingViewer("P", log) {}
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion& insertion) override {
        // Gives one entry for the whole notification, with each run as row+count: "insert 2+1 4+1"
        // is a single call with two runs.
        std::string entry = "insert";
        for (const RowAndCount& run : insertion.entries)
            entry += " " + std::to_string(run.row) + "+" + std::to_string(run.count);
        log->push_back(entry);
    }
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval& removal) override {
        // Ranges are written first..last with both ends included, so one removed row 0 reads
        // "remove 0..0".
        std::string entry = "remove";
        for (const RowRange& r : removal.ranges) entry += " " + std::to_string(r.first) + ".." + std::to_string(r.last);
        log->push_back(entry);
    }
    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override {
        // Logs the number of parents in the span, not of rows. A sort of the whole proxy gives
        // "sort 0", an empty span, while a single row that moves among its siblings gives "sort
        // 1".
        log->push_back("sort " + std::to_string(parents.size()));
    }
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange& change) override {
        std::string entry = "data";
        for (const RowRange& r : change.ranges) entry += " " + std::to_string(r.first) + ".." + std::to_string(r.last);
        log->push_back(entry);
    }
    // The after-calls are silenced so that an insertion or a removal leaves exactly one entry, the
    // one from its before-call.
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
};

class Proxy : public test::RuntimeFixture {
protected:
    // Top-level rows with the given texts; an empty text leaves a number.
    void rows(std::initializer_list<const char*> texts) {
        // Values count up from 0 for every row, texted or not, so an empty text in fourth place
        // shows as "3".
        int value = 0;
        for (const char* t : texts) input.add(&input.root, value++, t);
    }
    void attach() {
        // The log is cleared last, so whatever the viewer notes while being connected doesn't
        // reach the expectations.
        proxy.setInputSource(input);
        viewer.setSource(proxy);
        log.clear();
    }
    void TearDown() override {
        // Detaches the viewer while the proxy, the log and the fixture's runtime still exist.
        viewer.setSource(nullptr);
        test::RuntimeFixture::TearDown();
    }
    // The shown column-0 texts of a parent, in order.
    std::vector<std::string> shown(const ItemIndex& parent) {
        // Walks by first child and next sibling rather than by row number, so each use also checks
        // that sibling steps visit the rows in order and end with an invalid index.
        std::vector<std::string> out;
        for (ItemIndex c = proxy.getIndexFirstChild(parent); c.isValid(); c = proxy.getIndexNext(c))
            out.push_back(std::string(proxy.getValue(c, 0).getAsString().view()));
        return out;
    }
    std::vector<std::string> shown() { return shown(proxy.getRootIndex()); }
    void setText(int row, const char* text) {
        // Changing the node alone tells nobody; the notification on the next line is what makes
        // the proxy look at the row again. The row is an input row, which may be hidden or stand
        // elsewhere in the proxy.
        input.nodeOf(input.at({row}))->text = text;
        input.invokeAfterItemDataChanged(input.at({row}));
    }

    // The order matters on destruction, which runs backwards: the viewer goes before the log it
    // points to, and the proxy before its input.
    TreeSource input;
    CountingProxy proxy;
    Log log;
    RunViewer viewer{&log};
};

TEST_F(Proxy, FilterKeepsRowsContainingTheTextWithoutRegardToCase) {
    rows({"xAby", "AB", "ba", ""});
    attach();
    EXPECT_EQ(shown(), (std::vector<std::string>{"xAby", "AB", "ba", "3"})) << "an empty filter shows every row";
    EXPECT_TRUE(proxy.tested.empty()) << "without testing";
    proxy.setFilterString(qk::ImmutableString("ab"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"xAby", "AB"})) << "a row whose value is no text is hidden too";
    // Input rows 2 and 3 are neighbours, so they leave as one range in one notification.
    EXPECT_EQ(log, (Log{"remove 2..3"}));
}

TEST_F(Proxy, FilterChangesTestOnlyTheRowsTheyCanAffect) {
    rows({"abc", "ab", "b", "xyz"});
    attach();
    // Sets the starting state for the first case: rows 0 and 1 are shown, 2 and 3 hidden.
    proxy.setFilterString(qk::ImmutableString("ab"));
    struct Case {
        const char* from;
        const char* to;
        std::set<int> tested;
        std::vector<std::string> shown;
    };
    // Each case starts from the text the one before it left, so they can't be reordered. From "ab"
    // to "abc", no hidden row can start to match, so only shown rows 0 and 1 are tested. From
    // "abc" to "b", no shown row can stop matching, so only hidden rows 1 to 3 are.
    const Case cases[] = {
        {"ab", "abc", {0, 1}, {"abc"}},                // narrowed: shown rows only
        {"abc", "b", {1, 2, 3}, {"abc", "ab", "b"}},   // widened: hidden rows only
        {"b", "B", {0, 1, 2, 3}, {"abc", "ab", "b"}},  // changed: every row
        {"B", "B", {}, {"abc", "ab", "b"}},            // the same text: nothing
        {"B", "", {}, {"abc", "ab", "b", "xyz"}},      // empty: every row without testing
    };
    for (const Case& c : cases) {
        // Stops the test if the chain of cases is broken, since the expected sets hold only for
        // this starting text.
        ASSERT_EQ(proxy.getAppliedFilterString().view(), c.from);
        proxy.tested.clear();
        proxy.setFilterString(qk::ImmutableString(c.to));
        EXPECT_EQ(proxy.tested, c.tested) << c.from << " -> " << c.to;
        EXPECT_EQ(shown(), c.shown) << c.from << " -> " << c.to;
    }
}

TEST_F(Proxy, DeferredFilterAppliesTheLastTextOnceAfterTheFirstCall) {
    rows({"ab", "cd"});
    // Made here, under the fixture's context, whose queue delivers messages.
    ProxySourceFilterSort typed;
    typed.setInputSource(input);
    auto count = [&] { return typed.getNumChildren(typed.getRootIndex()); };
    auto deliver = [] { MessageHandlerPrivate::current()->processMessages(); };
    // The test sets the clock by hand, so the delay is checked exactly and without waiting.
    backend.time = 10.0;
    typed.setFilterStringDeferred(qk::ImmutableString("a"));
    backend.time = 10.03;
    typed.setFilterStringDeferred(qk::ImmutableString("x"));
    typed.setFilterStringDeferred(qk::ImmutableString("c"));
    // The text asked for is reported at once, while the applied one stays empty until the delay
    // has passed and messages are processed.
    EXPECT_EQ(typed.getFilterString(), qk::ImmutableString("c"));
    EXPECT_EQ(typed.getAppliedFilterString(), qk::ImmutableString(""));
    backend.time = 10.049;
    deliver();
    EXPECT_EQ(count(), 2) << "not before the delay";
    // The delay of 0.05 runs from the first call at 10.0. Had the calls at 10.03 restarted it,
    // nothing would be applied before 10.08.
    backend.time = 10.05;
    deliver();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(typed.getString(typed.getIndexChild(0, typed.getRootIndex()), 0), qk::ImmutableString("cd"));

    // Setting a text at once cancels a deferred one.
    typed.setFilterStringDeferred(qk::ImmutableString("a"));
    typed.setFilterString(qk::ImmutableString(""));
    // Long past the delay of the cancelled "a". If that were still pending, it would be applied
    // here and leave only "ab", a count of 1 instead of 2.
    backend.time = 11.0;
    deliver();
    EXPECT_EQ(typed.getAppliedFilterString(), qk::ImmutableString(""));
    EXPECT_EQ(count(), 2);
}

TEST_F(Proxy, RowsThatBecomeVisibleGoInRunsAtTheirPlaces) {
    rows({"a0", "a1", "b2", "a3", "a4", "b5"});
    attach();
    proxy.setFilterString(qk::ImmutableString("a"));
    log.clear();
    proxy.setFilterString(qk::ImmutableString(""));
    // Runs are placed by the rows as they were before the insertion. With a0, a1, a3, a4 shown, b2
    // goes before old row 2 and b5 at old row 4, the end; afterwards they stand at rows 2 and 5.
    EXPECT_EQ(log, (Log{"insert 2+1 4+1"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a0", "a1", "b2", "a3", "a4", "b5"}));
}

TEST_F(Proxy, RecursiveFilterKeepsAncestorsOfPassingRows) {
    TreeSource::Node* top = input.add(&input.root, 0, "top");
    TreeSource::Node* mid = input.add(top, 1, "mid");
    input.add(mid, 2, "leaf hit");
    input.add(mid, 3, "leaf");
    input.add(&input.root, 4, "other");
    attach();
    proxy.setFilterString(qk::ImmutableString("hit"));
    // Without recursion "top" fails the filter itself, and that hides its whole branch, the
    // matching leaf included.
    EXPECT_TRUE(shown().empty());
    log.clear();
    proxy.setFilterIsRecursive(true);
    // Only the top-level row is announced; the rows below it come along with it. "other" has no
    // match in its branch and stays hidden.
    EXPECT_EQ(log, (Log{"insert 0+1"})) << "turning recursion on only adds";
    const ItemIndex topOut = proxy.getIndexChild(0, proxy.getRootIndex());
    const ItemIndex midOut = proxy.getIndexChild(0, topOut);
    EXPECT_EQ(shown(midOut), (std::vector<std::string>{"leaf hit"}));
    proxy.setFilterAcceptChildrenOfAccepted(true);
    // Both options work together here: "mid" passes by itself, "top" stays as its ancestor, and
    // the two leaves pass as its children although neither contains "mid".
    proxy.setFilterString(qk::ImmutableString("mid"));
    EXPECT_EQ(shown(proxy.getIndexChild(0, proxy.getIndexChild(0, proxy.getRootIndex()))),
              (std::vector<std::string>{"leaf hit", "leaf"}))
        << "children of a passing row pass";
    log.clear();
    proxy.setFilterIsRecursive(false);
    // "top" doesn't contain "mid", so it goes once ancestors are no longer kept, and one removal
    // covers its whole branch.
    EXPECT_EQ(log, (Log{"remove 0..0"})) << "turning recursion off only removes";
}

TEST_F(Proxy, MappingsAreBuiltOnceWhenChildrenAreFirstAskedFor) {
    TreeSource::Node* top = input.add(&input.root, 0, "top");
    input.add(top, 1, "child");
    attach();
    // Taken before the index of "top" is fetched, so the checks below also show that fetching it
    // builds nothing for its children.
    const int builds = proxy.getMappingBuildCount();
    const ItemIndex topOut = proxy.getIndexChild(0, proxy.getRootIndex());
    EXPECT_EQ(proxy.getNumChildren(topOut), 1);
    EXPECT_EQ(proxy.getMappingBuildCount(), builds + 1);
    EXPECT_EQ(proxy.getNumChildren(topOut), 1);
    EXPECT_EQ(proxy.getMappingBuildCount(), builds + 1);
}

TEST_F(Proxy, MappingBetweenInputAndOutput) {
    rows({"a", "b"});
    attach();
    proxy.setFilterString(qk::ImmutableString("b"));
    EXPECT_EQ(proxy.mapFromInputIndex(input.getRootIndex()), proxy.getRootIndex());
    EXPECT_FALSE(proxy.mapFromInputIndex(input.at({0})).isValid()) << "hidden";
    // Input row 1 becomes proxy row 0, since the row before it is filtered out. Being the only row
    // shown, it has no sibling on either side.
    const ItemIndex b = proxy.mapFromInputIndex(input.at({1}));
    EXPECT_EQ(b.row, 0);
    EXPECT_EQ(proxy.mapToInputIndex(b), input.at({1}));
    EXPECT_EQ(proxy.getIndexParent(b), proxy.getRootIndex());
    EXPECT_FALSE(proxy.getIndexNext(b).isValid());
    EXPECT_FALSE(proxy.getIndexPrev(b).isValid());
    EXPECT_FALSE(proxy.getIndexNext(proxy.getRootIndex()).isValid());
    EXPECT_FALSE(proxy.mapToInputIndex(input.at({1})).isValid()) << "an index of another source";

    ProxySourceFilterSort alone;
    EXPECT_EQ(alone.getNumChildren(alone.getRootIndex()), 0);
    EXPECT_EQ(alone.getNumColumns(), 0);
    EXPECT_FALSE(alone.setValue(alone.getRootIndex(), 0, ZRValue()));
    // Returns false because there is no input to sort, yet the order is kept: once the input is
    // set, "b" comes first where input order would give "a".
    EXPECT_FALSE(alone.sort(ItemSource::SortOrder::Descending, 0)) << "stored for the next input";
    alone.setInputSource(input);
    EXPECT_EQ(alone.getString(alone.getIndexChild(0, alone.getRootIndex()), 0).view(), "b");
    alone.setInputSource(nullptr);
}

TEST_F(Proxy, SortsAreStableAndKeepSafeIndexesOnTheirRows) {
    rows({"b", "a", "b", "c"});
    attach();
    const SafeItemIndex secondB(proxy.getIndexChild(2, proxy.getRootIndex()));
    EXPECT_TRUE(proxy.sort(ItemSource::SortOrder::Ascending, 0));
    EXPECT_EQ(log, (Log{"sort 0", "P:afterSort"}));
    // Input rows 1, 0, 2, 3 in this order: the two "b" rows tie and keep their input order.
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(proxy.mapToInputIndex(secondB.get()), input.at({2})) << "the safe index followed its row";
    EXPECT_EQ(secondB.get().row, 2);
    proxy.sort(ItemSource::SortOrder::Descending, 0);
    EXPECT_EQ(proxy.mapToInputIndex(proxy.getIndexChild(1, proxy.getRootIndex())), input.at({2}))
        << "equal keys go in reverse input order when descending";
    log.clear();
    EXPECT_TRUE(proxy.sort(ItemSource::SortOrder::Descending, 0));
    EXPECT_TRUE(log.empty()) << "the same order again does nothing";
    // Column -1 sorts by input position instead of a value, so descending gives input rows 3, 2,
    // 1, 0.
    proxy.sort(ItemSource::SortOrder::Descending, -1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"c", "b", "a", "b"})) << "reverse input order";
}

TEST_F(Proxy, DataChangesMoveFilterOrRepaintRows) {
    rows({"a1", "a2", "a3", "x"});
    attach();
    proxy.sort(ItemSource::SortOrder::Ascending, 0);
    proxy.setFilterString(qk::ImmutableString("a"));
    const SafeItemIndex first(proxy.getIndexChild(0, proxy.getRootIndex()));
    struct Case {
        int row;
        const char* text;
        Log expected;
        std::vector<std::string> shown;
    };
    // Cases build on each other. Row is the input row, while the log has proxy rows: "a9" moves
    // input row 0 from proxy row 0 to 2, and the repaint that follows the sort names the new
    // place. Next, "a2" stands at proxy row 0, so that is the row removed when its text becomes
    // "b".
    const Case cases[] = {
        {0, "a0", {"data 0..0"}, {"a0", "a2", "a3"}},                         // stays in order
        {0, "a9", {"sort 1", "P:afterSort", "data 2..2"}, {"a2", "a3", "a9"}}, // moves
        {1, "b", {"remove 0..0"}, {"a3", "a9"}},                              // stops passing
        {3, "a5", {"insert 1+1"}, {"a3", "a5", "a9"}},                        // starts passing
    };
    for (const Case& c : cases) {
        log.clear();
        setText(c.row, c.text);
        EXPECT_EQ(log, c.expected) << c.text;
        EXPECT_EQ(shown(), c.shown) << c.text;
    }
    EXPECT_EQ(proxy.getString(first.get(), 0).view(), "a9") << "the safe index moved with its row";
}

TEST_F(Proxy, InputInsertsAndRemovalsBecomeTheProxysOwn) {
    rows({"a", "b", "a"});
    attach();
    input.insert(input.getRootIndex(), RowInsertion{{1, 2}});
    EXPECT_EQ(log, (Log{"insert 1+2"}));
    // New rows hold numbers, which no text filter lets through.
    proxy.setFilterString(qk::ImmutableString("a"));
    log.clear();
    input.insert(input.getRootIndex(), RowInsertion{{0, 1}});
    EXPECT_TRUE(log.empty());
    // The input now reads number, a, number, number, b, a, so row 3 is one of the hidden numbers.
    input.remove(input.getRootIndex(), RowRemoval{{3, 3}});
    EXPECT_TRUE(log.empty()) << "a hidden row goes quietly";
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "a"}));
    input.remove(input.getRootIndex(), RowRemoval{{1, 1}});
    EXPECT_EQ(log, (Log{"remove 0..0"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a"}));
}

TEST_F(Proxy, DeletingTheInputLeavesAnEmptyProxy) {
    auto doomed = std::make_unique<TreeSource>();
    doomed->add(&doomed->root, 0, "a");
    proxy.setInputSource(*doomed);
    ASSERT_EQ(proxy.getNumChildren(proxy.getRootIndex()), 1);
    // The input dies while still set on the proxy, which must drop its pointer and its rows by
    // itself.
    doomed.reset();
    EXPECT_EQ(proxy.getInputSource(), nullptr);
    EXPECT_EQ(proxy.getNumChildren(proxy.getRootIndex()), 0);
}

} // namespace
} // namespace zr
