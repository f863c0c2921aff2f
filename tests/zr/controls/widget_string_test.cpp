/*
 * Tests WidgetString, which measures, aligns, shortens and transforms one run of text, and then
 * ZRLabel, which shows such a text as a widget. The WidgetString tests set a text and its options
 * and inspect the plan from planPaint, the position or the size, without drawing anything. A font
 * with one advance for every glyph lets the expected numbers be written as multiples of that
 * advance. The label fixture builds on the same font and adds a fake backend and a context, which
 * it sets up before the label and takes down after it.
 */
#include "platform_fonts.h"
#include "support/runtime_fixture.h"
#include "zr/controls/widget_string.h"
#include "zr/controls/zr_label.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/graphics/font/font_stash.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

// Strings in DejaVu Sans Mono at 16 px from the fixed font set: every glyph
// has the same advance, so what fits can be said in glyphs.
class WidgetStringTest : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        mono = font("DejaVu Sans Mono", 16);
        ASSERT_TRUE(mono);
        text.setFont(mono);
        TextPaintConfig config(mono);
        // The probe has to snap to pixels as the tested text does, or the measured advance would
        // drift from the real one over a long run.
        config.pixelSnap = text.getPixelSnap();
        advance = FontStash::textWidth(config, "M");
        ASSERT_GT(advance, 5.0f);
    }
    // The font references go before the font manager forgets its fonts.
    void TearDown() override {
        text.setFont(FontPtr());
        mono.reset();
        PlatformFontFixture::TearDown();
    }
    // The glyphs a paint into a clip of `glyphs` advances (plus a pixel)
    // draws, with "..." where it goes.
    std::string shown(std::string_view s, float glyphs, TextEllipsisMode mode) {
        text.setText(qk::ImmutableString(s));
        text.setEllipsisMode(mode);
        // Cutting to whole pixels could leave the clip a fraction too narrow, and the extra pixel
        // makes up for it. With an advance of 9.63, ten glyphs need 96.3 pixels, which is cut to
        // 96 and becomes 97.
        const int w = int(glyphs * advance) + 1;
        const WidgetString::PaintPlan plan = text.planPaint({20, 0, w, 30}, {20, 0, w, 30}, TextAlign::Left);
        // first and end mark a half-open range in the shown text, the part that is drawn beside
        // the dots.
        std::string out(text.shownText().substr(size_t(plan.first), size_t(plan.end - plan.first)));
        if (!plan.ellipsis) return out;
        // End mode drops the tail and puts the dots after the text; start mode drops the head and
        // puts them in front.
        return mode == TextEllipsisMode::End ? out + "..." : "..." + out;
    }
    FontPtr mono;
    WidgetString text;
    float advance = 0;
};

TEST_F(WidgetStringTest, EllipsisKeepsWhatFitsBesideTheDots) {
    struct Case {
        float clipGlyphs;
        TextEllipsisMode mode;
        const char* expected;
    };
    // The dots take three advances from the clip. Of ten glyphs seven remain, abcdefg in end mode
    // and efghijk in start mode. At three glyphs the dots stand alone, and at two nothing is
    // drawn, as the dots themselves do not fit.
    const Case cases[] = {
        {11, TextEllipsisMode::End, "abcdefghijk"}, // fits: all of it
        {10, TextEllipsisMode::End, "abcdefg..."},
        {4, TextEllipsisMode::End, "a..."},
        {3, TextEllipsisMode::End, "..."},
        {2, TextEllipsisMode::End, ""}, // narrower than "...": no dots
        {10, TextEllipsisMode::Start, "...efghijk"},
        {5, TextEllipsisMode::Start, "...jk"},
        {3, TextEllipsisMode::Start, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipGlyphs << " glyphs, mode " << int(c.mode));
        EXPECT_EQ(shown("abcdefghijk", c.clipGlyphs, c.mode), c.expected);
    }
}

TEST_F(WidgetStringTest, StartModeEndsFlushWithTheClipsRightEdge) {
    text.setText("abcdefghijk");
    text.setEllipsisMode(TextEllipsisMode::Start);
    const qk::RectT<int> clip{20, 0, int(5 * advance) + 1, 30};
    const WidgetString::PaintPlan plan = text.planPaint(clip, clip, TextAlign::Left);
    EXPECT_EQ(plan.origin.x, clip.x) << "overflowing text starts at the clip's left edge";
    // The plan's offsets count from its origin, and the run starts at glyph 0 even though drawing
    // starts at first. Here jk is left, so the tail begins nine advances into the run.
    const float tailStart = float(plan.origin.x) + plan.runOffset + float(plan.first) * advance;
    // Half a pixel is allowed because the origin and the clip are whole pixels and the advance is
    // not.
    EXPECT_NEAR(tailStart + float(plan.end - plan.first) * advance, float(clip.x + clip.w), 0.51f);
    EXPECT_NEAR(float(plan.origin.x) + plan.ellipsisOffset + 3 * advance, tailStart, 0.51f)
        << "the dots end where the tail starts";
}

TEST_F(WidgetStringTest, TurnedTextKeepsItsWholeRunAndPutsTheDotsAtTheCut) {
    text.setText("abcdefghijk");
    const int w = text.getWidth();
    // The clip is six advances long along y, the direction in which the turned text runs.
    const qk::RectT<int> clip{0, 10, 30, int(6 * advance) + 1};
    text.setTextDirection(TextDirection::Down);
    WidgetString::PaintPlan plan = text.planPaint(clip, clip, TextAlign::Left);
    EXPECT_FALSE(plan.fits);
    // Unlike level text, the turned run is not shortened to a range: all 11 glyphs stay in the
    // plan, and the place of the dots alone tells where the text is cut.
    EXPECT_EQ(plan.end - plan.first, 11) << "the clip cuts the turned run";
    // Six advances less three for the dots leave room for three glyphs.
    EXPECT_NEAR(plan.ellipsisOffset, 3 * advance, 0.51f) << "three glyphs, then the dots";
    EXPECT_EQ(plan.origin.y, clip.y);
    text.setTextDirection(TextDirection::Up);
    plan = text.planPaint(clip, clip, TextAlign::Left);
    // The origin lies a full text length below the clip's top, which for this long text is under
    // its bottom edge. The negative run offset then pulls the start up to that edge.
    EXPECT_EQ(plan.origin.y, clip.y + w) << "up text starts at its lower end";
    // The run starts at the clip's bottom edge and the dots end at its top.
    EXPECT_EQ(plan.origin.y + int(plan.runOffset), clip.y + clip.h);
    // Upward text advances toward smaller y, so the end of the dots is found by subtracting their
    // three advances.
    EXPECT_NEAR(float(plan.origin.y) + plan.ellipsisOffset - 3 * advance, float(clip.y), 0.51f);
}

TEST_F(WidgetStringTest, AlignmentPlacesFittingText) {
    text.setText("abcd");
    const int w = text.getWidth();
    const qk::RectT<int> clip{10, 5, 200, 40};
    struct Case {
        TextAlign own, fallback;
        TextEllipsisMode mode;
        int x;
    };
    // The clip reaches from 10 to 210. The text's own alignment comes first, the fallback counts
    // when that is undefined, and with both undefined the text is centred. Start mode goes to the
    // right even against an own alignment of left.
    const Case cases[] = {
        {TextAlign::Left, TextAlign::Right, TextEllipsisMode::End, 10},
        {TextAlign::Undefined, TextAlign::Right, TextEllipsisMode::End, 210 - w},
        {TextAlign::Undefined, TextAlign::Undefined, TextEllipsisMode::End, 10 + (200 - w) / 2},
        {TextAlign::Center, TextAlign::Left, TextEllipsisMode::End, 10 + (200 - w) / 2},
        {TextAlign::Left, TextAlign::Left, TextEllipsisMode::Start, 210 - w}, // start mode aligns right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.own) << "/" << int(c.fallback) << " mode " << int(c.mode));
        text.setTextAlign(c.own);
        text.setEllipsisMode(c.mode);
        const qk::Vec2T<int> at = text.getTextPosition(clip, clip, c.fallback);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, clip.y + (clip.h - text.getHeight()) / 2);
    }
    // Turned text is aligned along y and centred across.
    text.setTextAlign(TextAlign::Left);
    text.setEllipsisMode(TextEllipsisMode::End);
    text.setTextDirection(TextDirection::Down);
    // The width is the length of the run, not its extent on the screen, so turning the text must
    // not change it. The positions below rely on that.
    ASSERT_EQ(text.getWidth(), w);
    EXPECT_EQ(text.getTextPosition(clip, clip, TextAlign::Left), (qk::Vec2T<int>{10 + (200 - text.getHeight()) / 2, 5}));
    text.setTextDirection(TextDirection::Up);
    ASSERT_EQ(text.getWidth(), w);
    EXPECT_EQ(text.getTextPosition(clip, clip, TextAlign::Left).y, 5 + w) << "up starts at the bottom end";
}

TEST_F(WidgetStringTest, SizeIsCachedUntilASettingChangesIt) {
    // Has to come before any other size call: this getter reports what is stored without
    // measuring, while getWidth measures and fills the store.
    EXPECT_EQ(text.getCachedSize(), (qk::Vec2T<int>{0, 0}));
    EXPECT_EQ(text.getWidth(), 0) << "an empty text has no width";
    EXPECT_EQ(text.getHeight(), int(std::lround(mono->lineHeight))) << "but the font's height";
    text.setText("One\nTwo");
    text.setStartAtNewline(true);
    // With this option on, the shown text begins after the line feed, and the width covers the
    // three letters of Two alone.
    EXPECT_EQ(text.shownText(), "Two");
    const int two = text.getWidth();
    EXPECT_NEAR(two, 3 * advance, 1);
    text.setStartAtNewline(false);
    // Asked before getWidth, since that call would measure again and hide that the size had been
    // dropped.
    EXPECT_EQ(text.getCachedSize().y, 0) << "toggling forgets the size";
    // The whole text is measured as one run and not as two stacked lines, so it is wider than its
    // six letters.
    EXPECT_GT(text.getWidth(), 6 * advance);
    text.setText("NoFeed");
    text.setStartAtNewline(true);
    EXPECT_EQ(text.shownText(), "NoFeed") << "without a line feed the whole text shows";

    const int plain = text.getHeight();
    text.setLineHeight(1.5f);
    EXPECT_EQ(text.getHeight(), int(std::lround(1.5 * mono->lineHeight)));
    EXPECT_EQ(text.getVerticalOffset(), (plain - text.getHeight()) / 2);
    text.setTextVertFit(TextVertFit::BaselineAscent);
    // A line height of 0 hands the height back to the font, so the vertical fit chosen just before
    // decides it, here the ascender alone.
    text.setLineHeight(0);
    EXPECT_EQ(text.getHeight(), int(std::lround(mono->ascender)));
    text.setFont(FontPtr());
    EXPECT_EQ(text.getSize(), (qk::Vec2T<int>{0, 0})) << "no font: nothing to measure";
}

TEST_F(WidgetStringTest, TransformsChangeTheShownText) {
    struct Case {
        uint8_t code;
        const char* source;
        const char* shown;
    };
    // Capitalizing raises a letter at the start or after a space or tab. An opening bracket or a
    // vertical tab does not begin a word, so "(hello" and "vt" stay small. The case changes also
    // reach letters beyond ASCII, and the codes 77 and 0 leave the text as it is.
    const Case cases[] = {
        {kTransformCapitalize, "hello world", "Hello World"},
        {kTransformCapitalize, "(hello\ttab\vvt", "(hello\tTab\vvt"},
        {kTransformUppercase, "àé ok", "ÀÉ OK"},
        {kTransformLowercase, "ÀB C", "àb c"},
        {77, "Keep", "Keep"},
        {0, "as is", "as is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        text.setTextTransform(c.code);
        text.setText(c.source);
        EXPECT_EQ(text.shownText(), c.shown);
        // The transform works on the shown text, so a later change of transform can start again
        // from the untouched source.
        EXPECT_EQ(text.getText(), qk::ImmutableString(c.source)) << "the source stays";
    }
}

// A label in a context, measured with the same font.
class LabelTest : public WidgetStringTest {
protected:
    void SetUp() override {
        WidgetStringTest::SetUp();
        // The backend is in place before the context is created, and the context is current before
        // the label is made.
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ZRSystem::setCurrentContext(context);
        FontSpec spec;
        spec.setFontFamily("DejaVu Sans Mono");
        spec.setSize(16);
        label = new ZRLabel();
        label->setFontSpec(spec);
        label->setRect(0, 0, 200, 30);
    }
    void TearDown() override {
        // The label goes first, while its context still exists. The context follows, then the
        // backend, and the base class releases the fonts last.
        delete label;
        ZRSystem::destroyContext(context);
        ZRSystem::setCurrentContext(nullptr);
        ProcessEnv::ms_processEnv.backend = nullptr;
        WidgetStringTest::TearDown();
    }
    FakeBackend backend;
    Context* context = nullptr;
    ZRLabel* label = nullptr;
};

TEST_F(LabelTest, SqueezablePreferredSizeAndHitsOnTheTextOnly) {
    label->setText("abcd");
    label->setSqueezable(true);
    const PreferredSize s = label->onCalculatePreferredContentSize(SizeConstraints{});
    // Squeezable lowers the minimum to 0 but leaves the preferred width at the full text.
    EXPECT_EQ(s.minWidth, 0);
    EXPECT_NEAR(s.prefWidth, 4 * advance, 1);
    EXPECT_EQ(s.minHeight, s.prefHeight);
    EXPECT_EQ(s.maxHeight, s.prefHeight) << "no top-bottom gravity: fixed height";
    // Left aligned by default: the text covers the first four advances.
    EXPECT_TRUE(label->isPointOverText({2, 15}));
    EXPECT_EQ(label->getHitStatus({2, 15}, false), HitStatus::Hit);
    // The point lies inside the label's 200 pixels but past the four glyphs, so the label itself
    // is not hit and its children still can be.
    EXPECT_EQ(label->getHitStatus({150, 15}, false), HitStatus::HitChildrenOnly);
    label->setHitOnlyText(false);
    EXPECT_EQ(label->getHitStatus({150, 15}, false), HitStatus::Hit);
    label->setText("");
    EXPECT_FALSE(label->isPointOverText({2, 15})) << "an empty text is never hit";
}

TEST_F(LabelTest, OverflowTooltipShowsTheTextThatDoesNotFit) {
    label->setText("a long text that cannot fit");
    // The text is measured before the tooltip is asked for. Its 27 glyphs need more than the
    // label's 200 pixels.
    label->onCalculatePreferredContentSize(SizeConstraints{});
    TooltipContent content;
    EXPECT_TRUE(label->getTooltip(&content));
    EXPECT_EQ(content.text, qk::ImmutableString("a long text that cannot fit"));
    EXPECT_FALSE(label->getDoesTextFit());
    label->setShowOverflowTooltip(false);
    EXPECT_FALSE(label->getTooltip(nullptr));
    label->setText("fits");
    label->onCalculatePreferredContentSize(SizeConstraints{});
    label->setShowOverflowTooltip(true);
    // Now the tooltip is switched on and the text fits, so the answer is no for the other reason.
    EXPECT_FALSE(label->getTooltip(nullptr));
    EXPECT_TRUE(label->getDoesTextFit());
}

TEST_F(LabelTest, ResourceKeys) {
    auto* parent = new ZRWidget();
    // The reader creates widgets by name, so ZRLabel has to be registered before the text is
    // loaded.
    registerDefaultWidgets();
    // The first label sets every key to something that can be told apart in the checks; the second
    // gives words that do not exist, which must neither fail the load nor change the defaults.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(
        parent, "ZRLabel\n\ttext Hi\n\ttext-direction down\n\ttext-vert-fit descent-ascent\n\tellipsis-mode start\n"
                "\tsqueezable true\n\thit-only-text false\n\tstart-at-newline true\n\toverflow-tooltip false\n"
                "\ttext-align-to-parent true\nZRLabel\n\ttext-vert-fit nonsense\n\ttext-direction sideways\n"));
    auto* a = typedCast<ZRLabel>(parent->getChild(0));
    auto* b = typedCast<ZRLabel>(parent->getChild(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getText(), qk::ImmutableString("Hi"));
    EXPECT_EQ(a->getTextDirection(), TextDirection::Down);
    EXPECT_EQ(a->getTextVertFit(), TextVertFit::DescentAscent);
    EXPECT_EQ(a->getEllipsisMode(), TextEllipsisMode::Start);
    EXPECT_TRUE(a->getSqueezable());
    EXPECT_FALSE(a->getHitOnlyText());
    EXPECT_TRUE(a->getStartAtNewline());
    EXPECT_FALSE(a->getShowOverflowTooltip());
    EXPECT_TRUE(a->getAlignTextToParentRect());
    EXPECT_EQ(b->getTextVertFit(), TextVertFit::Full) << "unknown words leave the value";
    EXPECT_EQ(b->getTextDirection(), TextDirection::Horizontal);
    // The parent was made by this test and belongs to no other widget, so it is deleted here,
    // before TearDown destroys the context.
    delete parent;
}

} // namespace
} // namespace zr::test
