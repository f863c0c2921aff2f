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
        heard.clear();
    }
    void TearDown() override {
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
        Lines taken = app.takeQueued(state);
        heard.insert(heard.end(), taken.begin(), taken.end());
        return heard;
    }
    // As the app thread after a frame: takes the records, answers with the
    // effect its widgets gave, and lets the source hear it.
    void frame(DropEffect effect) {
        drain();
        answerDragAfterFrame(effect);
        context->runOnce();
        settle();
    }

    Lines heard;

    std::unique_ptr<Context> context;
    std::unique_ptr<DragSource> source;
    WindowHandle handle = kNoWindow;
    Window target = 0;
    test::RecordingApp app;
};

TEST_F(FileDrop, DroppedFilesReachTheAppThreadWithTheirPosition) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 10, kTop + 20);
    settle();
    frame(DropEffect::Copy);
    source->position(target, kLeft + 15, kTop + 25);
    settle();
    frame(DropEffect::Copy);
    source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    settle();
    frame(DropEffect::Copy);
    EXPECT_EQ(heard, (Lines{
                         "dragenter 0 10,20 /tmp/kick one.wav /tmp/snare.wav",
                         "dragover 0 10,20",
                         "dragover 0 15,25",
                         "drop 0 15,25 /tmp/kick one.wav /tmp/snare.wav",
                         "dragleave 0",
                     }));
    EXPECT_EQ(source->replies, (Lines{"XdndStatus 1 XdndActionCopy", "XdndStatus 1 XdndActionCopy",
                                      "XdndFinished 1 XdndActionCopy"}));
}

// Each answer is the effect of the frame after the record it answers: a
// position over a widget that takes nothing is refused, the next one over
// one that would move is accepted as a copy (the source must not delete
// what it dragged), and a drop the widget found it could not take after
// all is finished as refused.
TEST_F(FileDrop, EachAnswerCarriesTheEffectOfTheFrameAfterItsRecord) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 10, kTop + 20);
    settle();
    EXPECT_EQ(source->replies, Lines{}) << "no answer before the app thread has seen the position";
    frame(DropEffect::None);
    source->position(target, kLeft + 12, kTop + 20);
    settle();
    frame(DropEffect::Move);
    source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    settle();
    frame(DropEffect::None);
    EXPECT_EQ(source->replies,
              (Lines{"XdndStatus 0 None", "XdndStatus 1 XdndActionCopy", "XdndFinished 0 None"}));
}

// A frame that took no new drag record answers nothing more: the source
// hears one answer a position, however often the app draws.
TEST_F(FileDrop, FramesWithoutADragRecordAnswerNothing) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 10, kTop + 20);
    settle();
    frame(DropEffect::Copy);
    frame(DropEffect::Copy);
    frame(DropEffect::None);
    EXPECT_EQ(source->replies, Lines{"XdndStatus 1 XdndActionCopy"});
}

TEST_F(FileDrop, DragThatLeavesDropsNothing) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->position(target, kLeft + 1, kTop + 2);
    settle();
    frame(DropEffect::Copy);
    source->send(target, "XdndLeave", 0, 0, 0, 0);
    settle();
    frame(DropEffect::Copy);
    EXPECT_EQ(heard, (Lines{"dragenter 0 1,2 /tmp/kick one.wav /tmp/snare.wav", "dragover 0 1,2", "dragleave 0"}));
    EXPECT_EQ(source->replies, Lines{"XdndStatus 1 XdndActionCopy"});
}

TEST_F(FileDrop, DragWithoutFilesIsNotAccepted) {
    source->enter(target, source->atom("text/plain"));
    settle();
    source->position(target, kLeft + 1, kTop + 2);
    settle();
    frame(DropEffect::Copy);
    EXPECT_EQ(heard, Lines{});
    EXPECT_EQ(source->replies, Lines{"XdndStatus 0 None"});
}

} // namespace
} // namespace detached
