#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "detached/linux/app_loop.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "incr_reader.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef None

// Another client names our top level as the requestor of a large clipboard
// answer: the window must hear the keyboard and the mouse as before, during
// the transfer and after it, however the transfer ends.

namespace detached {
namespace {

class ClipboardRequestorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        user = XOpenDisplay(test::XServer::shared().display());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(user != nullptr && context->isValid());
        inputInit();
        handle = context->openWindow(200, 150, nullptr);
        ASSERT_NE(handle, kNoWindow);
        context->syncAndPumpXEvents();
        topLevel = context->getWindow(handle);
        // The pointer rests inside, where the clicks go and keys follow it.
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(user, topLevel, DefaultRootWindow(user), 10, 20, &x, &y, &child);
        XTestFakeMotionEvent(user, 0, x, y, CurrentTime);
        drain();
        ownMask = yourEventMask();
        everyonesMask = allEventMasks();
    }
    void TearDown() override {
        XTestFakeMotionEvent(user, 0, 0, 0, CurrentTime);
        inputShutdown();
        context.reset();
        if (user)
            XCloseDisplay(user);
    }

    // What our connection selects on the top level.
    long yourEventMask() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(context->getDisplay(), topLevel, &attributes);
        return attributes.your_event_mask;
    }
    // What every client selects there, as xwininfo -events shows it.
    long allEventMasks() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(user, topLevel, &attributes);
        return attributes.all_event_masks;
    }

    // The records the app thread receives for what happened so far: batch
    // after batch, until one brings nothing (or the exit record comes).
    std::vector<std::string> drain() {
        XSync(user, False);
        context->syncAndPumpXEvents();
        app.lines.clear();
        WindowState state;
        size_t heard = 0;
        bool exit = false;
        do {
            heard = app.heard();
            exit = processWindowEvents(&app, state, 0);
        } while (!exit && app.heard() != heard);
        return app.lines;
    }
    // A click and a key as the user gives them; whether the app heard both
    // (what it heard otherwise, for the failure's message).
    ::testing::AssertionResult hearsTheUser() {
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XTestFakeKeyEvent(user, KEY_A + 8, True, CurrentTime);
        XTestFakeKeyEvent(user, KEY_A + 8, False, CurrentTime);
        const std::vector<std::string> lines = drain();
        auto heard = [&](const char* start) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        };
        if (heard("button 0 10,20 b=1 down") && heard("button 0 10,20 b=1 up") && heard("key 0 KeyA m=0 down") &&
            heard("text 0 a") && heard("key 0 KeyA m=0 up"))
            return ::testing::AssertionSuccess();
        std::string all;
        for (const std::string& line : lines) all += line + "; ";
        return ::testing::AssertionFailure() << "heard: " << all;
    }
    // An Xlib reader that names the top level as its requestor, while the
    // test thread handles our events.
    std::unique_ptr<test::IncrReader> readerOnTopLevel(const char* target = "UTF8_STRING") {
        auto reader = std::make_unique<test::IncrReader>([this] { context->syncAndPumpXEvents(); });
        reader->ask(target, topLevel, "ZR_TEST_ON_TOP_LEVEL");
        return reader;
    }

    std::unique_ptr<Context> context;
    Display* user = nullptr;
    WindowHandle handle = kNoWindow;
    unsigned long topLevel = 0;
    long ownMask = 0;
    long everyonesMask = 0;
    test::RecordingApp app;
};

std::string largeText() {
    std::string text;
    for (int i = 0; text.size() < (400u << 10); ++i)
        text += "comment line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(ClipboardRequestorWindow, ATransferOnOurTopLevelLeavesItHearingTheUser) {
    ASSERT_TRUE(hearsTheUser()) << "before any request";
    const std::string text = largeText();
    context->getClipboard().setText(text);

    // Read whole, chunk by chunk.
    std::unique_ptr<test::IncrReader> reader = readerOnTopLevel();
    ASSERT_FALSE(reader->answer().has_value()) << "more than 256 KiB goes in chunks";
    const std::string first = reader->chunk();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(yourEventMask(), ownMask) << "during the transfer";
    EXPECT_TRUE(hearsTheUser()) << "during the transfer";
    const std::string rest = reader->readRest();
    EXPECT_TRUE(first + rest == text);
    reader.reset();
    EXPECT_EQ(yourEventMask(), ownMask) << "after the transfer";
    EXPECT_EQ(allEventMasks(), everyonesMask) << "after the transfer";
    EXPECT_TRUE(hearsTheUser()) << "after the transfer";

    // A reader that takes the first chunk and goes: the window stays, so
    // the transfer ends by the stall time.
    reader = readerOnTopLevel();
    ASSERT_FALSE(reader->answer().has_value());
    EXPECT_FALSE(reader->chunk(true).empty());
    reader.reset();
    EXPECT_TRUE(hearsTheUser()) << "while the transfer waits";
    context->getClipboard().expireTransfers(std::chrono::steady_clock::now() + OutgoingTransfers::kStallTimeout);
    EXPECT_EQ(yourEventMask(), ownMask) << "after the stalled transfer";
    EXPECT_EQ(allEventMasks(), everyonesMask) << "after the stalled transfer";
    EXPECT_TRUE(hearsTheUser()) << "after the stalled transfer";

    // A small answer, and a new copy that ends a transfer under way.
    context->getClipboard().setText("short");
    reader = readerOnTopLevel();
    EXPECT_EQ(reader->answer(), std::optional<std::string>("short"));
    context->getClipboard().setText(text);
    reader = readerOnTopLevel();
    ASSERT_FALSE(reader->answer().has_value());
    context->getClipboard().setText("newer");
    reader.reset();
    EXPECT_EQ(yourEventMask(), ownMask) << "after a new copy";
    EXPECT_TRUE(hearsTheUser()) << "after a new copy";
}

// A window of ours that selects little (as a plug-in's may): the transfer
// adds what it needs while it runs and takes back only that, however it ends.
TEST_F(ClipboardRequestorWindow, ATransferTakesBackOnlyTheEventsItAdded) {
    Display* ours = context->getDisplay();
    const long selected = KeyPressMask | ExposureMask;
    const Window window = XCreateSimpleWindow(ours, DefaultRootWindow(ours), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(ours, window, selected);
    auto mask = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(ours, window, &attributes);
        return attributes.your_event_mask;
    };
    const std::string text = largeText();
    context->getClipboard().setText(text);
    auto ask = [&] {
        auto reader = std::make_unique<test::IncrReader>([this] { context->syncAndPumpXEvents(); });
        reader->ask("UTF8_STRING", window, "ZR_TEST_ON_OUR_WINDOW");
        return reader;
    };

    std::unique_ptr<test::IncrReader> reader = ask();
    ASSERT_FALSE(reader->answer().has_value());
    EXPECT_EQ(mask(), selected | PropertyChangeMask | StructureNotifyMask) << "during the transfer";
    EXPECT_TRUE(reader->readRest() == text);
    EXPECT_EQ(mask(), selected) << "after the last chunk";

    reader = ask();
    ASSERT_FALSE(reader->answer().has_value());
    EXPECT_FALSE(reader->chunk(true).empty());
    context->getClipboard().expireTransfers(std::chrono::steady_clock::now() + OutgoingTransfers::kStallTimeout);
    EXPECT_EQ(mask(), selected) << "after the stall time";

    // Two transfers on the window: the first to end leaves the second its events.
    reader = ask();
    ASSERT_FALSE(reader->answer().has_value());
    auto second = std::make_unique<test::IncrReader>([this] { context->syncAndPumpXEvents(); });
    second->ask("UTF8_STRING", window, "ZR_TEST_SECOND_ON_OUR_WINDOW");
    ASSERT_FALSE(second->answer().has_value());
    EXPECT_TRUE(reader->readRest() == text);
    EXPECT_EQ(mask(), selected | PropertyChangeMask | StructureNotifyMask) << "while the second runs";
    EXPECT_TRUE(second->readRest() == text);
    EXPECT_EQ(mask(), selected) << "after both";
    XDestroyWindow(ours, window);
}

} // namespace
} // namespace detached
