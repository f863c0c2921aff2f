/*
 * Checks the search box of a text field: what it selects, what its count label says and when it
 * searches. The tests send key events to the find field and read the result from the edited
 * field's selection, the label and the searcher. Short texts are searched at each key. Long ones
 * wait for a pause in typing or editing, so those tests run on a clock they move by hand, and
 * pending work runs when they tick the event loop.
 */
#include "edit_field_fixture.h"
#include "text_editor/search_box.h"
#include "zr/async/event_loop.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/zr_label.h"
#include "zr/text/style_edit.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

class SearchBoxTest : public EditFieldFixture {
protected:
    void SetUp() override {
        EditFieldFixture::SetUp();
        field->setMultiline(true);
        // Offsets count the line break as one character: "alp" is found at 0, 11 and 20, and "a"
        // at 0, 4, 9, 11, 15 and 20. The expected selections and counts rest on this text.
        field->setText(qk::ImmutableString("alpha beta\nalphabet alp"), CaretPosBegin);
        box = new SearchBox(*field);
        panel->addChildRelative(box, WidgetZRel::Before, nullptr);
        ASSERT_NE(box->getFindField(), nullptr);
        ASSERT_NE(box->getCountLabel(), nullptr);
        ASSERT_NE(box->getToggle(), nullptr);
    }
    // Sends one event for each character, so on a short text every letter starts its own search,
    // as real typing would.
    void typeInFind(std::string_view text) {
        for (char c : text) {
            WidgetEvent e(EventType::KeyChar);
            e.character = c;
            box->getFindField()->invokeEvent(e);
        }
    }
    void keyInFind(Key k, ModifierKeys m = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.modifierKeys = m;
        box->getFindField()->invokeEvent(e);
    }
    std::string label() const { return box->getCountLabel()->getText().toString(); }

    SearchBox* box = nullptr;
};

TEST_F(SearchBoxTest, TypingSearchesAgainFromWhereTheSearchBegan) {
    // The search begins at the caret, so it has to be placed before the box is shown.
    field->engine().caretSetGlobalOfs(3, false, false);
    box->showHide(true);
    EXPECT_TRUE(box->isMarkerLinked());
    EXPECT_EQ(box->getToggle()->getValue(), 1);
    EXPECT_EQ(label(), "None");
    typeInFind("a");
    // From offset 3 the first "a" is the one ending "alpha".
    EXPECT_EQ(selection(), std::make_pair(4, 5));
    EXPECT_EQ(label(), "2 of 6");
    typeInFind("lp");
    EXPECT_EQ(selection(), std::make_pair(11, 14)); // not from the last match: from offset 3 again
    EXPECT_EQ(label(), "2 of 3");
    // Enter goes from the match at 11 to the one at 20, and the next Enter wraps to the one at 0.
    // With Shift the step goes backwards and wraps from the first match to the last.
    keyInFind(Key::Enter);
    EXPECT_EQ(label(), "3 of 3");
    keyInFind(Key::Enter);
    EXPECT_EQ(label(), "1 of 3"); // wrapped
    keyInFind(Key::Enter, modifier::kShift);
    EXPECT_EQ(label(), "3 of 3");
}

TEST_F(SearchBoxTest, NoMatchLeavesTheCaretWhereTheSearchBegan) {
    field->engine().caretSetGlobalOfs(6, false, false);
    box->showHide(true);
    typeInFind("zz");
    // A failed search must not move the user's place: the caret is still at 6 and nothing is
    // selected.
    EXPECT_EQ(caret(), 6);
    EXPECT_FALSE(field->engine().selectionIsSelected());
    EXPECT_EQ(label(), "None");
}

TEST_F(SearchBoxTest, MatchCaseAndEditsReRunTheSearch) {
    field->setText(qk::ImmutableString("Cat cat CAT"), CaretPosBegin);
    box->showHide(true);
    typeInFind("cat");
    EXPECT_EQ(box->getSearcher().getCount(), 3);
    box->cmdMatchCase(true);
    EXPECT_EQ(box->getSearcher().getCount(), 1);
    // Replacing the text runs the search again with match case still on, and both words match.
    field->setText(qk::ImmutableString("cat cat"), CaretPosBegin);
    EXPECT_EQ(box->getSearcher().getCount(), 2);
    // The label is read only after a process step, and only its end is compared, which leaves open
    // which match is the current one.
    box->onProcess(ProcessProps());
    EXPECT_EQ(label().substr(label().size() - 4), "of 2");
}

TEST_F(SearchBoxTest, KeysStayInTheBoxAndCloseHidesTheMatches) {
    box->showHide(true);
    typeInFind("alp");
    WidgetEvent up(EventType::KeyUp);
    up.key = Key::A;
    // The event must count as handled even though the find field has no use for a key release, or
    // it would travel on to the widgets above.
    EXPECT_TRUE(box->getFindField()->invokeEvent(up));
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    box->getFindField()->invokeEvent(close);
    // Closing drops the matches and their markers and gives the focus back to the edited field.
    EXPECT_EQ(box->getToggle()->getValue(), 0);
    EXPECT_FALSE(box->isMarkerLinked());
    EXPECT_EQ(box->getSearcher().getCount(), 0);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field);
    box->showHide(true); // the pattern survives closing
    EXPECT_EQ(box->getSearcher().getCount(), 3);
}

TEST_F(SearchBoxTest, TheCountSaysHowManyMatchesHaveNoMarker) {
    // Every letter is a match, so a match's number is its offset plus one, and 250 matches are
    // more than can be marked.
    const std::string letters(Searcher::kMarkerLimit + 250, 'x');
    field->setText(qk::ImmutableString(letters), CaretPosBegin);
    box->showHide(true);
    typeInFind("x");
    EXPECT_EQ(label(), "1 of 100250 (250 unmarked)");
    field->engine().caretSetGlobalOfs(int(letters.size()) - 3, false, false);
    keyInFind(Key::Enter);
    // The caret was at 100250 - 3 = 100247, which is match 100248. Markers begin half the limit
    // before it, at 100247 - 50000 = 50247, so that many matches have none, while the 50003 from
    // there to the end do.
    EXPECT_EQ(label(), "100248 of 100250 (50247 unmarked)") << "the window moved to the caret";
}

// Reads the time from the number that user points to. That number must live as long as the event
// loop uses this clock.
int64_t searchBoxClock(void* user) { return *static_cast<int64_t*>(user); }

// A text over the size where searching waits for a pause: 36,000 lines,
// every thousandth with a needle in it.
class LongTextSearchBoxTest : public SearchBoxTest {
protected:
    void SetUp() override {
        SearchBoxTest::SetUp();
        // The clock is replaced before the long text is set, so each pause is measured in test
        // time.
        async::EventLoop::current().setTimeSource(&searchBoxClock, &nowNs);
        std::string text;
        for (int i = 0; i < 36000; ++i)
            text += "\tint value_" + std::to_string(i) + " = compute(" + std::to_string(i % 97) + ");" +
                    (i % 1000 == 500 ? " // needle\n" : "\n");
        ASSERT_GT(int(text.size()), Searcher::kImmediateBytes);
        field->setText(qk::ImmutableString(text), CaretPosBegin);
        box->showHide(true);
        typeInFind("n"); // the first search tells the searcher how long the text is
        ASSERT_TRUE(box->getSearcher().searchesAfterPause());
    }
    // Pending searches are dropped first, while the box still exists, and the loop lets go of
    // nowNs before the fixture that holds it is destroyed.
    void TearDown() override {
        async::EventLoop::current().clear();
        async::EventLoop::current().setTimeSource(nullptr, nullptr);
        SearchBoxTest::TearDown();
    }
    // Time stands still between calls, so a pause is over only when a test says so. The single
    // tick then runs whatever has become due.
    void wait(uint32_t ms) {
        nowNs += int64_t(ms) * 1000000;
        async::EventLoop::current().tick();
    }
    // The global offset of the needle on line 500 + 1000 * which.
    int needleAt(int which) const {
        // Searches the field's current text, so the result follows edits. Counting starts at 0.
        const std::string text = field->getText().toString();
        size_t at = text.find("needle");
        for (int i = 0; i < which; ++i) at = text.find("needle", at + 1);
        return int(at);
    }

    int64_t nowNs = 1'000'000'000;
};

TEST_F(LongTextSearchBoxTest, TypingInTheFindFieldSearchesAfterAPause) {
    // SetUp() has typed the "n" already, so this completes "needle".
    typeInFind("eedle");
    EXPECT_TRUE(box->hasPendingFind());
    EXPECT_EQ(box->getSearcher().getPattern().view(), "n") << "no search for each key";
    // One millisecond short of the pause, the search must still be waiting. The next wait brings
    // the sum to exactly kPauseMs, which is enough.
    wait(Searcher::kPauseMs - 1);
    EXPECT_TRUE(box->hasPendingFind());
    wait(1);
    EXPECT_FALSE(box->hasPendingFind());
    EXPECT_EQ(box->getSearcher().getCount(), 36);
    EXPECT_EQ(selection(), std::make_pair(needleAt(0), needleAt(0) + 6));

    // Enter before the pause is over: the typed text is searched first.
    keyInFind(Key::Backspace);
    EXPECT_TRUE(box->hasPendingFind());
    keyInFind(Key::Enter);
    EXPECT_FALSE(box->hasPendingFind());
    EXPECT_EQ(box->getSearcher().getPattern().view(), "needl");
    // Enter first runs the delayed search, which finds the first match again, and then steps on,
    // so the second one is selected, now 5 characters long.
    EXPECT_EQ(selection(), std::make_pair(needleAt(1), needleAt(1) + 5));
    EXPECT_EQ(label(), "2 of 36");
}

TEST_F(LongTextSearchBoxTest, EditsSearchAgainAfterAPause) {
    typeInFind("eedle");
    wait(Searcher::kPauseMs);
    ASSERT_EQ(box->getSearcher().getCount(), 36);
    // The found needle is still selected, and typing would replace it. With the selection gone and
    // the caret at 0, the new word is added in front and the old 36 remain.
    field->engine().selectionSelectNothing();
    field->engine().caretSetGlobalOfs(0, false, false);
    type("needle ");
    Searcher& searcher = box->getSearcher();
    // This wait belongs to the searcher, which watches the edited text, and not to the box, whose
    // hasPendingFind() covers typing in the find field.
    EXPECT_TRUE(searcher.hasPendingSearch());
    EXPECT_TRUE(searcher.getMarkers().getMarkers().empty()) << "no marker into lines that changed";
    wait(Searcher::kPauseMs);
    EXPECT_FALSE(searcher.hasPendingSearch());
    EXPECT_EQ(searcher.getCount(), 37);
    EXPECT_EQ(searcher.getMarkers().getMarkers().front().globalStart, 0);
    // The old needles moved 7 characters along and one place up in the count, so the last is now
    // number 36 counted from 0. Its marker must hold the new offset.
    EXPECT_EQ(searcher.getMarkers().getMarkers().back().globalStart, needleAt(36));
}

} // namespace
} // namespace zr::test
