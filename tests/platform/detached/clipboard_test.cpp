#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/bounded_wait.h"
#include "detached/linux/backend_detached.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/clipboard_data.h"
#include "detached/linux/context.h"
#include "event_pump.h"
#include "incr_reader.h"
#include "main_loop_thread.h"
#include "selection_source.h"
#include "x_property.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace detached {
namespace {

using namespace std::chrono_literals;

// The clipboard of a running main loop, with xclip as the other X client.
class ClipboardConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        char folderTemplate[] = "/tmp/zr-clipboard-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        watcher = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(watcher, nullptr);
        int eventBase = 0, errorBase = 0;
        ASSERT_TRUE(XFixesQueryExtension(watcher, &eventBase, &errorBase));
        ownerChanged = eventBase + XFixesSelectionNotify;
        XFixesSelectSelectionInput(watcher, DefaultRootWindow(watcher), XInternAtom(watcher, "CLIPBOARD", False),
                                   XFixesSetSelectionOwnerNotifyMask);
        XSync(watcher, False);
        mainLoop = std::make_unique<test::MainLoopThread>();
    }
    void TearDown() override {
        xclip.reset();
        mainLoop.reset();
        if (watcher)
            XCloseDisplay(watcher);
        std::system(("rm -rf " + folder).c_str());
    }

    // xclip takes the clipboard with the file's bytes as the given type and
    // keeps it until the test ends; waits until it owns the selection.
    void offerWithXclip(const std::string& bytes, const char* type) {
        std::string path = folder + "/offer";
        std::ofstream(path, std::ios::binary) << bytes;
        // Earlier owner changes (ours among them) are not the one awaited.
        XSync(watcher, True);
        xclip = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", path});
        ASSERT_TRUE(xclip->isRunning());
        ASSERT_TRUE(waitForOwnerChange());
    }

    bool waitForOwnerChange() {
        pollfd connection{ConnectionNumber(watcher), POLLIN, 0};
        for (;;) {
            while (XPending(watcher) > 0) {
                XEvent event;
                XNextEvent(watcher, &event);
                if (event.type == ownerChanged && reinterpret_cast<XFixesSelectionNotifyEvent&>(event).owner != 0)
                    return true;
            }
            // Only a failed start leaves the test waiting this long.
            if (::poll(&connection, 1, 20000) <= 0)
                return false;
        }
    }

    // What xclip reads from the clipboard as the given type.
    static std::string readWithXclip(const char* type) {
        return test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", type});
    }

    // Whether every INCR transfer of ours ends within a bound only a broken
    // loop reaches.
    bool transfersEnd() {
        Context* context = Context::current();
        for (int i = 0; i < 2000; ++i) {
            bool none = false;
            context->mainQueue.sync([&] {
                none = context->getClipboard().transferDeadline() == std::chrono::steady_clock::time_point::max();
            });
            if (none)
                return true;
            ::poll(nullptr, 0, 10);
        }
        return false;
    }

    void setTextAndSettle(const std::string& text) {
        ASSERT_TRUE(clipboardSetText(text.c_str()));
        mainLoop->settle();
    }

    std::string folder;
    Display* watcher = nullptr;
    int ownerChanged = 0;
    std::unique_ptr<test::MainLoopThread> mainLoop;
    std::unique_ptr<test::ChildProcess> xclip;
};

std::string largeText() {
    std::string text;
    text.reserve(10u << 20);
    for (int i = 0; text.size() < (10u << 20); ++i)
        text += "line " + std::to_string(i) + " Größe ☃\n";
    return text;
}

std::string pngBytes() {
    std::string png = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 5000; ++i)
        png += char(i * 7);
    return png;
}

TEST_F(ClipboardConcurrent, NonAsciiTextGoesBothWays) {
    const std::string text = "Grüße – ☃ 🎹 \"quoted\"\n\tsecond line";
    setTextAndSettle(text);
    EXPECT_EQ(readWithXclip("UTF8_STRING"), text);
    // GTK writes the line breaks of text/plain as CR LF.
    EXPECT_EQ(readWithXclip("text/plain;charset=utf-8"), "Grüße – ☃ 🎹 \"quoted\"\r\n\tsecond line");
    EXPECT_EQ(clipboardGetText(), text);  // our own, without a round trip

    offerWithXclip("Ünïcödé from xclip ✓", "UTF8_STRING");
    EXPECT_EQ(clipboardGetText(), "Ünïcödé from xclip ✓");
}

TEST_F(ClipboardConcurrent, TenMegabytesOfTextTravelInChunks) {
    const std::string text = largeText();
    setTextAndSettle(text);
    std::string read = readWithXclip("UTF8_STRING");
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);

    offerWithXclip(text, "UTF8_STRING");
    std::string received = clipboardGetText();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

// Each chunk is written as the reader's deletion of the last one arrives, so
// a deletion the main loop leaves unread while it sleeps stalls the
// transfer; thousands of round trips give such a moment many chances.
TEST_F(ClipboardConcurrent, TransferOfThousandsOfSmallChunksNeverStalls) {
    Context* context = Context::current();
    context->mainQueue.sync([context] { context->getClipboard().setChunkLimit(64); });
    std::string text;
    for (int i = 0; text.size() < (256u << 10); ++i)
        text += "row " + std::to_string(i) + "\n";
    setTextAndSettle(text);
    for (int round = 0; round < 2; ++round) {
        int exitCode = -1;
        // A stall never ends; a loaded machine only takes longer.
        std::string read = test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"},
                                                       &exitCode, std::chrono::seconds(120));
        ASSERT_EQ(exitCode, 0) << "round " << round;
        EXPECT_EQ(read.size(), text.size());
        EXPECT_TRUE(read == text);
    }
}

// Numbered lines, so that a piece read in the wrong place shows.
std::string numberedText(size_t bytes, const char* word) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += std::string(word) + " " + std::to_string(i) + " \xE2\x98\x83\n";
    text.resize(bytes);
    return text;
}

// Each reader gets the whole text of its moment, whatever the readers
// before it did: one took the first chunk and went away (a later reader's
// window may have its id), one asked again on the same property halfway,
// one stopped reading while the user copied something else.
TEST_F(ClipboardConcurrent, EveryReaderGetsTheWholeTextWhateverReadersBeforeItDid) {
    const std::string text = numberedText(400000, "first");
    setTextAndSettle(text);
    {
        test::IncrReader quitter;
        quitter.ask("UTF8_STRING");
        ASSERT_FALSE(quitter.answer().has_value()) << "400,000 bytes go in chunks";
        EXPECT_EQ(quitter.incrSize(), text.size());
        EXPECT_FALSE(quitter.chunk(true).empty());
    }
    EXPECT_TRUE(transfersEnd()) << "the reader's window went, and its transfer with it";
    EXPECT_TRUE(readWithXclip("UTF8_STRING") == text) << "xclip after a reader that went away";
    {
        test::IncrReader reader;
        EXPECT_TRUE(reader.read() == text) << "the next reader";
    }
    EXPECT_TRUE(readWithXclip("UTF8_STRING") == text) << "xclip again";

    test::IncrReader again;
    again.ask("UTF8_STRING");
    ASSERT_FALSE(again.answer().has_value());
    EXPECT_FALSE(again.chunk(true).empty());
    // The same window and property: the new answer starts over.
    EXPECT_TRUE(again.read() == text) << "asked again halfway";

    test::IncrReader stopped;
    stopped.ask("UTF8_STRING");
    ASSERT_FALSE(stopped.answer().has_value());
    EXPECT_FALSE(stopped.chunk(true).empty());
    const std::string next = numberedText(300000, "second");
    setTextAndSettle(next);
    // The reader selects property changes alone; the rest was ours.
    EXPECT_EQ(again.allEventMasks(stopped.window()) & StructureNotifyMask, 0) << "the new copy ended the old transfer";
    const std::string read = readWithXclip("UTF8_STRING");
    EXPECT_EQ(read.size(), next.size());
    EXPECT_TRUE(read == next) << "xclip after a new copy";
    EXPECT_TRUE(stopped.read() == next) << "the reader that stopped, asking anew";
}

// A reader that stops asking for chunks is given up after the stall time;
// what was selected on its window for the transfer is taken back.
TEST_F(ClipboardConcurrent, AReaderThatStopsAskingIsGivenUp) {
    const std::string text = numberedText(400000, "stall");
    setTextAndSettle(text);
    test::IncrReader stalled;
    stalled.ask("UTF8_STRING");
    ASSERT_FALSE(stalled.answer().has_value());
    EXPECT_FALSE(stalled.chunk(true).empty());
    test::IncrReader observer;
    // The reader selects property changes alone; the rest is ours.
    EXPECT_NE(observer.allEventMasks(stalled.window()) & StructureNotifyMask, 0) << "the transfer watches its reader";
    Context* context = Context::current();
    context->mainQueue.sync([context] { context->getClipboard().setTransferStallTimeout(1ms); });
    bool givenUp = false;
    // Bounded for a broken loop alone: the stall time is far shorter.
    for (int i = 0; i < 2000 && !givenUp; ++i) {
        givenUp = (observer.allEventMasks(stalled.window()) & StructureNotifyMask) == 0;
        if (!givenUp)
            ::poll(nullptr, 0, 10);
    }
    EXPECT_TRUE(givenUp) << "the stalled transfer ended";
    context->mainQueue.sync([context] {
        context->getClipboard().setTransferStallTimeout(OutgoingTransfers::kStallTimeout);
    });
    EXPECT_TRUE(stalled.read() == text) << "asking anew";
}

TEST_F(ClipboardConcurrent, PngImageGoesBothWays) {
    const std::string png = pngBytes();
    ASSERT_TRUE(clipboardSetImage(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    mainLoop->settle();
    EXPECT_TRUE(clipboardHasImage());
    EXPECT_EQ(readWithXclip("image/png"), png);
    EXPECT_EQ(readWithXclip("UTF8_STRING"), "");
    EXPECT_EQ(clipboardGetText(), "");

    offerWithXclip(png, "image/png");
    EXPECT_TRUE(clipboardHasImage());
    ClipboardImage image = clipboardGetImage();
    EXPECT_TRUE(image.found);
    EXPECT_EQ(std::string(image.png.begin(), image.png.end()), png);
    EXPECT_EQ(clipboardGetText(), "");
}

TEST_F(ClipboardConcurrent, BackendOffersTheImageOfAnotherProgramToTheFramework) {
    zr::BackendDetached backend("clipboard", "", nullptr);
    const std::string png = pngBytes();
    offerWithXclip(png, "image/png");
    EXPECT_TRUE(backend.appHasClipboardImage());
    zr::ClipboardImage image = backend.appGetClipboardImage();
    EXPECT_EQ(std::string(image.png.begin(), image.png.end()), png);

    xclip.reset();
    offerWithXclip("no picture", "UTF8_STRING");
    EXPECT_FALSE(backend.appHasClipboardImage());
    EXPECT_TRUE(backend.appGetClipboardImage().empty());
}

TEST_F(ClipboardConcurrent, TextOwnerOffersNoImage) {
    offerWithXclip("just text", "UTF8_STRING");
    EXPECT_FALSE(clipboardHasImage());
    EXPECT_FALSE(clipboardGetImage().found);
    setTextAndSettle("ours");
    EXPECT_FALSE(clipboardHasImage());
}

TEST_F(ClipboardConcurrent, LatinOneStringIsConvertedAndBrokenUtf8ReadsAsEmpty) {
    offerWithXclip("caf\xe9", "STRING");
    EXPECT_EQ(clipboardGetText(), "café");
    xclip.reset();
    offerWithXclip("bad \xff\xfe bytes", "UTF8_STRING");
    EXPECT_EQ(clipboardGetText(), "");
    xclip.reset();
    offerWithXclip("only plain ☃", "text/plain");
    EXPECT_EQ(clipboardGetText(), "only plain ☃");
}

// Read by the main loop without holding it: the whole of it arrives.
TEST_F(ClipboardConcurrent, AHundredMegabytePasteArrivesWhole) {
    std::string text(size_t(100) << 20, 'h');
    for (size_t i = 0; i < text.size(); i += 4096)
        text[i] = '\n';
    offerWithXclip(text, "UTF8_STRING");
    std::string received = clipboardGetText();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

TEST_F(ClipboardConcurrent, AnotherOwnerReplacesOurText) {
    setTextAndSettle("ours");
    offerWithXclip("theirs", "UTF8_STRING");
    mainLoop->settle();
    EXPECT_EQ(clipboardGetText(), "theirs");
}

// A text read of a clipboard on this thread's own connection, its events
// handled as the main loop handles them.
ClipboardText readText(Display* display, Clipboard& clipboard, size_t maxBytes) {
    std::optional<ClipboardText> result;
    clipboard.requestText(maxBytes, [&](ClipboardText& text) { result = std::move(text); });
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!result) {
        while (!result && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            clipboard.handleEvent(event);
        }
        clipboard.expireReads(std::chrono::steady_clock::now());
        if (!result)
            ::poll(&connection, 1, 20);
    }
    return *result;
}

// A live owner is heard out however slowly it sends; a silent one, or one
// that only sends noise, is given up after the idle time; a text above the
// bound keeps its first characters and says it was cut.
TEST(ClipboardReadConcurrent, AReadEndsByItsIdleTimeAndSizeLimitWhateverTheOwnerDoes) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    const std::string slowText(test::SelectionSource::kSlowSteps, 's');  // one chunk per pause
    struct Case {
        const char* name;
        std::string offered;
        test::Answer pace;
        std::chrono::milliseconds idle;
        SelectionReadStatus status;
        std::string read;
    };
    const Case cases[] = {
        {"at once", "plain text", test::Answer::AtOnce, 300ms, SelectionReadStatus::Whole, "plain text"},
        {"larger than the limit", std::string(1000, 'x') + "\xC3\xA9", test::Answer::AtOnce, 300ms,
         SelectionReadStatus::TooLarge, std::string(1000, 'x')},
        // Each chunk comes well within the idle time, though all of them
        // take far longer.
        {"trickled chunks", slowText, test::Answer::Trickle, SelectionReader::kIdleTimeout, SelectionReadStatus::Whole,
         slowText},
        {"unrelated notices first", "late", test::Answer::NoiseFirst, 300ms, SelectionReadStatus::TimedOut, ""},
    };
    Display* display = XOpenDisplay(test::XServer::shared().display());
    ASSERT_NE(display, nullptr);
    for (const Case& c : cases) {
        test::SelectionSource owner(test::XServer::shared().display(), "CLIPBOARD", c.pace, c.offered);
        Clipboard clipboard;
        clipboard.init(display);
        // The bound on the whole read is another test's.
        clipboard.setReadLimits(c.idle, Clipboard::kReadLimitBytes, std::chrono::minutes(10));
        const ClipboardText text = readText(display, clipboard, 1001);
        EXPECT_EQ(text.status, c.status) << c.name;
        EXPECT_EQ(text.text, c.read) << c.name;
        clipboard.release();
    }
    XCloseDisplay(display);
}

// Pastes asked of a clipboard on this thread's own connection, answered as
// the main loop answers them.
class ClipboardPastes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        display = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(display, nullptr);
        clipboard.init(display);
        // Only the owners end these reads.
        clipboard.setReadLimits(std::chrono::minutes(10), Clipboard::kReadLimitBytes, std::chrono::minutes(10));
    }
    void TearDown() override {
        clipboard.release();
        if (display)
            XCloseDisplay(display);
    }
    // A key press of now, once the server's clock has moved past the last.
    void pressKey() {
        keyTime = test::serverTimeAfter(display, test::serverTime(display));
        clipboard.noteUserTime(keyTime);
    }
    // Asks for the text; its answer goes to `pasted` in the order answered.
    void paste() {
        const size_t index = asked++;
        clipboard.requestText(1 << 20, [this, index](ClipboardText& text) {
            pasted.push_back(std::to_string(index) + " " + describe(text.status) + " " + text.text);
        });
    }
    template <typename Condition> bool pumpUntil(Condition done) {
        return test::pumpEventsUntil(display, [&](XEvent& event) { clipboard.handleEvent(event); }, [&] {
            clipboard.expireReads(std::chrono::steady_clock::now());
            return done();
        });
    }

    Display* display = nullptr;
    Clipboard clipboard;
    size_t asked = 0;
    Time keyTime = 0;
    std::vector<std::string> pasted;
};

// Two pastes wait at an owner that never answers; another program takes
// the clipboard and a third paste follows. The two end as the owner loses
// the clipboard, not after the idle time, and the third gets the new
// owner's text at once, not behind them.
TEST_F(ClipboardPastes, APasteAsksTheOwnerOfItsMoment) {
    auto silent = std::make_unique<test::SelectionSource>(test::XServer::shared().display(), "CLIPBOARD",
                                                          test::Answer::Never, "never sent");
    pressKey();
    paste();
    pressKey();
    paste();
    ASSERT_TRUE(pumpUntil([&] { return silent->requests() == 1; }));
    pressKey();  // the clock moves on: the clipboard changes after both keys
    test::SelectionSource fresh(test::XServer::shared().display(), "CLIPBOARD", test::Answer::AtOnce, "fresh");
    pressKey();
    paste();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 3; })) << testing::PrintToString(pasted);
    EXPECT_EQ(fresh.lastRequestTime(), keyTime) << "the paste asks as of its key press";
    const std::string changed = describe(SelectionReadStatus::OwnerChanged);
    EXPECT_EQ(pasted, (std::vector<std::string>{"0 " + changed + " ", "1 " + changed + " ", "2 whole fresh"}));
    EXPECT_EQ(silent->requests(), 1) << "the second paste was not asked of the owner that lost the clipboard";
}

// A paste of a key pressed before the clipboard changed hands whose read
// comes only after the change (the program was busy) ends with the change
// too, instead of bringing the new owner's text.
TEST_F(ClipboardPastes, APasteOfAKeyBeforeTheChangeEndsWithItHoweverLateItIsMade) {
    test::SelectionSource silent(test::XServer::shared().display(), "CLIPBOARD", test::Answer::Never, "never sent");
    pressKey();
    paste();
    ASSERT_TRUE(pumpUntil([&] { return silent.requests() == 1; }));
    const Time before = keyTime;
    pressKey();  // the clock moves on past the key
    test::SelectionSource fresh(test::XServer::shared().display(), "CLIPBOARD", test::Answer::AtOnce, "fresh");
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 1; }));
    clipboard.noteUserTime(before);
    paste();
    pressKey();
    paste();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 3; })) << testing::PrintToString(pasted);
    const std::string changed = describe(SelectionReadStatus::OwnerChanged);
    EXPECT_EQ(pasted, (std::vector<std::string>{"0 " + changed + " ", "1 " + changed + " ", "2 whole fresh"}));
    EXPECT_EQ(fresh.requests(), 1);

    // The same with no read under way as the clipboard changes hands.
    pressKey();
    const Time beforeThird = keyTime;
    pressKey();
    test::SelectionSource third(test::XServer::shared().display(), "CLIPBOARD", test::Answer::AtOnce, "third");
    ASSERT_TRUE(pumpUntil([] { return true; }));
    clipboard.noteUserTime(beforeThird);
    paste();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 4; }));
    EXPECT_EQ(pasted.back(), "3 " + changed + " ");
    EXPECT_EQ(third.requests(), 0);
}

// The first owner answers only after its paste was given up by its idle
// time and the next paste waits on the owner that took the clipboard
// since: its late text does not land in that paste, the new owner's does.
TEST_F(ClipboardPastes, ALateAnswerDoesNotLandInTheNextPaste) {
    test::SelectionSource slow(test::XServer::shared().display(), "CLIPBOARD", test::Answer::WhenReleased,
                               "LATE-OLD");
    clipboard.setReadLimits(std::chrono::milliseconds(200), Clipboard::kReadLimitBytes);
    paste();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 1; }));
    EXPECT_EQ(pasted[0], std::string("0 ") + describe(SelectionReadStatus::TimedOut) + " ");
    clipboard.setReadLimits(std::chrono::minutes(10), Clipboard::kReadLimitBytes, std::chrono::minutes(10));
    test::SelectionSource next(test::XServer::shared().display(), "CLIPBOARD", test::Answer::WhenReleased, "NEW");
    paste();
    ASSERT_TRUE(pumpUntil([&] { return next.requests() == 1; }));
    slow.release();
    ASSERT_TRUE(pumpUntil([&] { return slow.releasedAnswers() == 1; }));
    next.release();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 2; }));
    EXPECT_EQ(pasted[1], "1 whole NEW");
}

// Another program takes the clipboard and ours takes it back before its
// loop has read the notice of the loss: that notice, older than the copy,
// takes nothing from it. Other programs and our own paste get the copy.
TEST_F(ClipboardPastes, ALossHeardAfterTheNextCopyLeavesThatCopyOffered) {
    clipboard.setText("first copy");
    test::SelectionSource other(test::XServer::shared().display(), "CLIPBOARD", test::Answer::AtOnce, "theirs");
    clipboard.setText("copied again");
    ASSERT_TRUE(pumpUntil([] { return true; }));
    const std::shared_ptr<const std::string> own = clipboard.ownText();
    ASSERT_TRUE(own) << "the copy is no longer offered";
    EXPECT_EQ(*own, "copied again");
    test::IncrReader reader([&] { pumpUntil([] { return true; }); });
    EXPECT_EQ(reader.read(), "copied again") << "what another program reads";
    paste();
    ASSERT_TRUE(pumpUntil([&] { return pasted.size() == 1; }));
    EXPECT_EQ(pasted[0], "0 whole copied again");
}

// GTK 3 beside, as the reference, with the owners of ALateAnswerDoesNotLand-
// InTheNextPaste and APasteAsksTheOwnerOfItsMoment: each paste is asked at
// once of the owner of its moment, and an answer goes to the paste it was
// asked for, never to a later one. (Where GTK still hands the first paste
// its late text, ours ended as the clipboard changed hands.)
TEST(GtkClipboardBeside, EachPasteGetsTheAnswerOfTheOwnerItAsked) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    test::SelectionSource slow(test::XServer::shared().display(), "CLIPBOARD", test::Answer::WhenReleased,
                               "LATE-OLD");
    test::ChildProcess gtk({GTK_CLIPBOARD_REQUESTS}, std::string(), true);
    ASSERT_EQ(gtk.readLine(), "ready");
    ASSERT_EQ(::kill(gtk.processId(), SIGUSR1), 0);
    ASSERT_EQ(gtk.readLine(), "asked 0");
    ASSERT_TRUE(zrtest::within(std::chrono::seconds(30), [&] { return slow.requests() == 1; }));
    test::SelectionSource next(test::XServer::shared().display(), "CLIPBOARD", test::Answer::WhenReleased, "NEW");
    ASSERT_EQ(::kill(gtk.processId(), SIGUSR1), 0);
    ASSERT_EQ(gtk.readLine(), "asked 1");
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(30), [&] { return next.requests() == 1; })) << "the second paste waits behind the first";
    slow.release();
    EXPECT_EQ(gtk.readLine(), "0 LATE-OLD");
    next.release();
    EXPECT_EQ(gtk.readLine(), "1 NEW");
}

TEST(ClipboardData, TextDecoding) {
    EXPECT_EQ(selectionTextToUtf8("caf\xe9 \xff", SelectionEncoding::Latin1), "café ÿ");
    EXPECT_EQ(selectionTextToUtf8("fine ☃", SelectionEncoding::Utf8), "fine ☃");
    EXPECT_EQ(selectionTextToUtf8("cut \xe2\x98", SelectionEncoding::Utf8), "");
    EXPECT_EQ(selectionTextToUtf8("\xed\xa0\x80 surrogate", SelectionEncoding::Utf8), "");
}

TEST(ClipboardData, IncrTransferEndsWithAnEmptyChunkAndRespectsItsLimit) {
    IncrReceiver receiver(10);
    EXPECT_TRUE(receiver.append("abcd", 4));
    EXPECT_TRUE(receiver.append("efgh", 4));
    EXPECT_FALSE(receiver.isFinished());
    EXPECT_TRUE(receiver.append("", 0));
    EXPECT_TRUE(receiver.isFinished());
    EXPECT_EQ(receiver.take(), "abcdefgh");

    // Past the limit the data is cut: its start is kept, no end is taken.
    IncrReceiver small(6);
    EXPECT_TRUE(small.append("abcd", 4));
    EXPECT_FALSE(small.append("efg", 3));
    EXPECT_TRUE(small.isCut());
    EXPECT_FALSE(small.append("", 0));
    EXPECT_FALSE(small.isFinished());
    EXPECT_EQ(small.take(), "abcdef");
}

TEST(ClipboardData, ACutTextKeepsItsWholeCharacters) {
    struct Case {
        std::string kept;
        size_t whole;
    };
    const Case cases[] = {
        {"abc", 3},
        {"ab\xC3", 2},                 // é cut after its lead byte
        {"ab\xC3\xA9", 4},
        {"a\xE2\x98", 1},             // ☃ cut after two of three
        {"a\xF0\x9F\x8E", 1},        // 🎹 cut after three of four
        {"a\xF0\x9F\x8E\xB9", 5},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completeUtf8Prefix(c.kept), c.whole) << c.kept;
}

} // namespace
} // namespace detached
