/*
 * Checks the text model behind the widget: how text splits into document lines, how those map to
 * display lines when wrapped, and which sizes result. The counting tree is tested on its own
 * against plain sums; the other tests go through the fixture's area. Several of them read the
 * measure counter, because large texts stay usable as long as unseen lines are not measured. They
 * call validateRows(), frame() or the preferred size first where line data must be up to date.
 */
#include "text_area_fixture.h"
#include "zr/text/wrap_count_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zr::test {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapCountTree, PrefixesAndLookupsMatchPlainSums) {
    std::mt19937 rng(7);
    // Zero makes no updates, yet prefix(0) and total() must still be 0. The sizes 7, 8 and 9 lie
    // around a power of two.
    for (const int n : {0, 1, 2, 3, 7, 8, 9, 100}) {
        WrapCountTree tree;
        tree.reset(n);
        // Matches the tree after reset(), where each line counts as one display line.
        std::vector<int> counts(size_t(n), 1);
        for (int step = 0; step < 300; ++step) {
            if (n > 0) {
                const int line = int(rng() % uint32_t(n));
                const int count = 1 + int(rng() % 5);
                tree.update(line, count);
                counts[size_t(line)] = count;
            }
            int sum = 0;
            for (int k = 0; k <= n; ++k) {
                ASSERT_EQ(tree.prefix(k), sum) << "n " << n << " k " << k;
                if (k < n) {
                    // Tries each display line of document line k, so both the first and the last
                    // one of a wrapped line are covered.
                    for (int d = sum; d < sum + counts[size_t(k)]; ++d)
                        ASSERT_EQ(tree.docLineOf(d), k) << "display line " << d;
                    sum += counts[size_t(k)];
                }
            }
            ASSERT_EQ(tree.total(), sum);
        }
        tree.update(n, 9); // past the end: ignored
        tree.update(-1, 9);
    }
}

// A break ends a line and does not open another, so "a\nb\n" has two lines, not three. CR LF is
// one break, while two CRs are two.
TEST_F(TextAreaFixture, LineBreaksSplitDocumentLines) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"\n", {""}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb\r", {"a", "", "b"}},
        {"\r\r", {"", ""}},
        {"x", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set(c.text);
        area->validateRows();
        EXPECT_EQ(docLines(), c.lines);
        EXPECT_EQ(area->getNumDisplayLines(), int(c.lines.size()));
    }
    // The area still holds "x" from the last case, so both indexes are out of range and give an
    // empty string.
    EXPECT_EQ(area->getDocLineStr(5), "");
    EXPECT_EQ(area->getDocLineStr(-1), "");
}

TEST_F(TextAreaFixture, EmptyLinesCountAsMeasured) {
    set("\n\nabc");
    area->validateRows();
    ASSERT_EQ(area->getNumDocLines(), 3);
    // Zero is the width of a line not measured yet. A measured empty line gets this tiny width
    // instead, so it is not taken for unmeasured and measured again.
    EXPECT_FLOAT_EQ(area->getDocLine(0)->width, 0.001f);
    EXPECT_GT(area->getDocLine(2)->width, 1.0f);
    EXPECT_EQ(area->getMeasuredLineCount(), 3);
}

TEST_F(TextAreaFixture, SettingEmptyOnEmptyDoesNothing) {
    // Clears what the setup left pending, so the level read below comes from setText() alone.
    area->clearPendingLayoutLevel();
    set("");
    EXPECT_EQ(area->getPendingLayoutLevel(), 0);
    set("x");
    EXPECT_EQ(area->getPendingLayoutLevel(), 3);
}

TEST_F(TextAreaFixture, AMillionLinesMeasureOnlyWhatIsSeen) {
    std::string text;
    text.reserve(8'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        text += "line " + std::to_string(i) + "\n";
    set(text);
    const PreferredSize size = area->onCalculatePreferredContentSize({400, SizeConstraints::kNone});
    EXPECT_EQ(area->getNumDocLines(), 1'000'000);
    EXPECT_EQ(area->getTotalMeasureCount(), 10) << "setting the text measures ten lines";
    // The height needs no measuring: without wrap it is the line count times the line height.
    EXPECT_EQ(size.prefHeight, 1'000'000 * lineH());
    const int viewLines = 20;
    frame(400, viewLines * lineH(), 500'000 * lineH());
    // Ten from setting the text, twenty in view, and twelve to spare for lines near the view.
    EXPECT_LE(area->getTotalMeasureCount(), 10 + viewLines + 12) << "only lines near the view are measured";
    EXPECT_EQ(area->getDocLine(499'990)->width, 0.0f);
    EXPECT_GT(area->getDocLine(500'005)->width, 0.0f);
    // The same with word wrap: unseen lines are neither measured nor broken.
    area->setWordWrap(true);
    // The counter keeps running over the life of the area, so the wrapped part is judged by the
    // difference.
    const int64_t before = area->getTotalMeasureCount();
    frame(400, viewLines * lineH(), 700'000 * lineH());
    EXPECT_LE(area->getTotalMeasureCount() - before, viewLines + 6);
    EXPECT_EQ(area->getNumDisplayLines(), 1'000'000) << "short lines stay one display line";
    // Display and document indexes agree here because each line before this one counts as one
    // display line, broken or not.
    EXPECT_EQ(area->getDisplayLineStr(700'000), "line 700000");
}

TEST_F(TextAreaFixture, TwentyMegabytesWithoutBreaksAreMeasuredOnce) {
    std::string text;
    text.reserve(20'000'005);
    while (text.size() < 20'000'000)
        text += "word ";
    set(text);
    area->onCalculatePreferredContentSize({400, SizeConstraints::kNone});
    // The whole text is a single document line, so one measurement covers it.
    EXPECT_EQ(area->getTotalMeasureCount(), 1);
    frame(400, 10 * lineH(), 0);
    area->clearPaint();
    PaintProps props;
    props.pixelSnap = uint32_t(area->textPixelSnap());
    area->onPaint(nullptr, props, {0, 0, 400, 10 * lineH()});
    ASSERT_EQ(area->runs.size(), 1u);
    EXPECT_LT(area->runs[0].text.size(), 200u) << "only the visible part of the line is drawn";
    // The context state is static and not part of this area, so it is read right after the paint
    // that filled it.
    EXPECT_LE(ZRTextArea::contextState().byteToGlyph.size(), 8192u) << "and only its start is laid out";
    frame(400, 10 * lineH(), 0);
    EXPECT_EQ(area->getTotalMeasureCount(), 1) << "frames measure nothing again";
}

TEST_F(TextAreaFixture, AWrappedLongLineIsBrokenButNotMeasuredAgain) {
    // Smaller than above: breaking costs as much as measuring again.
    std::string text;
    text.reserve(2'000'005);
    while (text.size() < 2'000'000)
        text += "word ";
    area->setWordWrap(true);
    set(text);
    frame(400, 10 * lineH(), 0);
    // Jumps far down inside the single document line, which needs its breaks but not its width
    // again.
    frame(400, 10 * lineH(), 5000 * lineH());
    EXPECT_EQ(area->getTotalMeasureCount(), 1) << "wrapping and scrolling measure nothing again";
    EXPECT_GT(area->getNumDisplayLines(), 10000);
    // Lines break after the space, so a display line starts with a whole word.
    EXPECT_EQ(area->getDisplayLineStr(5000).substr(0, 4), "word");
}

TEST_F(TextAreaFixture, PreferredSizes) {
    const int h = lineH();
    struct Case {
        std::string text;
        bool squeezable;
        bool wrap;
        int constraintWidth;
        // -1 takes the count from the area after wrapping, as the exact number depends on the
        // font.
        int lines; // expected line count
        bool widthAtMostConstraint;
    };
    const Case cases[] = {
        {"", false, false, 400, 1, true},
        {"abc", false, false, 400, 1, false},
        {"abc\ndefgh\n", true, false, 400, 2, false},
        {"one two three four five six seven", false, true, 60, -1, true},
        {"one two three four five six seven", true, true, 1000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.wrap ? " wrapped" : ""));
        // A fresh area per case, so that no size or mode of the case before is carried over.
        area = std::make_unique<RecordingTextArea>();
        area->updateFont(f16, false);
        area->setSqueezable(c.squeezable);
        area->setWordWrap(c.wrap);
        set(c.text);
        const PreferredSize size = area->onCalculatePreferredContentSize({uint16_t(c.constraintWidth), 30000});
        if (c.text.empty()) {
            // An empty text still asks for the height of one line, but for no width.
            EXPECT_EQ(size, (PreferredSize{0, 0, 10000, h, h, 10000, 0}));
            continue;
        }
        int widest = 0;
        for (const std::string& line : docLines()) {
            int glyphs = 0;
            // The expected width is the scaled text width plus a quarter pixel per glyph, rounded
            // up: 30.1 pixels with 3 glyphs give 30.85, so 31. The widest line decides.
            const float unscaled = FontStash::textWidthUnscaled(config(), line, &glyphs);
            widest = std::max(widest, int(std::ceil(f16->scale * unscaled + glyphs * 0.25f)));
        }
        const int expectedWidth = c.widthAtMostConstraint ? std::min(widest, c.constraintWidth) : widest;
        EXPECT_EQ(size.prefWidth, expectedWidth);
        // A squeezable area may shrink to nothing; otherwise the minimum is the preferred width.
        EXPECT_EQ(size.minWidth, c.squeezable ? 0 : expectedWidth);
        EXPECT_EQ(size.maxWidth, 10000);
        const int lines = c.lines >= 0 ? c.lines : area->getNumDisplayLines();
        if (c.lines < 0) {
            EXPECT_GT(lines, 3) << "narrow wrap makes several lines";
        }
        EXPECT_EQ(size.prefHeight, lines * h);
        EXPECT_EQ(size.minHeight, lines * h);
        EXPECT_EQ(size.maxHeight, lines * h) << "no top and bottom gravity: fixed height";
        // Only the wrapped cases report a dependency, as their line count changes with the width.
        EXPECT_EQ(size.dependency, c.wrap ? 2u : 0u);
    }
}

// Stored widths do not include the font size, so going from 16 to 24 pixels leaves them valid.
// Another face has other advances, so its widths go back to zero, meaning unmeasured.
TEST_F(TextAreaFixture, FontSizeChangeKeepsWidthsAndFaceChangeClearsThem) {
    set("hello\nworld");
    area->validateRows();
    const float width = area->getDocLine(0)->width;
    area->updateFont(font("DejaVu Sans", 24.0f), false);
    EXPECT_FLOAT_EQ(area->getDocLine(0)->width, width);
    area->updateFont(font("DejaVu Sans Mono", 24.0f), false);
    EXPECT_EQ(area->getDocLine(0)->width, 0.0f);
}

TEST_F(TextAreaFixture, LineHeightIsClampedAndKeepsTheTopLine) {
    attachScroller();
    set(std::string(200, '\n'));
    frame(300, 10 * lineH(), 0);
    const int before = lineH();
    frame(300, 10 * before, 10 * before);
    area->setLineHeight(2.0f);
    EXPECT_EQ(area->getVisibleRect().y, 10 * lineH()) << "line 10 stays at the top";
    ASSERT_FALSE(scroller->corrections.empty());
    // The correction is the growth of the ten lines above the view. If a line went from 19 to 38
    // pixels, it would be 380 - 190 = 190.
    EXPECT_EQ(scroller->corrections.back().y, 10 * lineH() - 10 * before);
    area->setLineHeight(250.0f);
    // Values outside 0.1 to 100 are moved to the nearer limit, not refused.
    EXPECT_FLOAT_EQ(area->getLineHeight(), 100.0f);
    area->setLineHeight(0.0f);
    EXPECT_FLOAT_EQ(area->getLineHeight(), 0.1f);
}

TEST_F(TextAreaFixture, FormatChangeReparsesAtOnce) {
    set("[b]bold[/b] text");
    EXPECT_EQ(area->layoutText(), "[b]bold[/b] text");
    area->setTextFormatType(TextFormatType::BBCode);
    EXPECT_EQ(area->layoutText(), "bold text");
    // One run for "bold" and one for " text". The source with its tags is kept apart from the
    // layout text, so the format can be changed again.
    ASSERT_EQ(area->getFormatRuns().size(), 2u);
    EXPECT_TRUE(area->getFormatRuns()[0].bold);
    EXPECT_EQ(area->getText().view(), "[b]bold[/b] text");
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

TEST_F(TextAreaFixture, AnswersItsTypeAndTheSelectionInterface) {
    const char* names[3] = {};
    area->classNameList(names);
    EXPECT_STREQ(names[0], "TypedObject");
    EXPECT_STREQ(names[1], "ZRWidget");
    // Names run from the base to the derived class. The recording subclass adds none of its own,
    // so the text area is last, and its type level 2 is its index here.
    EXPECT_STREQ(names[2], "ZRTextArea");
    EXPECT_EQ(static_cast<ZRTextArea*>(area.get())->typeLevel(), 2);
    // With several base classes the interface can lie at another address than the object, so the
    // cast has to yield the adjusted pointer.
    EXPECT_EQ(interfaceCast<TextSelectSource>(area.get()), static_cast<TextSelectSource*>(area.get()));
    EXPECT_EQ(area->cssTypeName(), "ZRTextArea");
}

} // namespace
} // namespace zr::test
