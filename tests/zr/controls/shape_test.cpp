/*
 * Tests the shape widget through the draw commands it records, the resource text it loads from,
 * its tree of reflected properties and its images. Painting tests edit the shape's records and
 * call before() and after(), which run the two paint hooks into draw lists of their own and return
 * the command kinds. Loading tests build shapes under a parent from tab-indented text; property
 * tests reach a nested field through a chain of contexts starting at the widget. The image tests
 * add placeholder textures, which start after the runtime and stop before it, once the shape has
 * let go of its pictures.
 */
#include "placeholder_textures.h"
#include "support/property_table.h"
#include "zr/controls/zr_shape.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/resource/property/widget_registry.h"

#include "support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zr {
namespace {

using Kind = DrawList::Kind;

// Each line one tab deeper, as the children of a node.
std::string indented(std::string_view body) {
    std::string out;
    bool lineStart = true;
    for (char ch : body) {
        if (lineStart) out += '\t';
        out += ch;
        lineStart = ch == '\n';
    }
    return out;
}

// A shape of 100 x 50 whose painting goes to lists that keep a record.
class ShapeTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = new ZRWidget();
        shape = new ZRShape();
        shape->setRect(0, 0, 100, 50);
        // This shape becomes the root's first child, so shapes that a test loads into the same
        // root start at child index 1.
        root->addChildRelative(shape, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        // The widgets go while the runtime is still up, so this comes before the base class tears
        // it down.
        delete root;
        RuntimeFixture::TearDown();
    }
    // Runs the paint step that comes ahead of the children and returns the kinds of its commands.
    // The full commands stay in last for checks on paths, widths and dashes, and each call
    // replaces them.
    std::vector<Kind> before() {
        DrawList list;
        PaintProps props;
        shape->onPaint(&list, props, {0, 0, 100, 50});
        last = list.commands;
        return kinds(list);
    }
    // Runs the children's paint step and returns what the shape itself adds there. It leaves last
    // alone, so last still describes the latest before().
    std::vector<Kind> after() {
        DrawList list;
        shape->onPaintChildren(&list, PaintProps(), {0, 0, 100, 50}, shape->getFirstChild());
        return kinds(list);
    }
    static std::vector<Kind> kinds(const DrawList& list) {
        std::vector<Kind> out;
        for (const DrawList::Command& c : list.commands)
            if (c.kind != Kind::Quad) out.push_back(c.kind);
        return out;
    }

    ZRWidget* root = nullptr;
    ZRShape* shape = nullptr;
    std::vector<DrawList::Command> last;
};

TEST_F(ShapeTest, PolygonsAndStarsStartAtTheTopCentre) {
    struct Case {
        ShapeType type;
        int corners;
        size_t points;
    };
    // A single corner is raised to 2, which is why the first row expects 2 points. A star has an
    // outer and an inner point for each corner, so 5 corners give 10 points.
    const Case cases[] = {{ShapeType::Polygon, 1, 2}, {ShapeType::Polygon, 2, 2}, {ShapeType::Polygon, 6, 6},
                          {ShapeType::Star, 2, 4},    {ShapeType::Star, 5, 10}};
    // Only the stars feel the ratio: their inner points move to half the radius, while polygon
    // points stay on the edge.
    shape->shape().ratio = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        shape->shape().type = c.type;
        shape->shape().cornerCount = c.corners;
        before();
        ASSERT_FALSE(last.empty());
        const std::vector<qk::Vec2T<float>>& path = last[0].path;
        ASSERT_EQ(path.size(), c.points);
        EXPECT_NEAR(path[0].x, 50, 1e-3);
        EXPECT_NEAR(path[0].y, 0, 1e-3);
        // A star's second point lies at half the radius; the polygon's on the edge.
        const float dx = path[1].x - 50, dy = (path[1].y - 25) * 2;
        EXPECT_NEAR(std::hypot(dx, dy), c.type == ShapeType::Star ? 25 : 50, 1e-3);
    }
}

TEST_F(ShapeTest, PaintOrderPutsPartsAroundTheChildren) {
    struct Case {
        ZRShape::PaintOrder order;
        std::vector<Kind> before, after;
    };
    const Kind F = Kind::FillPath, S = Kind::StrokePath;
    // A new shape has a colour fill and a solid stroke, so both parts are painted without any
    // setup. Each row splits them between the two paint steps at the place where the children
    // stand in the order's name.
    const Case cases[] = {
        {ZRShape::PaintOrder::FillStrokeChildren, {F, S}, {}},
        {ZRShape::PaintOrder::StrokeFillChildren, {S, F}, {}},
        {ZRShape::PaintOrder::FillChildrenStroke, {F}, {S}},
        {ZRShape::PaintOrder::StrokeChildrenFill, {S}, {F}},
        {ZRShape::PaintOrder::ChildrenFillStroke, {}, {F, S}},
        {ZRShape::PaintOrder::ChildrenStrokeFill, {}, {S, F}},
    };
    // The child is needed: without one, parts meant to follow the children are painted in the
    // first step, as the next test shows.
    shape->addChildRelative(new ZRWidget(), WidgetZRel::Before, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        shape->shape().paintOrder = c.order;
        EXPECT_EQ(before(), c.before);
        EXPECT_EQ(after(), c.after);
    }
}

TEST_F(ShapeTest, WithoutChildrenEveryOrderPaintsBothHere) {
    // This order would hold the stroke back until after the children. With no child to wait for,
    // before() returns both parts, still fill first.
    shape->shape().paintOrder = ZRShape::PaintOrder::FillChildrenStroke;
    EXPECT_EQ(before(), (std::vector<Kind>{Kind::FillPath, Kind::StrokePath}));
    // A pattern without a picture records no command, so the dashed stroke is alone in the list
    // and last[0] below is the stroke.
    shape->fill().type = ZRShape::FillType::Pattern; // no image: nothing
    shape->stroke().type = ZRShape::StrokeType::Dashed;
    shape->stroke().width = 2;
    EXPECT_EQ(before(), (std::vector<Kind>{Kind::StrokeDashed}));
    EXPECT_FLOAT_EQ(last[0].dash.dashLength, 20);
    EXPECT_FLOAT_EQ(last[0].width, 2);
    // With the fill still lacking its picture and the stroke off, the shape has nothing left to
    // paint.
    shape->stroke().type = ZRShape::StrokeType::None;
    EXPECT_TRUE(before().empty());
    EXPECT_EQ(shape->onCalculatePreferredContentSize({30000, 30000}).maxWidth, 100);
}

TEST_F(ShapeTest, ResourceKeysSetShapeFillAndStroke) {
    registerDefaultWidgets();
    WidgetsReader reader;
    // This reader takes prefixed keys such as fill-type and stroke-width, while the reflected
    // properties tested further down call the same fields type and width. The second shape names a
    // type that does not exist; loading still succeeds.
    ASSERT_TRUE(reader.loadStringData(root, "ZRShape\n"
                                             "\tshape\n"
                                             "\t\ttype star\n"
                                             "\t\tcorner-count 6\n"
                                             "\t\tratio 0.25\n"
                                             "\t\tclip-path true\n"
                                             "\t\tpaint-order children-stroke-fill\n"
                                             "\t\tblend-mode Screen\n"
                                             "\tfill\n"
                                             "\t\tfill-type radial-gradient\n"
                                             "\t\tfill-color #00ff00\n"
                                             "\t\tradial-gradient\n"
                                             "\t\t\tcenter\n"
                                             "\t\t\t\tx 10\n"
                                             "\t\t\t\ty 20\n"
                                             "\t\t\touterRadius 30\n"
                                             "\tstroke\n"
                                             "\t\tstroke-type dashed\n"
                                             "\t\tstroke-width 3\n"
                                             "\t\tdashes\n"
                                             "\t\t\tlength 8\n"
                                             "\t\t\tratio 0.25\n"
                                             "ZRShape\n"
                                             "\tshape\n"
                                             "\t\ttype hexagon\n"));
    // Index 0 is the shape made in SetUp, so the two loaded ones follow at 1 and 2.
    auto* made = typedCast<ZRShape>(root->getChild(1));
    auto* kept = typedCast<ZRShape>(root->getChild(2));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(made->shape().type, ShapeType::Star);
    EXPECT_EQ(made->shape().cornerCount, 6);
    EXPECT_FLOAT_EQ(made->shape().ratio, 0.25f);
    EXPECT_TRUE(made->shape().clipPath);
    EXPECT_EQ(made->shape().paintOrder, ZRShape::PaintOrder::ChildrenStrokeFill);
    EXPECT_EQ(made->shape().blendMode, BlendMode::Screen);
    EXPECT_EQ(made->fill().type, ZRShape::FillType::RadialGradient);
    EXPECT_EQ(made->fill().color, qk::Color(0, 255, 0));
    EXPECT_FLOAT_EQ(made->fill().radialGradient.center.y, 20);
    EXPECT_FLOAT_EQ(made->fill().radialGradient.outerRadius, 30);
    EXPECT_EQ(made->stroke().type, ZRShape::StrokeType::Dashed);
    EXPECT_FLOAT_EQ(made->stroke().width, 3);
    EXPECT_FLOAT_EQ(made->stroke().dashes.dashLength, 8);
    EXPECT_FLOAT_EQ(made->stroke().dashes.dashRatio, 0.25f);
    EXPECT_EQ(kept->shape().type, ShapeType::Rect) << "an unknown type keeps the current one";
}

// Every reflected field of the three records, set from resource text
// through the reflected properties; the fields the text leaves alone keep
// a new widget's defaults.
TEST_F(ShapeTest, ReflectedPropertiesReachEveryField) {
    registerDefaultWidgets();
    struct Case {
        const char* body;
        std::function<bool(ZRShape&)> holds;
    };
    // Each body names only part of a record, and several checks also look at a neighbour the text
    // never mentions. A read that reset or overwrote the rest of a composite would therefore fail
    // as well as one that missed the named field.
    const Case cases[] = {
        {"shape\n\ttype ellipse\n", [](ZRShape& s) { return s.shape().type == ShapeType::Ellipse; }},
        {"shape\n\ttype star\n\tcorner-count 7\n\tratio 0.3\n",
         [](ZRShape& s) { return s.shape().type == ShapeType::Star && s.shape().cornerCount == 7 && std::abs(s.shape().ratio - 0.3f) < 1e-6f; }},
        {"shape\n\tclip-path true\n\tcorner-radius 6\n",
         [](ZRShape& s) { return s.shape().clipPath && s.shape().cornerRadius == 6.0f; }},
        {"shape\n\tpaint-order children-fill-stroke\n",
         [](ZRShape& s) { return s.shape().paintOrder == ZRShape::PaintOrder::ChildrenFillStroke; }},
        {"shape\n\tblend-mode Multiply\n", [](ZRShape& s) { return s.shape().blendMode == BlendMode::Multiply; }},
        {"shape\n\ttext-color #102030\n", [](ZRShape& s) { return s.shape().textColor == qk::Color(0x10, 0x20, 0x30); }},
        {"fill\n\ttype box-gradient\n\tcolor #00ff00\n",
         [](ZRShape& s) { return s.fill().type == ZRShape::FillType::BoxGradient && s.fill().color == qk::Color(0, 255, 0); }},
        {"fill\n\tpattern\n\t\tcenter\n\t\t\tx 4\n\t\t\ty 5\n\t\tsize\n\t\t\tx 40\n\t\tangle 1.5\n",
         [](ZRShape& s) {
             // The text sets size x alone; the 200 in size y is the value a new shape starts with.
             const auto& p = s.fill().pattern;
             return p.center.x == 4 && p.center.y == 5 && p.size.x == 40 && p.size.y == 200 && p.angle == 1.5f;
         }},
        {"fill\n\tlinear-gradient\n\t\tstart\n\t\t\tx 1\n\t\tend\n\t\t\ty 9\n\t\tinnerColor #ffffff\n\t\touterColor #000000\n",
         [](ZRShape& s) {
             // Only start x and end y are given, so end x must still hold its starting 500.
             const auto& g = s.fill().linearGradient;
             return g.start.x == 1 && g.end.x == 500 && g.end.y == 9 && g.innerColor == qk::Color(255, 255, 255) &&
                    g.outerColor == qk::Color(0, 0, 0);
         }},
        {"fill\n\tbox-gradient\n\t\ttopLeft\n\t\t\tx 3\n\t\tsize\n\t\t\ty 30\n\t\tfade 7\n\t\tradius 8\n\t\tinnerColor #0000ff\n",
         [](ZRShape& s) {
             // Size x and the outer colour are starting values here. The green does not come from
             // the box-gradient case above, because each case loads a shape of its own.
             const auto& g = s.fill().boxGradient;
             return g.topLeft.x == 3 && g.size.x == 500 && g.size.y == 30 && g.fade == 7 && g.radius == 8 &&
                    g.innerColor == qk::Color(0, 0, 255) && g.outerColor == qk::Color(0, 255, 0);
         }},
        {"fill\n\tradial-gradient\n\t\tcenter\n\t\t\tx 12\n\t\tinnerRadius 2\n\t\touterRadius 40\n\t\touterColor #ff0000\n",
         [](ZRShape& s) {
             // The blue inner colour is again a starting value; the text sets just the outer one.
             const auto& g = s.fill().radialGradient;
             return g.center.x == 12 && g.innerRadius == 2 && g.outerRadius == 40 && g.outerColor == qk::Color(255, 0, 0) &&
                    g.innerColor == qk::Color(0, 0, 255);
         }},
        {"stroke\n\ttype dashed\n\twidth 2.5\n\tcolor #ff00ff\n",
         [](ZRShape& s) {
             return s.stroke().type == ZRShape::StrokeType::Dashed && s.stroke().width == 2.5f &&
                    s.stroke().color == qk::Color(255, 0, 255);
         }},
        {"stroke\n\tdashes\n\t\tlength 6\n\t\tratio 0.75\n\t\toffset 2\n",
         [](ZRShape& s) {
             // Setting dash values does not switch the stroke to dashed: the type stays Solid
             // until it is written itself.
             const DashParameters& d = s.stroke().dashes;
             return d.dashLength == 6 && d.dashRatio == 0.75f && d.dashOffset == 2 &&
                    s.stroke().type == ZRShape::StrokeType::Solid;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh holder for each case means every shape begins with untouched defaults, which the
        // checks on unnamed fields depend on.
        auto* holder = new ZRWidget();
        // The body is pushed one tab deeper so that its top line becomes a child of the ZRShape
        // line and not a sibling.
        ASSERT_TRUE(autowidgetLoadStringData(holder, std::string("ZRShape\n") + indented(c.body)));
        auto* made = typedCast<ZRShape>(holder->getFirstChild());
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.holds(*made));
        delete holder;
    }
}

// The point members are shared by every point and size, so their scaling
// comes from the composites above them in the read: the gradients' geometry
// is in design units, the pattern's in pixels. Writing back follows the
// same path.
TEST_F(ShapeTest, AtUIScaleTwoOnlyTheGradientGeometryIsScaled) {
    registerDefaultWidgets();
    // One field followed both ways at scale 2: expected is what the record holds after loading,
    // and written is what saving gives back. Gradient geometry doubles and is halved again, for
    // example 7 to 14 to 7, while the pattern's 10 stays 10 throughout.
    struct Case {
        const char* path;
        float (*stored)(const ZRShape::Fill&);
        float expected;
        double written;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers the table
    // stores. The radial centre has one row of each sort: x goes from 10 to 20, but y keeps -5555
    // unscaled both in the record and in the written text.
    const Case cases[] = {
        {"linear-gradient>start>x", [](const ZRShape::Fill& f) { return f.linearGradient.start.x; }, 20, 10},
        {"linear-gradient>start>y", [](const ZRShape::Fill& f) { return f.linearGradient.start.y; }, 0, 0},
        {"linear-gradient>end>y", [](const ZRShape::Fill& f) { return f.linearGradient.end.y; }, 14, 7},
        {"box-gradient>topLeft>x", [](const ZRShape::Fill& f) { return f.boxGradient.topLeft.x; }, 20, 10},
        {"box-gradient>size>y", [](const ZRShape::Fill& f) { return f.boxGradient.size.y; }, 6, 3},
        {"box-gradient>fade", [](const ZRShape::Fill& f) { return f.boxGradient.fade; }, 8, 4},
        {"radial-gradient>center>x", [](const ZRShape::Fill& f) { return f.radialGradient.center.x; }, 20, 10},
        {"radial-gradient>center>y", [](const ZRShape::Fill& f) { return f.radialGradient.center.y; }, -5555, -5555},
        {"radial-gradient>outerRadius", [](const ZRShape::Fill& f) { return f.radialGradient.outerRadius; }, 30, 15},
        {"pattern>center>x", [](const ZRShape::Fill& f) { return f.pattern.center.x; }, 10, 10},
        {"pattern>size>y", [](const ZRShape::Fill& f) { return f.pattern.size.y; }, 7, 7},
        {"pattern>angle", [](const ZRShape::Fill& f) { return f.pattern.angle; }, 1.5f, 1.5},
    };
    auto* holder = new ZRWidget();
    // The scale has to be in place before the text is loaded, since the numbers are converted
    // while they are read.
    holder->invokeUIScaleUpdate(2.0f, true);
    ASSERT_TRUE(autowidgetLoadStringData(holder, "ZRShape\n"
                                                 "\tfill\n"
                                                 "\t\tpattern\n"
                                                 "\t\t\tcenter\n\t\t\t\tx 10\n"
                                                 "\t\t\tsize\n\t\t\t\ty 7\n"
                                                 "\t\t\tangle 1.5\n"
                                                 "\t\tlinear-gradient\n"
                                                 "\t\t\tstart\n\t\t\t\tx 10\n\t\t\t\ty 0\n"
                                                 "\t\t\tend\n\t\t\t\ty 7\n"
                                                 "\t\tbox-gradient\n"
                                                 "\t\t\ttopLeft\n\t\t\t\tx 10\n"
                                                 "\t\t\tsize\n\t\t\t\ty 3\n"
                                                 "\t\t\tfade 4\n"
                                                 "\t\tradial-gradient\n"
                                                 "\t\t\tcenter\n\t\t\t\tx 10\n\t\t\t\ty -5555\n"
                                                 "\t\t\touterRadius 15\n"));
    auto* made = typedCast<ZRShape>(holder->getFirstChild());
    ASSERT_NE(made, nullptr);
    const PropertyBase* fillProp = ZRShape::staticTypeProperties().ownProps.getProp("fill");
    // The serializer gets the shape's own dimension converter, so writing undoes the same factor
    // of 2 that reading applied.
    PropertySerializer serializer(made->dimConv());
    ZRNode written;
    // The fill's members are written straight into this node, so the paths in the table start
    // below fill and not at it.
    serializer.setNodeValueRecursive(&written, PropertyContext(static_cast<ZRWidget*>(made), fillProp, 0));
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.stored(made->fill()), c.expected) << c.path;
        // 999 is the answer for a path that was not written. No row expects it, so a missing node
        // fails the check and cannot pass as a zero.
        EXPECT_DOUBLE_EQ(written.getValueDouble(c.path, 999), c.written) << c.path;
    }
    delete holder;
}

// Pins down the reflected tree of the widget: key names and their order, kinds, hints, enum
// keywords, value ranges and the text of the starting values. Resource text depends on these keys,
// so renaming one breaks loading as well as this test.
TEST_F(ShapeTest, PropertyTreeKeysHintsKeywordsAndStartingValues) {
    const WidgetTypeProperties& props = ZRShape::staticTypeProperties();
    test::expectPropertyTable(props, ZRWidget::staticTypeProperties(),
                              {{"shape", "Shape", "", PropertyKind::Multi},
                               {"fill", "Fill", "", PropertyKind::Multi},
                               {"stroke", "Stroke", "", PropertyKind::Multi}},
                              "ZRShape");
    constexpr uint32_t kPaint = test::kPaintOnlyHint;
    // Marks lengths that follow the UI scale. Fields listed with it are among those that double in
    // the scale test above, while fields without the scaling hint are stored as written.
    constexpr uint32_t kScaled = HintScaledDimension | test::kPaintOnlyHint;
    const PropertyBase* shapeProp = props.ownProps.getProp("shape");
    const PropertyBase* fillProp = props.ownProps.getProp("fill");
    const PropertyBase* strokeProp = props.ownProps.getProp("stroke");
    test::expectSubProperties(shapeProp,
                              {{"type", PropertyKind::Enum},
                               {"clip-path", PropertyKind::Bool},
                               {"corner-radius", PropertyKind::Float, kPaint},
                               {"corner-count", PropertyKind::Int, kPaint},
                               {"ratio", PropertyKind::Float, kPaint},
                               {"paint-order", PropertyKind::Enum},
                               {"blend-mode", PropertyKind::Enum},
                               {"text-color", PropertyKind::Color, kPaint}},
                              "Shape");
    test::expectSubProperties(fillProp,
                              {{"type", PropertyKind::Enum},
                               {"color", PropertyKind::Color, kPaint},
                               {"pattern", PropertyKind::Multi},
                               {"linear-gradient", PropertyKind::Multi},
                               {"box-gradient", PropertyKind::Multi},
                               {"radial-gradient", PropertyKind::Multi}},
                              "Fill");
    // Only composite properties have sub-properties, so the cast comes first; it relies on the
    // Multi kind checked above.
    const PropertyList& fillMembers = *typedCast<MultiPropertyBase>(fillProp)->getSubProps();
    // Neither center nor size carries the scaling hint here, unlike the gradients' points below.
    // That is the difference between a pattern centre of 10 staying 10 and a gradient start of 10
    // becoming 20 at scale 2.
    test::expectSubProperties(fillMembers.getProp("pattern"),
                              {{"center", PropertyKind::Multi}, {"size", PropertyKind::Multi},
                               {"angle", PropertyKind::Float}},
                              "PatternSpec");
    test::expectSubProperties(fillMembers.getProp("linear-gradient"),
                              {{"start", PropertyKind::Multi, kScaled},
                               {"end", PropertyKind::Multi, kScaled},
                               {"innerColor", PropertyKind::Color, kPaint},
                               {"outerColor", PropertyKind::Color, kPaint}},
                              "LinearGradientSpec");
    // fade has the scaling hint without the paint-only one, unlike radius beside it, so the two
    // must not be folded into one entry.
    test::expectSubProperties(fillMembers.getProp("box-gradient"),
                              {{"topLeft", PropertyKind::Multi, kScaled},
                               {"size", PropertyKind::Multi, kScaled},
                               {"fade", PropertyKind::Float, HintScaledDimension},
                               {"radius", PropertyKind::Float, kScaled},
                               {"innerColor", PropertyKind::Color, kPaint},
                               {"outerColor", PropertyKind::Color, kPaint}},
                              "BoxGradientSpec");
    test::expectSubProperties(fillMembers.getProp("radial-gradient"),
                              {{"center", PropertyKind::Multi, kScaled},
                               {"innerRadius", PropertyKind::Float, kScaled},
                               {"outerRadius", PropertyKind::Float, kScaled},
                               {"innerColor", PropertyKind::Color, kPaint},
                               {"outerColor", PropertyKind::Color, kPaint}},
                              "RadialGradientSpec");
    test::expectSubProperties(strokeProp,
                              {{"type", PropertyKind::Enum},
                               {"width", PropertyKind::Float, kPaint},
                               {"dashes", PropertyKind::Multi},
                               {"color", PropertyKind::Color, kPaint}},
                              "Stroke");
    const PropertyList& strokeMembers = *typedCast<MultiPropertyBase>(strokeProp)->getSubProps();
    // Of the three dash values only the length is scaled; ratio and offset are fractions, and
    // their 0 to 1 range is checked further down.
    test::expectSubProperties(strokeMembers.getProp("dashes"),
                              {{"length", PropertyKind::Float, kScaled},
                               {"ratio", PropertyKind::Float},
                               {"offset", PropertyKind::Float}},
                              "DashParameters");

    constexpr int kS32 = test::kSigned32;
    test::expectKeywords(VirtualEnumInfoT<ShapeType>::instance(),
                         {{"rect", 0}, {"ellipse", 1}, {"polygon", 2}, {"star", 3}}, kS32);
    test::expectKeywords(VirtualEnumInfoT<ZRShape::PaintOrder>::instance(),
                         {{"fill-stroke-children", 0},
                          {"stroke-fill-children", 1},
                          {"fill-children-stroke", 2},
                          {"stroke-children-fill", 3},
                          {"children-fill-stroke", 4},
                          {"children-stroke-fill", 5}},
                         kS32);
    test::expectKeywords(VirtualEnumInfoT<ZRShape::FillType>::instance(),
                         {{"none", 0},
                          {"color", 1},
                          {"pattern", 2},
                          {"linear-gradient", 3},
                          {"box-gradient", 4},
                          {"radial-gradient", 5}},
                         kS32);
    test::expectKeywords(VirtualEnumInfoT<ZRShape::StrokeType>::instance(),
                         {{"none", 0}, {"solid", 1}, {"dashed", 2}}, kS32);
    // Value 0 has an empty keyword, and this enum is stored unsigned where the shape's own enums
    // are signed. The keywords are capitalised, which is how the loading tests spell them too.
    test::expectKeywords(VirtualEnumInfoT<BlendMode>::instance(),
                         {{"", 0}, {"Alpha", 1}, {"Add", 2}, {"Multiply", 3}, {"Screen", 4}, {"Copy", 5}, {"Invert", 6}},
                         test::kUnsigned32);

    const PropertyList& shapeMembers = *typedCast<MultiPropertyBase>(shapeProp)->getSubProps();
    // The range is asked of the typed property, so the base pointer is cast down without a runtime
    // check. The Int kind verified above is what backs the cast.
    const auto* count = static_cast<const PropertyMappedT<int>*>(shapeMembers.getProp("corner-count"));
    const ValueRangeInfo<int> countRange = count->getValueRangeInfo();
    // The count is clamped from below at 2 and has no upper clamp. The 2 to 12 pair belongs to the
    // slider and does not limit a count written in text.
    EXPECT_EQ(countRange.clampMin, 2);
    EXPECT_FALSE(countRange.clampMax);
    ASSERT_TRUE(countRange.sliderRange);
    EXPECT_EQ(*countRange.sliderRange, std::make_pair(2, 12));
    // Both fractions are read through the double version of the mapped property, although their
    // kind is listed as Float and the record stores a float.
    for (const PropertyBase* fraction : {shapeMembers.getProp("ratio"),
                                         typedCast<MultiPropertyBase>(strokeMembers.getProp("dashes"))
                                             ->getSubProps()
                                             ->getProp("offset")}) {
        const ValueRangeInfo<double> range = static_cast<const PropertyMappedT<double>*>(fraction)->getValueRangeInfo();
        EXPECT_EQ(range.clampMin, 0.0) << fraction->keyword.view();
        EXPECT_EQ(range.clampMax, 1.0) << fraction->keyword.view();
    }

    test::expectSubTexts(*shape, shapeProp,
                         {{"type", "rect"},
                          {"clip-path", "false"},
                          {"corner-radius", "0"},
                          {"corner-count", "5"},
                          {"ratio", "0.5"},
                          {"paint-order", "fill-stroke-children"},
                          {"blend-mode", "Alpha"},
                          {"text-color", "#00000000"}});
    // A composite such as pattern has no text of its own and yields an empty string; its values
    // can be read only member by member.
    test::expectSubTexts(*shape, fillProp, {{"type", "color"}, {"color", "#FF00FF"}, {"pattern", ""}});
    test::expectSubTexts(*shape, strokeProp, {{"type", "solid"}, {"width", "1"}, {"color", "#000000"}});
    const PropertyBase* box = fillMembers.getProp("box-gradient");
    const PropertyBase* inner = typedCast<MultiPropertyBase>(box)->getSubProps()->getProp("innerColor");
    // The context is built step by step, from the widget's fill to the box gradient in it and then
    // to the inner colour, so that the last property reads from the right place inside the record.
    const PropertyContext innerCtx =
        PropertyContext(static_cast<ZRWidget*>(shape), fillProp, 0).getChildContext(box, 0).getChildContext(inner, 0);
    EXPECT_EQ(inner->getString(innerCtx, false).view(), "#FF0000");
}

TEST_F(ShapeTest, RecordsSetAsWholesKeepTheImagesAndRepaint) {
    const PropertyList& own = ZRShape::staticTypeProperties().ownProps;
    for (const char* name : {"shape", "fill", "stroke"}) EXPECT_GE(own.findByKeyword(name), 0) << name;
    ZRShape::Fill fill;
    fill.type = ZRShape::FillType::None;
    const Image before = shape->getFillImage();
    // Cleared first, so that finding it set afterwards proves that setFill asked for the repaint.
    shape->setFlag(wflag::kNeedsPaint, false);
    shape->setFill(fill);
    EXPECT_EQ(shape->fill().type, ZRShape::FillType::None);
    EXPECT_TRUE(shape->getFlag(wflag::kNeedsPaint));
    // Replacing the whole fill record must leave the shape's fill image as it was. Compare the
    // stroke test at the end, where a whole value written through the property replaces the image
    // too.
    EXPECT_EQ(shape->getFillImage().getImageRep(), before.getImageRep());
}

// A picture turns the pattern fill on, and an image stroke is drawn solid
// even when the stroke is dashed.
class ShapeImageTest : public ShapeTest {
protected:
    void SetUp() override {
        ShapeTest::SetUp();
        // The base SetUp has started the runtime by now, which the textures need.
        textures.start();
    }
    void TearDown() override {
        // The order matters: first the shape drops its pictures, then the textures are destroyed,
        // and the base class goes last because it deletes the shape and stops the runtime.
        shape->setFillImage(Image());
        shape->setStrokeImage(Image());
        textures.stop();
        ShapeTest::TearDown();
    }
    test::PlaceholderTextures textures;
};

TEST_F(ShapeImageTest, ImagesPaintThePatternFillAndTheImageStroke) {
    // The 8 by 4 size is checked again on the loaded image, which shows that the picture was
    // really made from this bitmap.
    BitmapData bitmap({8, 4});
    bitmap.clearPixels();
    const Image picture = ZRSystem::getImageManager().loadImageFromBitmap("shape-picture", bitmap, 96);
    ASSERT_EQ(picture.size(), (qk::Vec2T<int>{8, 4}));
    shape->fill().type = ZRShape::FillType::Pattern;
    shape->fill().pattern.center = {5, 6};
    shape->stroke().type = ZRShape::StrokeType::Dashed;
    EXPECT_EQ(before(), (std::vector<Kind>{Kind::StrokeDashed})) << "no picture yet";
    shape->setFillImage(picture);
    shape->setStrokeImage(picture);
    // Setting the pictures adds the missing fill and turns the stroke command from dashed into a
    // plain path, although the stroke type is still Dashed.
    EXPECT_EQ(before(), (std::vector<Kind>{Kind::FillPattern, Kind::StrokePath}));
    EXPECT_NE(last[0].pattern, 0xFFFF);
    EXPECT_NE(last[1].pattern, 0xFFFF);
    // The name given to loadImageFromBitmap comes back as the image's path.
    EXPECT_EQ(shape->getFillImagePath().view(), "shape-picture");
}

// Writes through the properties land in the records: no setter runs, so
// nothing repaints, and a whole stroke brings its own (missing) image.
TEST_F(ShapeImageTest, PropertyWritesStoreInTheRecordsWithoutRepainting) {
    BitmapData bitmap({8, 4});
    bitmap.clearPixels();
    shape->setStrokeImage(ZRSystem::getImageManager().loadImageFromBitmap("shape-stroke", bitmap, 96));
    const PropertyBase* strokeProp = ZRShape::staticTypeProperties().ownProps.getProp("stroke");
    const PropertyBase* width = typedCast<MultiPropertyBase>(strokeProp)->getSubProps()->getProp("width");
    const PropertyContext strokeCtx(static_cast<ZRWidget*>(shape), strokeProp, 0);
    // Cleared after the image is set, so the later checks see only what the property writes do to
    // it.
    shape->setFlag(wflag::kNeedsPaint, false);
    ZRValue two;
    two.setDouble(2);
    // The child context leads from the stroke record to its width, so a single member is written
    // and the image beside it survives.
    EXPECT_TRUE(width->setFromVariant(strokeCtx.getChildContext(width, 0), two));
    EXPECT_EQ(shape->stroke().width, 2.0f);
    EXPECT_FALSE(shape->getFlag(wflag::kNeedsPaint));
    EXPECT_FALSE(shape->getStrokeImage().getImageRep() == nullptr) << "a member write keeps the image";

    ZRShape::Stroke plain;
    // The whole record is overwritten by a newly made one: the width goes from 2 back to 1, and
    // the image set above is replaced by none. Even so no repaint is requested, whereas setFill in
    // the earlier test does request one.
    strokeProp->setValueFromBuffer(strokeCtx, &plain);
    EXPECT_EQ(shape->stroke().width, 1.0f);
    EXPECT_TRUE(shape->getStrokeImage().getImageRep() == nullptr) << "the whole value had no image";
    EXPECT_FALSE(shape->getFlag(wflag::kNeedsPaint));
}

} // namespace
} // namespace zr
