#include <gtest/gtest.h>

#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/xdnd_source.h"
#include "detached/linux/xi_pointer.h"
#include "client_message.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 200, kHeight = 150;
constexpr int kLeft = (1280 - kWidth) / 2, kTop = (1024 - kHeight) / 2;
constexpr int kTargetLeft = 40, kTargetTop = 50;

// A drop target client of its own: a window that speaks the protocol,
// accepts what is offered, fetches the file list on the drop and says when
// it has it.
class DropTarget {
public:
    explicit DropTarget(const char* displayName) : display(XOpenDisplay(displayName)) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), kTargetLeft, kTargetTop, 100, 100, 0, 0,
                                     0);
        Atom version = 5;
        XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~DropTarget() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    std::string name(Atom a) {
        char* text = XGetAtomName(display, a);
        std::string copy = text ? text : "";
        XFree(text);
        return copy;
    }

    void serve() {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage)
                message(event.xclient);
            if (event.type == SelectionNotify)
                arrived(event.xselection);
        }
        XSync(display, False);
    }

    Lines messages;
    std::string uriList;
    bool accept = true;

private:
    void reply(const char* type, long l1, long l2, long l3, long l4) {
        test::sendClientMessage(display, source, type, window, l1, l2, l3, l4);
    }
    void message(const XClientMessageEvent& m) {
        std::string type = name(m.message_type);
        source = Window(m.data.l[0]);
        if (type == "XdndEnter") {
            messages.push_back(type + " v" + std::to_string(m.data.l[1] >> 24) + " " + name(Atom(m.data.l[2])));
        } else if (type == "XdndPosition") {
            int x = int(m.data.l[2] >> 16), y = int(m.data.l[2] & 0xFFFF);
            messages.push_back(type + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                               name(Atom(m.data.l[4])));
            reply("XdndStatus", accept ? 1 : 0, 0, 0, accept ? long(atom("XdndActionCopy")) : 0);
        } else if (type == "XdndDrop") {
            messages.push_back(type);
            XConvertSelection(display, atom("XdndSelection"), atom("text/uri-list"), atom("DROPPED"), window,
                              Time(m.data.l[2]));
        } else {
            messages.push_back(type);
        }
    }
    void arrived(const XSelectionEvent& e) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (e.property)
            XGetWindowProperty(display, window, e.property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                               &count, &after, &data);
        uriList.assign(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        reply("XdndFinished", 1, long(atom("XdndActionCopy")), 0, 0);
    }

    Display* display;
    Window window;
    Window source = 0;
};

class FileDrag : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        target = std::make_unique<DropTarget>(test::XServer::shared().display());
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
    // Presses in our window and drags to the target's window.
    void dragToTarget() {
        button(true);
        settle();
        moveTo(kLeft + 15, kTop + 20);
        settle();
        moveTo(kTargetLeft + 5, kTargetTop + 6);
        settle();
        moveTo(kTargetLeft + 7, kTargetTop + 6);
        settle();
    }

    void expectFilesDroppedOnTheWindowUnderTheRelease() {
        ASSERT_TRUE(startFileDrag({"/tmp/kick one.wav", "/tmp/snare.wav"}));
        dragToTarget();
        // The drag holds the button from its first movement on.
        EXPECT_EQ(drain(), (Lines{"move 0 10,20 wheel 0.0,0.0 m=0", "button 0 10,20 b=1 down m=0",
                                  "move 0 15,20 wheel 0.0,0.0 m=0", "button 0 15,20 b=1 up m=0"}));
        button(false);
        settle();
        EXPECT_EQ(target->messages, (Lines{"XdndEnter v5 text/uri-list", "XdndPosition 45,56 XdndActionCopy",
                                           "XdndPosition 47,56 XdndActionCopy", "XdndDrop"}));
        EXPECT_EQ(target->uriList, "file:///tmp/kick%20one.wav\r\nfile:///tmp/snare.wav\r\n");
        EXPECT_TRUE(context->dragSource.isIdle());
        // Nothing of the drag reached the app thread after it began; once it
        // lets go, the pointer is known to be outside.
        EXPECT_EQ(drain(), Lines{"leave 0"});
    }

    std::unique_ptr<Context> context;
    std::unique_ptr<DropTarget> target;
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
    ASSERT_TRUE(startFileDrag({"/tmp/a.wav"}));
    settle();
    button(true);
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
    ASSERT_TRUE(startFileDrag({"/tmp/a.wav"}));
    dragToTarget();
    button(false);
    settle();
    EXPECT_EQ(target->messages.back(), "XdndLeave");
    EXPECT_EQ(target->uriList, "");
    EXPECT_TRUE(context->dragSource.isIdle());
}

TEST_F(FileDrag, OneDragAtATimeAndAClickWithoutMovementDropsTheRequest) {
    ASSERT_TRUE(startFileDrag({"/tmp/a.wav"}));
    settle();
    EXPECT_TRUE(context->dragSource.isPending());
    EXPECT_FALSE(context->dragSource.request({"/tmp/b.wav"}));
    EXPECT_FALSE(context->dragSource.request({}));
    button(true);
    button(false);
    settle();
    EXPECT_TRUE(context->dragSource.isIdle());
    EXPECT_TRUE(target->messages.empty());
}

TEST(FileDragUris, PathsAreEscapedFileUris) {
    EXPECT_EQ(XdndSource::uriListOf({"/a b/c%d#e", "/\xc3\xa9t\xc3\xa9"}),
              "file:///a%20b/c%25d%23e\r\nfile:///%C3%A9t%C3%A9\r\n");
    EXPECT_EQ(XdndSource::uriListOf({}), "");
}

} // namespace
} // namespace detached
