/*
 * Drives the log widget's searcher both directly and through the search box, and checks match
 * positions, the active match and the count label. Lines go in through the fixture's sink and
 * become rows, and the searcher scans those rows in slices. A single findText call may therefore
 * leave rows unread until findMore, or the widget's own frames, carry on. Positions are pairs of
 * row and column, both counted from zero.
 */
#include "log_widget_fixture.h"
#include "zr/controls/zr_label.h"
#include "zr/text/zr_edit_field.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

class LogSearcherTest : public LogWidgetFixture {
protected:
    // Loops findMore until it reports nothing left, so the returned matches cover the whole log
    // and not just the first slice. The vector comes back by value, so a later search does not
    // change it.
    std::vector<LogWidgetTextPos> found(const char* text, bool matchCase) {
        searcher().findText(qk::ImmutableString(text), matchCase);
        while (searcher().findMore()) {
        }
        return searcher().getResults();
    }
    std::string label() { return std::string(widget->getSearchBox()->getCountLabel()->getText().view()); }
};

TEST_F(LogSearcherTest, MatchesFollowCaseAndNeverOverlap) {
    append({"error here", "An Error", "ERROR ERROR", "aaaa"});
    struct Case {
        const char* text;
        bool matchCase;
        std::vector<LogWidgetTextPos> matches;
    };
    // Columns are zero-based starts: in "ERROR ERROR" the second word begins at 6. In "aaaa" the
    // search for "aa" resumes after the end of each match, giving 0 and 2 but not the overlapping
    // 1.
    const Case cases[] = {
        {"ERROR", false, {{0, 0}, {1, 3}, {2, 0}, {2, 6}}},
        {"ERROR", true, {{2, 0}, {2, 6}}},
        {"Error", true, {{1, 3}}},
        {"aa", true, {{3, 0}, {3, 2}}},
        {"longer than every line", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " case " << c.matchCase);
        EXPECT_EQ(found(c.text, c.matchCase), c.matches);
    }
}

TEST_F(LogSearcherTest, CaseInsensitiveFindLowersTheHaystackOnly) {
    // The text to find is passed in lower case already; only the searched line has capitals. A
    // miss gives -1, and an empty text matches at 0.
    EXPECT_EQ(LogSearcher::caseInsensitiveFind("Hello World", "world"), 6);
    EXPECT_EQ(LogSearcher::caseInsensitiveFind("Hello", "hello!"), -1);
    EXPECT_EQ(LogSearcher::caseInsensitiveFind("abc", "x"), -1);
    EXPECT_EQ(LogSearcher::caseInsensitiveFind("ab", ""), 0);
}

TEST_F(LogSearcherTest, NextAndPreviousWrapAround) {
    append({"x one", "x two", "x three"});
    found("x", true);
    EXPECT_EQ(searcher().getActiveResult(), 0) << "the first match after the cursor becomes active";
    searcher().findNext(true);
    searcher().findNext(true);
    EXPECT_EQ(searcher().getActiveResult(), 2);
    searcher().findNext(true);
    EXPECT_EQ(searcher().getActiveResult(), 0) << "next at the last wraps to the first";
    searcher().findPrev(true);
    EXPECT_EQ(searcher().getActiveResult(), 2) << "previous at the first wraps to the last";
    // Three steps back from index 2 without wrap go to 1, then 0, and the third has nowhere to go.
    searcher().findPrev(false);
    searcher().findPrev(false);
    searcher().findPrev(false);
    EXPECT_EQ(searcher().getActiveResult(), 0) << "without wrap it stops";
    // The matches sit at column 0 of rows 0 to 2, so the first one at or after row 1, column 1 is
    // index 2. Row 5 lies past them all, which gives -1, or index 0 when wrapping is allowed.
    EXPECT_EQ(searcher().findResultIdx({1, 1}, false), 2);
    EXPECT_EQ(searcher().findResultIdx({5, 0}, false), -1);
    EXPECT_EQ(searcher().findResultIdx({5, 0}, true), 0);
}

TEST_F(LogSearcherTest, LaterLinesAreSearchedAndClearingRestarts) {
    append({"needle"});
    found("needle", true);
    ASSERT_EQ(searcher().getResults().size(), 1u);
    // No findMore is called here; the frames that append runs have to pick up the new rows.
    append({"no", "a needle"});
    EXPECT_EQ(searcher().getResults().size(), 2u) << "the widget's passes keep searching";
    const int generation = searcher().getGeneration();
    widget->clearLogDisplay();
    EXPECT_TRUE(searcher().getResults().empty());
    EXPECT_EQ(searcher().getSearchText().view(), "needle") << "the text stays";
    EXPECT_GT(searcher().getGeneration(), generation);
    // Row numbers start over after the clear, so the new line is found at row 0 even though
    // "needle" was logged before it.
    append({"needle again"});
    ASSERT_EQ(searcher().getResults().size(), 1u);
    EXPECT_EQ(searcher().getResults()[0], (LogWidgetTextPos{0, 0}));
}

TEST_F(LogSearcherTest, BigLogsAreSearchedInSlices) {
    // With the "!" each line is at least 1001 bytes, so 3000 of them come to some 3.0 million
    // bytes, more than one slice takes.
    const std::string line(1000, 'z');
    for (int i = 0; i < 3000; ++i) {
        LogMsg msg;
        msg.text = qk::ImmutableString(line + "!");
        sink->log(msg);
    }
    sink->drainStaged();
    settle();
    // Calls findText itself, since found() would run the search to its end before the next row
    // could be read. For the same reason no frame runs in between.
    searcher().findText(qk::ImmutableString("!"), true);
    EXPECT_LT(searcher().getNextRow(), 3000) << "one slice stops near 2 MiB of text";
    EXPECT_GE(searcher().getNextRow(), int(LogSearcher::kSliceBytes / 1001));
    while (searcher().findMore()) {
    }
    EXPECT_EQ(searcher().getResults().size(), 3000u);
}

TEST_F(LogSearcherTest, CountLabelShowsOneBasedActiveMatch) {
    append({"abc", "abc"});
    ZRLogWidgetSearchBox* box = widget->getSearchBox();
    box->getFindField()->setText(qk::ImmutableString("zzz"));
    box->find();
    EXPECT_EQ(label(), "None");
    box->getFindField()->setText(qk::ImmutableString("abc"));
    box->find();
    settle();
    EXPECT_EQ(label(), "1 of 2");
    box->cmdFindNext();
    EXPECT_EQ(label(), "2 of 2");
    // Setting the cursor on the first match moves the active match back from index 1 to 0, which
    // the label shows as 1.
    searcher().mouseSetCursor({0, 0});
    settle();
    EXPECT_EQ(label(), "1 of 2");
    EXPECT_FALSE(searcher().getShowActive()) << "a click hides the active match";
}

TEST_F(LogSearcherTest, EnterAndShiftEnterStepThroughMatches) {
    append({"k", "k", "k"});
    ZRLogWidgetSearchBox* box = widget->getSearchBox();
    box->getFindField()->setText(qk::ImmutableString("k"));
    box->find();
    // Hands the key straight to the box with the find field as target; the result tells whether
    // the box used it.
    auto press = [&](ModifierKeys mods) {
        WidgetEvent e(EventType::KeyDown);
        e.key = Key::Enter;
        e.modifierKeys = mods;
        e.target = box->getFindField();
        return box->onEvent(e);
    };
    EXPECT_TRUE(press(0));
    EXPECT_EQ(searcher().getActiveResult(), 1);
    // From index 1 the first Shift+Enter goes back to 0 and the second wraps to 2.
    EXPECT_TRUE(press(modifier::kShift));
    EXPECT_TRUE(press(modifier::kShift));
    EXPECT_EQ(searcher().getActiveResult(), 2) << "wrapped to the last";
    EXPECT_FALSE(press(modifier::kCtrl));
}

TEST_F(LogSearcherTest, ClosingTheBoxForgetsTheSearch) {
    append({"hello"});
    widget->showHideSearchBox(true);
    widget->getSearchBox()->getFindField()->setText(qk::ImmutableString("hell"));
    widget->getSearchBox()->find();
    ASSERT_EQ(searcher().getResults().size(), 1u);
    widget->getSearchBox()->cmdClose();
    EXPECT_TRUE(searcher().getSearchText().empty());
    EXPECT_TRUE(searcher().getResults().empty());
    EXPECT_FALSE(widget->isSearchBoxVisible());
    EXPECT_EQ(ZRWidget::getFocusedWidget(), widget);
}

} // namespace
} // namespace zr::test
