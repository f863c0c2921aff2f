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
#include "xdnd_drag_source.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 200, kHeight = 100;
constexpr int kLeft = (1280 - kWidth) / 2, kTop = (1024 - kHeight) / 2;

using test::DragSource;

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
