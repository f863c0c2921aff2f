#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/drop_staging.h"
#include "detached/linux/input.h"
#include "client_message.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 200, kHeight = 100;
constexpr int kLeft = (1280 - kWidth) / 2, kTop = (1024 - kHeight) / 2;

// A drag source client of its own: it owns the drag selection, talks the
// protocol to our window and answers the request for the file list.
class DragSource {
public:
    explicit DragSource(const char* displayName) : display(XOpenDisplay(displayName)) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        XSync(display, False);
    }
    ~DragSource() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    void send(Window target, const char* type, long l1, long l2, long l3, long l4) {
        test::sendClientMessage(display, target, type, window, l1, l2, l3, l4);
        XSync(display, False);
    }
    void enter(Window target, Atom offered) { send(target, "XdndEnter", 5L << 24, long(offered), 0, 0); }
    void position(Window target, int rootX, int rootY) {
        send(target, "XdndPosition", 0, (long(rootX) << 16) | rootY, CurrentTime, long(atom("XdndActionCopy")));
    }

    // Answers requests for the file list and collects the target's replies.
    void serve() {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
            if (event.type == ClientMessage) {
                char* name = XGetAtomName(display, event.xclient.message_type);
                replies.push_back(std::string(name) + " " + std::to_string(event.xclient.data.l[1] & 1));
                XFree(name);
            }
        }
        XSync(display, False);
    }

    std::string uriList;
    Lines replies;

private:
    void answer(const XSelectionRequestEvent& request) {
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.time = request.time;
        notify.xselection.property = 0;
        if (request.target == atom("text/uri-list")) {
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
            notify.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &notify);
    }

    Display* display;
    Window window;
};

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        source = std::make_unique<DragSource>(test::XServer::shared().display());
        source->uriList = "file:///tmp/kick%20one.wav\r\nfile:///tmp/snare.wav\r\n";
        inputInit();
        handle = context->openWindow(kWidth, kHeight, nullptr);
        target = Window(context->getWindow(handle));
        settle();
        drain();
    }
    void TearDown() override {
        setAllowedDropEffect(DropEffect::None);
        inputShutdown();
        source.reset();
        context.reset();
    }

    // Lets both clients answer each other until nothing more moves.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            source->serve();
            context->syncAndPumpXEvents();
        }
    }
    Lines drain() {
        WindowState state;
        return app.takeQueued(state);
    }

    std::unique_ptr<Context> context;
    std::unique_ptr<DragSource> source;
    WindowHandle handle = kNoWindow;
    Window target = 0;
    test::RecordingApp app;
};

TEST_F(FileDrop, DroppedFilesReachTheAppThreadWithTheirPosition) {
    setAllowedDropEffect(DropEffect::Copy);
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 10, kTop + 20);
    settle();
    source->position(target, kLeft + 15, kTop + 25);
    settle();
    source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    settle();
    EXPECT_EQ(drain(), (Lines{
                           "dragenter 0 10,20 /tmp/kick one.wav /tmp/snare.wav",
                           "dragover 0 15,25",
                           "drop 0 15,25 /tmp/kick one.wav /tmp/snare.wav",
                           "dragleave 0",
                       }));
    EXPECT_EQ(source->replies, (Lines{"XdndStatus 1", "XdndStatus 1", "XdndFinished 1"}));
}

TEST_F(FileDrop, DropIsRefusedWhileTheAppAllowsNoEffect) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 10, kTop + 20);
    settle();
    source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    settle();
    EXPECT_EQ(drain(), Lines{"dragenter 0 10,20 /tmp/kick one.wav /tmp/snare.wav"});
    EXPECT_EQ(source->replies, (Lines{"XdndStatus 0", "XdndFinished 0"}));
}

TEST_F(FileDrop, DragThatLeavesDropsNothing) {
    setAllowedDropEffect(DropEffect::Copy);
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 1, kTop + 2);
    settle();
    source->send(target, "XdndLeave", 0, 0, 0, 0);
    settle();
    EXPECT_EQ(drain(), (Lines{"dragenter 0 1,2 /tmp/kick one.wav /tmp/snare.wav", "dragleave 0"}));
}

TEST_F(FileDrop, DragWithoutFilesIsNotAccepted) {
    setAllowedDropEffect(DropEffect::Copy);
    source->enter(target, source->atom("text/plain"));
    settle();
    source->position(target, kLeft + 1, kTop + 2);
    settle();
    EXPECT_EQ(drain(), Lines{});
    EXPECT_EQ(source->replies, Lines{"XdndStatus 0"});
}

} // namespace
} // namespace detached
