/*
 * Paints a StyleEdit through a listener that records the draw calls, then compares the recorded
 * runs, fills, selections, carets and gutters with expected values. A test sets options, text and
 * scroll position, calls paint(), which drops the previous recording, and reads the listener.
 * runs() condenses the text runs to short strings, so a whole text compares as one list. The last
 * two tests paint nothing and check highlighters instead: their change notices and their cached
 * fonts.
 */
#include "recording_listener.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

constexpr qk::Color kBlack{0xFF000000u};
constexpr qk::Color kRed{0xFF0000FFu};

class StyleEditPaint : public StyleEditFixture {
protected:
    void paint() {
        listener.clearPaint();
        edit->paint(nullptr, {0, 0, 400, 300}, spec, kBlack);
    }
    // The text of every run with its colour, weight and style.
    std::vector<std::string> runs() const {
        std::vector<std::string> out;
        for (const RecordingListener::Run& r : listener.runs) {
            std::string s = r.text;
            // Black, the default passed to paint(), gets no mark. Marks are added in the order
            // colour, weight, style, so an expected string must read "x red bold", not "x bold
            // red".
            if (r.color.value == kRed.value) s += " red";
            else if (r.color.value == 0) s += " zero";
            else if (r.color.value != kBlack.value) s += " other";
            if (r.font != nullptr && uint32_t(r.font->spec.weight()) >= 8) s += " bold";
            if (r.font != nullptr && r.font->spec.style() == FontStyle::Italic) s += " italic";
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(StyleEditPaint, StyleTagsChangeTheTextAfterThem) {
    edit->setStyling(true);
    struct Case {
        std::string text;
        std::vector<std::string> runs;
    };
    // A closing tag pops the latest style whatever its name: </x> ends italic and leaves bold. An
    // unknown opening tag such as <x> is drawn as one run of text, and a < without its > is a run
    // of its own. Words are separate runs and the space between them makes none, so "still red" is
    // the word still marked red, and "red red" the word red marked red.
    const Case cases[] = {
        {"a<color #f00>b</>c", {"a", "b red", "c"}},
        {"a<color nonsense>b", {"a", "b zero"}},
        {"<bold>b<italic>bi</x>b</>n", {"b bold", "bi bold italic", "b bold", "n"}},
        {"<color #f00><bold>x</></>y</>z", {"x red bold", "y", "z"}}, // extra pops are ignored
        {"<x>y<z", {"<x>", "y", "<", "z"}},
        {"a<b", {"a", "<", "b"}},
        {"<color #f00>red\nstill red", {"red red", "still red", "red red"}}, // styles run on across lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set(c.text);
        paint();
        EXPECT_EQ(runs(), c.runs);
    }
    edit->setStyling(false);
    set("a<u>b");
    paint();
    EXPECT_EQ(runs(), (std::vector<std::string>{"a", "<", "u", ">", "b"})) << "without styling tags are text";
}

TEST_F(StyleEditPaint, UnderlineAndRuleFillRectangles) {
    edit->setStyling(true);
    set("<u>ab\tc</>d");
    paint();
    const Font* f = edit->font.get();
    // A sixteenth of the line height, rounded, and at least one pixel: a height of 24 gives 1.5
    // and so 2, a height of 6 gives 0.375, which max lifts from 0 to 1.
    const int thickness = std::max(1, int(std::lround(f->lineHeight * 0.0625f)));
    const float tab = 4.0f * std::round(width(" "));
    ASSERT_EQ(listener.fills.size(), 3u) << "ab, the tab and c; d is not underlined";
    EXPECT_EQ(listener.fills[0].rect.x, 0);
    EXPECT_EQ(listener.fills[0].rect.w, int(std::lround(width("ab"))));
    EXPECT_EQ(listener.fills[0].rect.h, thickness);
    EXPECT_EQ(listener.fills[0].rect.y, 1 + int(std::lround(f->ascender)));
    EXPECT_EQ(listener.fills[1].rect.w, int(std::lround(width("ab") + tab)) - int(std::lround(width("ab"))));
    set("<hr>\nx");
    paint();
    ASSERT_EQ(listener.fills.size(), 1u);
    EXPECT_EQ(listener.fills[0].rect.w, 400);
    EXPECT_EQ(listener.fills[0].rect.x, 0);
    EXPECT_EQ(listener.fills[0].rect.h, 2);
}

TEST_F(StyleEditPaint, StyleTagsAboveTheViewDoNotApply) {
    edit->setStyling(true);
    set("<color #f00>\nline\nline");
    // One line height plus one pixel puts the tag's line wholly above the view and cuts into the
    // next line, which is still painted. Unscrolled, the colour would run on into both lines.
    edit->scrollY = edit->calculateLineHeight(edit->font.get()) + 1;
    paint();
    EXPECT_EQ(runs(), (std::vector<std::string>{"line", "line"}));
}

TEST_F(StyleEditPaint, PasswordBulletsAndWhiteSpaceMarkers) {
    edit->setPassword(true);
    set("p\xC3\xA4ss!");
    paint();
    const float bullet = width("\xE2\x80\xA2");
    // The text has six bytes but five characters; a bullet for each byte would give six runs.
    ASSERT_EQ(listener.runs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(listener.runs[i].text, "\xE2\x80\xA2");
        EXPECT_FLOAT_EQ(listener.runs[i].pos.x, float(i) * bullet);
    }
    edit->setPassword(false);
    struct Case {
        WhiteSpaceVisibility v;
        std::vector<std::string> runs;
    };
    const std::string dot = "\xC2\xB7", tab = "\xC2\xBB";
    const Case cases[] = {
        {WhiteSpaceVisibility::None, {"a", "b"}},
        {WhiteSpaceVisibility::Trailing, {"a", "b", dot + " other", dot + " other"}},
        {WhiteSpaceVisibility::Leading, {tab + " other", "a", "b"}},
        {WhiteSpaceVisibility::Boundary, {tab + " other", "a", "b", dot + " other", dot + " other"}},
        {WhiteSpaceVisibility::All, {tab + " other", "a", dot + " other", "b", dot + " other", dot + " other"}},
    };
    // A colour that is neither black, red nor zero makes runs() mark the white space signs "
    // other", which tells them from the text. The text has a leading tab, one inner space and two
    // trailing spaces; the inner one shows up with All alone, and the line break gets no sign.
    edit->whitespaceColor = qk::Color{0xFF808080u};
    set("\ta b  \n");
    for (const Case& c : cases) {
        edit->setWhitespaceVisibility(c.v);
        paint();
        EXPECT_EQ(runs(), c.runs) << int(c.v);
    }
}

TEST_F(StyleEditPaint, SelectionIsDrawnUnderTheTextAndTheCaretOnTop) {
    set("first line\nsecond");
    // The first line takes 11 bytes with its break, so 6 to 14 covers "line", the break and then
    // "sec": two rectangles.
    edit->selectionSelect(6, 14);
    edit->focus(true);
    paint();
    ASSERT_FALSE(listener.order.empty());
    // The first S has to follow the last B directly. Had no B been recorded, npos + 1 would wrap
    // to 0 and S would have to open the string.
    EXPECT_EQ(listener.order.find('S'), listener.order.find_last_of('B') + 1) << listener.order;
    ASSERT_EQ(listener.selections.size(), 2u);
    const int lh = edit->calculateLineHeight(edit->font.get());
    EXPECT_EQ(listener.selections[0].x, int(std::lround(width("first "))));
    EXPECT_EQ(listener.selections[0].y, 0);
    EXPECT_EQ(listener.selections[1].x, 0);
    EXPECT_EQ(listener.selections[1].y, lh);
    EXPECT_EQ(listener.selections[1].w, int(std::lround(width("sec"))));
    ASSERT_EQ(listener.carets.size(), 1u);
    EXPECT_EQ(listener.carets[0].x, edit->caret.x);
    // A block caret redraws the whole character under it, a block outline does not.
    set("\xE2\x82\xACx");
    edit->caret.style = CaretStyle::Block;
    edit->caretPlace(edit->firstBlock(), 0, true, false);
    paint();
    ASSERT_EQ(listener.caretStrings.size(), 1u);
    EXPECT_EQ(listener.caretStrings[0].text, "\xE2\x82\xAC");
    edit->caret.style = CaretStyle::BlockOutline;
    paint();
    EXPECT_TRUE(listener.caretStrings.empty());
    edit->focus(false);
    paint();
    EXPECT_TRUE(listener.carets.empty());
}

TEST_F(StyleEditPaint, GutterColumnsFollowEachOther) {
    struct Column : GutterDecorator {
        explicit Column(int w) : w(w) {}
        int getColumnWidth(StyleEdit*) override { return w; }
        void onBeginPaint(DrawList*, StyleEdit*, TextBlock*, int line, const qk::RectT<int>& r, qk::Vec2T<int>,
                          TextProps*) override {
            column = r;
            firstLine = line;
        }
        int w;
        qk::RectT<int> column;
        int firstLine = -1;
    };
    Column a(30), b(12), none(0);
    set("x\ny\nz");
    edit->addGutterDecorator(&none, false);
    paint();
    EXPECT_TRUE(listener.gutters.empty()) << "no background for an empty gutter";
    edit->removeGutterDecorator(&none);
    edit->addGutterDecorator(&a, false);
    edit->addGutterDecorator(&b, false);
    edit->scrollY = edit->calculateLineHeight(edit->font.get()) + 1;
    paint();
    ASSERT_EQ(listener.gutters.size(), 1u);
    EXPECT_EQ(listener.gutters[0].w, 42);
    EXPECT_EQ(b.column.x, 30);
    EXPECT_EQ(b.column.w, 12);
    EXPECT_EQ(a.firstLine, 1);
    EXPECT_FLOAT_EQ(listener.runs[0].pos.x, 42.0f) << "text starts right of the gutter";
    // The columns are locals while the editor belongs to the fixture, so they must be taken out
    // before they go out of scope.
    edit->removeGutterDecorator(&a);
    edit->removeGutterDecorator(&b);
}

TEST_F(StyleEditPaint, HighlightersHearChangesAndMayLeaveDuringANotice) {
    struct Leaver : SyntaxHighlighter {
        void onChange(StyleEdit* e) override {
            ++changes;
            // Takes this highlighter out while the editor is still telling its highlighters of the
            // change; second, added after it, must be told all the same.
            if (leave) e->removeSyntaxHighlighter(this);
        }
        int changes = 0;
        bool leave = false;
    } first, second;
    edit->addSyntaxHighlighter(&first, false);
    edit->addSyntaxHighlighter(&second, false);
    first.leave = true;
    first.changes = second.changes = 0;
    type("x");
    EXPECT_EQ(first.changes, 1);
    EXPECT_GE(second.changes, 1);
    EXPECT_EQ(first.getList(), nullptr);
    edit->removeSyntaxHighlighter(&second);
}

TEST_F(StyleEditPaint, FontCacheKeepsOneFontPerSlot) {
    struct Plain : SyntaxHighlighter {} h;
    FontSpec bold = spec;
    bold.setWeight(FontWeight(8));
    bold.setStyle(FontStyle::Normal);
    h.updateFontSpecCache(bold);
    Font* once = h.boldFont.font.get();
    ASSERT_NE(once, nullptr);
    // Filling the slot again with an equal spec must not take another reference, so the count has
    // to be the same before and after.
    const uint32_t uses = once->useCount;
    h.updateFontSpecCache(bold);
    EXPECT_EQ(once->useCount, uses);
    EXPECT_EQ(h.italicFont.font.get(), nullptr);
    h.clearFontSpecCache();
    EXPECT_EQ(h.boldFont.font.get(), nullptr);
}

} // namespace
} // namespace zr::test
