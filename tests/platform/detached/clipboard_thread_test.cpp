#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "selection_source.h"
#include "detached/linux/clipboard_thread.h"
#include "detached/linux/display_loss.h"
#include "support/bounded_wait.h"
#include "x_server.h"

// The clipboard on a thread of its own answers other programs with no other
// loop of ours running, and ends its work once its X server has gone; work
// that meets the end returns.

namespace detached {
namespace {

using std::chrono::seconds;

std::string xclip(const test::XServer& server, const std::string& direction, const std::string& file = {}) {
    std::vector<std::string> args{"xclip", "-display", server.display(), "-selection", "clipboard", direction};
    if (!file.empty()) args.push_back(file);
    return test::ChildProcess::capture(args);
}

// A text read through the thread, waited for within a bound.
struct Paste {
    std::shared_ptr<std::promise<ClipboardText>> answer = std::make_shared<std::promise<ClipboardText>>();
    std::future<ClipboardText> read = answer->get_future();

    bool askOf(ClipboardThread& served, size_t maxBytes = Clipboard::kReadLimitBytes) {
        return served.post([answer = answer, maxBytes](Clipboard& clipboard) {
            clipboard.requestText(maxBytes, [answer](ClipboardText& text) { answer->set_value(text); });
        });
    }
    bool answered() { return read.wait_for(seconds(30)) == std::future_status::ready; }
};

TEST(ClipboardThreadConcurrent, AnswersOthersAndReadsTheirsWithNoOtherLoop) {
    test::XServer& server = test::XServer::shared();
    ASSERT_TRUE(server.isRunning());
    ClipboardThread served(server.display());
    ASSERT_TRUE(served.post([](Clipboard& clipboard) { clipboard.setText("served copy"); }));
    EXPECT_TRUE(zrtest::within(seconds(30), [&] { return xclip(server, "-o") == "served copy"; }));
    ASSERT_TRUE(served.clipboard().ownText());
    EXPECT_EQ(*served.clipboard().ownText(), "served copy");

    // xclip -i stays to answer once it owns the clipboard; its own end
    // comes when another copy takes it.
    const std::string file = ::testing::TempDir() + "clipboard-thread-offer";
    std::ofstream(file) << "from xclip";
    test::ChildProcess owner({"xclip", "-display", server.display(), "-quiet", "-selection", "clipboard", "-i", file});
    ASSERT_TRUE(owner.isRunning());
    ASSERT_TRUE(zrtest::within(seconds(30), [&] { return served.clipboard().ownText() == nullptr; }))
        << "xclip did not take the clipboard";
    Paste paste;
    ASSERT_TRUE(paste.askOf(served));
    ASSERT_TRUE(paste.answered());
    const ClipboardText text = paste.read.get();
    EXPECT_EQ(text.status, SelectionReadStatus::Whole);
    EXPECT_EQ(text.text, "from xclip");
}

// Owners that stall, die half-way or send too much: each read ends the way
// its owner leaves it, from the thread's own deadlines, and the next owner's
// read gets that owner's text alone.
TEST(ClipboardThreadConcurrent, EachReadEndsWithItsOwnerAndTheNextGetsOnlyItsOwn) {
    test::XServer& server = test::XServer::shared();
    ClipboardThread served(server.display());
    ASSERT_TRUE(served.post([](Clipboard& clipboard) {
        clipboard.setReadLimits(std::chrono::milliseconds(300), Clipboard::kReadLimitBytes);
    }));
    const std::string large(3 * test::SelectionSource::kChunkBytes, 'x');
    struct Case {
        test::Answer answer;
        std::string offered;
        size_t maxBytes;
        SelectionReadStatus status;
    } cases[] = {
        {test::Answer::Never, "never sent", Clipboard::kReadLimitBytes, SelectionReadStatus::TimedOut},
        {test::Answer::DiesMidIncr, large, Clipboard::kReadLimitBytes, SelectionReadStatus::OwnerGone},
        {test::Answer::AtOnce, large, 1000, SelectionReadStatus::TooLarge},
        {test::Answer::AtOnce, "fresh", Clipboard::kReadLimitBytes, SelectionReadStatus::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.substr(0, 12));
        test::SelectionSource owner(server.display(), "CLIPBOARD", c.answer, c.offered);
        Paste paste;
        ASSERT_TRUE(paste.askOf(served, c.maxBytes));
        ASSERT_TRUE(paste.answered());
        const ClipboardText text = paste.read.get();
        EXPECT_EQ(text.status, c.status);
        // Whole: all of it; too large: its first bytes; else nothing.
        const std::string want = c.status == SelectionReadStatus::Whole      ? c.offered
                                 : c.status == SelectionReadStatus::TooLarge ? c.offered.substr(0, text.text.size())
                                                                             : std::string();
        EXPECT_EQ(text.text, want);
    }
}

// An answer that reached the server before the read's deadline is the
// read's, however late the thread gets back to its loop.
TEST(ClipboardThreadConcurrent, AnAnswerThatCameInTimeIsTakenHoweverLateTheThreadRuns) {
    test::XServer& server = test::XServer::shared();
    ClipboardThread served(server.display());
    test::SelectionSource owner(server.display(), "CLIPBOARD", test::Answer::WhenReleased, "in time");
    Paste paste;
    ASSERT_TRUE(served.post([&, answer = paste.answer](Clipboard& clipboard) {
        clipboard.setReadLimits(std::chrono::milliseconds(300), Clipboard::kReadLimitBytes);
        clipboard.requestText(Clipboard::kReadLimitBytes, [answer](ClipboardText& text) { answer->set_value(text); });
        // The owner answers while this work keeps the thread from its loop
        // until the deadline has gone by.
        if (!zrtest::within(seconds(30), [&] { return owner.requests() >= 1; }))
            return;
        owner.release();
        if (!zrtest::within(seconds(30), [&] { return owner.releasedAnswers() >= 1; }))
            return;
        const auto deadline = clipboard.readDeadline();
        while (std::chrono::steady_clock::now() <= deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    ASSERT_TRUE(paste.answered());
    const ClipboardText text = paste.read.get();
    EXPECT_EQ(text.status, SelectionReadStatus::Whole);
    EXPECT_EQ(text.text, "in time");
}

// Two copies of the program, each serving its clipboard on a connection of
// its own, copy and paste to each other, short texts and texts that go in
// chunks, both ways. The first has pasted another program's text before,
// so its reader has made the property the second one's first paste asks
// into, on the second one's window: the notices there are the transfer's,
// not the reader's.
TEST(ClipboardThreadConcurrent, TwoCopiesExchangeShortAndChunkedTextsEitherWay) {
    test::XServer& server = test::XServer::shared();
    ASSERT_TRUE(server.isRunning());
    ClipboardThread first(server.display());
    ClipboardThread second(server.display());
    {
        test::SelectionSource other(server.display(), "CLIPBOARD", test::Answer::AtOnce, "another program's");
        Paste paste;
        ASSERT_TRUE(paste.askOf(first));
        ASSERT_TRUE(paste.answered());
        ASSERT_EQ(paste.read.get().text, "another program's");
    }
    std::string accents;
    for (int i = 0; i < 200000; ++i)
        accents += "\xC3\xA9";
    struct Copy {
        const char* name;
        ClipboardThread& from;
        ClipboardThread& to;
    };
    const Copy ways[] = {{"first to second", first, second}, {"second to first", second, first}};
    for (const std::string& text : {std::string("short \xC3\xA9 text"), accents}) {
        for (const Copy& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(text.size()) + " bytes");
            ASSERT_TRUE(way.from.post([text](Clipboard& clipboard) { clipboard.setText(text); }));
            // Its own paste asks the server who owns the clipboard: once
            // answered, the other's request comes after the copy.
            Paste own;
            ASSERT_TRUE(own.askOf(way.from));
            ASSERT_TRUE(own.answered());
            ASSERT_TRUE(own.read.get().text == text);
            Paste paste;
            ASSERT_TRUE(paste.askOf(way.to));
            ASSERT_TRUE(paste.answered());
            const ClipboardText pasted = paste.read.get();
            EXPECT_EQ(pasted.status, SelectionReadStatus::Whole) << describe(pasted.status);
            EXPECT_EQ(pasted.text.size(), text.size());
            EXPECT_TRUE(pasted.text == text);
        }
    }
}

// Outside the thread checker's suite, as the other ends of a display are:
// Xlib unlocks its display's lock on its way out of the call that found the
// end, which the checker reports as a lock never taken.
TEST(ClipboardThreadServerGone, AReadEndsAndLaterWorkIsRefused) {
    test::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    ClipboardThread served(server.display());
    ASSERT_TRUE(served.post([](Clipboard& clipboard) { clipboard.setText("before"); }));
    ASSERT_TRUE(zrtest::within(seconds(30), [&] { return xclip(server, "-o") == "before"; }));
    server.kill();

    // Work queued around the loss still runs and is answered; once the
    // thread has seen the loss no work is taken.
    Paste paste;
    const bool taken = paste.askOf(served);
    if (taken) {
        ASSERT_TRUE(paste.answered()) << "a read queued as the server went never ended";
        EXPECT_EQ(paste.read.get().text, "");
    }
    EXPECT_TRUE(zrtest::within(seconds(30), [&] { return !served.post([](Clipboard&) {}); }));
    served.stop();
    ClipboardThread late(server.display());
    EXPECT_FALSE(late.post([](Clipboard&) {})) << "work taken with no server to serve it";
}

// Work that meets an ended connection before the loop has heard of the end
// returns (the clipboard's clock once waited for a notice that never came).
TEST(ClipboardThreadServerGone, ACopyAndAPasteMetByTheEndReturn) {
    test::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    _XDisplay* display = openWatchedDisplay(server.display(), [](void*) {}, nullptr);
    ASSERT_NE(display, nullptr);
    {
        Clipboard clipboard;
        clipboard.init(display);
        server.kill();
        clipboard.setText("after the end");
        int answers = 0;
        clipboard.requestText(Clipboard::kReadLimitBytes, [&](ClipboardText&) { ++answers; });
        clipboard.release();
        EXPECT_EQ(answers, 1);
    }
    closeWatchedDisplay(display);
}

} // namespace
} // namespace detached
