/*
 * Runs a Searcher over a multi-line edit field and checks which matches it reports, which one is
 * current and when it signals a change. A test loads text, starts a search with findText, then
 * steps with findNext or moves the engine's caret, and reads back marker starts, indices and the
 * selection. Offsets count bytes from the start of the whole text, newlines included. When there
 * are more matches than the marker limit, the markers cover one consecutive run of them, while the
 * count still covers them all.
 */
#include "edit_field_fixture.h"
#include "text_editor/searcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr::test {
namespace {

class SearcherTest : public EditFieldFixture {
protected:
    void SetUp() override {
        EditFieldFixture::SetUp();
        field->setMultiline(true);
        searcher = std::make_unique<Searcher>(*field);
        slot.setCallback(this, &SearcherTest::onChanged);
        // Connected before a test loads text or searches, so the counter covers every change
        // signal from the test body.
        slot.connect(searcher->changed);
    }
    void TearDown() override {
        // The searcher was built on the field, so it goes before the base teardown, the reverse of
        // the set-up order.
        searcher.reset();
        EditFieldFixture::TearDown();
    }
    void onChanged() { ++changes; }
    std::vector<int> starts() const {
        std::vector<int> out;
        for (const auto& m : searcher->getMarkers().getMarkers()) out.push_back(m.globalStart);
        return out;
    }
    void show(std::string_view text) { field->setText(qk::ImmutableString(text), CaretPosBegin); }

    std::unique_ptr<Searcher> searcher;
    qk::Slot<> slot;
    int changes = 0;
};

TEST_F(SearcherTest, MatchesWithinLinesWithoutOverlaps) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matchCase;
        std::vector<int> expected;
    };
    // Searching resumes at the end of a match, so "aaaa" gives 0 and 2 but not 1. The pattern
    // "b\na" finds nothing although the text contains it, because a match may not cross a line
    // end. In "x\nfoo\nfoo" the newlines count, so the starts are 2 and 6.
    const Case cases[] = {
        {"aaaa", "aa", false, {0, 2}},
        {"Hello hello HELLO", "hello", false, {0, 6, 12}},
        {"Hello hello HELLO", "hello", true, {6}},
        {"x\nfoo\nfoo", "foo", false, {2, 6}},
        {"ab\nab", "b\na", false, {}},
        {"", "x", false, {}},
        {"abc", "", false, {}},
        {"\xC3\x84pfel \xC3\xA4pfel", "\xC3\xA4pfel", false, {7}}, // only ASCII letters fold
    };
    // One searcher serves all the cases, so each search must also replace the results of the one
    // before, even when it finds nothing.
    for (const Case& c : cases) {
        show(c.text);
        searcher->setMatchCase(c.matchCase);
        searcher->findText(qk::ImmutableString(c.pattern));
        EXPECT_EQ(starts(), c.expected) << c.text << " / " << c.pattern;
        EXPECT_EQ(searcher->getCount(), int(c.expected.size())) << c.text;
    }
}

TEST_F(SearcherTest, NextAndPreviousWrapAroundAndSelectTheMatch) {
    show("one two one two");
    searcher->findText(qk::ImmutableString("two"));
    struct Step {
        bool backwards;
        int current;
        int caret;
    };
    // The matches start at 4 and 12, so the caret ends up at 7 or 15. The third step wraps
    // forwards from the last match to the first, and the fourth wraps backwards again.
    const Step steps[] = {{false, 0, 7}, {false, 1, 15}, {false, 0, 7}, {true, 1, 15}, {true, 0, 7}};
    for (const Step& s : steps) {
        searcher->findNext(s.backwards);
        EXPECT_EQ(searcher->getCurrent(), s.current);
        EXPECT_EQ(caret(), s.caret);
        EXPECT_EQ(selection(), std::make_pair(s.caret - 3, s.caret));
        EXPECT_EQ(searcher->anchorGlobalOffset, s.caret);
    }
}

TEST_F(SearcherTest, TheCaretPicksTheCurrentMatch) {
    show("ab ab ab");
    searcher->findText(qk::ImmutableString("ab"));
    // Offset 4 lies inside the second match, which covers bytes 3 to 5.
    field->engine().caretSetGlobalOfs(4, false, false);
    searcher->getMarkers().onCaretChanged(&field->engine());
    EXPECT_EQ(searcher->getCurrent(), 1);
    field->engine().caretSetGlobalOfs(0, false, false);
    searcher->getMarkers().onCaretChanged(&field->engine());
    EXPECT_EQ(searcher->getCurrent(), 0);
}

TEST_F(SearcherTest, MatchesFollowEditsWhileLinked) {
    show("cat");
    // The markers are linked to the engine before the search. The second text is loaded without
    // another findText, so the new starts 0 and 4 have to come through this link.
    field->engine().addSyntaxHighlighter(&searcher->getMarkers(), false);
    searcher->findText(qk::ImmutableString("cat"));
    EXPECT_EQ(searcher->getCount(), 1);
    show("cat cat");
    EXPECT_EQ(starts(), (std::vector<int>{0, 4}));
}

TEST_F(SearcherTest, ChangeSignalAndClearing) {
    show("abc");
    searcher->findText(qk::ImmutableString("zz"));
    EXPECT_EQ(changes, 0); // nothing before, nothing found
    searcher->findText(qk::ImmutableString("b"));
    EXPECT_EQ(changes, 1);
    searcher->findNext(false);
    // Stepping to a match signals as well, though the set of matches stays the same.
    EXPECT_EQ(changes, 2);
    searcher->findClear();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(searcher->getCount(), 0);
    EXPECT_EQ(searcher->anchorGlobalOffset, -1);
    // Clearing again has nothing to remove, so the counter must stay at 3.
    searcher->findClear();
    EXPECT_EQ(changes, 3);
    searcher->findNext(false); // no markers: nothing
    EXPECT_EQ(searcher->getCurrent(), -1);
}

// Lines of 99 letters a: more matches of "a" than get a marker.
constexpr int kLetterLines = 1600, kLettersPerLine = 99, kLetterMatches = kLetterLines * kLettersPerLine;

// Each line takes 100 bytes with its newline, but holds 99 matches. Match 100 is on the second
// line: 100 / 99 * 100 + 100 % 99 = 101.
int letterOffset(int match) { return match / kLettersPerLine * (kLettersPerLine + 1) + match % kLettersPerLine; }

TEST_F(SearcherTest, CountsEveryMatchAndMarksAWindowThatFollowsTheSearch) {
    std::string text;
    for (int i = 0; i < kLetterLines; ++i) text += std::string(kLettersPerLine, 'a') + "\n";
    show(text);
    // The upper-case pattern finds the lower-case letters because matching case has not been
    // switched on.
    searcher->findText(qk::ImmutableString("A"));
    ASSERT_EQ(searcher->getCount(), kLetterMatches);
    EXPECT_EQ(int(searcher->getMarkers().getMarkers().size()), Searcher::kMarkerLimit);
    EXPECT_EQ(searcher->getUnmarkedCount(), kLetterMatches - Searcher::kMarkerLimit);
    EXPECT_EQ(searcher->getFirstMarkedMatch(), 0) << "the caret is at the start";

    struct Step {
        int caret;
        bool backwards;
        int match; // the one selected, counted among all
    };
    const int end = int(text.size());
    const Step steps[] = {
        {letterOffset(kLetterMatches - 10), false, kLetterMatches - 10}, // past the window: it moves there
        {end, false, 0},                                                 // past the last: around to the first
        {0, true, kLetterMatches - 1},                                   // before the first: around to the last
        {letterOffset(70000), true, 69998}, // a caret at a match's end steps back over it
        {letterOffset(70000) + 1, false, 70001},
        {letterOffset(Searcher::kMarkerLimit) + 1, false, Searcher::kMarkerLimit + 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.match);
        // The caret is placed anew for each step, so the expected match follows from the caret and
        // not from the match selected before.
        field->engine().caretSetGlobalOfs(s.caret, false, false);
        searcher->findNext(s.backwards);
        EXPECT_EQ(searcher->getCurrentMatch(), s.match);
        EXPECT_EQ(selection(), std::make_pair(letterOffset(s.match), letterOffset(s.match) + 1));
        // The markers are the consecutive matches from the first marked one.
        const auto& markers = searcher->getMarkers().getMarkers();
        ASSERT_LE(int(markers.size()), Searcher::kMarkerLimit);
        EXPECT_EQ(markers.front().globalStart, letterOffset(searcher->getFirstMarkedMatch()));
        EXPECT_EQ(markers.back().globalStart,
                  letterOffset(searcher->getFirstMarkedMatch() + int(markers.size()) - 1));
        EXPECT_EQ(searcher->getCount(), kLetterMatches);
    }

    // A caret moved among matches without a marker takes the window along.
    field->engine().caretSetGlobalOfs(letterOffset(20) + 1, false, false);
    // The caret is at 21, where match 20 ends and match 21 starts. The match that starts there
    // becomes the current one.
    searcher->getMarkers().onCaretChanged(&field->engine());
    EXPECT_EQ(searcher->getCurrentMatch(), 21);
    EXPECT_LE(searcher->getFirstMarkedMatch(), 21);
}

} // namespace
} // namespace zr::test
