#include "widget_fixture.h"
#include "zr/styling/css/css_node_links.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/zr_widget_array_based.h"

#include <gtest/gtest.h>
#include <memory>

namespace zr::test {
namespace {

// Writes every per-widget listener call of the widget it listens to.
class LogListener : public WidgetListener {
public:
    LogListener(std::string n, Log& l) : name(std::move(n)), log(l) {}
    void onWidgetAdded(ZRWidget*, ZRWidget* c, InvokeInfo) override {
        note("added(" + LogWidget::nameOf(c) + ")");
    }
    void onWidgetRemove(ZRWidget*, ZRWidget* c, InvokeInfo) override {
        note("remove(" + LogWidget::nameOf(c) + ")");
    }
    bool onWidgetDying(ZRWidget* w) override {
        note("dying(" + LogWidget::nameOf(w) + ")");
        return veto;
    }
    void onWidgetDelete(ZRWidget* w) override { note("delete(" + LogWidget::nameOf(w) + ")"); }
    void note(const std::string& what) {
        log.push_back(name + "." + what);
        if (onNote) onNote(name + "." + what);
    }

    std::string name;
    Log& log;
    bool veto = false;
    std::function<void(const std::string&)> onNote;
};

class WidgetTreeTest : public WidgetFixture {
protected:
    // Records the context's tree-mutation signals into the log.
    void recordSignals(Log& log) {
        adding.setCallback([&log](ZRWidget* p, ZRWidget* c, ZRWidget* before, InvokeInfo) {
            log.push_back("ctx.childAdding(" + LogWidget::nameOf(p) + "," + LogWidget::nameOf(c) + "," +
                          LogWidget::nameOf(before) + ")");
        });
        added.setCallback([&log](ZRWidget*, ZRWidget* c, InvokeInfo) {
            log.push_back("ctx.childAdded(" + LogWidget::nameOf(c) + ")");
        });
        removing.setCallback([&log](ZRWidget*, ZRWidget* c, InvokeInfo) {
            log.push_back("ctx.childRemoving(" + LogWidget::nameOf(c) + ")");
        });
        removed.setCallback([&log](ZRWidget*, ZRWidget* c, InvokeInfo) {
            log.push_back("ctx.childRemoved(" + LogWidget::nameOf(c) + ")");
        });
        adding.connect(state->childAdding);
        added.connect(state->childAdded);
        removing.connect(state->childRemoving);
        removed.connect(state->childRemoved);
    }

    LambdaSlot<ZRWidget*, ZRWidget*, ZRWidget*, InvokeInfo> adding;
    LambdaSlot<ZRWidget*, ZRWidget*, InvokeInfo> added, removing, removed;
};

TEST_F(WidgetTreeTest, AddAndRemoveNotifyInOrder) {
    Log log;
    LogWidget p("p", &log);
    auto* c = new LogWidget("c", &log);
    LogListener listener("lp", log);
    p.addListener(listener);
    recordSignals(log);

    p.addChildRelative(c, WidgetZRel::Before, nullptr);
    EXPECT_EQ(log, (Log{"ctx.childAdding(p,c,null)", "ctx.childAdded(c)", "p.onChildAdded(c)", "c.onInit",
                        "c.onAdded", "lp.added(c)"}));
    log.clear();
    p.removeChild(c);
    EXPECT_EQ(log, (Log{"p.onChildRemove(c)", "c.onRemove", "lp.remove(c)", "ctx.childRemoving(c)",
                        "ctx.childRemoved(c)", "p.onChildRemoved(c)", "c.onRemoved(p)"}));
    EXPECT_EQ(c->getParent(), nullptr);
    log.clear();
    // onInit only the first time.
    p.addChildRelative(c, WidgetZRel::Before, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.onInit"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.onAdded"), 1);
}

TEST_F(WidgetTreeTest, RelativePositionsAndTheFollowingSiblingReported) {
    Log log;
    LogWidget p("p");
    auto add = [&p](const char* name, WidgetZRel rel, ZRWidget* ref) {
        auto* w = new LogWidget(name);
        p.addChildRelative(w, rel, ref);
        return w;
    };
    recordSignals(log);
    ZRWidget* a = add("a", WidgetZRel::Before, nullptr); // a
    ZRWidget* b = add("b", WidgetZRel::After, nullptr);  // b a
    add("c", WidgetZRel::Before, a);                     // b c a
    add("d", WidgetZRel::After, b);                      // b d c a
    add("e", WidgetZRel::After, a);                      // b d c a e
    EXPECT_EQ(childNames(&p), "b d c a e");
    EXPECT_EQ(log[0], "ctx.childAdding(p,a,null)");
    EXPECT_EQ(log[2], "ctx.childAdding(p,b,a)");
    EXPECT_EQ(log[4], "ctx.childAdding(p,c,a)");
    EXPECT_EQ(log[6], "ctx.childAdding(p,d,c)");
    EXPECT_EQ(log[8], "ctx.childAdding(p,e,null)");
    // The CSS nodes follow the widget order and are numbered.
    int index = 0;
    for (const css::CSSNode* n = p.getCSSNode().firstChild; n; n = n->nextSibling, ++index) {
        EXPECT_EQ(css::childIndexOf(*n), index);
        EXPECT_EQ(n->widget, p.getChild(index));
    }
    EXPECT_EQ(p.getCSSNode().childCount, 5);
    EXPECT_EQ(p.getIndexOfChild(a), 3);
    EXPECT_EQ(p.getChild(-1), nullptr);
    EXPECT_EQ(p.getChild(5), nullptr);
    LogWidget stranger("x");
    EXPECT_EQ(p.getIndexOfChild(&stranger), -1);
}

TEST_F(WidgetTreeTest, SetZReplaceAndDeleteAll) {
    Log log;
    LogWidget p("p", &log);
    auto* a = new LogWidget("a", &log);
    auto* b = new LogWidget("b", &log);
    auto* c = new LogWidget("c", &log);
    for (ZRWidget* w : {a, b, c})
        p.addChildRelative(w, WidgetZRel::Before, nullptr);
    a->setIsFocusable(true);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(a, 1));
    log.clear();
    c->setZ(WidgetZ::Front);
    a->setZ(WidgetZ::Back);
    EXPECT_TRUE(log.empty()) << "moves of a widget already in place notify nobody";
    a->setZ(WidgetZ::Front);
    EXPECT_EQ(childNames(&p), "b c a");
    EXPECT_EQ(ZRWidget::getFocusedWidget(), a) << "a z-order move keeps the focus";
    c->setZ(WidgetZ::Back);
    EXPECT_EQ(childNames(&p), "c b a");

    auto* r = new LogWidget("r", &log);
    p.replaceChild(r, b);
    EXPECT_EQ(childNames(&p), "c r a");
    delete b;

    log.clear();
    p.deleteAllChildren();
    EXPECT_EQ(p.getChildCount(), 0);
    Log removals;
    for (const std::string& e : log)
        if (e.rfind("p.onChildRemoved", 0) == 0) removals.push_back(e);
    EXPECT_EQ(removals, (Log{"p.onChildRemoved(a)", "p.onChildRemoved(r)", "p.onChildRemoved(c)"}));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
}

TEST_F(WidgetTreeTest, RemovingTheFocusedChildMovesFocusOnlyForNormalRemovals) {
    LogWidget p("p");
    auto [a, b] = addFocusablePair(p);
    state->moveFocusSequential = [b](ZRWidget*, FocusReason) { ZRWidget::setFocusedWidget(b, 44); };
    ZRWidget::setFocusedWidget(a, 1);
    p.removeChild(a, InvokeInfo::Internal);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), a);
    p.addChildRelative(a, WidgetZRel::Before, nullptr);
    Log log;
    a->log = &log;
    p.removeChild(a);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), b);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "a.focusOut") << "the focus moves before any removal callback";
    delete a;
}

TEST_F(WidgetTreeTest, DieVetoQueueAndIdempotence) {
    Log log;
    LogWidget root("root", &log);
    auto* a = new LogWidget("a", &log);
    root.addChildRelative(a, WidgetZRel::Before, nullptr);
    LogListener veto("l", log);
    veto.veto = true;
    a->addListener(veto);
    a->die();
    a->die();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.onDie"), 1);
    EXPECT_EQ(a->getParent(), &root) << "a vetoed death leaves the widget in place";
    EXPECT_TRUE(a->isDying());
    EXPECT_EQ(a->getHitStatus({0, 0}, false), HitStatus::None);

    // Without a parent a veto cannot keep it.
    WidgetSafePtr orphan(new LogWidget("o"));
    LogListener veto2("l2", log);
    veto2.veto = true;
    orphan->addListener(veto2);
    orphan->die();
    EXPECT_EQ(orphan.get(), nullptr);

    // Dying inside its own processing pass queues the deletion.
    auto* b = new LogWidget("b");
    root.addChildRelative(b, WidgetZRel::Before, nullptr);
    WidgetSafePtr bp(b);
    b->setStateFlag(sflag::kOwnProcessRunning, true);
    b->die();
    EXPECT_EQ(bp.get(), b);
    ASSERT_EQ(WidgetAnimationManager::current()->deleteQueue.size(), 1u);
    state->deletePendingWidgets();
    EXPECT_EQ(bp.get(), nullptr);
    EXPECT_EQ(root.getChildCount(), 1);
}

TEST_F(WidgetTreeTest, EventHandlersByIdAndDeletionFromAHandler) {
    auto* w = new LogWidget("w");
    std::string calls;
    w->addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "1", false; }, 1);
    w->addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "2", false; }, 2);
    w->addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "2", false; }, 2);
    w->addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "3", true; }, 3);
    EXPECT_TRUE(w->invokeEventHandlers({}));
    EXPECT_EQ(calls, "1223");
    w->removeEventHandler(2);
    calls.clear();
    EXPECT_TRUE(w->invokeEventHandlers({}));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.find('2'), std::string::npos);

    // A handler that deletes the widget ends the walk with true.
    w->removeAllEventHandlers();
    w->addEventHandler([&](ZRWidget* self, const WidgetEvent&) { return delete self, false; }, 4);
    w->addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "late", false; }, 5);
    calls.clear();
    EXPECT_TRUE(w->invokeEventHandlers({}));
    EXPECT_EQ(calls.find("late"), std::string::npos);

    // A handler that removes itself does not make the walk skip the next one.
    LogWidget v("v");
    v.addEventHandler(
        [&](ZRWidget* self, const WidgetEvent&) {
            self->removeEventHandler(1);
            return false;
        },
        1);
    v.addEventHandler([&](ZRWidget*, const WidgetEvent&) { return calls += "x", false; }, 2);
    calls.clear();
    EXPECT_FALSE(v.invokeEventHandlers({}));
    EXPECT_EQ(calls, "x");
}

TEST_F(WidgetTreeTest, ResetClearsStateAndSideRecordsButKeepsTreeAndListeners) {
    LogWidget w("w");
    auto* c = new LogWidget("c");
    w.addChildRelative(c, WidgetZRel::Before, nullptr);
    Log log;
    LogListener l("l", log);
    w.addListener(l);
    w.setState(WidgetState::Selected | WidgetState::Disabled, true);
    w.setLayoutParams(LayoutParams{});
    w.setRenderTransform(RenderTransform{});
    w.addCSSClass(makeZRID("x"));
    w.setCSSClassString("a b");
    w.setDataAttr(makeZRID("k"), "v");
    w.setRect(1, 2, 3, 4);
    w.reset();
    EXPECT_EQ(w.getStateRaw(), WidgetState::None);
    EXPECT_EQ(w.getLayoutParams(), nullptr);
    EXPECT_EQ(w.getRenderTransform(), nullptr);
    EXPECT_FALSE(w.getCSSNode().hasClass(makeZRID("x")));
    EXPECT_FALSE(w.getCSSNode().hasClass(makeZRID("a")));
    EXPECT_TRUE(w.getDataAttr(makeZRID("k")).empty());
    EXPECT_EQ(w.getChildCount(), 1);
    EXPECT_TRUE(w.hasListener(l));
    EXPECT_EQ(w.getRect(), qk::RectT<int>(1, 2, 3, 4));
}

TEST_F(WidgetTreeTest, DestructorClearsInteractionPointersAndCounts) {
    const int64_t before = ZRWidget::getLiveWidgetCount();
    auto* w = new LogWidget("w");
    EXPECT_EQ(ZRWidget::getLiveWidgetCount(), before + 1);
    w->setIsFocusable(true);
    ZRWidget::setFocusedWidget(w, 1);
    state->hovered = w;
    state->captured = w;
    delete w;
    EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
    EXPECT_EQ(ZRWidget::getHoveredWidget(), nullptr);
    EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
    EXPECT_EQ(ZRWidget::getLiveWidgetCount(), before);
}

TEST_F(WidgetTreeTest, ArrayBasedWidgetDestroyedWithChildrenDeletesThem) {
    const int before = ZRWidget::getLiveWidgetCount();
    auto* p = new ZRWidgetArrayBased;
    p->addChildRelative(new LogWidget("a"), WidgetZRel::Before, nullptr);
    p->addChildRelative(new LogWidget("b"), WidgetZRel::Before, nullptr);
    delete p; // the sanitizer pass catches a reach into the destroyed array
    EXPECT_EQ(ZRWidget::getLiveWidgetCount(), before);
}

TEST_F(WidgetTreeTest, ArrayBasedWidgetMirrorsTheList) {
    ZRWidgetArrayBased p;
    auto* a = new LogWidget("a");
    auto* b = new LogWidget("b");
    auto* c = new LogWidget("c");
    p.addChildRelative(a, WidgetZRel::Before, nullptr);
    p.addChildRelative(b, WidgetZRel::Before, nullptr);
    p.addChildRelative(c, WidgetZRel::After, a);
    EXPECT_EQ(childNames(&p), "a c b");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.getChild(i), p.getChildInArray(i));
        EXPECT_EQ(p.getIndexOfChild(p.getChild(i)), i);
    }
    p.removeChild(b); // the last: fast path
    p.removeChild(a); // the first: the rest shifts
    EXPECT_EQ(p.getChild(0), c);
    EXPECT_EQ(p.getChildInArray(1), nullptr);
    delete a;
    delete b;
    auto* d = new LogWidget("d");
    p.addChildRelative(d, WidgetZRel::After, nullptr);
    EXPECT_EQ(p.getChild(0), d);
    p.deleteAllChildren();
    EXPECT_EQ(p.getChildInArray(0), nullptr);
    EXPECT_TRUE(p.getFlag(wflag::kChildArray));
}

// ---- Deletion and moves from inside notifications ----------------------------------

enum class Victim { Child, Parent, Sibling };

struct ReentryCase {
    const char* point; // the log entry at which the victim is deleted
    bool removal;      // during removeChild, else addChildRelative
};

const ReentryCase kReentryCases[] = {
    {"ctx.childAdding", false},   {"ctx.childAdded", false},  {"p.onChildAdded(c)", false},
    {"c.onInit", false},          {"c.onAdded", false},       {"lp.added(c)", false},
    {"p.onChildRemove(c)", true}, {"c.onRemove", true},       {"lp.remove(c)", true},
    {"ctx.childRemoving", true},  {"ctx.childRemoved", true}, {"p.onChildRemoved(c)", true},
    {"c.onRemoved(p)", true},
};

// Checks the links of every widget below w: parents, counts and CSS nodes.
void expectConsistent(const ZRWidget* w) {
    int count = 0;
    const css::CSSNode* node = w->getCSSNode().firstChild;
    for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling(), ++count) {
        EXPECT_EQ(c->getParent(), w);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->widget, c);
        EXPECT_EQ(css::childIndexOf(*node), count);
        node = node->nextSibling;
        expectConsistent(c);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(w->getChildCount(), count);
    EXPECT_EQ(w->getCSSNode().childCount, count);
}

TEST_F(WidgetTreeTest, DeletingAnyWidgetInsideAnyNotificationIsSafe) {
    for (const ReentryCase& rc : kReentryCases) {
        for (Victim victim : {Victim::Child, Victim::Parent, Victim::Sibling}) {
            SCOPED_TRACE(std::string(rc.point) + " victim " + std::to_string(int(victim)));
            Log log;
            auto* root = new LogWidget("root");
            auto* p = new LogWidget("p", &log);
            auto* s = new LogWidget("s", &log);
            auto* c = new LogWidget("c", &log);
            root->addChildRelative(p, WidgetZRel::Before, nullptr);
            p->addChildRelative(s, WidgetZRel::Before, nullptr);
            if (rc.removal) p->addChildRelative(c, WidgetZRel::Before, nullptr);
            WidgetSafePtr alive[] = {root, p, s, c};
            ZRWidget* target = victim == Victim::Child    ? static_cast<ZRWidget*>(c)
                               : victim == Victim::Parent ? p
                                                          : s;
            WidgetSafePtr targetPtr(target);
            bool fired = false;
            auto trigger = [&](const std::string& entry) {
                if (fired || entry.rfind(rc.point, 0) != 0) return;
                fired = true;
                delete targetPtr.get();
            };
            LogListener lp("lp", log);
            p->addListener(lp);
            lp.onNote = trigger;
            p->onNote = trigger;
            c->onNote = trigger;
            recordSignals(log);
            LambdaSlot<ZRWidget*, ZRWidget*, ZRWidget*, InvokeInfo> addingTrigger;
            LambdaSlot<ZRWidget*, ZRWidget*, InvokeInfo> addedTrigger, removingTrigger, removedTrigger;
            addingTrigger.setCallback(
                [&](ZRWidget*, ZRWidget*, ZRWidget*, InvokeInfo) { trigger("ctx.childAdding"); });
            addedTrigger.setCallback([&](ZRWidget*, ZRWidget*, InvokeInfo) { trigger("ctx.childAdded"); });
            removingTrigger.setCallback(
                [&](ZRWidget*, ZRWidget*, InvokeInfo) { trigger("ctx.childRemoving"); });
            removedTrigger.setCallback(
                [&](ZRWidget*, ZRWidget*, InvokeInfo) { trigger("ctx.childRemoved"); });
            addingTrigger.connect(state->childAdding);
            addedTrigger.connect(state->childAdded);
            removingTrigger.connect(state->childRemoving);
            removedTrigger.connect(state->childRemoved);

            if (rc.removal)
                p->removeChild(c);
            else
                p->addChildRelative(c, WidgetZRel::Before, nullptr);
            EXPECT_TRUE(fired);
            EXPECT_EQ(targetPtr.get(), nullptr);
            if (alive[1]) p->onNote = nullptr;
            if (alive[3]) c->onNote = nullptr;
            expectConsistent(root);
            if (alive[3] && alive[3]->getParent() == nullptr) delete alive[3].get();
            delete root;
            for (auto& a : alive)
                EXPECT_EQ(a.get(), nullptr);
        }
    }
}

TEST_F(WidgetTreeTest, DeletingRelativesWhileDyingIsSafe) {
    for (Victim victim : {Victim::Child, Victim::Parent, Victim::Sibling}) {
        Log log;
        auto* root = new LogWidget("root");
        auto* p = new LogWidget("p");
        auto* s = new LogWidget("s");
        auto* c = new LogWidget("c");
        root->addChildRelative(p, WidgetZRel::Before, nullptr);
        p->addChildRelative(s, WidgetZRel::Before, nullptr);
        p->addChildRelative(c, WidgetZRel::Before, nullptr);
        WidgetSafePtr cp(c), sp(s), pp(p);
        LogListener l("l", log);
        c->addListener(l);
        l.onNote = [&](const std::string&) {
            if (victim == Victim::Child && cp) delete cp.get();
            if (victim == Victim::Parent && pp) delete pp.get();
            if (victim == Victim::Sibling && sp) delete sp.get();
        };
        c->die();
        EXPECT_EQ(cp.get(), nullptr);
        expectConsistent(root);
        delete root;
    }
}

TEST_F(WidgetTreeTest, ReparentingInsideARemovalLeavesTheChildWithItsNewParent) {
    LogWidget root("root");
    auto* p = new LogWidget("p");
    auto* q = new LogWidget("q");
    auto* c = new LogWidget("c");
    root.addChildRelative(p, WidgetZRel::Before, nullptr);
    root.addChildRelative(q, WidgetZRel::Before, nullptr);
    p->addChildRelative(c, WidgetZRel::Before, nullptr);
    bool moved = false;
    p->onNote = [&](const std::string& e) {
        if (moved || e != "p.onChildRemove(c)") return;
        moved = true;
        p->removeChild(c);
        q->addChildRelative(c, WidgetZRel::Before, nullptr);
    };
    p->removeChild(c);
    EXPECT_EQ(c->getParent(), q);
    EXPECT_EQ(p->getChildCount(), 0);
    expectConsistent(&root);
}

TEST_F(WidgetTreeTest, MovingChildrenAwayWhileAllAreDeletedEndsCleanly) {
    LogWidget root("root");
    auto* p = new LogWidget("p");
    auto* q = new LogWidget("q");
    root.addChildRelative(p, WidgetZRel::Before, nullptr);
    root.addChildRelative(q, WidgetZRel::Before, nullptr);
    for (const char* n : {"a", "b", "c", "d"})
        p->addChildRelative(new LogWidget(n), WidgetZRel::Before, nullptr);
    // Each removal moves the first remaining child to q, from inside the
    // removal, so that the deleting loop finds its list changed under it.
    p->onNote = [&](const std::string& e) {
        if (e.rfind("p.onChildRemoved", 0) != 0) return;
        if (ZRWidget* first = p->getFirstChild()) {
            p->removeChild(first, InvokeInfo::Internal);
            q->addChildRelative(first, WidgetZRel::Before, nullptr);
        }
    };
    p->deleteAllChildren();
    EXPECT_EQ(p->getChildCount(), 0);
    // The nested removals move a, b and c before d goes; each lands in front.
    EXPECT_EQ(childNames(q), "c b a");
    expectConsistent(&root);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

class WidgetDataModelTest : public WidgetFixture {};

TEST_F(WidgetDataModelTest, QueriesTooltipsCursorsAndIds) {
    struct Cursor : LogWidget {
        Cursor() : LogWidget("cursor") {}
        MouseCursor onGetMouseCursor() override { return 3; }
    };
    Cursor root;
    auto* mid = new LogWidget("mid");
    auto* leaf = new LogWidget("leaf");
    auto* sib = new LogWidget("sib");
    root.addChildRelative(mid, WidgetZRel::Before, nullptr);
    root.addChildRelative(sib, WidgetZRel::Before, nullptr);
    mid->addChildRelative(leaf, WidgetZRel::Before, nullptr);
    EXPECT_EQ(leaf->getDepthToRoot(), 2);
    EXPECT_EQ(leaf->getParentRoot(), &root);
    EXPECT_TRUE(root.isAncestorOf(leaf));
    EXPECT_TRUE(leaf->isAncestorOf(leaf));
    EXPECT_FALSE(leaf->isAncestorOf(&root));
    EXPECT_FALSE(root.isAncestorOf(nullptr));

    mid->setInheritMouseCursor(true);
    leaf->setInheritMouseCursor(true);
    EXPECT_EQ(leaf->getMouseCursor(), 3);
    root.setInheritMouseCursor(true);
    EXPECT_EQ(leaf->getMouseCursor(), 0);

    EXPECT_TRUE(mid->hasNonDyingSiblings());
    sib->setFlag(wflag::kDying, true);
    EXPECT_FALSE(mid->hasNonDyingSiblings());
    EXPECT_TRUE(mid->hasNonDyingChildren());
    root.setFlag(wflag::kDying, true);
    EXPECT_FALSE(mid->hasNonDyingChildren()) << "dying through an ancestor";
    root.setFlag(wflag::kDying, false);

    LogWidget plain("plain");
    plain.setTooltipText("");
    EXPECT_FALSE(plain.getFlag(wflag::kHasTooltip));
    EXPECT_FALSE(plain.getTooltip(nullptr));
    plain.setTooltipText("help");
    EXPECT_TRUE(plain.getTooltip(nullptr));
    TooltipContent content;
    EXPECT_TRUE(plain.getTooltip(&content));
    EXPECT_EQ(content.text.view(), "help");
    plain.setTooltipText("");
    EXPECT_TRUE(plain.getTooltipText().empty());

    leaf->setID(makeZRID("leaf"));
    EXPECT_EQ(leaf->getCSSNode().idHash, makeZRID("leaf"));
    EXPECT_EQ(root.getWidgetInternal(makeZRID("leaf")), leaf);

    // The focused and hovered widgets show in the automatic state.
    leaf->setIsFocusable(true);
    ZRWidget::setFocusedWidget(leaf, 1);
    state->hovered = mid;
    EXPECT_TRUE(uint32_t(leaf->getAutoState()) & uint32_t(WidgetState::Focused));
    EXPECT_TRUE(uint32_t(mid->getAutoState()) & uint32_t(WidgetState::Hovered));
    EXPECT_FALSE(uint32_t(mid->getAutoState()) & uint32_t(WidgetState::Focused));
    // A widget that cannot take the focus does not get it.
    EXPECT_FALSE(ZRWidget::setFocusedWidget(mid, 1));
    ZRWidget::setFocusedWidget(nullptr, 1);
    leaf->setVisibility(Visibility::Invisible);
    EXPECT_FALSE(ZRWidget::setFocusedWidget(leaf, 1));
    state->hovered = nullptr;
}

TEST_F(WidgetDataModelTest, FocusListenersMayDeleteEitherWidget) {
    for (bool deleteNew : {false, true}) {
        LogWidget root("root");
        auto [a, b] = addFocusablePair(root);
        ZRWidget::setFocusedWidget(a, 1);
        WidgetSafePtr ap(a), bp(b);
        a->onNote = [&](const std::string& e) {
            if (e != "a.focusOut") return;
            delete (deleteNew ? bp.get() : ap.get());
        };
        EXPECT_TRUE(ZRWidget::setFocusedWidget(b, 1));
        EXPECT_EQ(ZRWidget::getFocusedWidget(), deleteNew ? nullptr : b);
        if (ap) a->onNote = nullptr;
    }
}

} // namespace
} // namespace zr::test
