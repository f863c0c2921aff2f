/*
 * Each test turns a piece of CSS text into a painted widget and checks what came out. useSheet()
 * replaces the sheet on the root, styled() adds a widget with a class, and paint() runs a frame
 * for the styles and then records that widget alone into the fixture's own draw list. commands()
 * decodes the list for checks on quads, layers and clips. Where the recorded commands would say
 * too little, a test installs a WidgetCSSPainter with one callback replaced and looks at the
 * arguments that callback receives.
 */
#include "frame_fixture.h"
#include "vg/command_list.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css_paint/css_keyframes.h"
#include "zr/widget/widget_css_painter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A styled widget's paint as recorded into a draw list: its ::before and
// ::after boxes in their slots, CSS padding, layers, the rounded overflow
// clip, the parent background and what the style hands to the content.

namespace zr::test {
namespace {

// Keeps the paint properties its content was painted with.
class PropsWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override {
        // Copied before the base class paints, because props is passed on by non-const reference
        // and could change there.
        seen = props;
        FrameWidget::onPaint(list, props, clip);
    }
    PaintProps seen;
};

// The payload points into the list's command buffer and is not a copy, so a Command is only good
// until the list is reset or recorded into again.
struct Command {
    vg::CommandType type;
    const uint8_t* payload;
};

class WidgetPaintCssTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        listHandle = context->drawLists.alloc(2);
        list = context->drawLists.list(listHandle);
    }
    void TearDown() override {
        // install() is static and its painter outlasts the test, so the library's own painter is
        // put back here. This also covers tests that stop early at a failed ASSERT.
        WidgetCSSPainter::install(WidgetCSSPainter::cssLibrary());
        root->setOwnStyleContext(nullptr);
        FrameFixture::TearDown();
    }

    void useSheet(const char* text) {
        // The previous sheet is taken out first, so that in a loop over cases the rules of an
        // earlier case do not mix with those of the current one.
        if (sheet != nullptr) styles.removeProvider(sheet);
        sheet = new css::StyleSheet();
        css::CSSParser::parse(text, *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
    }
    PropsWidget* styled(const char* cls, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        auto* w = new PropsWidget(cls, &log);
        w->setRect(r);
        w->setCSSClassString(qk::ImmutableString(cls));
        (parent != nullptr ? parent : root)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Styles are computed by a frame; the widget is then painted alone.
    void paint(ZRWidget* w, const PaintProps& props = PaintProps()) {
        runFrame();
        // The frame may have recorded into lists of its own; resetting this one leaves only the
        // commands of the call below, which is what lets tests count them.
        list->reset();
        w->invokePaint(list, props);
    }
    std::vector<Command> commands() const {
        std::vector<Command> out;
        const vg::CommandList* cl = vg::getCommandList(vgContext, list->commandList);
        // A command is a header with its type at byte 0 and its payload size at byte 4, followed
        // by the payload. The step is therefore the header size plus the payload size, and a
        // payload of 24 bytes puts the next header 24 bytes after the end of this one.
        for (uint32_t at = 0; at < cl->commandBufferPos;
             at += vg::kCommandHeaderSize + vg::getAt<uint32_t>(cl->commandBuffer + at, 4))
            out.push_back({vg::CommandType(vg::getAt<uint32_t>(cl->commandBuffer + at, 0)),
                           cl->commandBuffer + at + vg::kCommandHeaderSize});
        return out;
    }
    std::vector<Command> commandsOf(vg::CommandType type) const {
        std::vector<Command> out;
        for (const Command& c : commands())
            if (c.type == type) out.push_back(c);
        return out;
    }
    // Position of the first fill quad of that colour, -1 without one.
    int quadIndex(uint32_t colour) const {
        // The colour sits at byte 16 of a fill quad's payload. Fills recorded as paths are not
        // searched, so -1 does not rule out a path of that colour. Colours are compared with red
        // in the lowest byte: CSS #112233 would be 0xFF332211.
        const std::vector<Command> all = commands();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].type == vg::CommandType::FillQuad && vg::getAt<uint32_t>(all[i].payload, 16) == colour)
                return int(i);
        return -1;
    }
    vg::LayerDesc onlyLayer() const {
        const std::vector<Command> layers = commandsOf(vg::CommandType::BeginLayer);
        // EXPECT is used because ASSERT cannot return from a function that yields a value. With no
        // layer recorded the test is marked as failed and desc is returned unfilled, so the
        // payload of a missing command is never read.
        EXPECT_EQ(layers.size(), 1u);
        vg::LayerDesc desc;
        if (!layers.empty()) std::memcpy(&desc, layers[0].payload, sizeof(desc));
        return desc;
    }

    css::StyleContext styles;
    css::StyleSheet* sheet = nullptr;
    DrawListHandle listHandle = kNoDrawList;
    DrawList* list = nullptr;
};

// ---- ::before and ::after --------------------------------------------------------------

struct PseudoRecord {
    std::string glyph;
    qk::RectT<int> rect;
};
// The replaced painter callback below captures nothing, so it reaches the running test through
// these two pointers. A test sets the one it needs and clears it afterwards, since both point at
// objects that end with the test.
std::vector<PseudoRecord>* g_pseudo = nullptr;
Log* g_log = nullptr;

WidgetCSSPainter recordingPseudoPainter() {
    WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    painter.paintPseudo = [](DrawList*, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                             qk::Color, TextAlign, void*, float, std::string_view text, FontSpec, uint32_t) {
        // Content arrives either as text or, when the text is empty, as a single code point in the
        // style. The cast to char keeps only one byte, which is enough for the ASCII letters these
        // sheets use.
        const std::string glyph =
            text.empty() ? std::string(1, char(style->contentCodepoint)) : std::string(text);
        if (g_pseudo) g_pseudo->push_back({glyph, rect});
        if (g_log) g_log->push_back("pseudo " + glyph);
    };
    return painter;
}

TEST_F(WidgetPaintCssTest, PseudoElementsPaintInTheSlotOfTheirZIndex) {
    struct Case {
        const char* sheet;
        Log order;
    };
    // A negative z-index paints below the widget's own content, none at all paints between that
    // content and the children, and a positive one paints above the children. Within a slot the
    // lower z-index goes first, so 2 paints before 3 and -2 before -1, and ::before precedes
    // ::after when neither has one. In the last case ::before has no content and is not painted.
    const Case cases[] = {
        {".w::before { content: \"b\"; z-index: -1 } .w::after { content: \"a\"; z-index: 1 }",
         {"pseudo b", "w.paint", "c.paint", "pseudo a"}},
        {".w::before { content: \"b\" } .w::after { content: \"a\" }",
         {"w.paint", "pseudo b", "pseudo a", "c.paint"}},
        {".w::before { content: \"b\"; z-index: 3 } .w::after { content: \"a\"; z-index: 2 }",
         {"w.paint", "c.paint", "pseudo a", "pseudo b"}},
        {".w::before { content: \"b\"; z-index: -1 } .w::after { content: \"a\"; z-index: -2 }",
         {"pseudo a", "pseudo b", "w.paint", "c.paint"}},
        {".w::before { color: red } .w::after { content: \"a\"; z-index: -1 }",
         {"pseudo a", "w.paint", "c.paint"}},
    };
    g_log = &log;
    WidgetCSSPainter::install(recordingPseudoPainter());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        useSheet(c.sheet);
        auto* w = styled("w", {0, 0, 100, 40});
        auto* child = addChild(w, "c", {0, 0, 10, 10});
        w->logPasses = child->logPasses = true;
        runFrame();
        // The frame has painted the same widgets and logged them too, so the log is emptied to
        // keep only the direct paint below.
        log.clear();
        list->reset();
        w->invokePaint(list, PaintProps());
        EXPECT_EQ(log, c.order);
        delete w;
    }
    g_log = nullptr;
}

TEST_F(WidgetPaintCssTest, BeforeBoxTakesItsRoomFromTheLeftPadding) {
    std::vector<PseudoRecord> seen;
    g_pseudo = &seen;
    WidgetCSSPainter::install(recordingPseudoPainter());
    // The style's left padding of 4 places the box at x = 4 with its width of 20, and the widget's
    // own padding becomes 4 + 20 = 24. The top padding of 2 does not move the box, which keeps the
    // full height of 40.
    useSheet(".w { padding-left: 4px; padding-top: 2px }"
             ".w::before { content: \"b\"; width: 20px }"
             ".w::after { content: \"a\" }"
             ".out::before { content: \"o\"; position: absolute; width: 20px }");
    auto* w = styled("w", {0, 0, 100, 40});
    auto* out = styled("out", {0, 50, 100, 40});
    runFrame();
    seen.clear();
    w->invokePaint(list, PaintProps());
    out->invokePaint(list, PaintProps());
    g_pseudo = nullptr;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].glyph, "b");
    EXPECT_EQ(seen[0].rect, (qk::RectT<int>{4, 0, 20, 40})) << "right after the style's own left padding";
    EXPECT_EQ(seen[1].rect, (qk::RectT<int>{0, 0, 100, 40})) << "::after covers the widget";
    EXPECT_EQ(seen[2].rect, (qk::RectT<int>{0, 0, 100, 40})) << "an out-of-flow ::before too";
    EXPECT_EQ(w->getPadding().left, 24) << "the box's width joins the padding";
    EXPECT_EQ(w->getPadding().top, 2);
    EXPECT_EQ(out->getPadding().left, 0) << "out of flow takes no room";
}

TEST_F(WidgetPaintCssTest, BeforeGlyphFromAnAttributeAndItsColour) {
    // Static because the callback is a lambda without captures, which can still use static locals.
    static std::string text;
    static uint32_t colour = 0;
    WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    painter.paintPseudo = [](DrawList*, const qk::RectT<int>&, const css::ComputedStyle*, qk::Color glyph,
                             TextAlign, void*, float, std::string_view t, FontSpec, uint32_t) {
        text = std::string(t);
        colour = glyph.value;
    };
    WidgetCSSPainter::install(painter);
    useSheet(".w { color: #302010 } .w::before { content: attr(data-label) }");
    auto* w = styled("w", {0, 0, 100, 40});
    ASSERT_TRUE(w->setDataAttr(makeZRID("data-label"), "Cut"));
    paint(w);
    EXPECT_EQ(text, "Cut");
    // CSS #302010 has red 0x30, green 0x20 and blue 0x10. With red in the lowest byte and full
    // alpha on top, that becomes 0xFF102030.
    EXPECT_EQ(colour, 0xFF102030u) << "the owner's colour when the box sets none";
}

TEST_F(WidgetPaintCssTest, BeforeBoxIsRecordedBeforeTheContentWithTheCssLibrary) {
    useSheet(".w::before { content: \"\"; width: 10px; background-color: #00ff00; z-index: -1 }"
             ".v::after { content: \"\"; background-color: #00ff00; z-index: 1 }");
    auto* w = styled("w", {0, 0, 100, 40});
    paint(w);
    const int content = quadIndex(0xFF0000FFu);
    ASSERT_GE(content, 0);
    int boxFills = 0, firstFill = -1;
    const std::vector<Command> all = commands();
    // A box background may be recorded as a quad or as a path, so both count. The content's own
    // quad is left out by its index, which leaves the fills that belong to the ::before box.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].type == vg::CommandType::FillQuad || all[i].type == vg::CommandType::FillPath) {
            if (int(i) != content && firstFill < 0) firstFill = int(i);
            boxFills += int(i) != content;
        }
    EXPECT_GT(boxFills, 0) << "the ::before background is drawn";
    EXPECT_LT(firstFill, content) << "below the widget's content";

    auto* v = styled("v", {0, 50, 100, 40});
    auto* child = addChild(v, "c", {0, 0, 10, 10});
    paint(v);
    const std::vector<Command> later = commands();
    int lastFill = -1, childQuad = -1;
    // The widget and its child both fill with the content colour, so childQuad is overwritten
    // until it holds the last such quad, the child's. The ::after fill has to come later than
    // that.
    for (size_t i = 0; i < later.size(); ++i) {
        if (later[i].type == vg::CommandType::FillQuad &&
            vg::getAt<uint32_t>(later[i].payload, 16) == 0xFF0000FFu)
            childQuad = int(i);
        else if (later[i].type == vg::CommandType::FillQuad || later[i].type == vg::CommandType::FillPath)
            lastFill = int(i);
    }
    // The child was painted once by the frame in paint() and once by the direct call after it.
    EXPECT_EQ(child->painted, 2);
    EXPECT_GT(lastFill, childQuad) << "a positive z-index paints over the children";
}

TEST_F(WidgetPaintCssTest, PseudoTransitionsStartOnceWhenThePaintedStateChanges) {
    static std::vector<int> targets;
    // The vector is static and would keep its entries if the test ran again in the same process.
    targets.clear();
    WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    painter.startTransitions = [](ZRWidget*, const css::ComputedStyle*, const css::ComputedStyle*, int target,
                                  const PaintProps&) { targets.push_back(target); };
    WidgetCSSPainter::install(painter);
    useSheet(".w::before { content: \"b\"; color: #ff0000; transition: color 1s linear }"
             ".w:selected::before { color: #0000ff }");
    auto* w = styled("w", {0, 0, 100, 40});
    runFrame();
    runFrame();
    EXPECT_TRUE(targets.empty()) << "nothing changed since the first paint";
    w->setState(WidgetState::Selected, true);
    runFrame();
    EXPECT_EQ(targets, (std::vector<int>{1})) << "only the ::before box transitions";
    // Forces another paint with the state unchanged. If the state of the last paint had not been
    // stored, this one would compare against the old state and start the transition a second time.
    w->invalidate();
    runFrame();
    EXPECT_EQ(targets.size(), 1u) << "the painted state was recorded";
}

TEST_F(WidgetPaintCssTest, AnimationsEndWhenTheStyleNoLongerNamesThem) {
    useSheet("@keyframes fade { from { opacity: 1 } to { opacity: 0.5 } }"
             ".a { animation: fade 1s infinite } .b { opacity: 0.9 }");
    auto* w = styled("a", {0, 0, 100, 40});
    runFrame();
    runFrame();
    ASSERT_NE(css::findCSSAnimationState(w), nullptr);
    w->setCSSClassString(qk::ImmutableString("b"));
    runFrame();
    EXPECT_EQ(css::findCSSAnimationState(w), nullptr);
    list->reset();
    w->invokePaint(list, PaintProps());
    EXPECT_EQ(commandsOf(vg::CommandType::GlobalAlphaMultiply).size(), 1u) << "only the style's own opacity";
}

// ---- Placement -------------------------------------------------------------------------

TEST_F(WidgetPaintCssTest, AbsolutelyPositionedWidgetsArePlacedFromTheirInsets) {
    struct Case {
        const char* sheet;
        qk::RectT<int> placed;
    };
    // The panel is 200 by 100. With right 10 and width 50, x is 200 - 10 - 50 = 140; with bottom 5
    // and height 20, y is 100 - 5 - 20 = 75. The rect leaves out the border, so a 2px border moves
    // x from 10 to 12, and with border-box sizing the width shrinks to 50 - 4 = 46. A zero size is
    // raised to 1 while the position stays at 200, 100.
    const Case cases[] = {
        {".w { position: absolute; left: 10px; right: 10px; top: 0; height: 20px }", {10, 0, 180, 20}},
        {".w { position: absolute; right: 10px; width: 50px; bottom: 5px; height: 20px }", {140, 75, 50, 20}},
        {".w { position: absolute; left: 10%; width: 50%; height: 50% }", {20, 0, 100, 50}},
        {".w { position: absolute; left: 10px; width: 50px; height: 20px; border: 2px solid red }",
         {12, 2, 50, 20}},
        {".w { position: absolute; left: 10px; width: 50px; height: 20px; border: 2px solid red;"
         " box-sizing: border-box }",
         {12, 2, 46, 16}},
        {".w { position: absolute; right: 0; bottom: 0; width: 0; height: 0 }", {200, 100, 1, 1}},
    };
    auto* panel = addChild(root, "panel", {0, 50, 200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        useSheet(c.sheet);
        auto* w = styled("w", {0, 0, 1, 1}, panel);
        runFrame();
        runFrame();
        EXPECT_EQ(w->getRect(), c.placed);
        delete w;
    }
}

// ---- Padding and layout ----------------------------------------------------------------

TEST_F(WidgetPaintCssTest, StateDependentPaddingReachesTheLayout) {
    useSheet(".w { padding-left: 3px } .w:selected { padding-left: 9px; padding-bottom: 1px }");
    auto* w = styled("w", {0, 0, 100, 40});
    paint(w);
    EXPECT_EQ(w->getPadding().left, 3);
    // Cleared on both widgets, so that the levels read below come from the state change and the
    // paint that follows. That paint is direct, with no frame in between that could lay out the
    // widgets and use the levels up.
    w->clearPendingLayoutLevel();
    root->clearPendingLayoutLevel();
    w->setState(WidgetState::Selected, true);
    list->reset();
    w->invokePaint(list, PaintProps());
    EXPECT_EQ(w->getPadding().left, 9);
    EXPECT_EQ(w->getPadding().bottom, 1);
    EXPECT_EQ(w->getPendingLayoutLevel(), 3);
    EXPECT_EQ(root->getPendingLayoutLevel(), 3) << "the parent lays it out again";

    w->clearPendingLayoutLevel();
    list->reset();
    w->invokePaint(list, PaintProps());
    EXPECT_EQ(w->getPendingLayoutLevel(), 0) << "unchanged padding invalidates nothing";

    // Once padding is set by code, dropping the selected state must not bring back the sheet's
    // 3px, so the left side stays at 1.
    w->setPadding({1, 1, 1, 1});
    w->setState(WidgetState::Selected, false);
    paint(w);
    EXPECT_EQ(w->getPadding().left, 1) << "padding set by code wins over CSS";
}

// ---- Layers ------------------------------------------------------------------------------

TEST_F(WidgetPaintCssTest, LayerMarginBlurAndBackdrop) {
    struct Case {
        const char* sheet;
        float scale;
        float margin;
        float blur;
        uint32_t flags;
        float sampleX;
    };
    // The blur radius is half the CSS length times the UI scale: blur(4px) at scale 2 gives 4. The
    // margin fits the farthest reach plus 1, counting three radii for a blur: 3 * 4 + 1 = 13. The
    // outer shadow reaches 5 + 2 + 1 = 8, giving 9, and the outline 2 + 3 = 5, giving 6, more than
    // its blur of 0.5 needs. An inset shadow adds nothing. For a backdrop the output stays near
    // the box, 1 outside it and 2 more for the border.
    const Case cases[] = {
        {".w { filter: blur(4px) }", 2, 13, 4, 0, -13},
        {".w { will-change: opacity; opacity: 0.5; box-shadow: 3px -5px 2px 1px #000000 }", 1, 9, 0, 0, -9},
        {".w { box-shadow: inset 0 0 30px #000000; filter: blur(2px) }", 1, 4, 1, 0, -4},
        {".w { outline: 2px solid red; outline-offset: 3px; filter: blur(1px) }", 1, 6, 0.5f, 0, -6},
        {".w { backdrop-filter: blur(8px) }", 1, 13, 4, vg::LayerFlags::Backdrop, -1},
        {".w { backdrop-filter: blur(8px); border: 2px solid red }", 1, 13, 4, vg::LayerFlags::Backdrop, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        useSheet(c.sheet);
        auto* w = styled("w", {0, 0, 100, 40});
        runFrame();
        w->invokeUIScaleUpdate(c.scale, false);
        list->reset();
        w->invokePaint(list, PaintProps());
        const vg::LayerDesc desc = onlyLayer();
        EXPECT_FLOAT_EQ(desc.rect[0], -c.margin);
        EXPECT_FLOAT_EQ(desc.rect[2], 100 + 2 * c.margin);
        EXPECT_FLOAT_EQ(desc.blurRadius, c.blur);
        EXPECT_EQ(desc.flags, c.flags);
        EXPECT_FLOAT_EQ(desc.outputRect[0], c.sampleX);
        EXPECT_EQ(desc.key, 0u) << "not a cached list";
        delete w;
    }
}

TEST_F(WidgetPaintCssTest, LayersOfCachedListsGetStableKeysThatFollowTheGeneration) {
    useSheet(".w { filter: blur(2px) }");
    auto* w = styled("w", {0, 0, 100, 40});
    w->setCacheDrawList(true);
    auto keyOfCachedLayer = [&] {
        w->invalidate();
        paint(w);
        DrawList* cached = w->getCachedDrawList(false);
        EXPECT_NE(cached, nullptr);
        // onlyLayer() reads the member list, so the cached list takes its place for the call and
        // is swapped back straight after. Without the second swap, later paints would record into
        // the widget's cache.
        std::swap(list, cached);
        const vg::LayerDesc desc = onlyLayer();
        std::swap(list, cached);
        return desc;
    };
    const vg::LayerDesc first = keyOfCachedLayer();
    EXPECT_EQ(first.key & 1, 1u);
    EXPECT_EQ(first.flags & vg::LayerFlags::Keyed, vg::LayerFlags::Keyed);
    EXPECT_EQ(keyOfCachedLayer().key, first.key) << "the same widget keeps its key";
    // The generation is process-wide, so the old value is kept and restored at the end for the
    // tests that run later.
    const uint32_t saved = ProcessEnv::ms_processEnv.layerGeneration;
    ++ProcessEnv::ms_processEnv.layerGeneration;
    EXPECT_NE(keyOfCachedLayer().key, first.key);
    ProcessEnv::ms_processEnv.layerGeneration = saved;
}

// ---- Overflow clip -----------------------------------------------------------------------

TEST_F(WidgetPaintCssTest, OverflowClipRoundsTheInnerCorners) {
    struct Case {
        const char* sheet;
        bool rounded;
        float topLeft, bottomRight;
    };
    // The clip follows the inner edge of the border, so its radius is the outer one less the
    // border width: 10 - 4 = 6 at the top left. A 2px radius inside a 3px border leaves nothing to
    // round, and the plain scissor is enough. Without overflow: hidden, neither kind of clip is
    // recorded.
    const Case cases[] = {
        {".w { overflow: hidden }", false, 0, 0},
        {".w { overflow: hidden; border-radius: 10px }", true, 10, 10},
        {".w { overflow: hidden; border-radius: 10px 10px 0 0; border-top: 4px solid red }", true, 6, 0},
        {".w { overflow: hidden; border-radius: 2px; border: 3px solid red }", false, 0, 0},
        {".w { border-radius: 10px }", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        useSheet(c.sheet);
        auto* w = styled("w", {0, 0, 100, 40});
        paint(w);
        const std::vector<Command> clips = commandsOf(vg::CommandType::PushClipRoundedRect);
        ASSERT_EQ(clips.size(), c.rounded ? 1u : 0u);
        EXPECT_EQ(commandsOf(vg::CommandType::PopClipRoundedRect).size(), clips.size());
        if (c.rounded) {
            // The corner radii start at byte 16 of the payload as floats; the bottom right one is
            // two floats further on, at byte 24.
            EXPECT_FLOAT_EQ(vg::getAt<float>(clips[0].payload, 16), c.topLeft);
            EXPECT_FLOAT_EQ(vg::getAt<float>(clips[0].payload, 24), c.bottomRight);
        }
        const bool clipped = std::string(c.sheet).find("overflow") != std::string::npos;
        EXPECT_EQ(commandsOf(vg::CommandType::IntersectScissor).size(), clipped ? 1u : 0u);
        delete w;
    }
}

TEST_F(WidgetPaintCssTest, FocusRingFollowsTheResolvedCornerRadii) {
    struct Case {
        const char* sheet;
        float radii[4];
    };
    // On a 100 by 40 box, 30px on all corners needs 60 along the 40 high sides, so every radius is
    // scaled by 40 / 60 to 20. A single corner of 30 fits and stays as it is. The percentage
    // resolves to 10, a quarter of the shorter side.
    const Case cases[] = {
        {".w { border-radius: 30px 0 0 0 }", {30, 0, 0, 0}},
        {".w { border-radius: 30px }", {20, 20, 20, 20}},
        {".w { border-radius: 25% }", {10, 10, 10, 10}},
    };
    static float seen[4];
    WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    painter.strokeOutline = [](DrawList*, const qk::RectT<float>&, float, float, qk::Color,
                               const float* radii) { std::copy(radii, radii + 4, seen); };
    WidgetCSSPainter::install(painter);
    state->interactionFlags |= WidgetContextState::kFocusVisible;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        useSheet(c.sheet);
        auto* w = styled("w", {0, 0, 100, 40});
        w->setIsFocusable(true);
        ASSERT_TRUE(ZRWidget::setFocusedWidget(w, FocusReason(0)));
        ZRWidget::updateFocusChain(true);
        // No expected radius is negative, so a ring that is never stroked fails the comparison
        // instead of passing on values left over from the case before.
        std::fill(seen, seen + 4, -1.0f);
        paint(root);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(seen[i], c.radii[i]) << "corner " << i;
        delete w;
    }
}

// ---- Props handed down -----------------------------------------------------------------

TEST_F(WidgetPaintCssTest, ParentBackgroundIsFilledOnceWhereNothingPaintedIt) {
    useSheet(".boxed { background-color: #304050 }");
    auto* plain = styled("plain", {0, 0, 100, 40});
    plain->setPaintNoBackground(true);
    auto* child = styled("child", {10, 10, 20, 20}, plain);
    auto* grandChild = styled("grand", {0, 0, 5, 5}, child);
    child->setPaintParentBackground(true);
    grandChild->setPaintParentBackground(true);
    PaintProps props;
    props.fillColor = 0xFF112233u;
    paint(plain, props);
    EXPECT_GE(quadIndex(0xFF112233u), 0) << "the child fills its clip with the background";
    EXPECT_EQ(child->seen.fillFlags & PaintProps::kBackgroundPainted, PaintProps::kBackgroundPainted);
    // Both child and grandchild ask for the parent background, but the child's fill marks it as
    // painted in the props handed down, so one quad is expected and not two.
    int fills = 0;
    for (const Command& c : commandsOf(vg::CommandType::FillQuad))
        fills += vg::getAt<uint32_t>(c.payload, 16) == 0xFF112233u;
    EXPECT_EQ(fills, 1) << "the grandchild sees it painted";

    child->setCacheDrawList(true);
    paint(plain, props);
    // The child now has a cached list recorded with the first colour. Replaying it unchanged would
    // show the old background, so a different inherited colour has to make it record again.
    props.fillColor = 0xFF445566u;
    paint(plain, props);
    DrawList* cached = child->getCachedDrawList(false);
    ASSERT_NE(cached, nullptr);
    std::swap(list, cached);
    EXPECT_GE(quadIndex(0xFF445566u), 0) << "a cached child records again with the new colour";
    std::swap(list, cached);

    plain->setCSSClassString(qk::ImmutableString("boxed"));
    plain->setPaintNoBackground(false);
    paint(plain, props);
    EXPECT_EQ(quadIndex(0xFF112233u), -1) << "the parent's CSS box painted the background";
    // The sheet's #304050 replaces the colour given in props for everything below the box, and
    // reads as 0xFF504030 with red in the lowest byte.
    EXPECT_EQ(child->seen.fillColor, 0xFF504030u) << "children learn the box's colour";
}

TEST_F(WidgetPaintCssTest, StyleVisualsAndDecorationsReachTheContent) {
    useSheet(".w { color: #00ff00; text-align: right; text-shadow: 1px 2px #000000 }");
    auto* w = styled("w", {0, 0, 100, 40});
    auto* child = styled("c", {0, 0, 10, 10}, w);
    w->setTextDecorationLines(TextDecoration::Underline);
    paint(w);
    EXPECT_EQ(w->seen.textColor, 0xFF00FF00u);
    EXPECT_EQ(w->seen.textAlign, 3u);
    EXPECT_EQ(w->seen.shadowOffsetY, 2);
    EXPECT_EQ(w->seen.visualsApplied, 1);
    EXPECT_EQ(w->seen.decoration.flags, uint32_t(TextDecoration::Underline));
    // The style names no colour for the line, and the colour in the decoration stays 0 even though
    // the text itself is green.
    EXPECT_EQ(w->seen.decoration.color.value, 0u);
    EXPECT_EQ(child->seen.decoration.flags, uint32_t(TextDecoration::Underline))
        << "children inherit the line";

    // Taking the lines away again must clear the flags on the next paint, so the underline does
    // not linger from the paint before.
    w->setTextDecorationLines(0);
    paint(w);
    EXPECT_EQ(w->seen.decoration.flags, 0u);
}

} // namespace
} // namespace zr::test
