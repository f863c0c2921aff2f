/*
 * Tests how a widget tree is searched: which widget lies under a point, how points convert between
 * a widget and its ancestors, in which order a walk visits the tree, and how lookups by id, type,
 * group and focus choose. TreeBuilder assembles the larger trees and finds widgets by name, and
 * many results are compared as names so that a failure is easy to read. A child's rectangle is
 * relative to its parent, and a child added later lies in front of its earlier siblings.
 */
#include "widget_fixture.h"
#include "zr/widget/base_activating_widget.h"

#include <gtest/gtest.h>
#include <map>

namespace zr::test {
namespace {

// Builds trees from a compact description, each widget by name.
class TreeBuilder {
public:
    // Registers the caller's root under "root", so add() finds it like any other parent. The
    // builder keeps a reference, so root has to outlive it.
    explicit TreeBuilder(LogWidget& root) : root(root) { byName["root"] = &root; }
    // Gravity::None keeps the given rectangle whatever the parent's size does. The parent has to
    // be registered already, as at() throws on an unknown name. Using a name twice makes the map
    // point to the newer widget.
    LogWidget* add(const char* parent, const char* name, qk::RectT<int> r) {
        auto* w = new LogWidget(name);
        w->setGravity(Gravity::None);
        w->setRect(r);
        byName.at(parent)->addChildRelative(w, WidgetZRel::Before, nullptr);
        byName[name] = w;
        return w;
    }
    // Throws on an unknown name, where the map's own operator[] would insert a null pointer.
    LogWidget* operator[](const std::string& name) { return byName.at(name); }

    LogWidget& root;
    // Plain pointers into the tree, which owns the widgets; an entry dangles once its widget is
    // deleted.
    std::map<std::string, LogWidget*> byName;
};

// Adds nothing itself, but gives these tests the current context and the live-widget check of
// WidgetFixture.
class WidgetHitTest : public WidgetFixture {};

TEST_F(WidgetHitTest, HitStatusFollowsTheInputFlags) {
    LogWidget w("w");
    w.setRect(0, 0, 10, 10);
    EXPECT_EQ(w.getHitStatus({5, 5}, false), HitStatus::Hit);
    // The right edge is exclusive: a width of 10 covers x from 0 to 9.
    EXPECT_EQ(w.getHitStatus({10, 5}, false), HitStatus::None);
    struct Case {
        const char* what;
        // Has to undo its change when called with false. The cases share one widget, so a state
        // left on would spoil the cases after it.
        std::function<void(ZRWidget&, bool)> set;
        HitStatus expected;
    } cases[] = {
        {"disabled", [](ZRWidget& x, bool on) { x.setState(WidgetState::Disabled, on); }, HitStatus::None},
        {"invisible",
         [](ZRWidget& x, bool on) { x.setVisibility(on ? Visibility::Invisible : Visibility::Visible); },
         HitStatus::None},
        {"transparent", [](ZRWidget& x, bool on) { x.setOpacity(on ? 0.0f : 1.0f); }, HitStatus::None},
        {"dying", [](ZRWidget& x, bool on) { x.setFlag(wflag::kDying, on); }, HitStatus::None},
        {"ignore input", [](ZRWidget& x, bool on) { x.setIgnoreInput(on); }, HitStatus::None},
        {"direct", [](ZRWidget& x, bool on) { x.setIgnoreDirectInput(on); }, HitStatus::HitChildrenOnly},
        {"no child input", [](ZRWidget& x, bool on) { x.setNoInputToChildren(on); },
         HitStatus::HitNoChildren},
        {"both",
         [](ZRWidget& x, bool on) {
             // One flag leaves only the children, the other only the widget itself. Together
             // nobody is left to take the point.
             x.setIgnoreDirectInput(on);
             x.setNoInputToChildren(on);
         },
         HitStatus::None},
    };
    for (const Case& c : cases) {
        c.set(w, true);
        EXPECT_EQ(w.getHitStatus({5, 5}, false), c.expected) << c.what;
        c.set(w, false);
        EXPECT_EQ(w.getHitStatus({5, 5}, false), HitStatus::Hit) << c.what;
    }
}

TEST_F(WidgetHitTest, WidgetAtPointOnATableOfTrees) {
    LogWidget root("root");
    root.setRect(0, 0, 400, 400);
    TreeBuilder t(root);
    // Two overlapping siblings; b is in front.
    t.add("root", "a", {0, 0, 100, 100});
    // Covers 10 to 30 on both axes, so {15, 15} finds it and {5, 5} stays with a.
    t.add("a", "a1", {10, 10, 20, 20});
    t.add("root", "b", {50, 50, 100, 100});
    t.add("b", "b1", {0, 0, 10, 10});
    // A child sticking out of its parent is clipped by it.
    t.add("root", "clip", {200, 0, 50, 50});
    // Covers 240 to 280 by 40 to 80 in root, but clip ends at 250, 50. So {245, 45} hits it and
    // {260, 60} hits nothing.
    t.add("clip", "outside", {40, 40, 40, 40});
    // Children-only parent over a plain widget.
    t.add("root", "under", {0, 200, 100, 100});
    // Lies in front of under but takes no direct hit, so {50, 250} falls through to under. {5,
    // 205} still finds pane; a shallow search gives under there, since glass itself cannot be the
    // answer.
    t.add("root", "glass", {0, 200, 100, 100})->setIgnoreDirectInput(true);
    t.add("glass", "pane", {0, 0, 20, 20});
    // Rotated by 90 degrees about its centre; scaled by 2 about its origin.
    LogWidget* rot = t.add("root", "rot", {200, 200, 100, 20});
    RenderTransform r90;
    r90.rotation = 90;
    rot->setRenderTransform(r90);
    t.add("rot", "rotTip", {0, 0, 10, 20});
    LogWidget* big = t.add("root", "big", {300, 0, 50, 50});
    RenderTransform twice;
    twice.scale = 2;
    // With the origin fixed, big covers 300 to 400 by 0 to 100. {395, 95} maps back to 47.5, 47.5
    // inside bigKid, while {340, 40} maps to 20, 20 and stays with big.
    twice.relativeCenterPoint = {0, 0};
    big->setRenderTransform(twice);
    t.add("big", "bigKid", {40, 40, 10, 10});
    // Hidden and disabled subtrees let the point through.
    t.add("root", "low", {300, 300, 100, 100});
    // hid and off are added after low and so lie in front of it; if either took the point, {310,
    // 310} would not reach low.
    t.add("root", "hid", {300, 300, 100, 100})->setVisibility(Visibility::Invisible);
    t.add("root", "off", {300, 300, 50, 50})->setState(WidgetState::Disabled, true);
    // A sealed widget whose children never take input.
    t.add("root", "sealed", {150, 300, 50, 50})->setNoInputToChildren(true);
    t.add("sealed", "sealedKid", {0, 0, 50, 50});

    // deep is the answer when the search goes down the tree, shallow when it stops at root's own
    // children. A point over bare root gives "null", so the widget the search starts from is not a
    // candidate.
    struct Case {
        qk::Vec2T<int> point;
        const char* deep;
        const char* shallow;
    } cases[] = {
        {{15, 15}, "a1", "a"},
        {{55, 55}, "b1", "b"},
        {{95, 95}, "b", "b"},
        {{5, 5}, "a", "a"},
        {{245, 45}, "outside", "clip"},
        {{260, 60}, "null", "null"},
        {{5, 205}, "pane", "under"},
        {{50, 250}, "under", "under"},
        // The rotated bar covers x 240..260, y 160..260 on screen; its left end is at the top.
        {{250, 165}, "rotTip", "rot"},
        {{250, 250}, "rot", "rot"},
        {{210, 210}, "null", "null"},
        {{395, 95}, "bigKid", "big"},
        {{340, 40}, "big", "big"},
        {{310, 310}, "low", "low"},
        {{160, 310}, "sealed", "sealed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogWidget::nameOf(root.getWidgetAt(c.point, true, nullptr)), c.deep)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(LogWidget::nameOf(root.getWidgetAt(c.point, false, nullptr)), c.shallow)
            << c.point.x << "," << c.point.y;
    }
    // The point lies in both a and b, with b in front. Passing b as the last argument leaves it
    // out, so a answers.
    EXPECT_EQ(LogWidget::nameOf(root.getWidgetAt({60, 60}, true, t["b"])), "a");

    // Clamping into the children's span.
    LogWidget strip("strip");
    // kid spans x from 10 to 40, so x = 5 misses it. With kClampHitX the x is pulled into that
    // span and the same point hits.
    strip.setRect(0, 0, 100, 20);
    auto* kid = new LogWidget("kid");
    kid->setRect(10, 0, 30, 20);
    strip.addChildRelative(kid, WidgetZRel::Before, nullptr);
    EXPECT_EQ(strip.getWidgetAt({5, 10}, true, nullptr), nullptr);
    strip.setFlag(wflag::kClampHitX, true);
    EXPECT_EQ(strip.getWidgetAt({5, 10}, true, nullptr), kid);
}

TEST_F(WidgetHitTest, CoordinatesRoundTripThroughTransformsAndTranslation) {
    // Shifts its children by -30 in x, as a scrolled view does, while their rectangles stay the
    // same.
    struct Scrolled : LogWidget {
        Scrolled() : LogWidget("scrolled") {}
        qk::Vec2T<int> getChildTranslation() const override { return {-30, 0}; }
    };
    LogWidget root("root");
    root.setRect(0, 0, 500, 500);
    auto* s = new Scrolled();
    s->setRect(100, 100, 200, 200);
    root.addChildRelative(s, WidgetZRel::Before, nullptr);
    auto* rotated = new LogWidget("r");
    rotated->setRect(40, 40, 60, 20);
    RenderTransform t;
    t.rotation = 90;
    rotated->setRenderTransform(t);
    s->addChildRelative(rotated, WidgetZRel::Before, nullptr);
    auto* leaf = new LogWidget("leaf");
    leaf->setRect(10, 5, 4, 4);
    rotated->addChildRelative(leaf, WidgetZRel::Before, nullptr);

    // {-7, 11} lies outside the leaf, as conversion does not clip. The quarter turn is about the
    // whole-number centre 30, 10, so the integers survive the round trip exactly.
    for (qk::Vec2T<int> p : {qk::Vec2T<int>{0, 0}, qk::Vec2T<int>{3, 2}, qk::Vec2T<int>{-7, 11}}) {
        const qk::Vec2T<int> inRoot = leaf->convertToRoot(p);
        EXPECT_EQ(leaf->convertFromRoot(inRoot), p);
        EXPECT_EQ(leaf->convertFromAncestor(leaf->convertToAncestor(p, s), s), p);
    }
    // 100 - 30 = 70: a widget's coordinates already include the shift it applies to its children.
    EXPECT_EQ(s->convertToRoot(qk::Vec2T<int>{0, 0}), (qk::Vec2T<int>{70, 100}));
    // A rotated rectangle keeps its size and moves its centre.
    const qk::RectT<int> r = leaf->convertToRoot(qk::RectT<int>(0, 0, 4, 4));
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(r.h, 4);
    // The hit test lands where the conversion says the leaf is.
    EXPECT_EQ(root.getWidgetAt(leaf->convertToRoot(qk::Vec2T<int>{2, 2}), true, nullptr), leaf);
    EXPECT_EQ(leaf->findWidgetAtPointInViewports({2, 2}, nullptr), leaf);
    // With leaf left out, the next widget under the same point is its parent.
    EXPECT_EQ(leaf->findWidgetAtPointInViewports({2, 2}, leaf), rotated);

    // Out of the parent's box: clipped to nothing and not in view.
    rotated->setRenderTransform(RenderTransform{});
    // 400 - 30 is far beyond the 200 wide scrolled box.
    rotated->setRect(400, 0, 20, 20);
    EXPECT_EQ(rotated->getRectInRoot(true), qk::RectT<int>());
    EXPECT_FALSE(rotated->isInViewInAncestors(&root));
    // 100 + 20 - 30 puts the left edge at 90, and the box starts at 100, so 10 of the 20 pixels
    // remain.
    rotated->setRect(20, 0, 20, 20);
    EXPECT_EQ(rotated->getRectInRoot(true), qk::RectT<int>(100, 100, 10, 20)) << "cut at the scrolled box";
    // The left edge is now at 110, fully inside, so the clipped and the unclipped rectangle agree.
    rotated->setRect(40, 0, 20, 20);
    EXPECT_TRUE(rotated->isInViewInAncestors(&root));
    EXPECT_EQ(rotated->getRectInRoot(true), qk::RectT<int>(110, 100, 20, 20));
    EXPECT_EQ(rotated->getRectInRoot(), qk::RectT<int>(110, 100, 20, 20));
}

TEST_F(WidgetHitTest, ScrollAmountUsesTheSmallestAncestorView) {
    LogWidget root("root");
    root.setRect(0, 0, 200, 500);
    auto* w = new LogWidget("w");
    root.addChildRelative(w, WidgetZRel::Before, nullptr);
    // The width comes from root, as 200 is less than 400, and the height from the given view, as
    // 300 is less than 500. Both results are an eighth of that: 25, and 37.5 rounded to 38. The
    // sign follows the direction.
    EXPECT_EQ(ZRWidget::calculateScrollAmount({1, 0}, w, {400, 300}), (qk::Vec2T<int>{25, 0}));
    EXPECT_EQ(ZRWidget::calculateScrollAmount({0, -1}, w, {400, 300}), (qk::Vec2T<int>{0, -38}));
}

// ---- Document order ----------------------------------------------------------------

struct TraversalCase {
    const char* name;
    FindDeepFlags flags;
    // Names in visiting order, without root. The backward walk is compared with the same string.
    const char* forward;
};

TEST_F(WidgetHitTest, TraversalOrdersSkipWhatTheFlagsSay) {
    // root: a(a1 a2(a21)) h(h1) d(d1) n(n1) z(z1) e
    // h is invisible, d disabled, n has no key focus for children, z transparent.
    LogWidget root("root");
    TreeBuilder t(root);
    // The rectangles stay empty because these walks go by order and flags, not by geometry.
    t.add("root", "a", {});
    t.add("a", "a1", {});
    t.add("a", "a2", {});
    t.add("a2", "a21", {});
    t.add("root", "h", {})->setVisibility(Visibility::Invisible);
    t.add("h", "h1", {});
    t.add("root", "d", {})->setState(WidgetState::Disabled, true);
    t.add("d", "d1", {});
    t.add("root", "n", {})->setNoKeyFocusChildren(true);
    t.add("n", "n1", {});
    t.add("root", "z", {})->setOpacity(0);
    t.add("z", "z1", {});
    t.add("root", "e", {});

    // kSkipHidden drops h and z with their children, so opacity 0 counts as hidden, while the
    // disabled d stays. kNoKeyFocusChildren keeps n itself and drops n1.
    const TraversalCase cases[] = {
        {"all", 0, "a a1 a2 a21 h h1 d d1 n n1 z z1 e"},
        {"visible", find_deep::kSkipHidden, "a a1 a2 a21 d d1 n n1 e"},
        {"key focus", find_deep::kNoKeyFocusChildren, "a a1 a2 a21 h h1 d d1 n z z1 e"},
        {"both", find_deep::kSkipHidden | find_deep::kNoKeyFocusChildren, "a a1 a2 a21 d d1 n e"},
    };
    for (const TraversalCase& c : cases) {
        std::string forward;
        ZRWidget* last = nullptr;
        for (ZRWidget* w = root.findNextDeep(&root, c.flags); w; w = w->findNextDeep(&root, c.flags)) {
            forward.append(forward.empty() ? "" : " ").append(LogWidget::nameOf(w));
            last = w;
        }
        EXPECT_EQ(forward, c.forward) << c.name;
        // Backward from the end gives the same order reversed, ending at root.
        std::string backward;
        // findPrevDeep() takes no limit, so the loop has to stop at root itself. Each name goes in
        // front, which turns the reversed walk back into forward order.
        for (ZRWidget* w = last; w && w != &root; w = w->findPrevDeep(c.flags))
            backward = LogWidget::nameOf(w) + (backward.empty() ? "" : " ") + backward;
        EXPECT_EQ(backward, c.forward) << c.name;
    }
    // Within a subtree the walk stops at its end.
    EXPECT_EQ(t["a21"]->findNextDeep(t["a"], 0), nullptr);
    EXPECT_EQ(LogWidget::nameOf(root.findLastLeaf()), "e");
    EXPECT_EQ(LogWidget::nameOf(t["a"]->findLastLeaf()), "a21");
    // A widget without children has no last leaf; the result is null, not the widget itself.
    EXPECT_EQ(t["e"]->findLastLeaf(), nullptr);
    // No id was set in this tree, and a search for 0 answers with the widget it starts from.
    EXPECT_EQ(root.getWidgetInternal(0), &root);
}

TEST_F(WidgetHitTest, LookupByIdAndTypeSearchesBelowAWrongTypeMatch) {
    // The base class cannot activate; windows say they can.
    class Window : public ZRBaseActivatingWidget {
    public:
        bool canActivate() const override { return true; }
    };
    LogWidget root("root");
    auto* plain = new LogWidget("plain");
    plain->setID(7);
    root.addChildRelative(plain, WidgetZRel::Before, nullptr);
    auto* window = new Window();
    // Same id as plain, its parent. The untyped lookup stops at plain, while the typed one has to
    // go on below it.
    window->setID(7);
    plain->addChildRelative(window, WidgetZRel::Before, nullptr);
    EXPECT_EQ(root.getWidgetInternal(7), plain);
    EXPECT_EQ(root.findWidget<ZRBaseActivatingWidget>(7), window);
    // window has id 7 and is still found, so with 0 the type alone decides.
    EXPECT_EQ(root.findWidget<ZRBaseActivatingWidget>(0), window);
    EXPECT_EQ(root.getWidgetInternal(8), nullptr);
    // The window is below plain, and this lookup only goes up.
    EXPECT_EQ(plain->getParentWindow(false), nullptr);
    auto* inner = new LogWidget("inner");
    window->addChildRelative(inner, WidgetZRel::Before, nullptr);
    EXPECT_EQ(inner->getParentWindow(true), window);
}

TEST_F(WidgetHitTest, GroupsFrontOrderAndCommonAncestors) {
    // root: g(r1 x(r2) r3) r4, g a group root; r* share group id 5.
    LogWidget root("root");
    TreeBuilder t(root);
    LogWidget* g = t.add("root", "g", {});
    g->setGroupID(5);
    g->setIsGroupRoot(true);
    for (auto [parent, name] : {std::pair{"g", "r1"}, {"g", "x"}, {"x", "r2"}, {"g", "r3"}, {"root", "r4"}})
        t.add(parent, name, {})->setGroupID(5);
    // The loop gave x the group id too. It is taken back so that x is an outsider within the group
    // whose child r2 is still a member.
    t["x"]->setGroupID(0);
    ZRWidget *r1 = t["r1"], *r2 = t["r2"], *r3 = t["r3"], *r4 = t["r4"];
    EXPECT_EQ(r1->getGroupRootWidget(false), g);
    EXPECT_EQ(r1->getFirstInGroup(nullptr), g) << "the scope itself counts";
    // Members follow document order, so the walk goes through the outsider x to reach r2. With
    // true it wraps from r3 to g, the start of the group.
    EXPECT_EQ(r1->getNextInGroup(false, nullptr), r2);
    EXPECT_EQ(r2->getNextInGroup(false, nullptr), r3);
    EXPECT_EQ(r3->getNextInGroup(false, nullptr), nullptr);
    EXPECT_EQ(r3->getNextInGroup(true, nullptr), g);
    EXPECT_EQ(r3->getPrevInGroup(false), r2);
    EXPECT_EQ(r1->getPrevInGroup(false), nullptr) << "the walk ends at the group root";
    EXPECT_EQ(r1->getLastInGroup(nullptr), r3);
    EXPECT_TRUE(r1->isFromSameGroupAs(r3));
    EXPECT_FALSE(r1->isFromSameGroupAs(r4));
    EXPECT_EQ(r4->getGroupRootWidget(false), nullptr) << "the top widget has another group id";
    // With true the top widget is accepted even though its group id differs.
    EXPECT_EQ(r4->getGroupRootWidget(true), &root);

    // getLowestCommonAncestor() moves the pointers it is given, so it gets copies, and r2 stays
    // usable below. grandchild starts at r2 and ends at g, the child of the common ancestor on its
    // path.
    ZRWidget *a = t["x"], *b = r2;
    ZRWidget* ancestor = &root;
    ZRWidget* grandchild = r2;
    EXPECT_EQ(ZRWidget::getLowestCommonAncestor(a, b), t["x"]);
    EXPECT_EQ(ZRWidget::getLowestCommonAncestor(ancestor, grandchild), &root);
    EXPECT_EQ(ancestor, &root);
    EXPECT_EQ(grandchild, g);
    LogWidget stranger("s");
    ZRWidget *s = &stranger, *q = r1;
    EXPECT_EQ(ZRWidget::getLowestCommonAncestor(s, q), nullptr);

    // A widget is in front of its parent and of what comes earlier in document order, but not of
    // itself. For separate branches the order below the common ancestor decides: r4 comes after g
    // and so is in front of r2.
    EXPECT_FALSE(r1->isInFrontOf(r1));
    EXPECT_TRUE(r2->isInFrontOf(t["x"]));
    EXPECT_FALSE(t["x"]->isInFrontOf(r2));
    EXPECT_TRUE(r3->isInFrontOf(r2));
    EXPECT_TRUE(r2->isInFrontOf(r1));
    EXPECT_FALSE(r1->isInFrontOf(r2));
    EXPECT_TRUE(r4->isInFrontOf(r2));
    EXPECT_TRUE(r1->isEventDestinationFor(r1));
    // A widget is a destination for itself and for what lies below it, not for its ancestors.
    EXPECT_TRUE(g->isEventDestinationFor(r2));
    EXPECT_FALSE(r2->isEventDestinationFor(g));
}

TEST_F(WidgetHitTest, FocusGoesToTheFirstTakerAndRespectsTheBlocker) {
    LogWidget root("root");
    TreeBuilder t(root);
    t.add("root", "a", {});
    t.add("a", "a1", {})->setIsFocusable(true);
    // a1 comes first and is focusable, but being disabled it has to be passed over in favour of
    // a2.
    t["a1"]->setState(WidgetState::Disabled, true);
    t.add("a", "a2", {})->setIsFocusable(true);
    {
        // Focus cannot change while block is alive. The braces end its life, so the same call
        // succeeds right after them.
        FocusChangeBlocker block;
        EXPECT_FALSE(root.setFocusRecursive(1));
        EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
    }
    EXPECT_TRUE(root.setFocusRecursive(1));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), t["a2"]);
    // Only now can a take the focus itself; before, the search had to go on to its children.
    t["a"]->setIsFocusable(true);
    EXPECT_TRUE(t["a1"]->setFocusClosestParent(1));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), t["a"]) << "the disabled widget passes the focus up";
}

} // namespace
} // namespace zr::test
