#include "child_process.h"
#include "standalone_copy.h"
#include "support/bounded_wait.h"
#include "x_server.h"

#include <X11/Xlib.h>
// X.h's macros clash with names of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Two copies of orvane-app on one X server copy and paste to each other as
// a user does: Ctrl+A and Ctrl+C in one copy's Comment, Ctrl+V in the
// other's, with keys and clicks through XTest on the real windows and the
// fields read back through each copy's automation driver.

namespace orvane::e2e {
namespace {

using std::chrono::seconds;

// 200,000 "é": 400,000 bytes, which go in chunks.
std::string accents() {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "\xC3\xA9";
    return text;
}

class OrvaneAppTwoCopies : public ::testing::Test {
protected:
    OrvaneAppTwoCopies() : first("two-copies-first"), second("two-copies-second") {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        watcher = XOpenDisplay(detached::test::XServer::shared().display());
        ASSERT_NE(watcher, nullptr);
        clipboard = XInternAtom(watcher, "CLIPBOARD", False);
        // One above the other, each clicked where it shows.
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.moveTo(0, 0));
        ASSERT_TRUE(second.start());
        ASSERT_TRUE(second.moveTo(0, 512));
        first.probe.passOver({second.window()});
    }
    void TearDown() override {
        xclip.reset();
        for (StandaloneCopy* copy : {&first, &second})
            if (copy->session.app && copy->session.app->isRunning()) {
                EXPECT_EQ(copy->stop(), 0) << copy->log();
            }
        if (watcher) XCloseDisplay(watcher);
    }

    unsigned long owner() { return XGetSelectionOwner(watcher, clipboard); }
    // xclip owns the clipboard with `text`.
    testing::AssertionResult offerWithXclip(const std::string& text) {
        const std::string path = first.session.home.path() + "/offer";
        std::ofstream(path, std::ios::binary) << text;
        xclip = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", path});
        if (!xclip->isRunning()) return testing::AssertionFailure() << "xclip did not start";
        const bool owned = zrtest::within(seconds(30), [&] {
            return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t",
                                                          "UTF8_STRING"}) == text;
        });
        if (!owned) return testing::AssertionFailure() << "xclip does not hold the text";
        return testing::AssertionSuccess();
    }
    // Ctrl+A, Ctrl+C in the copy's Comment, and the wait until it owns the
    // clipboard instead of the owner before: a paste asked earlier would
    // ask that one.
    testing::AssertionResult copyAll(StandaloneCopy& copy) {
        const unsigned long before = owner();
        copy.clickComment();
        copy.chord({"Control_L", "a"});
        copy.chord({"Control_L", "c"});
        if (!zrtest::within(seconds(30), [&] { return owner() != before && owner() != 0; }))
            return testing::AssertionFailure() << "the copy did not take the clipboard";
        return testing::AssertionSuccess();
    }
    // Ctrl+A, Ctrl+V in the copy's Comment.
    void pasteOver(StandaloneCopy& copy) {
        copy.clickComment();
        copy.chord({"Control_L", "a"});
        copy.chord({"Control_L", "v"});
    }
    // The copy's Comment holds `text` alone, typed.
    testing::AssertionResult typeOver(StandaloneCopy& copy, const std::string& text) {
        copy.clickComment();
        copy.chord({"Control_L", "a"});
        copy.type(text);
        return copy.commentHolds(text);
    }

    StandaloneCopy first, second;
    Display* watcher = nullptr;
    unsigned long clipboard = 0;
    std::unique_ptr<detached::test::ChildProcess> xclip;
};

// The first copy pastes another program's 400,000 bytes into its Comment
// and copies them; the second, started fresh, pastes them. Its first paste
// asks into the property the first copy's own paste used, on its own
// window. Then each copies and the other pastes, the long text and short
// ones.
TEST_F(OrvaneAppTwoCopies, EachPastesWhatTheOtherCopiedShortOrInChunks) {
    const std::string text = accents();
    ASSERT_TRUE(first.openComment());
    ASSERT_TRUE(second.openComment());
    ASSERT_TRUE(offerWithXclip(text));
    pasteOver(first);
    ASSERT_TRUE(first.commentHolds(text)) << "the first copy pastes xclip's text";
    ASSERT_TRUE(copyAll(first));

    pasteOver(second);
    EXPECT_TRUE(second.commentHolds(text)) << "the second copy pastes the first one's 400,000 bytes";
    ASSERT_TRUE(copyAll(second));
    ASSERT_TRUE(typeOver(first, "x"));
    pasteOver(first);
    EXPECT_TRUE(first.commentHolds(text)) << "the first copy pastes the second one's 400,000 bytes";

    ASSERT_TRUE(typeOver(first, "short one"));
    ASSERT_TRUE(copyAll(first));
    pasteOver(second);
    EXPECT_TRUE(second.commentHolds("short one")) << "the second copy pastes the first one's short text";
    ASSERT_TRUE(typeOver(second, "short two"));
    ASSERT_TRUE(copyAll(second));
    pasteOver(first);
    EXPECT_TRUE(first.commentHolds("short two")) << "the first copy pastes the second one's short text";
}

} // namespace
} // namespace orvane::e2e
