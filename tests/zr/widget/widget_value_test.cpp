/*
 * Checks how widgets connected under one name share a value through a ValueGroup. The first widget
 * to connect supplies the value, later ones receive it, and a change reported by one goes to the
 * others and to the group's listeners. The nearest group comes from a group root above the widget,
 * or is the global one when there is none, so the tests place widgets in a tree before connecting
 * them.
 */
#include "widget_fixture.h"
#include "zr/widget/widget_value.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class CountingGroupListener : public ValueGroupListener {
public:
    void onValueChanged(ValueGroup*, const WidgetValue*) override { ++calls; }
    int calls = 0;
};

class WidgetValueTest : public WidgetFixture {
protected:
    void TearDown() override {
        // The global group is shared by the whole process, so a value left in it would be found by
        // a later test that uses the same name.
        ValueGroup::globalGroup()->reset();
        WidgetFixture::TearDown();
    }
};

TEST_F(WidgetValueTest, ConnectedWidgetsStayInStep) {
    LogWidget root("root");
    auto* a = new LogWidget("a");
    auto* b = new LogWidget("b");
    auto* c = new LogWidget("c");
    for (ZRWidget* w : {a, b, c})
        root.addChildRelative(w, WidgetZRel::Before, nullptr);
    // Set before connecting, because the first connection under a name copies the widget's value
    // into the new shared one.
    a->value = 7;
    a->setConnection(makeZRID("level"), false);
    WidgetValue* value = ValueGroup::globalGroup()->findValue(makeZRID("level"));
    ASSERT_NE(value, nullptr) << "the top widget has no group: the global group serves";
    EXPECT_EQ(value->getValue().getInt(), 7) << "the first widget gives the value";
    b->setConnection(makeZRID("level"), false);
    EXPECT_EQ(b->value, 7) << "a later widget takes it at once";
    c->setConnection(makeZRID("level"), true);
    EXPECT_EQ(c->value, 7);
    EXPECT_EQ(c->getConnection().name, makeZRID("level"));
    EXPECT_TRUE(c->getConnection().global);

    CountingGroupListener listener;
    ValueGroup::globalGroup()->addListener(&listener);
    // A change reported by a widget that echoes it back does not loop.
    a->echo = true;
    b->echo = true;
    b->value = 3;
    // Connecting may already have called setValue, so the checks below compare against counts
    // taken just before the sync.
    const int aCalls = a->setValueCalls, bCalls = b->setValueCalls;
    b->syncValueFromWidget();
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(c->value, 3);
    EXPECT_EQ(b->setValueCalls, bCalls) << "the source is not told its own value";
    EXPECT_EQ(a->setValueCalls, aCalls + 1);
    // One change gives one notification, although two widgets were updated and a echoes.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(value->setDouble(2.9));
    EXPECT_EQ(a->value, 2) << "doubles reach integer widgets truncated";
    // The group holds the address of this local object, so it has to be removed before the test
    // returns.
    ValueGroup::globalGroup()->removeListener(&listener);

    // Deleting a widget disconnects it.
    delete b;
    // Three widgets were connected: b's connection goes with the widget, a's goes when its name is
    // set to 0, and c's remains.
    EXPECT_EQ(value->getConnectionCount(), 2);
    a->setConnection(0, false);
    EXPECT_EQ(a->getConnectorHandle(), ZRWidget::kNoHandle);
    EXPECT_EQ(value->getConnectionCount(), 1);
}

TEST_F(WidgetValueTest, GroupRootsKeepTheirOwnValues) {
    LogWidget root("root");
    auto* g1 = new LogWidget("g1");
    auto* g2 = new LogWidget("g2");
    for (ZRWidget* g : {g1, g2}) {
        g->setIsGroupRoot(true);
        root.addChildRelative(g, WidgetZRel::Before, nullptr);
    }
    auto* x = new LogWidget("x");
    auto* y = new LogWidget("y");
    g1->addChildRelative(x, WidgetZRel::Before, nullptr);
    g2->addChildRelative(y, WidgetZRel::Before, nullptr);
    x->value = 1;
    y->value = 2;
    x->setConnection(makeZRID("v"), false);
    y->setConnection(makeZRID("v"), false);
    EXPECT_EQ(y->value, 2) << "two group roots, two values";
    auto* z = new LogWidget("z");
    g1->addChildRelative(z, WidgetZRel::Before, nullptr);
    z->setConnection(makeZRID("v"), false);
    // z joins the value x created in g1, so it takes 1 and not y's 2.
    EXPECT_EQ(z->value, 1);

    // A group root keeps its connector and values when its own connection goes.
    g1->setConnection(makeZRID("own"), false);
    g1->setConnection(0, false);
    EXPECT_NE(g1->getConnectorHandle(), ZRWidget::kNoHandle);
    EXPECT_EQ(z->getConnection().name, makeZRID("v"));
    // Ending the group root drops its values and disconnects their widgets.
    g1->setIsGroupRoot(false);
    EXPECT_EQ(g1->getConnectorHandle(), ZRWidget::kNoHandle);
    EXPECT_EQ(z->getConnection().name, 0u);
}

TEST_F(WidgetValueTest, BoolValuesBecomeIntsAndBaseSetValueDoubleTruncates) {
    ValueGroup group;
    WidgetValue* flag = group.createValueIfNeeded(makeZRID("f"), ZRValue::Bool);
    LogWidget w("w");
    w.value = 1;
    flag->setFromWidget(&w);
    EXPECT_EQ(flag->getValue().getType(), ZRValue::Int);
    EXPECT_EQ(group.createValueIfNeeded(makeZRID("f"), ZRValue::Double), flag);
    // Truncation is toward zero: -2.9 becomes -2, where rounding down would give -3.
    w.setValueDouble(-2.9);
    EXPECT_EQ(w.value, -2);
    w.setValueDouble(2.9);
    EXPECT_EQ(w.value, 2);
}

} // namespace
} // namespace zr::test
