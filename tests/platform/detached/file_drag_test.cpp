#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/xdnd_source.h"
#include "detached/linux/xi_pointer.h"
#include "recording_app.h"
#include "x_server.h"
#include "xdnd_drag_source.h"
#include "xdnd_drop_target.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 200, kHeight = 150;
constexpr int kLeft = (1280 - kWidth) / 2, kTop = (1024 - kHeight) / 2;
constexpr int kTargetLeft = 40, kTargetTop = 50;

class FileDrag : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        target = std::make_unique<test::DropTarget>(test::XServer::shared().display(), kTargetLeft, kTargetTop);
        user = XOpenDisplay(test::XServer::shared().display());
        inputInit();
        handle = context->openWindow(kWidth, kHeight, nullptr);
        settle();
        moveTo(kLeft + 10, kTop + 20);
        settle();
        drain();
    }
    void TearDown() override {
        moveTo(0, 0);
        XSync(user, False);
        inputShutdown();
        context.reset();
        target.reset();
        XCloseDisplay(user);
    }

    void moveTo(int x, int y) { XTestFakeMotionEvent(user, 0, x, y, CurrentTime); }
    void tapKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(user, key);
        XTestFakeKeyEvent(user, code, True, CurrentTime);
        XTestFakeKeyEvent(user, code, False, CurrentTime);
    }
    // The ends of drags among what the app thread heard, in order.
    static Lines endsIn(const Lines& heard) {
        Lines ends;
        for (const std::string& line : heard)
            if (line.rfind("drag ", 0) == 0) ends.push_back(line);
        return ends;
    }
    Lines endsHeard() { return endsIn(drain()); }
    void button(bool down) { XTestFakeButtonEvent(user, 1, down, CurrentTime); }
    // Lets our side, the fake user and the target answer each other.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            XSync(user, False);
            context->mainQueue.runPending();
            context->syncAndPumpXEvents();
            target->serve();
        }
    }
    Lines drain() {
        WindowState state;
        return app.takeQueued(state);
    }
    // Presses in our window and asks for a drag there, as a widget asks once
    // the app thread has the press; what the app thread heard up to then.
    Lines pressAndAsk(const std::vector<std::string>& paths, uint32_t drag) {
        button(true);
        settle();
        Lines heard = drain();
        EXPECT_TRUE(startFileDrag(paths, drag));
        return heard;
    }
    // With the button held in our window, drags to the target's window.
    void dragToTarget() {
        moveTo(kLeft + 15, kTop + 20);
        settle();
        moveTo(kTargetLeft + 5, kTargetTop + 6);
        settle();
        moveTo(kTargetLeft + 7, kTargetTop + 6);
        settle();
    }

    void expectFilesDroppedOnTheWindowUnderTheRelease() {
        EXPECT_EQ(pressAndAsk({"/tmp/kick one.wav", "/tmp/snare.wav"}, 1),
                  (Lines{"move 0 10,20 wheel 0.0,0.0 m=0", "button 0 10,20 b=1 down m=0"}));
        dragToTarget();
        // The drag holds the button from its first movement on.
        EXPECT_EQ(drain(), (Lines{"move 0 15,20 wheel 0.0,0.0 m=0", "button 0 15,20 b=1 up m=0"}));
        button(false);
        settle();
        EXPECT_EQ(target->messages, (Lines{"XdndEnter v5 text/uri-list", "XdndPosition 45,56 XdndActionCopy",
                                           "XdndPosition 47,56 XdndActionCopy", "XdndDrop"}));
        EXPECT_EQ(target->uriList, "file:///tmp/kick%20one.wav\r\nfile:///tmp/snare.wav\r\n");
        EXPECT_TRUE(context->dragSource.isIdle());
        // Nothing of the drag reached the app thread after it began but its
        // end; once it lets go, the pointer is known to be outside.
        EXPECT_EQ(drain(), (Lines{"leave 0", "drag 1 ended in 0"}));
    }

    std::unique_ptr<Context> context;
    std::unique_ptr<test::DropTarget> target;
    Display* user = nullptr;
    WindowHandle handle = kNoWindow;
    test::RecordingApp app;
};

TEST_F(FileDrag, FilesAreDroppedOnTheWindowUnderTheRelease) {
    expectFilesDroppedOnTheWindowUnderTheRelease();
}

// The same drag where the server offers only the core pointer events.
class CoreFileDrag : public FileDrag {
protected:
    void SetUp() override {
        XiPointer::setAllowed(false);
        FileDrag::SetUp();
    }
    void TearDown() override {
        FileDrag::TearDown();
        XiPointer::setAllowed(true);
    }
};

TEST_F(CoreFileDrag, FilesAreDroppedOnTheWindowUnderTheRelease) {
    expectFilesDroppedOnTheWindowUnderTheRelease();
}

TEST_F(FileDrag, PositionsWaitForTheTargetsAnswerAndSoDoesTheDrop) {
    pressAndAsk({"/tmp/a.wav"}, 1);
    settle();
    moveTo(kLeft + 15, kTop + 20);
    settle();
    // Moves and the release all come before the target answers: the ones
    // in between are never sent, and the drop waits for the answer to where
    // the button went up.
    for (int dx : {5, 7, 9}) {
        moveTo(kTargetLeft + dx, kTargetTop + 6);
        XSync(user, False);
        context->syncAndPumpXEvents();
    }
    button(false);
    XSync(user, False);
    context->syncAndPumpXEvents();
    settle();
    settle();
    EXPECT_EQ(target->messages, (Lines{"XdndEnter v5 text/uri-list", "XdndPosition 45,56 XdndActionCopy",
                                       "XdndPosition 49,56 XdndActionCopy", "XdndDrop"}));
    EXPECT_EQ(target->uriList, "file:///tmp/a.wav\r\n");
    EXPECT_TRUE(context->dragSource.isIdle());
}

TEST_F(FileDrag, ReleaseOverAWindowThatRefusesLeavesIt) {
    target->accept = false;
    pressAndAsk({"/tmp/a.wav"}, 1);
    dragToTarget();
    button(false);
    settle();
    EXPECT_EQ(target->messages.back(), "XdndLeave");
    EXPECT_EQ(target->uriList, "");
    EXPECT_TRUE(context->dragSource.isIdle());
}

TEST_F(FileDrag, OneDragAtATimeAndAClickWithoutMovementDropsTheRequest) {
    pressAndAsk({"/tmp/a.wav"}, 1);
    settle();
    EXPECT_TRUE(context->dragSource.isPending());
    EXPECT_FALSE(context->dragSource.request({"/tmp/b.wav"}, 2));
    EXPECT_FALSE(context->dragSource.request({}, 3));
    button(false);
    settle();
    EXPECT_TRUE(context->dragSource.isIdle());
    EXPECT_TRUE(target->messages.empty());
}

// However a drag ends, the app thread hears it once, with the id it gave
// the drag: so the program knows a later drag into its windows is not its
// own. A target that never finishes the drop loses the drag at the next
// click, the next drag of ours or the next drag of another program's.
TEST_F(FileDrag, EachDragEndsOnceHoweverItEnds) {
    const ::Window window = ::Window(context->getWindow(handle));
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> end;
        Lines targetHeardLast;
    };
    // The button goes up over the target, then a click in our window.
    const std::function<void()> releaseThenClick = [&] {
        button(false);
        settle();
        moveTo(kLeft + 10, kTop + 20);
        button(true);
        button(false);
    };
    const Case cases[] = {
        {"dropped and finished", [] {}, [&] { button(false); }, {"XdndDrop"}},
        {"refused", [&] { target->accept = false; }, [&] { button(false); }, {"XdndLeave"}},
        {"called off by Escape", [] {},
         [&] {
             tapKey(XK_Escape);
             settle();
             button(false);
         },
         {"XdndLeave"}},
        {"never finished, then a click", [&] { target->finishes = false; }, releaseThenClick, {"XdndDrop"}},
        {"never answered, then a click", [&] { target->answers = false; }, releaseThenClick, {"XdndLeave"}},
        {"never finished, then another program's drag", [&] { target->finishes = false; },
         [&] {
             button(false);
             settle();
             test::DragSource other(test::XServer::shared().display());
             other.enter(window, other.atom("text/uri-list"));
             settle();
             other.send(window, "XdndLeave", 0, 0, 0, 0);
         },
         {"XdndDrop"}},
    };
    uint32_t drag = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target = std::make_unique<test::DropTarget>(test::XServer::shared().display(), kTargetLeft, kTargetTop);
        c.setUp();
        moveTo(kLeft + 10, kTop + 20);
        settle();
        drain();
        pressAndAsk({"/tmp/a.wav"}, ++drag);
        dragToTarget();
        EXPECT_EQ(endsHeard(), Lines{}) << "the drag runs";
        c.end();
        settle();
        EXPECT_EQ(endsHeard(), Lines{"drag " + std::to_string(drag) + " ended in 0"});
        EXPECT_TRUE(context->dragSource.isIdle());
        // The drag let go of the pointer and the keyboard: another program
        // may take them.
        const ::Window root = DefaultRootWindow(user);
        EXPECT_EQ(XGrabPointer(user, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime),
                  GrabSuccess);
        EXPECT_EQ(XGrabKeyboard(user, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        XUngrabPointer(user, CurrentTime);
        XUngrabKeyboard(user, CurrentTime);
        ASSERT_FALSE(target->messages.empty());
        EXPECT_EQ(target->messages.back(), c.targetHeardLast.back());
    }
}

// The next drag, asked for while the last drop still waits for its target:
// its press ends the old one, the new one waits for the pointer to move;
// one the source cannot take ends at once.
TEST_F(FileDrag, TheNextDragEndsADropItsTargetNeverFinished) {
    target->finishes = false;
    pressAndAsk({"/tmp/a.wav"}, 1);
    dragToTarget();
    button(false);
    settle();
    EXPECT_EQ(endsHeard(), Lines{});
    target->finishes = true;
    target->messages.clear();
    moveTo(kLeft + 10, kTop + 20);
    settle();
    EXPECT_EQ(endsIn(pressAndAsk({"/tmp/b.wav"}, 2)), Lines{"drag 1 ended in 0"});
    settle();
    EXPECT_TRUE(context->dragSource.isPending());
    EXPECT_FALSE(context->dragSource.request({"/tmp/c.wav"}, 3));
    settle();
    EXPECT_EQ(endsHeard(), Lines{"drag 3 ended in 0"}) << "refused, it ends at once";
    EXPECT_TRUE(context->dragSource.isPending()) << "the waiting drag keeps its place";
    dragToTarget();
    button(false);
    settle();
    EXPECT_EQ(target->uriList, "file:///tmp/b.wav\r\n");
    EXPECT_EQ(endsHeard(), Lines{"drag 2 ended in 0"});
}

// The app thread, behind, asks for a drag only once the main thread has
// seen the press that started it end, and maybe the next press: the drag
// ends at once, unbegun, and the next press and move drag nothing.
TEST_F(FileDrag, ADragAskedForInAPressThatIsOverEndsAtOnce) {
    struct Case {
        const char* name;
        bool pressedAgain;
    };
    const Case cases[] = {{"released", false}, {"released and pressed again", true}};
    uint32_t drag = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(kLeft + 10, kTop + 20);
        button(true);
        settle();
        drain();
        button(false);
        if (c.pressedAgain) button(true);
        // The app thread has not taken what followed its press.
        settle();
        ASSERT_TRUE(startFileDrag({"/tmp/a.wav"}, ++drag));
        settle();
        EXPECT_EQ(endsHeard(), Lines{"drag " + std::to_string(drag) + " ended in 0"});
        EXPECT_TRUE(context->dragSource.isIdle());
        if (!c.pressedAgain) button(true);
        dragToTarget();
        button(false);
        settle();
        EXPECT_EQ(target->messages, Lines{}) << "nothing is dragged";
        drain();
    }
}

TEST(FileDragUris, PathsAreEscapedFileUris) {
    EXPECT_EQ(XdndSource::uriListOf({"/a b/c%d#e", "/\xc3\xa9t\xc3\xa9"}),
              "file:///a%20b/c%25d%23e\r\nfile:///%C3%A9t%C3%A9\r\n");
    EXPECT_EQ(XdndSource::uriListOf({}), "");
}

} // namespace
} // namespace detached
