/*
 * Posts records to the event queue and takes them out again on one thread, so what the app loop
 * dispatches can be compared line by line with exact text. The AppLoop tests run on a Context of
 * their own: the test posts, processWindowEvents dispatches one batch to the RecordingApp, and the
 * WindowState it fills in is checked beside the lines. The tests after them call the input state,
 * the drop staging, the key names and the initial window size as free functions without a Context.
 * Those functions keep their data beyond a call, so a test that changes it sets it up first or
 * puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/drop_staging.h"
#include "detached/linux/input.h"
#include "recording_app.h"
#include "x_server.h"

namespace detached {
namespace {

using Lines = std::vector<std::string>;

// A Context on the test's X server with the input state of an app thread;
// the test thread plays both sides.
class AppLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        inputInit();
        // These window states are not part of the Context, so a new Context does not clear them.
        // Left alone, sizes and buttons from an earlier test would show up in the state a later
        // one gets back.
        for (auto& w : s_window)
            w = WindowState{};
    }
    void TearDown() override {
        // Undoes SetUp in reverse order. The wake test has already dropped its context by then;
        // resetting an empty pointer does nothing.
        inputShutdown();
        context.reset();
    }

    EventQueue& queue() { return context->eventQueue; }

    // Posts a key without repeat and without characters, giving the key itself as its physical
    // place.
    void postKey(WindowHandle h, Key key, Modifier m, bool down) {
        queue().postKeyEvent(h, key, m, down, false, 0, 0, key);
    }

    // The recorder is emptied first, so the answer holds the lines of this one call. A call takes
    // one batch, so records may still be queued afterwards. The return value of
    // processWindowEvents is lost here; tests that check it call that function directly.
    Lines drain(WindowState& state, int timeoutMs = 0) {
        app.lines.clear();
        processWindowEvents(&app, state, timeoutMs);
        return app.lines;
    }

    std::unique_ptr<Context> context;
    test::RecordingApp app;
};

TEST_F(AppLoop, EachCallTakesOneBatchOfOneWindowAndReturnsItsState) {
    // A batch is a run of neighbouring records for one window. The windows 0, 1, 1, 0 make three
    // batches, not two: the last move stays behind those of window 1 instead of joining the first.
    queue().postMouseEvent(0, 5, 6, 0, 0, 0);
    queue().postMouseEvent(1, 7, 8, 0, 0, 0);
    queue().postMouseEvent(1, 9, 9, 0, 0, 0);
    queue().postMouseEvent(0, 1, 2, 0, 0, 0);

    struct Step {
        Lines lines;
        WindowHandle handle;
        int mouseX;
    };
    // The state is the one after the whole batch: the second step moves to 7 and then to 9, and
    // mouseX is 9.
    const Step steps[] = {
        {{"move 0 5,6 wheel 0.0,0.0 m=0"}, 0, 5},
        {{"move 1 7,8 wheel 0.0,0.0 m=0", "move 1 9,9 wheel 0.0,0.0 m=0"}, 1, 9},
        {{"move 0 1,2 wheel 0.0,0.0 m=0"}, 0, 1},
    };
    for (const Step& step : steps) {
        WindowState state;
        EXPECT_EQ(drain(state), step.lines);
        EXPECT_EQ(state.handle, step.handle);
        EXPECT_EQ(state.mouseX, step.mouseX);
    }
}

TEST_F(AppLoop, EmptyQueueWithoutWaitLeavesStateUntouched) {
    WindowState state;
    // A marker that a call with nothing to dispatch must not overwrite.
    state.width = 1234;
    EXPECT_FALSE(processWindowEvents(&app, state, 0));
    EXPECT_EQ(state.width, 1234u);
    EXPECT_TRUE(app.lines.empty());
}

TEST_F(AppLoop, CountersCountEachPassAndTheWaitsThatRanOut) {
    // The counters run on from test to test, so differences are compared and not totals.
    const LoopCounters before = loopCounters();
    WindowState state;
    processWindowEvents(&app, state, 0); // nothing there, no wait: a pass only
    queue().postMouseEvent(0, 1, 2, 0, 0, 0);
    processWindowEvents(&app, state, 1000); // woken by the record
    processWindowEvents(&app, state, 1);    // waited, nothing came
    const LoopCounters after = loopCounters();
    EXPECT_EQ(after.passes - before.passes, 3u);
    EXPECT_EQ(after.timeouts - before.timeouts, 1u);
}

TEST_F(AppLoop, ExitRecordEndsItsCallAndLeavesLaterRecordsQueued) {
    queue().postMouseEvent(0, 1, 1, 0, 0, 0);
    queue().postExitEvent();
    queue().postMouseEvent(0, 2, 2, 0, 0, 0);
    WindowState state;
    // The exit record belongs to no window, so it ends the window's batch.
    EXPECT_EQ(drain(state), Lines{"move 0 1,1 wheel 0.0,0.0 m=0"});
    // Called without drain to see the return value: true, though the app got no line. The move
    // posted after the exit record needs a third call.
    app.lines.clear();
    EXPECT_TRUE(processWindowEvents(&app, state, 0));
    EXPECT_TRUE(app.lines.empty());
    EXPECT_EQ(drain(state), Lines{"move 0 2,2 wheel 0.0,0.0 m=0"});
}

TEST_F(AppLoop, PollForOneWindowLeavesAnotherWindowsRecordInPlace) {
    queue().postMouseLeaveEvent(3);
    // Window 2 has nothing queued. Asking for it must not take out or drop the record of window 3,
    // which the next poll still finds.
    EXPECT_EQ(poll(2, 0), nullptr);
    // As a filter, kNoWindow accepts records of any window.
    Event* event = poll(kNoWindow, 0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->handle, 3);
    EXPECT_EQ(event->kind, EventKind::MouseLeave);
    // A polled record belongs to the caller, who gives it back with release.
    release(event);
}

TEST_F(AppLoop, RecordsForNoWindowAreDropped) {
    queue().postMouseEvent(kNoWindow, 1, 1, 0, 0, 0);
    queue().postKeyEvent(kNoWindow, Key::KeyA, 0, true, false, 'a', 'a', Key::KeyA);
    queue().postTextInputEvent(kNoWindow, "x", 1);
    // This filter would take a record of any window, so null shows that none of the three kinds
    // posted above can be polled.
    EXPECT_EQ(poll(kNoWindow, 0), nullptr);
}

// The wake carries no record (the audio thread calls it, which must not
// allocate): an unbounded wait ends with nothing to dispatch, a record
// posted after it still comes, and without a context nothing is woken.
TEST_F(AppLoop, WakeEventLoopEndsTheWaitWithoutARecordOnlyWhileAContextExists) {
    WindowState state;
    // The wake comes before the wait begins and has to be remembered. Were it lost, the call below
    // with -1 would block for good.
    wakeEventLoop();
    EXPECT_FALSE(processWindowEvents(&app, state, -1));
    EXPECT_TRUE(app.lines.empty());
    wakeEventLoop();
    queue().postMouseEvent(0, 4, 5, 0, 0, 0);
    EXPECT_EQ(drain(state), Lines{"move 0 4,5 wheel 0.0,0.0 m=0"});
    // The wake must not have left an empty record behind the move.
    EXPECT_EQ(poll(kNoWindow, 0), nullptr);

    context.reset();
    wakeEventLoop();
    EXPECT_EQ(poll(kNoWindow, 0), nullptr);
}

TEST_F(AppLoop, LosingFocusLetsGoOfHeldKeysWithTheirModifiers) {
    postKey(0, Key::LeftShift, kModShift, true);
    postKey(0, Key::KeyA, kModShift, true);
    WindowState state;
    drain(state);
    EXPECT_EQ(inputGetModifiersState(), kModShift);

    // Records made with new are handed over to the queue by post; the test does not free them.
    auto* focus = new FocusChangedEvent(0);
    focus->focused = 0;
    queue().post(focus);
    // The releases come before the focus line, so the app sees its keys go up while it still
    // counts as focused. Both still carry the held modifiers (m=30); the key None with m=0 then
    // reports that these are gone too.
    EXPECT_EQ(drain(state), (Lines{
                                "key 0 KeyA m=30 up ch=0 un=0 phys=None",
                                "key 0 LeftShift m=30 up ch=0 un=0 phys=None",
                                "key 0 None m=0 up ch=0 un=0 phys=None",
                                "char 0 n=1 b0=0 m=0",
                                "focus 0 0",
                            }));
    EXPECT_FALSE(inputGetKeyState(Key::KeyA, nullptr));
    EXPECT_EQ(inputGetModifiersState(), 0u);
}

TEST_F(AppLoop, RecordsUpdateTheWindowStateTheyBelongTo) {
    // The three records are for window 2 and so come out in one call. The create record brings a
    // whole state, the size record then replaces 640x480 by 800x600, and the button record adds
    // the pressed button.
    auto* create = new WindowCreateEvent(2);
    create->state.width = 640;
    create->state.height = 480;
    create->state.nativeWindowHandle = reinterpret_cast<void*>(0x42);
    create->state.userPointer = &app;
    queue().post(create);
    auto* size = new SizeMoveEvent(2);
    size->width = 800;
    size->height = 600;
    size->framebufferWidth = 1600;
    size->framebufferHeight = 1200;
    size->dpi = 192;
    size->x = 10;
    size->y = 20;
    queue().post(size);
    queue().postMouseEvent(2, 30, 40, 0, 0, MouseButton::Right, true, kModCtrl);

    WindowState state;
    EXPECT_EQ(drain(state), (Lines{
                                "create 2 640x480 border 3",
                                "sizemove 2 800x600 fb 1600x1200 at 10,20 dpi 192",
                                "button 2 30,40 b=3 down m=c",
                            }));
    EXPECT_EQ(state.handle, 2);
    EXPECT_EQ(state.framebufferWidth, 1600u);
    EXPECT_EQ(state.buttons[int(MouseButton::Right)], 1);
    EXPECT_EQ(state.userPointer, &app);
    EXPECT_EQ(inputGetMouseButtonState(MouseButton::Right), 1);

    // A destroyed window confirms to the main thread and loses its user pointer.
    queue().post(new WindowDestroyEvent(2));
    EXPECT_EQ(drain(state), Lines{"destroy 2"});
    EXPECT_EQ(state.nativeWindowHandle, nullptr);
    EXPECT_EQ(state.userPointer, nullptr);
    // The state has lost its user pointer by now, so the confirmation carries it along, and the
    // main thread can still tell whose window ended.
    DeleteConfirmationEvent* confirmation = pollDeleteNotification(0);
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->handle, 2u);
    EXPECT_EQ(confirmation->userPointer, &app);
    release(confirmation);
}

TEST_F(AppLoop, WaitForDeletionAppliesOtherConfirmationsOnTheWay) {
    // The owners serve as addresses to compare; nothing reads through them.
    int ownerA = 0, ownerB = 0;
    WindowHandle a = context->allocHandle();
    WindowHandle b = context->allocHandle();
    context->slot(a).userPointer = &ownerA;
    context->slot(b).userPointer = &ownerB;
    // The confirmation for a is queued ahead of the one for b. Waiting for b meets it first and
    // has to clear the slot of a as well, since the record is gone from the queue afterwards.
    notifyDeleted(a, &ownerA);
    notifyDeleted(b, &ownerB);
    waitDeleteConfirmation(b, &ownerB);
    EXPECT_EQ(context->slot(a).userPointer, nullptr);
    EXPECT_EQ(context->slot(b).userPointer, nullptr);
    // Nothing awaited: drains and returns at once.
    waitDeleteConfirmation(kNoWindow, nullptr);
    EXPECT_EQ(pollDeleteNotification(0), nullptr);
}

TEST_F(AppLoop, HandlePoolReusesFreedHandlesAndStopsAtThirtyTwo) {
    std::vector<WindowHandle> handles;
    for (int i = 0; i < kMaxWindows; ++i)
        handles.push_back(context->allocHandle());
    EXPECT_EQ(handles.front(), 0);
    EXPECT_EQ(handles.back(), 31);
    // With handles 0 to 31 given out, a further request answers kNoWindow and leaves the pool as
    // it was.
    EXPECT_EQ(context->allocHandle(), kNoWindow);
    context->freeHandle(5);
    EXPECT_FALSE(context->isLive(5));
    EXPECT_TRUE(context->isLive(31));
    EXPECT_EQ(context->allocHandle(), 5);
    context->freeHandle(5);
    context->freeHandle(5);  // a second free changes nothing
    // One handle is free, so 31 are live. A count lowered by both frees would say 30.
    EXPECT_EQ(context->liveWindowCount(), kMaxWindows - 1);
}

TEST(InputState, CharacterRingDropsTheOldestEntriesWhenFull) {
    // One-byte characters still fill 4-byte entries; a full ring must keep
    // the newest of them rather than wrap round to empty.
    inputInit();
    // The values 0 to 69 go in. With room for 62, the values 0 to 7 are pushed out and 8 is the
    // oldest one left.
    for (int i = 0; i < 70; ++i) {
        uint8_t c = uint8_t(i);
        inputChar(1, &c);
    }
    // 252 bytes with one kept free hold 62 entries; the first 8 went.
    const uint8_t* first = inputGetChar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 8);
    // Starts at one because the read above has already taken an entry.
    int remaining = 1;
    while (inputGetChar())
        ++remaining;
    EXPECT_EQ(remaining, 62);
    inputShutdown();
}

TEST(InputState, MouseValuesAreNormalisedAndClearedOnRead) {
    inputInit();
    inputSetMouseResolution(200, 100);
    // The position is divided by the resolution: 50 / 200 and 25 / 100 both give 0.25. Wheel
    // values are divided by 120, so 240 reads as 2 and -120 as -1.
    inputSetMousePos(50, 25, 240, -120);
    float values[4];
    inputGetMouse(values);
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
    EXPECT_FLOAT_EQ(values[2], 2.0f);
    EXPECT_FLOAT_EQ(values[3], -1.0f);
    // The first read used the values up, so a second one without new input gives zero.
    inputGetMouse(values);
    EXPECT_EQ(values[0], 0.0f);
    inputShutdown();
}

TEST(DropStaging, EntriesOfOneNameComeBackInStagingOrder) {
    const uint8_t first[] = {1, 2};
    const uint8_t second[] = {3};
    stageDropFileBytes("a.wav", first, sizeof(first));
    stageDropFileBytes("a.wav", second, sizeof(second));
    std::vector<uint8_t> out;
    ASSERT_TRUE(takeDropFileBytes("a.wav", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2}));
    // The vector still holds the first entry here; a take replaces its contents and does not
    // append.
    ASSERT_TRUE(takeDropFileBytes("a.wav", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{3}));
    // A failed take must leave the caller's vector alone, which the 9 shows.
    out = {9};
    EXPECT_FALSE(takeDropFileBytes("a.wav", out));
    EXPECT_EQ(out, (std::vector<uint8_t>{9}));
}

TEST(Keys, NamesAndAsciiCharacters) {
    struct Case {
        Key key;
        uint8_t modifiers;
        const char* name;
        char ascii;
    };
    // Shift turns letters into capitals but leaves digits as they are: Key7 with Shift still gives
    // '7'. Return gives 10, a line feed, and 0 stands for a key without a character.
    const Case cases[] = {
        {Key::KeyA, kModLeftShift, "KeyA", 'A'}, {Key::KeyZ, 0, "KeyZ", 'z'},
        {Key::Return, 0, "Return", 10},          {Key::F1, 0, "F1", 0},
        {Key::Key7, kModShift, "Key7", '7'},     {Key::Backspace, 0, "Backspace", 8},
        {Key::GamepadGuide, 0, "GamepadGuide", 0}, {Key::RightSuper, 0, "RightSuper", 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(getName(c.key), c.name);
        EXPECT_EQ(keyToAscii(c.key, c.modifiers), c.ascii) << c.name;
    }
    // The count is one past the last key. Its name is an empty string, not null, so callers can
    // print the result unchecked.
    EXPECT_STREQ(getName(Key(kKeyCount)), "");
}

TEST(InitialWindowSize, NegativeValuesStoreZeroAndKeepTheDefault) {
    int width = 1280, height = 720;
    // The width of 800 is valid, yet neither value is handed out: a zero on one side keeps both
    // defaults.
    setInitialWindowSize(800, -5);
    getInitialWindowSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    setInitialWindowSize(800, 600);
    getInitialWindowSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The setting outlives the test, and zeros make later readers keep their own defaults.
    setInitialWindowSize(0, 0);
}

} // namespace
} // namespace detached
