/*
 * Drives the editing surface with synthetic mouse events and checks widget rectangles and resource
 * text side by side. The document parses the design into its build container, which hangs under
 * the surface. A press picks a widget or a sizing handle, moves change the rectangle, and the
 * release or a lost capture writes the result to the text as one undo step. A mask of sizing
 * targets decides whether the rectangle, the layout sizes or both are written. Handles belong to
 * the primary selected widget, so tests that drag one select the widget first.
 */
#include "resource_editor/content_container.h"
#include "resource_editor/resource_editor_data.h"

#include "support/runtime_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zr {
namespace {

using namespace sizing_target;

// Two free widgets and a box layout in one panel; "c" sits in another
// panel, "inbox" is placed by its box.
constexpr const char* kDesign = "ZRWidget\n"
                                "\tid host\n"
                                "\tZRWidget\n"
                                "\t\tid a\n"
                                "\t\trect 10 10 110 60\n"
                                "\tZRWidget\n"
                                "\t\tid b\n"
                                "\t\trect 200 100 260 140\n"
                                "\tZRWidget\n"
                                "\t\tid other\n"
                                "\t\trect 0 200 300 300\n"
                                "\t\tZRWidget\n"
                                "\t\t\tid c\n"
                                "\t\t\trect 5 5 25 25\n";

class DesignSurface : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
        surface = std::make_unique<ContentContainer>(*doc, nullptr);
        surface->setRect({0, 0, 600, 400});
        surface->addChildRelative(&doc->getBuildContainer(), WidgetZRel::Before, nullptr);
        doc->getBuildContainer().setRect({0, 0, 600, 400});
        doc->getBuildContainer().setAdaptToContainer(true);
        doc->loadFromString(kDesign);
        // Set again after the load, so that each test starts from a known 600 x 400 whatever
        // loading did to the rectangle.
        doc->getBuildContainer().setRect({0, 0, 600, 400});
        // Each step of the script is one undo step.
        doc->clearSelectedWidgets(nullptr, false);
    }
    void TearDown() override {
        // The build container belongs to the document, so it is taken out before the surface is
        // destroyed. The surface was built on the document and therefore goes before it.
        surface->removeChild(&doc->getBuildContainer());
        surface.reset();
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    // Looked up afresh by id at each use, so no test keeps a widget pointer across a load or an
    // undo.
    ZRWidget* w(const char* id) { return doc->getBuildContainer().findWidget<ZRWidget>(makeZRID(id)); }
    std::string text() const { return doc->getSource().toString(); }
    // A widget's point in surface coordinates.
    qk::Vec2T<int> at(const char* id, int x, int y) { return w(id)->convertToAncestor({x, y}, surface.get()); }
    // Calls the surface's handler directly, with no dispatch or hit test in between, so points are
    // in surface coordinates and may lie outside the surface.
    void send(EventType type, qk::Vec2T<int> p, ModifierKeys mods = 0) {
        WidgetEvent e = WidgetEvent::at(type, p.x, p.y, mods);
        e.target = surface.get();
        e.button = MouseButton::Left;
        surface->onEvent(e);
    }
    // Press, a move to half way, a move to the end, release. The two moves catch displacements
    // that add up instead of being measured from the press: a drag by 30 passes 15 first and must
    // end at 30, not 45. Modifiers go with the press alone.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> by, ModifierKeys mods = 0) {
        send(EventType::MouseDown, from, mods);
        send(EventType::MouseMove, {from.x + by.x / 2, from.y + by.y / 2});
        send(EventType::MouseMove, {from.x + by.x, from.y + by.y});
        send(EventType::MouseUp, {from.x + by.x, from.y + by.y});
    }
    qk::RectT<int> rectOf(const char* id) { return w(id)->getRect(); }

    std::unique_ptr<ResourceEditorData> doc;
    std::unique_ptr<ContentContainer> surface;
};

TEST_F(DesignSurface, PicksTheTopmostResourceWidgetUnderThePoint) {
    EXPECT_EQ(surface->getSelectableWidgetAt(at("a", 1, 1)), w("a"));
    EXPECT_EQ(surface->getSelectableWidgetAt(at("a", 0, 0)), w("a")) << "left and top edges belong to the widget";
    // Widget "a" is 100 wide, so its own x runs from 0 to 99; at 100 the pick falls through to the
    // host behind it.
    EXPECT_EQ(surface->getSelectableWidgetAt(at("a", 100, 20)), w("host")) << "the right edge does not";
    EXPECT_EQ(surface->getSelectableWidgetAt(at("c", 3, 3)), w("c")) << "the deepest widget wins";
    EXPECT_EQ(surface->getSelectableWidgetAt({590, 390}), w("host"));
    // Beyond the 600 wide surface there is not even the host.
    EXPECT_EQ(surface->getSelectableWidgetAt({700, 10}), nullptr);
}

// A handle's centre lies one unit outside the edge and its square reaches 5 to each side: on the
// left -1 - 5 = -6, on the right 100 + 1 - 5 = 96, in the middle of the top edge 50 - 5 = 45.
TEST_F(DesignSurface, HandlesSurroundThePrimaryWidgetAndHitInOrder) {
    doc->setSelectedWidget(w("a"), nullptr, false);
    // 100 x 50 at scale 1: squares of 10, centred one unit outside the edges.
    struct Case {
        DragSizing kind;
        qk::RectT<double> rect;
    } const cases[] = {{DragSizing::TopLeft, {-6, -6, 10, 10}},     {DragSizing::Top, {45, -6, 10, 10}},
                       {DragSizing::TopRight, {96, -6, 10, 10}},    {DragSizing::Left, {-6, 20, 10, 10}},
                       {DragSizing::Right, {96, 20, 10, 10}},       {DragSizing::BottomLeft, {-6, 46, 10, 10}},
                       {DragSizing::Bottom, {45, 46, 10, 10}},      {DragSizing::BottomRight, {96, 46, 10, 10}}};
    for (const Case& c : cases) {
        const qk::RectT<double> r = surface->getHandleRect(c.kind, 1.0);
        EXPECT_EQ(r, c.rect) << int(c.kind);
        EXPECT_EQ(surface->hitTestHandle({r.x, r.y}, 1.0), c.kind) << "top left corner inside";
        EXPECT_NE(surface->hitTestHandle({r.x + r.w, r.y + r.h}, 1.0), c.kind) << "bottom right corner outside";
    }
    EXPECT_EQ(surface->hitTestHandle({50, 25}, 1.0), DragSizing::None);
    // Size and offset are both divided by the scale, so handles look the same at any zoom: at 2
    // the square is 5 wide and centred at -0.5, which gives -0.5 - 2.5 = -3.
    EXPECT_EQ(surface->getHandleRect(DragSizing::TopLeft, 2.0), (qk::RectT<double>{-3, -3, 5, 5})) << "zoomed in";
    // An empty target mask leaves a drag nothing to write, so the handles go although the widget
    // stays selected.
    surface->updateSelectedWidget(0, false);
    EXPECT_EQ(surface->hitTestHandle({-6, -6}, 1.0), DragSizing::None) << "no target, no handles";
    EXPECT_EQ(ContentContainer::cursorForSizingMode(DragSizing::TopLeft).kind, int32_t(MouseCursorKind::NwResize));
    EXPECT_EQ(ContentContainer::cursorForSizingMode(DragSizing::Right).kind, int32_t(MouseCursorKind::EResize));
    EXPECT_EQ(ContentContainer::cursorForSizingMode(DragSizing::Move).kind, int32_t(MouseCursorKind::Default));
}

TEST_F(DesignSurface, AMoveDragWritesRectAsOneUndoStep) {
    const std::string before = text();
    drag(at("a", 50, 25), {30, 15});
    EXPECT_EQ(doc->getPrimarySelectedWidget(), w("a")) << "the press selected it";
    EXPECT_EQ(rectOf("a"), (qk::RectT<int>{40, 25, 100, 50})) << "no threshold: the full displacement";
    // The text holds left, top, right, bottom, while getRect gives position and size: 40, 25 with
    // 100 x 50 is written as 40 25 140 75.
    EXPECT_NE(text().find("\t\trect 40 25 140 75\n"), std::string::npos) << text();
    EXPECT_EQ(text().find("lp"), std::string::npos) << "a move with Rect writes no sizes";
    // A single undo must restore the whole text, although the drag consisted of several events.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), before);
}

TEST_F(DesignSurface, ADragCutShortByALostCaptureStillWritesItsResult) {
    send(EventType::MouseDown, at("a", 50, 25));
    send(EventType::MouseMove, {at("a", 50, 25).x + 5, at("a", 50, 25).y});
    // Takes the place of the release, which never comes. The move by 5 has already changed the
    // widget, so ending the drag has to write 15 10 115 60 or the text would lag behind.
    surface->onCaptureChanged(false);
    EXPECT_EQ(surface->getDragMode(), DragSizing::None);
    EXPECT_NE(text().find("rect 15 10 115 60"), std::string::npos) << "text and widgets agree\n" << text();
}

TEST_F(DesignSurface, EdgesStopAtTheOppositeEdgeWithWidthZero) {
    doc->setSelectedWidget(w("a"), nullptr, false);
    // Left handle far to the right, right handle far to the left.
    drag(at("a", -1, 25), {300, 0});
    EXPECT_EQ(rectOf("a"), (qk::RectT<int>{110, 10, 0, 50}));
    doc->cmdUndo(nullptr);
    // Selected again after the undo, so that the next press finds the handles of "a".
    doc->setSelectedWidget(w("a"), nullptr, false);
    ASSERT_EQ(rectOf("a"), (qk::RectT<int>{10, 10, 100, 50}));
    // The mirrored case: the right edge would go to -190 and stops at the left edge, 10, so here x
    // stays.
    drag(at("a", 101, 25), {-300, 0});
    EXPECT_EQ(rectOf("a"), (qk::RectT<int>{10, 10, 0, 50}));
}

TEST_F(DesignSurface, SizeTargetsWriteLayoutSizes) {
    struct Case {
        SizingTarget target;
        const char* lp;
    } const cases[] = {
        {kPref, "lp\n\t\t\tpref-width 130\n"},
        {kMin | kMax, "lp\n\t\t\tmin-width 130\n\t\t\tmax-width 130\n"},
        {kRect | kPref, "lp\n\t\t\tpref-width 130\n"},
    };
    for (const Case& c : cases) {
        // Reloaded for each case, so sizes written by the one before cannot satisfy the search.
        doc->loadFromString(kDesign);
        doc->getBuildContainer().setRect({0, 0, 600, 400});
        doc->setSelectedWidget(w("a"), nullptr, false);
        surface->updateSelectedWidget(c.target, false);
        // Pulls the right handle, centred at 101, by 30, so each size written is 100 + 30 = 130.
        drag(at("a", 101, 25), {30, 0});
        const std::string after = text();
        EXPECT_NE(after.find(c.lp), std::string::npos) << c.target << "\n" << after;
        const bool rectWritten = after.find("rect 10 10 140 60") != std::string::npos;
        EXPECT_EQ(rectWritten, (c.target & kRect) != 0) << c.target << "\n" << after;
        // Without kRect the drag changes only the layout sizes, and the widget's own rectangle
        // keeps its width.
        if ((c.target & kRect) == 0) {
            EXPECT_EQ(rectOf("a").w, 100) << "the rectangle stays";
        }
    }
}

// The primary decides who moves along. "b" shares the parent of "a" and goes from 200 to 210; "c"
// is selected too but sits in "other", so its x stays 5. Moving it as well would mix coordinates
// of different parents.
TEST_F(DesignSurface, WithRectOnlySiblingsOfThePrimaryMove) {
    doc->setSelectedWidget(w("c"), nullptr, false);
    doc->addSelectedWidget(w("b"), nullptr, false);
    // Shift adds "a" as the primary, and the drag goes on from the press.
    drag(at("a", 50, 25), {10, 10}, modifier::kShift);
    ASSERT_EQ(doc->getPrimarySelectedWidget(), w("a"));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 3);
    EXPECT_EQ(rectOf("a").x, 20);
    EXPECT_EQ(rectOf("b").x, 210) << "a sibling moves along";
    EXPECT_EQ(rectOf("c").x, 5) << "a widget of another parent stays";
}

// The selection runs a; a and b with Shift; a alone after the toggle; none after Alt. Each of
// these presses is released at the same point, so no drag moves anything in between.
TEST_F(DesignSurface, ModifiersChangeTheSelection) {
    send(EventType::MouseDown, at("a", 5, 5));
    send(EventType::MouseUp, at("a", 5, 5));
    send(EventType::MouseDown, at("b", 5, 5), modifier::kShift);
    send(EventType::MouseUp, at("b", 5, 5));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 2);
    send(EventType::MouseDown, at("b", 5, 5), modifier::kSuper);
    send(EventType::MouseUp, at("b", 5, 5));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 1) << "Ctrl toggles it off";
    send(EventType::MouseDown, at("a", 5, 5), modifier::kAlt);
    send(EventType::MouseUp, at("a", 5, 5));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 0);
    const std::string before = text();
    send(EventType::MouseDown, {700, 10});
    EXPECT_EQ(doc->getSelectedWidgetCount(), 0) << "outside every widget nothing changes";
    EXPECT_EQ(text(), before);
}

// Down and then left take "a" from 10, 10 to 9, 11 and "b" from 200, 100 to 199, 101. One undo
// takes back only the left step, for both widgets, so the text returns to 10 11 110 61 and not to
// the start.
TEST_F(DesignSurface, NudgesMoveEverySelectedWidgetOneUnitAndNeedRect) {
    doc->setSelectedWidget(w("a"), nullptr, false);
    doc->addSelectedWidget(w("b"), nullptr, false);
    surface->nudge(NudgeDirection::Down);
    surface->nudge(NudgeDirection::Left);
    EXPECT_EQ(rectOf("a"), (qk::RectT<int>{9, 11, 100, 50}));
    EXPECT_EQ(rectOf("b"), (qk::RectT<int>{199, 101, 60, 40}));
    EXPECT_NE(text().find("rect 9 11 109 61"), std::string::npos) << text();
    doc->cmdUndo(nullptr);
    EXPECT_NE(text().find("rect 10 11 110 61"), std::string::npos) << "each nudge is one step\n" << text();
    const std::string before = text();
    surface->updateSelectedWidget(kPref, false);
    doc->setSelectedWidget(w("a"), nullptr, false);
    surface->nudge(NudgeDirection::Right);
    EXPECT_EQ(text(), before) << "without Rect a nudge does nothing";
}

// With kPref alone the rectangle is no target, so a press inside the widget selects it but opens
// no drag, and the moves after it change neither the rectangle nor the text.
TEST_F(DesignSurface, AnUnmovableWidgetIsSelectedWithoutADrag) {
    surface->updateSelectedWidget(kPref, true);
    const std::string before = text();
    drag(at("a", 50, 25), {30, 15});
    EXPECT_EQ(doc->getPrimarySelectedWidget(), w("a"));
    EXPECT_EQ(rectOf("a").x, 10);
    EXPECT_EQ(surface->getDragMode(), DragSizing::None);
    EXPECT_EQ(text(), before);
}

} // namespace
} // namespace zr
