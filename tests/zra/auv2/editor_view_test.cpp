/*
 * Drives the plugin editor's view with fake window functions that count their calls, so no real
 * window opens. The view asks the unit for its plugin instance, then creates, resizes and destroys
 * the editor window through the instance's editorOps. A tick passes queued edits to the host as
 * events and runs the processor's control tick when it is due, while drainEditQueue also turns
 * pending notification bits into property changes. The editor's size is kept on the instance, so
 * it outlasts a view.
 */
#include "test_host.h"

#include "zra/formats/auv2/auv2_editor_view.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using namespace au;

// Editor windows as the framework would make them, counted.
struct FakeWindows {
    // The operations table holds plain function pointers with no user data for the test, so the
    // callbacks reach its object through self. The pointer returned only serves as an identity to
    // compare later.
    static void* create(void* parent, int& width, int& height, double, void* instance) {
        self->creates += 1;
        self->parent = parent;
        self->instance = instance;
        self->width = width;
        self->height = height;
        return self->refuse ? nullptr : &self->window;
    }
    static void destroy(void* window) {
        self->destroys += 1;
        self->destroyed = window;
    }
    static int setSize(void*, int width, int height) {
        self->resizes += 1;
        self->width = width;
        self->height = height;
        return 0;
    }
    // Must point at a live object before a callback runs; the fixture's constructor sets it anew
    // for each test.
    static FakeWindows* self;
    int creates = 0, destroys = 0, resizes = 0, width = 0, height = 0;
    void* parent = nullptr;
    void* instance = nullptr;
    void* destroyed = nullptr;
    bool refuse = false;
    int window = 0;
};
FakeWindows* FakeWindows::self = nullptr;
// The entries are matched by position: create, destroy, then resize.
const EditorWindowOps kFakeOps{&FakeWindows::create, &FakeWindows::destroy, &FakeWindows::setSize, nullptr, nullptr};

class Auv2EditorViewTest : public testing::Test {
protected:
    Auv2EditorViewTest() {
        FakeWindows::self = &windows;
        plugin.descriptor.auType = fourCc("aumu");
        plugin.descriptor.editorWidth = 1400;
        plugin.descriptor.editorHeight = 449;
        plugin.descriptor.editorResizable = 1;
        // The descriptor is filled in before entry() and the unit is opened after it, so the unit
        // starts with these values.
        plugin.entry();
        unit = std::make_unique<Unit>(probeComponent());
        // The instance exists only once the unit is open, and the table must be replaced before a
        // view is created, or the view would use other window functions.
        instance().editorOps = &kFakeOps;
    }
    PluginInstance& instance() { return unit->shell()->instance; }
    // Members are destroyed in reverse order, so the unit closes while the plugin and the fake
    // windows still exist.
    FakeWindows windows;
    TestPlugin plugin;
    std::unique_ptr<Unit> unit;
    int parentWindow = 0;
};

OSStatus failingGetProperty(void*, PropertyId, Scope, Element, void*, uint32_t*) {
    return err::kInvalidProperty;
}

void* failingLookup(int16_t selector) {
    // Only GetProperty is answered, and it refuses each property, so a view cannot learn the
    // instance from this component. Other selectors get null, as for methods a component lacks.
    return selector == selector::kGetProperty ? reinterpret_cast<void*>(&failingGetProperty) : nullptr;
}

TEST_F(Auv2EditorViewTest, NoInstanceMeansNoViewAndNoEditor) {
    // Open and close are null in this hand-made interface, so create has to manage with the lookup
    // function alone.
    AudioComponentPlugInInterface fake{nullptr, nullptr, &failingLookup, nullptr};
    ComponentInstanceRecord record{&fake, nullptr};
    EXPECT_EQ(Auv2EditorView::create(&record, &parentWindow), nullptr);
    EXPECT_EQ(windows.creates, 0);
    windows.refuse = true; // the framework makes no window: no view either
    EXPECT_EQ(Auv2EditorView::create(unit->unit, &parentWindow), nullptr);
    // One attempt was made, and the refused window leaves nothing recorded on the instance.
    EXPECT_EQ(windows.creates, 1);
    EXPECT_EQ(instance().editorWindow, nullptr);
}

TEST_F(Auv2EditorViewTest, OpensInsideTheParentAtTheRememberedSize) {
    auto view = Auv2EditorView::create(unit->unit, &parentWindow);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(windows.parent, &parentWindow);
    EXPECT_EQ(windows.instance, &instance());
    EXPECT_EQ(windows.width, 1400);
    EXPECT_EQ(windows.height, 449);
    EXPECT_EQ(view->autoresizingMask, Auv2EditorView::kAutoresizeWidthHeight);
    // Sizes are rounded to the nearest whole pixel: 899.6 gives 900 and 300.2 gives 300.
    view->setFrameSize(899.6, 300.2);
    EXPECT_EQ(windows.width, 900);
    EXPECT_EQ(windows.height, 300);
    view->setFrameSize(0, 0); // resized, but the remembered size stays
    EXPECT_EQ(windows.resizes, 2);
    EXPECT_EQ(instance().editorWidth, 900);
    EXPECT_EQ(instance().editorHeight, 300);
    // A null window means that the view is leaving its window, which closes the editor at once.
    view->viewWillMoveToWindow(nullptr);
    EXPECT_EQ(windows.destroys, 1);
    EXPECT_EQ(windows.destroyed, &windows.window);
    EXPECT_EQ(instance().editorWindow, nullptr);
    view.reset(); // the later teardown closes nothing more
    EXPECT_EQ(windows.destroys, 1);
    // The second view opens at 900 by 300, the size remembered on the instance, and not at the
    // descriptor's 1400 by 449.
    auto again = Auv2EditorView::create(unit->unit, &parentWindow);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(windows.width, 900);
    EXPECT_EQ(windows.height, 300);
    EXPECT_EQ(again->frameWidth, 900);
}

// Reads the parameter back while the event is being delivered, which shows whether the value was
// set before the host heard of it. Reading after the tick would show only the final 0.4.
struct OrderedLog {
    static void sink(void* user, const AudioUnitEvent& e) {
        auto* log = static_cast<OrderedLog*>(user);
        // Starts outside the values the test sends, so a read that delivers nothing cannot pass
        // for one.
        float v = -1.0f;
        call::getParameter(log->unit, e.argument.parameter.parameterId, 0, 0, &v);
        log->entries.push_back({e.eventType, e.argument.parameter.parameterId, v, e.argument.property.propertyId});
    }
    struct Entry {
        uint32_t type;
        uint32_t id;
        float valueAtEvent;
        uint32_t propertyId;
    };
    AudioUnit unit;
    std::vector<Entry> entries;
};

TEST_F(Auv2EditorViewTest, TickHandsADragToTheHostInOrder) {
    auto view = Auv2EditorView::create(unit->unit, &parentWindow);
    ASSERT_NE(view, nullptr);
    OrderedLog log{unit->unit, {}};
    setEventSink(&OrderedLog::sink, &log);
    instance().enqueueEdit({2, EditEvent::BeginGesture, 0, 0.0f});
    instance().enqueueEdit({2, EditEvent::Value, 0, 0.3f});
    instance().enqueueEdit({2, EditEvent::Value, 0, 0.4f});
    instance().enqueueEdit({2, EditEvent::EndGesture, 0, 0.0f});
    view->tick(10.0);
    // The sink holds the address of the local log, so it is cleared before the log goes away.
    setEventSink(nullptr, nullptr);
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].type, event::kBeginGesture);
    EXPECT_EQ(log.entries[1].type, event::kParameterValueChange);
    EXPECT_FLOAT_EQ(log.entries[1].valueAtEvent, 0.3f); // set before the event
    EXPECT_FLOAT_EQ(log.entries[2].valueAtEvent, 0.4f);
    EXPECT_EQ(log.entries[3].type, event::kEndGesture);
    // The edits were queued for parameter 2, and the host is told 12: the two numberings must not
    // be mixed.
    for (const auto& e : log.entries) EXPECT_EQ(e.id, 12u);
    EXPECT_EQ(plugin.probe(instance())->controlTicks, 1);
    view->tick(10.01); // not yet time for the next tick
    EXPECT_EQ(plugin.probe(instance())->controlTicks, 1);
    // The interval runs from the last control tick at 10.0, and reaching it exactly is enough.
    view->tick(10.0 + Auv2EditorView::kTickSeconds);
    EXPECT_EQ(plugin.probe(instance())->controlTicks, 2);
    view->teardown();
    // By time a tick is long due, but after teardown the view no longer runs it.
    view->tick(20.0);
    EXPECT_EQ(plugin.probe(instance())->controlTicks, 2);
}

TEST_F(Auv2EditorViewTest, PendingNotificationsLeaveAsPropertyChangesInOrder) {
    auto view = Auv2EditorView::create(unit->unit, &parentWindow);
    ASSERT_NE(view, nullptr);
    EventLog log;
    instance().hostNotifications.store(PluginInstance::kNotifyLatency | PluginInstance::kNotifyNoteNames);
    view->drainEditQueue();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].eventType, event::kPropertyChange);
    EXPECT_EQ(log.events[0].argument.property.propertyId, prop::kLatency);
    EXPECT_EQ(log.events[1].argument.property.propertyId, prop::kMidiXmlNames);
    // The event names the handle the host holds, not the plugin's own object behind it.
    EXPECT_EQ(log.events[1].argument.property.audioUnit, unit->unit);
    // Bits are cleared as they are sent, so the second drain finds none and the log stays at two
    // events.
    EXPECT_EQ(instance().hostNotifications.load(), 0u);
    view->drainEditQueue();
    EXPECT_EQ(log.events.size(), 2u);
}

} // namespace
} // namespace zra::test
