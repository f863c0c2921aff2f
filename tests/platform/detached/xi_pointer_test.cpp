/*
 * Feeds hand-built XInput 2 events to XiPointer and compares the records that come out, written as
 * text lines, with the expected ones. DeviceEvent packs the raw event; the fixture's feed hands it
 * to XiPointer, sends a resulting core event on through the translator, and drains the queue.
 * XiPointer, the translator and the window state live as long as the test, so each feed builds on
 * those before it. The XiPointerDevices tests do without the fixture and look at device
 * descriptions and the shared server's own devices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/xi_pointer.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

// Source ids for the events. SetUp describes the first two to XiPointer; kPlainMouse is left out
// on purpose, as the device that has no scroll valuators.
constexpr int kWheel = 10, kTouchpad = 11, kPlainMouse = 12;
// Valuator numbers of the scroll axes. Numbers 0 and 1 are left for the pointer's position, which
// the step that ends a pan by pointing uses.
constexpr int kHorizontal = 2, kVertical = 3;

// An XInput 2 device event as the server would send it: valuators by
// number, held buttons, modifiers.
struct DeviceEvent {
    int evtype = XI_Motion;
    int source = kWheel;
    // The fractions show how positions are rounded: 30.6,40.2 is expected as 30,40.
    double x = 30.6, y = 40.2;
    std::map<int, double> valuators;
    int detail = 0;
    int flags = 0;
    unsigned modifiers = 0;
    std::vector<int> held;

    // Valid until this record changes or goes.
    const XIDeviceEvent* get() {
        event = XIDeviceEvent{};
        event.evtype = evtype;
        // The device id stays the same for each event; the source id is what tells the wheel,
        // touchpad and mouse apart.
        event.deviceid = 2;
        event.sourceid = source;
        event.detail = detail;
        event.flags = flags;
        event.event_x = event.root_x = x;
        event.event_y = event.root_y = y;
        event.mods.effective = int(modifiers);
        // The masks are cleared so that a second call does not keep bits of valuators or buttons
        // since removed.
        std::fill(std::begin(valuatorMask), std::end(valuatorMask), 0);
        std::fill(std::begin(buttonMask), std::end(buttonMask), 0);
        int count = 0;
        // Values are packed without gaps in ascending order of number, which the map's order
        // gives, and the mask says whose they are. With {2: 500, 3: 1000}, bits 2 and 3 are set
        // and the values are 500, 1000. The four mask bytes allow numbers 0 to 31.
        for (auto [number, value] : valuators) {
            XISetMask(valuatorMask, number);
            values[count++] = value;
        }
        for (int b : held)
            XISetMask(buttonMask, b);
        // These pointers lead into this very object. A copy made after get() would still point
        // into the old one, so get() has to be called on the copy itself, as feed does.
        event.valuators = {int(sizeof(valuatorMask)), valuatorMask, values};
        event.buttons = {int(sizeof(buttonMask)), buttonMask};
        return &event;
    }

    XIDeviceEvent event{};
    unsigned char valuatorMask[4] = {};
    unsigned char buttonMask[4] = {};
    double values[32] = {};
};

// The valuators are running positions, not distances: 1000 followed by 1240 scrolls by 240. An
// axis left out of the map is absent from the event.
DeviceEvent scrollBy(int source, std::map<int, double> valuators, unsigned modifiers = 0) {
    DeviceEvent e;
    e.source = source;
    e.valuators = std::move(valuators);
    e.modifiers = modifiers;
    return e;
}

// A button event carries no valuators, so it gives no new scroll position.
DeviceEvent button(int evtype, int detail, int flags = 0) {
    DeviceEvent e;
    e.evtype = evtype;
    e.source = kPlainMouse;
    e.detail = detail;
    e.flags = flags;
    return e;
}

// Extension events built here go through the translation into the app
// thread's records, without a device that could make them.
class XiTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        inputInit();
        // The last number of each axis is the distance that makes one click: 120 on the wheel, 15
        // on the touchpad. The steps below expect the wheel's scrolling as wheel movement and the
        // touchpad's as a pan.
        xi.setDevice({kWheel, false, {{kHorizontal, false, 120}, {kVertical, true, 120}}});
        xi.setDevice({kTouchpad, true, {{kHorizontal, false, 15}, {kVertical, true, 15}}});
    }
    void TearDown() override {
        inputShutdown();
        context.reset();
    }

public:
    // Handles the event as the main thread does and gives the records.
    Lines feed(DeviceEvent e, WindowHandle target = 0) {
        // When handle returns true, the event goes on as the core event it filled in, and the
        // translator makes the records. Otherwise whatever handle queued itself is all there is.
        XEvent core{};
        if (xi.handle(e.evtype, e.get(), target, translator, context->eventQueue, core))
            translator.translate(core, target, mouseInside, context->eventQueue);
        return drain();
    }
    Lines feedDeviceChange(int source, int reason) {
        XIDeviceChangedEvent changed{};
        changed.evtype = XI_DeviceChanged;
        changed.sourceid = source;
        changed.reason = reason;
        XEvent core{};
        // A device change must not yield a core event; it only affects how later valuators are
        // read.
        EXPECT_FALSE(xi.handle(XI_DeviceChanged, &changed, kNoWindow, translator, context->eventQueue, core));
        return drain();
    }
    Lines drain() { return app.takeQueued(state); }

protected:
    std::unique_ptr<Context> context;
    XiPointer xi;
    EventTranslator translator;
    bool mouseInside = true;
    test::RecordingApp app;
    WindowState state;
};

TEST_F(XiTranslation, ValuatorsButtonsAndTouchesBecomeRecords) {
    struct Step {
        const char* what;
        std::function<Lines(XiTranslation&)> act;
        Lines lines;
    };
    // The steps run in order on one fixture and lean on each other: wheel totals, scroll origins
    // and a pan in progress carry over. One click is 0.1 of wheel movement, so 1000 to 1240 is two
    // clicks down and gives -0.2. Inserting or moving a step changes the lines expected after it.
    const Step steps[] = {
        {"first valuator values only set the origin",
         [](XiTranslation& t) { return t.feed(scrollBy(kWheel, {{kVertical, 1000}, {kHorizontal, 500}})); },
         {"move 0 30,40 wheel 0.0,0.0 m=0"}},
        {"two clicks down", [](XiTranslation& t) { return t.feed(scrollBy(kWheel, {{kVertical, 1240}})); },
         {"move 0 30,40 wheel 0.0,-0.2 m=0"}},
        {"a click left with shift",
         [](XiTranslation& t) { return t.feed(scrollBy(kWheel, {{kHorizontal, 380}}, ShiftMask)); },
         {"move 0 30,40 wheel -0.1,-0.2 m=30"}},
        {"clicks the server made up from the valuators",
         [](XiTranslation& t) {
             // The server sends emulated button 5 events beside the valuator's motion for the same
             // scrolling. Counting both would scroll twice, so neither press nor release may leave
             // a record.
             Lines lines = t.feed(button(XI_ButtonPress, 5, XIPointerEmulated));
             for (const std::string& l : t.feed(button(XI_ButtonRelease, 5, XIPointerEmulated)))
                 lines.push_back(l);
             return lines;
         },
         {}},
        {"a wheel click of a device without valuators",
         [](XiTranslation& t) { return t.feed(button(XI_ButtonPress, 4)); }, {"move 0 30,40 wheel -0.1,-0.1 m=0"}},
        {"a touchpad starts from its origin",
         [](XiTranslation& t) { return t.feed(scrollBy(kTouchpad, {{kVertical, 0}})); }, {}},
        {"half a click of touchpad scrolling pans",
         [](XiTranslation& t) { return t.feed(scrollBy(kTouchpad, {{kVertical, 7.5}})); },
         {"panstart 0 30,40 m=0", "pan 0 0,-7 m=0"}},
        {"the half pixel left over carries; an axis seen first sets its origin",
         [](XiTranslation& t) { return t.feed(scrollBy(kTouchpad, {{kVertical, 15}, {kHorizontal, -2}})); },
         {"pan 0 0,-8 m=0"}},
        {"pointing again ends the pan",
         [](XiTranslation& t) {
             // Only the position valuators 0 and 1 are present, so this is plain motion and not
             // scrolling.
             DeviceEvent e = scrollBy(kTouchpad, {{0, 50}, {1, 40}});
             e.x = 50;
             return t.feed(e);
         },
         {"panrelease 0", "move 0 50,40 wheel -0.1,-0.1 m=0"}},
        {"a button during a pan ends it first",
         [](XiTranslation& t) {
             // From 15 to 45 starts a new pan. Its lines are dropped here, since the step is about
             // what the button press adds.
             t.feed(scrollBy(kTouchpad, {{kVertical, 45}}));
             return t.feed(button(XI_ButtonPress, 1));
         },
         {"panrelease 0", "move 0 30,40 wheel -0.1,-0.1 m=0", "button 0 30,40 b=1 down m=0"}},
        {"another device takes over: its values start afresh",
         [](XiTranslation& t) {
             // After the switch, 5000 must become a new origin. Measured from the wheel's earlier
             // 1240 it would be a jump of more than 31 clicks.
             Lines lines = t.feedDeviceChange(kWheel, XISlaveSwitch);
             for (const std::string& l : t.feed(scrollBy(kWheel, {{kVertical, 5000}})))
                 lines.push_back(l);
             return lines;
         },
         {}},
        {"and scroll from there", [](XiTranslation& t) { return t.feed(scrollBy(kWheel, {{kVertical, 5120}})); },
         {"move 0 30,40 wheel -0.1,-0.2 m=0"}},
        {"touches keep their id",
         [](XiTranslation& t) {
             DeviceEvent e;
             e.detail = 7;
             e.x = 12.9;
             e.y = 20;
             Lines lines;
             // The position moves by 5 after each event, so 12.9, 17.9 and 22.9 are expected as
             // 12, 17 and 22. Control is down only for the last one, which shows that modifiers
             // are read from each event.
             for (int type : {XI_TouchBegin, XI_TouchUpdate, XI_TouchEnd}) {
                 e.evtype = type;
                 e.modifiers = type == XI_TouchEnd ? ControlMask : 0;
                 for (const std::string& l : t.feed(e))
                     lines.push_back(l);
                 e.x += 5;
             }
             return lines;
         },
         {"touch 0 down 12,20 id=7 m=0", "touch 0 move 17,20 id=7 m=0", "touch 0 up 22,20 id=7 m=c0"}},
        {"a button with another held and control, left of the window",
         [](XiTranslation& t) {
             DeviceEvent e = button(XI_ButtonPress, 3);
             // Just left of the window, -0.5 has to round down to -1; cutting off the fraction
             // would give 0, which lies inside.
             e.x = -0.5;
             e.y = 3;
             e.held = {1};
             e.modifiers = ControlMask;
             return t.feed(e);
         },
         {"move 0 -1,3 wheel -0.1,-0.2 m=c0", "button 0 -1,3 b=3 down m=c0"}},
        {"events of windows not ours",
         [](XiTranslation& t) {
             // 5240 is one click past the last value, so it would scroll if the window were ours.
             Lines lines = t.feed(scrollBy(kWheel, {{kVertical, 5240}}), kNoWindow);
             DeviceEvent touch;
             touch.evtype = XI_TouchBegin;
             for (const std::string& l : t.feed(touch, kNoWindow))
                 lines.push_back(l);
             return lines;
         },
         {}},
    };
    // A failed step does not stop the loop. As state carries over, the first failure reported is
    // the one to look at.
    for (const Step& step : steps)
        EXPECT_EQ(step.act(*this), step.lines) << step.what;
}

TEST_F(XiTranslation, SmoothScrollingMovesTheWheelByFractionsOfAClick) {
    feed(scrollBy(kWheel, {{kVertical, 0}, {kHorizontal, 0}}));
    // 30 of 120 is a quarter click down, or -0.025; -60 is half a click left, or -0.05.
    feed(scrollBy(kWheel, {{kVertical, 30}, {kHorizontal, -60}}));
    EXPECT_FLOAT_EQ(state.wheelY, -0.025f);
    EXPECT_FLOAT_EQ(state.wheelX, -0.05f);
    // From 30 to -30 is half a click up, so the total goes from -0.025 by 0.05 to 0.025.
    feed(scrollBy(kWheel, {{kVertical, -30}}));
    EXPECT_FLOAT_EQ(state.wheelY, 0.025f);
}

TEST_F(XiTranslation, PointerEnteringForgetsStaleValuesAndEndsThePan) {
    feed(scrollBy(kTouchpad, {{kVertical, 0}}));
    feed(scrollBy(kTouchpad, {{kVertical, 30}}));
    // The pan has to end here without any further scroll event, and the touchpad's last value of
    // 30 must be forgotten.
    xi.pointerEntered(context->eventQueue);
    EXPECT_EQ(drain(), Lines{"panrelease 0"});
    // Scrolled elsewhere in the meantime: the jump is not ours.
    EXPECT_EQ(feed(scrollBy(kTouchpad, {{kVertical, 900}})), Lines{});
    // 900 only set the origin, so 915 is one click of 15, which pans by 15 pixels.
    EXPECT_EQ(feed(scrollBy(kTouchpad, {{kVertical, 915}})), (Lines{"panstart 0 30,40 m=0", "pan 0 0,-15 m=0"}));
}

// The server's own devices, as the extension reports them.
TEST(XiPointerDevices, ServerWithTheExtensionIsUsedUnlessRefused) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    Display* display = XOpenDisplay(test::XServer::shared().display());
    ASSERT_NE(display, nullptr);
    XiPointer xi;
    EXPECT_TRUE(xi.init(display));
    EXPECT_TRUE(xi.isActive());
    // The setting is static and holds for the whole process, so it is put back below for later
    // tests. The checks in between are EXPECTs, which carry on after a failure, so that line is
    // still reached.
    XiPointer::setAllowed(false);
    XiPointer refused;
    EXPECT_FALSE(refused.init(display));
    EXPECT_FALSE(refused.isActive());
    XiPointer::setAllowed(true);
    XCloseDisplay(display);
}

// Whether the server says a device gives the hand's position: only when both
// of the pointer's axes are absolute. Relative axes say nothing, since the
// server's XTest device and VNC servers give positions through them too.
TEST(XiPointerDevices, BothAxesAbsoluteTellADeviceOfPositions) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> valuators;  // number, mode
        bool positions;
    };
    const Case cases[] = {
        {"a tablet", {{0, XIModeAbsolute}, {1, XIModeAbsolute}, {2, XIModeAbsolute}}, true},
        {"a mouse", {{0, XIModeRelative}, {1, XIModeRelative}}, false},
        {"absolute across only", {{0, XIModeAbsolute}, {1, XIModeRelative}}, false},
        {"only its scroll valuators absolute",
         {{0, XIModeRelative}, {1, XIModeRelative}, {2, XIModeAbsolute}, {3, XIModeAbsolute}},
         false},
        {"no valuators", {}, false},
    };
    for (const Case& c : cases) {
        // Sized in full at once, since classes keeps pointers to the elements and growing the
        // vector would move them.
        std::vector<XIValuatorClassInfo> valuators(c.valuators.size());
        std::vector<XIAnyClassInfo*> classes;
        for (size_t i = 0; i < valuators.size(); ++i) {
            valuators[i].type = XIValuatorClass;
            valuators[i].number = c.valuators[i].first;
            valuators[i].mode = c.valuators[i].second;
            // An XInput class list holds pointers to a common header, and the type field set above
            // tells which structure lies behind each.
            classes.push_back(reinterpret_cast<XIAnyClassInfo*>(&valuators[i]));
        }
        XIDeviceInfo info{};
        info.use = XISlavePointer;
        info.classes = classes.data();
        info.num_classes = int(classes.size());
        EXPECT_EQ(XiPointer::hasAbsoluteAxes(&info), c.positions) << c.what;
    }
}

// On the tests' server: XTest's pointer, whose axes are relative, is not
// taken for a device of positions, whichever way it moves the pointer.
TEST(XiPointerDevices, MotionOfTheServersXTestPointerIsNotTakenForPositions) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    Display* display = XOpenDisplay(test::XServer::shared().display());
    ASSERT_NE(display, nullptr);
    XiPointer xi;
    ASSERT_TRUE(xi.init(display));
    int count = 0, xtest = -1;
    XIDeviceInfo* infos = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if (infos[i].use == XISlavePointer && std::string(infos[i].name).find("XTEST") != std::string::npos)
            xtest = infos[i].deviceid;
    // The list is released before the assertion, which leaves the test when no such device was
    // found and xtest is still -1.
    XIFreeDeviceInfo(infos);
    ASSERT_GE(xtest, 0);
    DeviceEvent motion;
    // The motion names the XTest pointer as its source, so the report must be about that device
    // and not the master pointer in deviceid.
    motion.source = xtest;
    const MotionReport report = xi.reportOf(XI_Motion, motion.get());
    EXPECT_FALSE(report.absolute);
    EXPECT_EQ(report.device, xtest);
    XCloseDisplay(display);
}

} // namespace
} // namespace detached
