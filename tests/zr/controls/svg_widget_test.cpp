/*
 * Tests the SVG widget and the free functions beneath it: the class filter, the fill, stroke and
 * dash settings, and the conversion of a document into draw commands. The lower layers work on
 * markup held in strings, while the widget tests write a temporary file and load it through the
 * virtual file system. Loading gives the widget a parsed document and a separate list of text
 * runs, and hidden classes filter both. The remaining tests cover the property table, above all
 * how one member of the rendering parameters is written without losing the others.
 */
#include "support/property_table.h"
#include "support/runtime_fixture.h"
#include "support/temp_path.h"
#include "zr/controls/zr_slider.h"
#include "zr/controls/zr_svg_class_filter.h"
#include "zr/controls/zr_svg_draw_list.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/svg_document.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/widget_registry.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace zr {
namespace {

TEST(SvgWidgetProperties, TableWithTheFileMarkAndTheScaleSlider) {
    test::expectPropertyTable(
        ZRSVGWidget::staticTypeProperties(), ZRWidget::staticTypeProperties(),
        {{"filepath", "File Path", "SVG file path.", PropertyKind::String, HintFile},
         {"scale", "Scale", "SVG image scale.", PropertyKind::Float},
         {"params", "Rendering params", "SVG rendering parameters.", PropertyKind::Multi}},
        "ZRSVGWidget");
    // The table lists the scale as a Float property, but its mapping works in double, so the range
    // is read through that type.
    const auto* scale = static_cast<const PropertyMappedT<double>*>(
        ZRSVGWidget::staticTypeProperties().ownProps.getProp("scale"));
    const ValueRangeInfo<double> range = scale->getValueRangeInfo();
    ASSERT_TRUE(range.sliderRange);
    EXPECT_DOUBLE_EQ(range.sliderRange->first, 0.1);
    EXPECT_DOUBLE_EQ(range.sliderRange->second, 10.0);
    EXPECT_FALSE(range.clampMin);
}

TEST(SvgWidgetProperties, ParamsMembersAreReadInPlaceButWrittenWhole) {
    const PropertyBase* params = ZRSVGWidget::staticTypeProperties().ownProps.getProp("params");
    test::expectSubProperties(params,
                              {{"replace-fill-with-stroke", PropertyKind::Bool},
                               {"no-fill", PropertyKind::Bool},
                               {"no-fill-antialias", PropertyKind::Bool},
                               {"no-stroke", PropertyKind::Bool},
                               {"no-stroke-antialias", PropertyKind::Bool},
                               {"override-stroke-join", PropertyKind::Bool},
                               {"stroke-join", PropertyKind::Int},
                               {"width-multiply", PropertyKind::Float}},
                              "SVGParams");
    EXPECT_TRUE(params->directRead);
    EXPECT_TRUE(params->directWrite);
    // The members are listed by the property itself, so the loop also covers one that is added
    // later.
    const PropertyList& members = *typedCast<MultiPropertyBase>(params)->getSubProps();
    for (int i = 0; i < members.count(); ++i) {
        SCOPED_TRACE(members.get(i)->keyword.view());
        EXPECT_TRUE(members.get(i)->directRead);
        // A member cannot be written in place: the change has to pass through the widget's setter
        // with the whole value.
        EXPECT_FALSE(members.get(i)->directWrite);
    }
}

TEST(SvgClassFilter, TokensMatchWholeWordsOnly) {
    struct Case {
        const char* classes;
        const char* tokens;
        bool hidden;
    };
    // One byte over the longest token that is compared, so it does not match even an identical
    // class.
    const std::string longToken(64, 'x');
    const Case cases[] = {
        {"panel page-2", "page-2", true},
        {"page-20", "page-2", false},
        {"page-2 panel", "other page-2", true},
        {"xpage-2", "page-2", false},
        {"a  b", "  b ", true}, // empty tokens are skipped
        {"", "page-2", false},
        {"page-2", "", false},
        {"page-2", nullptr, false},
        {longToken.c_str(), longToken.c_str(), false}, // tokens over 63 bytes are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        EXPECT_EQ(svgShapeHasAnyClass(c.classes, c.tokens), c.hidden);
    }
    // A counted range ends a word at its end.
    EXPECT_TRUE(svgClassRangeHasAnyToken("page-2xyz", 6, "page-2"));
    // A null range counts as no classes, even when a length comes with it.
    EXPECT_FALSE(svgClassRangeHasAnyToken(nullptr, 6, "page-2"));
    EXPECT_FALSE(svgShapeHasAnyClass(nullptr, "page-2"));
}

// Parses the markup and returns a copy of its first shape. ASSERT macros cannot be used in a
// function that returns a value, so a failed parse is recorded by EXPECT and a default shape is
// returned.
svg::Shape shapeOf(const char* svgText) {
    std::unique_ptr<svg::Document> doc = svg::parse(svgText);
    EXPECT_TRUE(doc && !doc->shapes.empty());
    return doc && !doc->shapes.empty() ? doc->shapes[0] : svg::Shape();
}

TEST(SvgDrawList, OpaqueStrokeOfAPixelTurnsOffFillAntialiasing) {
    struct Case {
        const char* name;
        const char* attrs;
        bool antialiased;
    };
    // Fill antialiasing is dropped where the stroke hides the fill's edge, which takes an opaque
    // stroke at least 1 px wide. Each later case breaks one of these conditions and must keep the
    // smooth edge.
    const Case cases[] = {
        {"opaque 1 px stroke", R"~(fill="#f00" stroke="#000" stroke-width="1")~", false},
        {"half opacity", R"~(fill="#f00" stroke="#000" stroke-width="1" opacity="0.5")~", true},
        {"thin stroke", R"~(fill="#f00" stroke="#000" stroke-width="0.5")~", true},
        {"translucent stroke", R"~(fill="#f00" stroke="#000" stroke-opacity="0.5" stroke-width="2")~", true},
        {"no stroke", R"~(fill="#f00")~", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(R"~(<svg width="10" height="10"><rect width="5" height="5" )~") + c.attrs +
                                 "/></svg>";
        const svg::Shape shape = shapeOf(text.c_str());
        const FillFlags flags = svgFillFlags(shape, {});
        EXPECT_EQ((flags & ::vg::FillFlags::AntiAliased) != 0, c.antialiased);
        EXPECT_NE(flags & ::vg::FillFlags::Concave, 0u);
    }
    // The default stroke width is 1, so this opaque stroke would cover the fill's edge. With
    // noStroke it is not drawn, the edge shows and antialiasing has to stay on.
    SvgRenderParams noStroke;
    noStroke.noStroke = true;
    const svg::Shape covered = shapeOf(R"~(<svg><rect width="5" height="5" fill="#f00" stroke="#000"/></svg>)~");
    EXPECT_NE(svgFillFlags(covered, noStroke) & ::vg::FillFlags::AntiAliased, 0u);
    const svg::Shape evenOdd = shapeOf(R"~(<svg><rect width="5" height="5" fill-rule="evenodd"/></svg>)~");
    EXPECT_NE(svgFillFlags(evenOdd, {}) & ::vg::FillFlags::EvenOdd, 0u);
}

TEST(SvgDrawList, StrokeFlagsAndDashes) {
    const svg::Shape shape = shapeOf(R"~(<svg><path d="M0 0 L10 0" stroke="#000" stroke-linejoin="round")~"
                                     R"~( stroke-linecap="square" stroke-dasharray="4" stroke-dashoffset="10"/></svg>)~");
    // The low two bits hold the join, here 1 for round; 8 is the square cap and 16 is
    // antialiasing. Below, the override changes the join to 2 and noStrokeAntialias removes the
    // 16, while the cap stays.
    EXPECT_EQ(svgStrokeFlags(shape, {}), StrokeFlags(1 | 8 | 16));
    SvgRenderParams params;
    params.overrideStrokeJoin = true;
    params.strokeJoin = 2;
    params.noStrokeAntialias = true;
    EXPECT_EQ(svgStrokeFlags(shape, params), StrokeFlags(2 | 8));
    // Masking 7 to two bits would give 3, so the 0 below shows that an unknown value is replaced,
    // not cut down.
    params.strokeJoin = 7; // unknown joins are miter
    EXPECT_EQ(svgStrokeFlags(shape, params) & 3u, 0u);
    DashParameters dash;
    ASSERT_TRUE(svgStrokeDash(shape, dash));
    // A dash list with an odd count is repeated, so "4" means 4 on and 4 off: a period of 8 with
    // half of it drawn.
    EXPECT_FLOAT_EQ(dash.dashLength, 8);
    EXPECT_FLOAT_EQ(dash.dashRatio, 0.5f);
    EXPECT_FLOAT_EQ(dash.dashOffset, 2); // 10 into a period of 8
    const svg::Shape plain = shapeOf(R"~(<svg><path d="M0 0 L10 0" stroke="#000"/></svg>)~");
    EXPECT_FALSE(svgStrokeDash(plain, dash));
}

TEST(SvgDrawList, ShapesRecordFillsStrokesAndSkipHiddenClasses) {
    std::unique_ptr<svg::Document> doc = svg::parse(
        R"~(<svg width="20" height="20"><g class="page-1"><rect width="5" height="5" fill="#ff0000"/></g>)~"
        R"~(<rect class="page-2" width="5" height="5" fill="#00ff00" stroke="#0000ff" stroke-dasharray="2 6"/>)~"
        R"~(<rect width="5" height="5" fill="#112233" opacity="0.5"/></svg>)~");
    ASSERT_TRUE(doc);
    DrawList list; // outside any manager: keeps a record of its calls
    svgDocumentToDrawList(*doc, {}, list);
    // Three shapes give four commands, since the second has both a fill and a stroke. Its dashes
    // of 2 on and 6 off give the ratio 2 / 8 = 0.25.
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[0].color, qk::Color(255, 0, 0, 255));
    EXPECT_EQ(list.commands[2].kind, DrawList::Kind::StrokeDashed);
    EXPECT_FLOAT_EQ(list.commands[2].dash.dashRatio, 0.25f);
    EXPECT_EQ(list.commands[3].color, qk::Color(0x11, 0x22, 0x33, 128)); // alpha scaled by the opacity

    SvgRenderParams params;
    params.hiddenClasses = "page-2";
    params.replaceFillWithStroke = true;
    params.widthMultiply = 3;
    DrawList hidden;
    svgDocumentToDrawList(*doc, params, hidden);
    // The page-2 rectangle is skipped along with its stroke. The other two have fills alone, which
    // are now drawn as strokes, with the default width of 1 multiplied by 3.
    ASSERT_EQ(hidden.commands.size(), 2u);
    EXPECT_EQ(hidden.commands[0].kind, DrawList::Kind::StrokePath);
    EXPECT_FLOAT_EQ(hidden.commands[0].width, 3);
}

// A panel file on disk read through the virtual file system.
class SvgWidgetTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The file system is a singleton shared between tests, so it is initialized just when
        // nothing has set it up yet.
        if (VirtualFileSystem::instance().getFileSystems().empty()) VirtualFileSystem::instance().initialize();
        path = zr::test::tempPath("svg_widget_panel.svg");
    }
    void TearDown() override {
        std::remove(path.c_str());
        RuntimeFixture::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // widget opens it.
    void write(const std::string& text) { std::ofstream(path) << text; }

    std::string path;
};

TEST_F(SvgWidgetTest, LoadsShapesAndRunsAndHidesPagesByClass) {
    write(R"~(<svg width="100" height="50"><linearGradient id="g"><stop offset="0" stop-color="#f00"/></linearGradient>)~"
          R"~(<g class="page-1"><rect width="10" height="10"/><text x="1" y="9" fill="url(#g)">one</text></g>)~"
          R"~(<g class="page-2"><rect width="10" height="10"/></g></svg>)~");
    ZRSVGWidget widget;
    // Setting the path loads the file at once; document and runs can be checked right after it.
    widget.setImageFilePath(qk::ImmutableString(path));
    ASSERT_NE(widget.getDocument(), nullptr);
    ASSERT_EQ(widget.getTextRuns().size(), 1u);
    // The run takes the colour of the gradient's first stop.
    EXPECT_EQ(widget.getTextRuns()[0].fill, qk::Color(255, 0, 0, 255));
    EXPECT_TRUE(widget.hasDrawableContent());
    std::string hidden = "page-1";
    ZRSVGWidget::Params params;
    params.hiddenClasses = hidden.c_str();
    widget.setParams(params);
    hidden = "page-2"; // the widget keeps its own copy
    EXPECT_TRUE(widget.hasDrawableContent());
    const std::string both = "page-1 page-2";
    params.hiddenClasses = both.c_str();
    widget.setParams(params);
    // With both pages hidden nothing is left to draw: the filter covers the text run in page-1 as
    // well as the rectangles.
    EXPECT_FALSE(widget.hasDrawableContent());

    widget.setScale(2);
    // The 100 x 50 document at scale 2 asks for 200 x 100. Minimum and maximum height are equal,
    // so a layout cannot stretch it.
    const PreferredSize size = widget.onCalculatePreferredContentSize({30000, 30000});
    EXPECT_EQ(size.prefWidth, 200);
    EXPECT_EQ(size.minHeight, 100);
    EXPECT_EQ(size.maxHeight, 100);
    // Clearing drops the path together with the content.
    widget.clear();
    EXPECT_EQ(widget.getDocument(), nullptr);
    EXPECT_TRUE(widget.getImageFilePath().empty());
}

// A text's fill of currentColor is its color attribute, black without one.
TEST_F(SvgWidgetTest, TextOfCurrentColorTakesItsColor) {
    write(R"~(<svg width="100" height="50"><text x="1" y="9" color="#00ff00" fill="currentColor">one</text>)~"
          R"~(<text x="1" y="29" fill="currentColor">two</text></svg>)~");
    ZRSVGWidget widget;
    widget.setImageFilePath(qk::ImmutableString(path));
    ASSERT_EQ(widget.getTextRuns().size(), 2u);
    EXPECT_EQ(widget.getTextRuns()[0].fill, qk::Color(0, 255, 0, 255));
    // The colour of the first text must not carry over to the second one.
    EXPECT_EQ(widget.getTextRuns()[1].fill, qk::Color(0, 0, 0, 255));
}

TEST_F(SvgWidgetTest, UnparsableDocumentKeepsItsTextAndMissingFileShowsNothing) {
    // The document parser rejects this root element, but the text scan reads the raw markup on its
    // own and still finds the run.
    write("<notsvg><text x=\"3\">still here</text></notsvg>");
    ZRSVGWidget widget;
    widget.setImageFilePath(qk::ImmutableString(path));
    EXPECT_EQ(widget.getDocument(), nullptr);
    ASSERT_EQ(widget.getTextRuns().size(), 1u);
    // The earlier load left a run behind, so a failed load has to clear the old content for the
    // widget to show nothing.
    widget.setImageFilePath(qk::ImmutableString(path + ".missing"));
    EXPECT_TRUE(widget.getTextRuns().empty());
    EXPECT_FALSE(widget.hasDrawableContent());
}

TEST_F(SvgWidgetTest, ParamsAndRangeAreReflectedWithTheirMembers) {
    registerDefaultWidgets();
    ZRWidget root;
    // Members are nested one tab deeper than the property that holds them. For the slider, max
    // comes before min, so the two writes must give the same range in this order too.
    ASSERT_TRUE(autowidgetLoadStringData(&root, "ZRSVGWidget\n"
                                                "\tparams\n"
                                                "\t\tno-fill true\n"
                                                "\t\tstroke-join 1\n"
                                                "\t\twidth-multiply 2.5\n"
                                                "ZRSlider\n"
                                                "\trange\n"
                                                "\t\tmax 4\n"
                                                "\t\tmin 2\n"));
    auto* svgWidget = typedCast<ZRSVGWidget>(root.getChild(0));
    auto* slider = typedCast<ZRSlider>(root.getChild(1));
    ASSERT_NE(svgWidget, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(svgWidget->getParams().noFill);
    // A member the tree does not name keeps its default.
    EXPECT_FALSE(svgWidget->getParams().noStroke);
    EXPECT_EQ(svgWidget->getParams().strokeJoin, 1);
    EXPECT_FLOAT_EQ(svgWidget->getParams().widthMultiply, 2.5f);
    EXPECT_DOUBLE_EQ(slider->getRange().min, 2);
    EXPECT_DOUBLE_EQ(slider->getRange().max, 4);
    // The tree sets no value, so the slider ends up at the lower end of its new range.
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 2);
}

// A member write copies the whole value and hands it to setParams: the
// members without a property come along unchanged.
TEST_F(SvgWidgetTest, MemberWritesKeepTheUnlistedMembers) {
    ZRSVGWidget widget;
    SvgRenderParams start;
    // hiddenClasses and cacheAsBitmap have no property of their own, so a write that rebuilt the
    // value from the listed members would lose them.
    start.hiddenClasses = "page-2 page-3";
    start.cacheAsBitmap = true;
    start.strokeJoin = 2;
    widget.setParams(start);
    const PropertyBase* params = ZRSVGWidget::staticTypeProperties().ownProps.getProp("params");
    const PropertyList& members = *typedCast<MultiPropertyBase>(params)->getSubProps();
    // This context names the widget and the params property. The child context made from it lets
    // the member's write find its way back to the whole value.
    const PropertyContext top(&widget, params, 0);
    const PropertyBase* noStroke = members.getProp("no-stroke");
    ZRValue on;
    on.setBool(true);
    EXPECT_TRUE(noStroke->setFromVariant(top.getChildContext(noStroke, 0), on));
    EXPECT_TRUE(widget.getParams().noStroke);
    EXPECT_TRUE(widget.getParams().cacheAsBitmap);
    EXPECT_EQ(widget.getParams().strokeJoin, 2);
    ASSERT_NE(widget.getParams().hiddenClasses, nullptr);
    EXPECT_STREQ(widget.getParams().hiddenClasses, "page-2 page-3");
    // The property as a whole has no text form; the texts come from its members.
    EXPECT_TRUE(params->getString(top, false).empty());
    test::expectSubTexts(widget, params, {{"no-fill", "false"}, {"stroke-join", "2"}, {"width-multiply", "1"}});
}

TEST(SvgWidgetBitmap, PixelSizeIsRoundedAndLimited) {
    struct Case {
        double w, h;
        float factor;
        int pw, ph;
    };
    // Each side is size times factor, rounded and then held between 1 and 8192. In the first case
    // 20000 and 10000 both hit the limit, so the proportions are not kept. In the second, 100.5
    // rounds up to 101, and 0.2 would round to 0 but is raised to 1.
    const Case cases[] = {
        {2000, 1000, 10, 8192, 8192}, // a 1000 x 500 panel at scale 2, factor 10
        {100.5, 0.2, 1, 101, 1},
        {64, 32, 0.005f, 64, 32}, // factors up to 0.01 count as 1
        {64, 32, 1.5f, 96, 48},
    };
    for (const Case& c : cases) {
        const qk::Vec2T<int> size = ZRSVGWidget::bitmapPixelSize({c.w, c.h}, c.factor);
        EXPECT_EQ(size.x, c.pw);
        EXPECT_EQ(size.y, c.ph);
    }
}

} // namespace
} // namespace zr
