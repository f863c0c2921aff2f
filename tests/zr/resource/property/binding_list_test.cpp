#include "zr/resource/property/binding_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zr {
namespace {

// A widget that shows an int and counts how often it was refreshed.
struct Shown : ZRWidget {
    int shown = 0;
    int refreshes = 0;
};

struct ResourceBindingList : ::testing::Test {
    void bind(Shown* widget, int* variable) {
        list.addEntry(widget, variable, [widget, variable] {
            widget->shown = *variable;
            ++widget->refreshes;
        });
    }
    // What a binder does when its widget reports a change.
    void change(Shown* widget, int* variable, int value) {
        list.beforeValueChange(widget, variable);
        *variable = value;
        widget->shown = value;
        list.valueChanged(widget, variable);
    }

    BindingList list;
    int volume = 0;
    int pan = 0;
};

TEST_F(ResourceBindingList, WidgetsOnOneVariableStayInStep) {
    Shown a, b, c, other;
    bind(&a, &volume);
    bind(&b, &volume);
    bind(&c, &volume);
    bind(&other, &pan);
    std::string calls;
    list.addValueChangeCallbacks({[&](ZRWidget*) { calls += "before "; }, [&](ZRWidget*) { calls += "after "; }}, 1);

    change(&a, &volume, 5);
    EXPECT_EQ(b.shown, 5);
    EXPECT_EQ(c.shown, 5);
    EXPECT_EQ(a.refreshes, 0);
    EXPECT_EQ(other.refreshes, 0);
    EXPECT_EQ(calls, "before after ");

    list.updateWidgets(&b);
    EXPECT_EQ(a.refreshes, 1);
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_EQ(other.refreshes, 1);
}

TEST_F(ResourceBindingList, ChangesDuringARefreshStartNoSecondPass) {
    Shown a, b;
    bind(&a, &volume);
    int afterCalls = 0;
    list.addEntry(&b, &volume, [&] {
        b.shown = volume;
        change(&b, &volume, volume + 1); // b reports a change while it is refreshed
    });
    list.addValueChangeCallbacks({{}, [&](ZRWidget*) { ++afterCalls; }}, 2);
    change(&a, &volume, 1);
    EXPECT_EQ(volume, 2);
    EXPECT_EQ(afterCalls, 1);
}

TEST_F(ResourceBindingList, DeletedWidgetsLeaveAndTheirSlotsAreReused) {
    auto gone = std::make_unique<Shown>();
    Shown a, b;
    bind(gone.get(), &volume);
    bind(&a, &volume);
    gone.reset();
    EXPECT_EQ(list.entryCount(), 1);
    change(&a, &volume, 3); // nothing refers to the deleted widget any more
    bind(&b, &volume);
    EXPECT_EQ(list.entryCount(), 2);
    change(&a, &volume, 4);
    EXPECT_EQ(b.shown, 4);

    // Binding a widget again replaces its entry.
    list.deleteEntry(&b);
    bind(&b, &volume);
    change(&a, &volume, 6);
    EXPECT_EQ(b.refreshes, 2);
}

TEST_F(ResourceBindingList, CallbackRecordsByKey) {
    Shown a;
    bind(&a, &volume);
    std::string calls;
    list.addValueChangeCallbacks({{}, [&](ZRWidget*) { calls += "1"; }}, 7);
    list.addValueChangeCallbacks({{}, [&](ZRWidget*) { calls += "2"; }}, 7);
    list.removeValueChangeCallbacks(7); // the first with that key only
    change(&a, &volume, 1);
    EXPECT_EQ(calls, "2");
    list.addValueChangeCallbacks({{}, [&](ZRWidget*) { calls += "3"; }}, 8); // takes the freed record
    calls.clear();
    change(&a, &volume, 2);
    EXPECT_EQ(calls, "32");
}

TEST_F(ResourceBindingList, ListGoingFirstUnhooksFromLiveWidgets) {
    Shown a;
    {
        BindingList local;
        local.addEntry(&a, &volume, [] {});
    }
    SUCCEED(); // a's destructor finds no listener left behind
}

} // namespace
} // namespace zr
