#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/drop_staging.h"
#include "detached/linux/input.h"
#include "client_message.h"
#include "recording_app.h"
#include "selection_source.h"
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
    // Runs both sides until the condition holds; false if it never does
    // (a bound only a fault reaches).
    template <typename Condition> bool waitFor(Condition condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            source->serve();
            context->runOnce();
            pollfd connection{ConnectionNumber(context->getDisplay()), POLLIN, 0};
            ::poll(&connection, 1, 10);
        }
        return true;
    }
    // Waits without running our side, for what the other clients do meanwhile.
    template <typename Condition> static bool waitAlone(Condition condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            ::poll(nullptr, 0, 5);
        }
        return true;
    }
    // A drag entered, moved once over the window and dropped, its list from
    // whoever owns the drag's selection; true once the source heard the
    // drop's end. Frames go on meanwhile, each answering what it took.
    bool dropAndWaitForItsEnd() {
        source->replies.clear();
        heard.clear();
        source->enter(target, source->atom("text/uri-list"));
        source->position(target, kLeft + 10, kTop + 20);
        source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        return waitFor([&] {
            drain();
            answerDragAfterFrame(DropEffect::Copy);
            return std::find_if(source->replies.begin(), source->replies.end(), [](const std::string& reply) {
                       return reply.rfind("XdndFinished", 0) == 0;
                   }) != source->replies.end();
        });
    }
    bool heardLine(const std::string& line) { return std::find(heard.begin(), heard.end(), line) != heard.end(); }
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

// The list is asked for as of the time the drag's messages carry: its
// first position's, or its drop's when no position came; later positions
// ask nothing more.
TEST_F(FileDrop, TheListIsAskedForAsOfTheDragsOwnTime) {
    source->enter(target, source->atom("text/uri-list"));
    settle();
    EXPECT_EQ(source->requestTimes, std::vector<Time>{}) << "asked before the drag said when";
    source->position(target, kLeft + 10, kTop + 20, 123456);
    settle();
    frame(DropEffect::Copy);
    source->position(target, kLeft + 12, kTop + 20, 123470);
    settle();
    frame(DropEffect::Copy);
    source->send(target, "XdndDrop", 0, 123480, 0, 0);
    settle();
    frame(DropEffect::Copy);
    EXPECT_EQ(source->requestTimes, std::vector<Time>{123456});
    EXPECT_EQ(source->replies.back(), "XdndFinished 1 XdndActionCopy");

    source->requestTimes.clear();
    source->enter(target, source->atom("text/uri-list"));
    settle();
    source->send(target, "XdndDrop", 0, 123500, 0, 0);
    settle();
    frame(DropEffect::Copy);
    EXPECT_EQ(source->requestTimes, std::vector<Time>{123500});
    EXPECT_EQ(source->replies.back(), "XdndFinished 1 XdndActionCopy");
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

// A file list of `count` files under /tmp/list, one CR LF line each.
std::string fileList(int count, Lines* paths) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += "file:///tmp/list/take-" + std::to_string(i) + ".wav\r\n";
        paths->push_back("/tmp/list/take-" + std::to_string(i) + ".wav");
    }
    return list;
}

// Another client owns the drag's selection and sends the list as a real
// source may: at once, in appended pieces, by INCR, cut, or never. The
// drop gets every path of a list read whole and nothing otherwise, and the
// source always hears the drop's end.
TEST_F(FileDrop, TheListArrivesWholeOrTheDropIsRefused) {
    struct Case {
        const char* name;
        test::Answer answer;
        std::string list;
        Lines paths;          // what the drop carries
        bool accepted;        // whether it is dropped at all
        std::string refusal = {};  // else what the app thread is told
    };
    std::vector<Case> cases;
    cases.push_back({"one file", test::Answer::AtOnce, "file:///tmp/one.wav\r\n", {"/tmp/one.wav"}, true});
    Case hundred{"100 files", test::Answer::AtOnce, "", {}, true};
    hundred.list = fileList(100, &hundred.paths);
    cases.push_back(hundred);
    // GTK sends such a list by INCR.
    Case sixThousand{"6,000 files by INCR", test::Answer::Incr, "", {}, true};
    sixThousand.list = fileList(6000, &sixThousand.paths);
    cases.push_back(sixThousand);
    // Past 4 MiB of comments in appended pieces: the last line is a whole
    // name, never a cut one.
    std::string commented;
    while (commented.size() < (size_t(4) << 20))
        commented += "# " + std::string(97, 'c') + "\r\n";
    cases.push_back({"appended past 4 MiB", test::Answer::InPieces, commented + "file:///tmp/secret-not-this.txt\r\n",
                     {"/tmp/secret-not-this.txt"}, true});
    // A list that came whole names its last file with or without the end.
    cases.push_back({"a last line without its end", test::Answer::AtOnce, "file:///tmp/a.wav\r\nfile:///tmp/last",
                     {"/tmp/a.wav", "/tmp/last"}, true});
    cases.push_back({"a list past the bound", test::Answer::Incr, std::string(XdndTarget::kMaxListBytes + 1, '#'), {},
                     false, "Nothing was copied: the list of files is too long."});
    cases.push_back({"a source that never sends it", test::Answer::Never, "file:///tmp/one.wav\r\n", {}, false,
                     "Nothing was copied: the list of files stopped coming."});

    setAllowedDropEffect(DropEffect::Copy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the silent source waits its idle time out; a live one is
        // never cut, however loaded the machine.
        context->setSelectionIdleTimeout(c.answer == test::Answer::Never ? std::chrono::milliseconds(300)
                                                                         : SelectionReader::kIdleTimeout);
        test::SelectionSource owner(test::XServer::shared().display(), "XdndSelection", c.answer, c.list,
                                    "text/uri-list");
        ASSERT_TRUE(dropAndWaitForItsEnd()) << "the source never heard the drop's end";
        EXPECT_EQ(source->replies.back(), c.accepted && !c.paths.empty() ? "XdndFinished 1 XdndActionCopy" : "XdndFinished 0 None");
        const Lines lines = drain();
        const auto drop = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.rfind("drop ", 0) == 0; });
        if (!c.accepted) {
            EXPECT_EQ(drop, lines.end());
            EXPECT_TRUE(heardLine("refused 0 10,20 " + c.refusal)) << "the app thread hears why";
            continue;
        }
        ASSERT_NE(drop, lines.end());
        EXPECT_EQ(drop->substr(0, 12), "drop 0 10,20");
        EXPECT_TRUE(app.dropped == c.paths) << app.dropped.size() << " paths dropped";
    }
}

// A list past the bound that comes slowly: in pieces the source appends
// before it tells, each well within the idle time and all of them past it,
// or by INCR chunks that take longer in all than a clipboard read may. The
// bound is on what came: past it the list is too long, however slowly the
// rest would come, and never taken for one that stopped coming.
TEST_F(FileDrop, AListPastTheBoundIsTooLongHoweverSlowlyItComes) {
    using test::SelectionSource;
    constexpr std::chrono::milliseconds kPiecesIdle = SelectionSource::kSlowSteps * SelectionSource::kStepPause / 2;
    static_assert(XdndTarget::kMaxListBytes / SelectionSource::kChunkBytes * SelectionSource::kSlowChunkPause >
                  SelectionReader::kWholeTimeout);
    struct Case {
        const char* name;
        test::Answer answer;
        std::chrono::milliseconds idle;
    };
    const Case cases[] = {
        {"appended pieces, twice the idle time in all", test::Answer::SlowPieces, kPiecesIdle},
        {"INCR chunks, longer in all than a clipboard read", test::Answer::SlowIncr, SelectionReader::kIdleTimeout},
    };
    const std::string list(XdndTarget::kMaxListBytes + 1, '#');
    setAllowedDropEffect(DropEffect::Copy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->setSelectionIdleTimeout(c.idle);
        SelectionSource owner(test::XServer::shared().display(), "XdndSelection", c.answer, list, "text/uri-list");
        ASSERT_TRUE(dropAndWaitForItsEnd()) << "the source never heard the drop's end";
        EXPECT_EQ(source->replies.back(), "XdndFinished 0 None");
        EXPECT_TRUE(heardLine("refused 0 10,20 Nothing was copied: the list of files is too long."))
            << testing::PrintToString(heard);
    }
}

// A list that reached us before the read's deadline is the list, however
// late the loop comes to it: the loop reads what came before it gives up
// on anything.
TEST_F(FileDrop, AListThatCameBeforeTheDeadlineIsTakenHoweverLateTheLoopRuns) {
    constexpr auto kIdle = std::chrono::milliseconds(300);
    context->setSelectionIdleTimeout(kIdle);
    setAllowedDropEffect(DropEffect::Copy);
    test::SelectionSource owner(test::XServer::shared().display(), "XdndSelection", test::Answer::WhenReleased,
                                "file:///tmp/late.wav\r\n", "text/uri-list");
    source->enter(target, source->atom("text/uri-list"));
    source->position(target, kLeft + 10, kTop + 20);
    // The position asks for the list; nothing here ends the read.
    context->syncAndPumpXEvents();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitAlone([&] { return owner.requests() == 1; }));
    ASSERT_TRUE(waitAlone([&] { return std::chrono::steady_clock::now() > asked + kIdle; }));
    owner.release();
    ASSERT_TRUE(waitAlone([&] { return owner.releasedAnswers() == 1; }));
    // The answer is on our side, not yet handled, when the loop next runs.
    XSync(context->getDisplay(), False);
    context->runOnce();
    source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(waitFor([&] {
        frame(DropEffect::Copy);
        return !source->replies.empty() && source->replies.back().rfind("XdndFinished", 0) == 0;
    })) << testing::PrintToString(source->replies);
    EXPECT_EQ(source->replies.back(), "XdndFinished 1 XdndActionCopy") << testing::PrintToString(heard);
    EXPECT_EQ(app.dropped, Lines{"/tmp/late.wav"});
}

} // namespace
} // namespace detached
