/*
 * Exercises a container that draws its subtree at a scale, and the registration of the extras
 * widgets. The scale arrives by a setter or by inflating resource text, and is kept as a double
 * beside a render transform that holds it as a float. Children keep their unscaled design
 * coordinates: the scale changes where they are drawn and hit, not their rectangles. The tests
 * therefore compare the transform, hit results, child rectangles and paint flags separately. The
 * last test checks registry names, order, value kinds and factories against a table.
 */
#include "register.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/paint_props.h"
#include "zr/widget/widget_fixture.h"
#include "zr_render_scale_container.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zr {
namespace {

using test::LogWidget;

// Supplies a root for containers to hang under and the pieces an inflate call needs. The base
// SetUp runs before any widget is built, and the widgets are deleted before the base TearDown,
// because widgets need a current context.
class RenderScaleContainer : public test::WidgetFixture {
protected:
    void SetUp() override {
        test::WidgetFixture::SetUp();
        root = new LogWidget("root");
        target = new ZRWidget();
    }
    void TearDown() override {
        // The tests themselves delete nothing that they hang below the root.
        delete root;
        delete target;
        test::WidgetFixture::TearDown();
    }
    ZRRenderScaleContainer* makeContainer(qk::RectT<int> r) {
        auto* c = new ZRRenderScaleContainer();
        c->setRect(r);
        root->addChildRelative(c, WidgetZRel::Before, nullptr);
        return c;
    }
    LogWidget* addChild(ZRWidget* parent, const char* name, qk::RectT<int> r, Gravity g = Gravity::Default) {
        auto* w = new LogWidget(name);
        w->setRect(r);
        w->setGravity(g);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Applies resource text to a widget that already exists, so one container can be inflated
    // repeatedly and its state followed from call to call. The parsed widget node is the first
    // child of the node that was read into.
    void inflate(ZRWidget& w, const char* text) {
        ASSERT_TRUE(node.readStringData(text, NodeReadFlags::None, systemLogger()));
        InflateInfo info;
        info.target = target;
        info.node = node.getFirstChild();
        info.addAsContent = true;
        w.onInflate(info);
    }

    LogWidget* root = nullptr;
    ZRWidget* target = nullptr;
    // A member rather than a local, so the parsed tree that InflateInfo refers to outlives the
    // inflate call.
    ZRNode node;
};

// Zero, negative and NaN scales all end at the floor of 0.000001. NaN has its own case because
// each ordered comparison with it is false, so a plain "less than the floor" test would let it
// through.
TEST_F(RenderScaleContainer, ScalesAboutTheTopLeftCornerAndClampsBadScales) {
    ZRRenderScaleContainer* c = makeContainer({100, 50, 200, 100});
    struct Case {
        double in, stored;
    } cases[] = {{2.0, 2.0},
                 {0.5, 0.5},
                 {0.0, 0.000001},
                 {-3.0, 0.000001},
                 {std::numeric_limits<double>::quiet_NaN(), 0.000001}};
    for (const Case& k : cases) {
        c->setScale(k.in);
        EXPECT_EQ(c->scale(), k.stored) << k.in;
        const RenderTransform* t = c->getRenderTransform();
        ASSERT_NE(t, nullptr);
        // The transform holds a float, so the expected double is narrowed first; 0.000001 as a
        // double and as a float are not equal.
        EXPECT_EQ(t->scale, float(k.stored));
        // A centre of 0, 0 makes the top left corner the fixed point of the scaling, so the
        // container's own position does not shift with the scale.
        EXPECT_EQ(t->relativeCenterPoint.x, 0.0f);
        EXPECT_EQ(t->relativeCenterPoint.y, 0.0f);
        EXPECT_EQ(t->rotation, 0.0f);
        EXPECT_EQ(t->translation.x, 0.0f);
    }
}

// The child covers 10..20 in design units, so at scale 2 it is drawn at x 120..140 and y 70..90 in
// the root. Point 138, 88 maps back to 19, 19, inside. Point 115, 65 maps back to 7.5, 7.5,
// outside, though it would hit the child if the scale were ignored.
TEST_F(RenderScaleContainer, AChildIsHitWhereTheDoubledSubtreeIsDrawn) {
    root->setRect(0, 0, 400, 300);
    ZRRenderScaleContainer* c = makeContainer({100, 50, 150, 100});
    addChild(c, "kid", {10, 10, 10, 10});
    c->setScale(2.0);
    // Design (10..20) becomes (20..40) right of and below the corner.
    EXPECT_EQ(LogWidget::nameOf(root->getWidgetAt({125, 75}, true, nullptr)), "kid");
    EXPECT_EQ(LogWidget::nameOf(root->getWidgetAt({138, 88}, true, nullptr)), "kid");
    EXPECT_NE(LogWidget::nameOf(root->getWidgetAt({115, 65}, true, nullptr)), "kid");
}

TEST_F(RenderScaleContainer, ResourceScaleIsClampedAndApplied) {
    ZRRenderScaleContainer* c = makeContainer({0, 0, 10, 10});
    // The resource path must end at the same floor as setScale(0).
    inflate(*c, "ZRRenderScaleContainer\n\tscale 0");
    EXPECT_EQ(c->scale(), 0.000001);
    inflate(*c, "ZRRenderScaleContainer\n\tscale 2");
    EXPECT_EQ(c->scale(), 2.0);
    ASSERT_NE(c->getRenderTransform(), nullptr);
    EXPECT_EQ(c->getRenderTransform()->scale, 2.0f);
    // A node without the key keeps the scale.
    inflate(*c, "ZRRenderScaleContainer");
    EXPECT_EQ(c->scale(), 2.0);
}

// Left and right edges are rounded separately, halves away from zero, and the width is their
// difference. So x -0.5 with width 1 has edges -0.5 and 0.5, which become -1 and 1: width 2. A
// height can vanish: 2.6 and 3.4 both round to 3. Rectangles that share an edge in design units
// thus still share it in pixels.
TEST_F(RenderScaleContainer, ChildBaseRectsRoundEachEdge) {
    ZRRenderScaleContainer* c = makeContainer({0, 0, 100, 100});
    LogWidget* kid = addChild(c, "kid", {0, 0, 1, 1}, Gravity::All);
    struct Case {
        qk::RectT<double> design;
        qk::RectT<int> placed;
    } cases[] = {
        {{0.5, 0.5, 1.0, 1.0}, {1, 1, 1, 1}},
        {{-0.5, -0.5, 1.0, 1.0}, {-1, -1, 2, 2}},
        {{0.4, 2.6, 0.2, 0.8}, {0, 3, 1, 0}},
        {{10.0, 20.0, 30.5, 40.0}, {10, 20, 31, 40}},
    };
    for (const Case& k : cases) {
        ZRRenderScaleContainer::setChildBaseRect(kid, k.design);
        EXPECT_EQ(kid->getRect(), k.placed) << k.design.x << "," << k.design.w;
        // The child was added with Gravity::All, so this shows that placing it also resets its
        // gravity.
        EXPECT_EQ(kid->getGravity(), Gravity::Default);
    }
    // A null child is accepted and ignored.
    ZRRenderScaleContainer::setChildBaseRect(nullptr, {0, 0, 1, 1});
}

// The container grows by 200 x 100. A child that followed its right and bottom anchors would move
// to 280, 180, and the stretched one would become 300 x 200; both must keep their design
// rectangles instead.
TEST_F(RenderScaleContainer, ResizingLeavesAnchoredChildrenInPlace) {
    ZRRenderScaleContainer* c = makeContainer({0, 0, 100, 100});
    LogWidget* right =
        addChild(c, "right", {80, 80, 10, 10}, Gravity(int(Gravity::Right) | int(Gravity::Bottom)));
    LogWidget* stretched = addChild(c, "all", {0, 0, 100, 100}, Gravity::All);
    c->setRect(0, 0, 300, 200);
    EXPECT_EQ(right->getRect(), (qk::RectT<int>{80, 80, 10, 10}));
    EXPECT_EQ(stretched->getRect(), (qk::RectT<int>{0, 0, 100, 100}));
}

// A child's design rectangle says nothing about where it shows: at scale 0.5 a child at x 15 lies
// outside a container 10 wide, yet is drawn at 7.5. Culling by unscaled rectangles would drop it.
TEST_F(RenderScaleContainer, PaintsItsChildrenWithoutCulling) {
    ZRRenderScaleContainer* c = makeContainer({0, 0, 10, 10});
    PaintProps props;
    c->onPaint(nullptr, props, {0, 0, 10, 10});
    EXPECT_NE(props.paintChildrenUnclipped, 0);
}

// The factories build widgets, which need a current context.
class ExtrasRegistration : public test::WidgetFixture {};

TEST_F(ExtrasRegistration, RegistersEachNameOnceInOrder) {
    registerExtrasWidgets();
    // The second call must add nothing; the count of 1 per name below depends on it.
    registerExtrasWidgets();
    WidgetRegistry& registry = WidgetRegistry::instance();
    std::vector<std::string> names;
    for (const WidgetRegistryEntry& e : registry.getEntries())
        names.emplace_back(e.name);
    const struct {
        const char* name;
        ZRValue::Type valueKind;
    } expected[] = {{"ZRFileBrowser", ZRValue::String},
                    {"ZRFileBrowserPathEdit", ZRValue::String},
                    {"ZRFileBrowserButtonParentDir", ZRValue::Int},
                    {"ZRRenderScaleContainer", ZRValue::Null},
                    {"ZRRuler", ZRValue::Null},
                    {"ZRWindowSetSelectDropdown", ZRValue::Int},
                    {"ZRTextEditor", ZRValue::String},
                    {"ZRGridScrollContainer", ZRValue::Null}};
    // Moves forward through the registry order. Other names may stand between the expected ones;
    // only their relative order counts.
    auto previous = names.begin();
    for (const auto& e : expected) {
        EXPECT_EQ(std::count(names.begin(), names.end(), e.name), 1) << e.name;
        const auto at = std::find(names.begin(), names.end(), e.name);
        // A missing name yields end(), which passes this comparison, so the count above is what
        // reports it.
        EXPECT_GE(at, previous) << e.name << " is out of order";
        previous = at;
        const WidgetRegistryEntry* entry = registry.getEntry(e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->valueKind, uint32_t(e.valueKind)) << e.name;
        // The factory hands over a widget without a parent, so the loop deletes it.
        ZRWidget* made = entry->factory();
        ASSERT_NE(made, nullptr) << e.name;
        EXPECT_STREQ(made->className(), e.name);
        delete made;
    }
    const WidgetRegistryEntry* scaler = registry.getEntry("ZRRenderScaleContainer");
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->valueKind, uint32_t(ZRValue::Null));
    ZRWidget* made = scaler->factory();
    ASSERT_NE(typedCast<ZRRenderScaleContainer>(made), nullptr);
    // A new container starts unscaled.
    EXPECT_EQ(typedCast<ZRRenderScaleContainer>(made)->scale(), 1.0);
    delete made;
}

} // namespace
} // namespace zr
