/*
 * Exercises the list of listeners a widget holds, mostly while that list is changing: listeners
 * that leave during a notification, try to join during deletion, or outlive their widget. A
 * WidgetSafePtr is itself such a listener, which is how it learns that its widget is gone and
 * turns null. ScriptedListener logs each call and then runs a hook, so the log shows who was
 * reached and in what order.
 */
#include "widget_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class WidgetListenerTest : public WidgetFixture {};

// Calls a function from each notification and answers with a fixed result.
class ScriptedListener : public WidgetListener {
public:
    ScriptedListener(std::string n, Log& l, bool result = false)
        : name(std::move(n)), log(l), answer(result) {}
    bool onWidgetDying(ZRWidget*) override { return call("dying"); }
    bool onWidgetInvokeEvent(ZRWidget*, const WidgetEvent&) override { return call("event"); }
    void onWidgetDelete(ZRWidget*) override { call("delete"); }
    bool call(const char* what) {
        // The entry is written before the action runs, so a listener that removes itself or others
        // still shows up in the log.
        log.push_back(name + "." + what);
        if (action) action();
        return answer;
    }
    std::string name;
    Log& log;
    bool answer;
    std::function<void()> action;
};

TEST_F(WidgetListenerTest, SafePointerClearsItselfAndMovesBetweenWidgets) {
    auto* a = new LogWidget("a");
    auto* b = new LogWidget("b");
    WidgetSafePtr p(a);
    WidgetSafePtrT<LogWidget> typed(b);
    WidgetSafePtr copy(p);
    EXPECT_EQ(copy.get(), a);
    p = a;
    EXPECT_TRUE(a->hasListener(p));
    p = b;
    EXPECT_FALSE(a->hasListener(p));
    EXPECT_TRUE(b->hasListener(p));
    delete b;
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(typed.get(), nullptr);
    EXPECT_FALSE(p.isListening());
    EXPECT_EQ(copy.get(), a);
    { WidgetSafePtr scoped(a); }
    // The scoped pointer above is already destroyed, so it must have left the list of a by itself,
    // or this delete would notify a dead object.
    delete a;
    EXPECT_EQ(copy.get(), nullptr);
}

TEST_F(WidgetListenerTest, AWidgetBeingDeletedRefusesListeners) {
    auto* w = new LogWidget("w");
    Log log;
    WidgetSafePtr late;
    WidgetSafePtr lateCopy;
    ScriptedListener l("l", log);
    w->addListener(l);
    // Runs from onWidgetDelete, while w is still being destroyed. Assigning and constructing a
    // pointer must both give null here, since a pointer that joined this late could be left
    // dangling.
    l.action = [&] {
        late = w;
        WidgetSafePtr constructed(w);
        EXPECT_EQ(constructed.get(), nullptr);
    };
    delete w;
    EXPECT_EQ(late.get(), nullptr);
    EXPECT_FALSE(l.isListening());
}

TEST_F(WidgetListenerTest, EveryListenerIsCalledInOrderWhileTheListChanges) {
    LogWidget w("w");
    Log log;
    ScriptedListener a("a", log, true), b("b", log), c("c", log, true), d("d", log);
    for (WidgetListener* l : {static_cast<WidgetListener*>(&a), static_cast<WidgetListener*>(&b),
                              static_cast<WidgetListener*>(&c), static_cast<WidgetListener*>(&d)})
        w.addListener(l);
    // a removes itself and c (behind it) on its first call.
    a.action = [&] {
        a.stopListening();
        w.removeListener(c);
    };
    // The true comes from a, which has left the list by the time the call returns; c was removed
    // before its turn. b comes right after a and must not be skipped when a drops out.
    EXPECT_TRUE(WidgetListener::invokeWidgetInvokeEvent(&w, {}));
    EXPECT_EQ(log, (Log{"a.event", "b.event", "d.event"}));
    log.clear();
    a.action = nullptr;
    w.addListener(a);
    w.addListener(c);
    // All are called even after one says true.
    EXPECT_TRUE(WidgetListener::invokeWidgetDying(&w));
    // a and c were added again at the end, so they now come after b and d.
    EXPECT_EQ(log, (Log{"b.dying", "d.dying", "a.dying", "c.dying"}));
    EXPECT_TRUE(w.addListener(static_cast<WidgetListener*>(nullptr)));
}

TEST_F(WidgetListenerTest, DeletionEmptiesTheListEvenWhenListenersRemoveEachOther) {
    auto* w = new LogWidget("w");
    Log log;
    ScriptedListener a("a", log), b("b", log), c("c", log);
    w->addListener(a);
    w->addListener(b);
    w->addListener(c);
    b.action = [&] { w->removeListener(c); };
    delete w;
    // b removed c before its turn, so c hears nothing of the deletion, yet it must not believe it
    // is still listening.
    EXPECT_EQ(log, (Log{"a.delete", "b.delete"}));
    for (auto* l : {&a, &b, &c})
        EXPECT_FALSE(l->isListening());
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

TEST(WidgetListenerNoContext, SafePointersClearWithoutACurrentContext) {
    ZRSystem::setCurrentContext(nullptr);
    auto* w = new LogWidget("w");
    WidgetSafePtr p(w);
    delete w;
    EXPECT_EQ(p.get(), nullptr);
}

} // namespace
} // namespace zr::test
