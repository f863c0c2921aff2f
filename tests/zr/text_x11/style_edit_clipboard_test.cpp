/*
 * Runs StyleEdit's copy, cut and paste against a real X server, with xclip reading or owning the
 * clipboard from a separate process. SetUp starts the main loop thread and points the engine's
 * clipboard callbacks at the X11 functions; TearDown undoes this in reverse. After a copy or cut
 * the tests let the main loop settle before xclip reads. For a paste, xclip offers a file's bytes
 * first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "detached/linux/clipboard.h"
#include "main_loop_thread.h"
#include "x_server.h"
#include "zr/runtime/process_env.h"
#include "zr/text/style_edit.h"

namespace zr {
namespace {

void setX11Clipboard(void*, std::string_view text) {
    // The view need not end in a zero byte, so it is copied into a string before c_str().
    detached::clipboardSetText(std::string(text).c_str());
}

qk::ImmutableString getX11Clipboard(void*) {
    return qk::ImmutableString(detached::clipboardGetText());
}

// The engine's copy and paste through the X server's CLIPBOARD selection,
// with xclip as the other program. A main loop thread owns the X
// connection; the test thread plays the app thread.
class StyleEditClipboardConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning());
        mainLoop = std::make_unique<detached::test::MainLoopThread>();
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.setClipboardTextFn = &setX11Clipboard;
        io.getClipboardTextFn = &getX11Clipboard;
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char folderTemplate[] = "/tmp/zr-text-clipboard-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        edit.setMultiline(true);
    }
    void TearDown() override {
        // xclip ends first, and the callbacks are cleared before the main loop they rely on stops.
        // The file is unlinked before rmdir, which removes only an empty folder; in a test without
        // an offer the unlink just fails.
        xclip.reset();
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.setClipboardTextFn = nullptr;
        io.getClipboardTextFn = nullptr;
        mainLoop.reset();
        unlink((folder + "/offer").c_str());
        rmdir(folder.c_str());
    }

    static std::string readWithXclip() {
        return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    }

    // xclip owns the clipboard with these bytes until the test ends; waits
    // until our side reads them (a failed start gives up after 20 s).
    bool offerWithXclip(const std::string& bytes) {
        const std::string path = folder + "/offer";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before xclip opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        // With -quiet xclip stays in the foreground, so this child is the process that owns the
        // selection, and ending it ends the offer.
        xclip = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", path});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (detached::clipboardGetText() == bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string text() const {
        qk::ImmutableString out;
        edit.getText(out);
        return out.toString();
    }

    std::unique_ptr<detached::test::MainLoopThread> mainLoop;
    std::unique_ptr<detached::test::ChildProcess> xclip;
    std::string folder;
    StyleEdit edit;
};

TEST_F(StyleEditClipboardConcurrent, CopyAndCutReachOtherPrograms) {
    edit.setText(qk::ImmutableString("first \xE2\x98\x83 line\r\nsecond line\nthird"));
    // Offsets count UTF-8 bytes: the snowman takes 3, so 6 + 3 + 5 + 2 + 11 = 27 is the end of
    // "second line".
    edit.selectionSelect(6, 27);
    edit.copy();
    mainLoop->settle();
    EXPECT_EQ(readWithXclip(), "\xE2\x98\x83 line\r\nsecond line");
    edit.selectionSelect(0, 5);
    edit.cut();
    mainLoop->settle();
    EXPECT_EQ(readWithXclip(), "first");
    EXPECT_EQ(text(), " \xE2\x98\x83 line\r\nsecond line\nthird");
    // Password text never leaves the engine.
    edit.setPassword(true);
    edit.selectionSelectAll();
    edit.copy();
    edit.cut();
    mainLoop->settle();
    EXPECT_EQ(readWithXclip(), "first");
    EXPECT_EQ(text(), " \xE2\x98\x83 line\r\nsecond line\nthird");
}

TEST_F(StyleEditClipboardConcurrent, PasteTakesWhatAnotherProgramOffers) {
    edit.setText(qk::ImmutableString("a\nb"));
    edit.caretSetGlobalOfs(1, true, false);
    ASSERT_TRUE(offerWithXclip("one\r\ntwo \xC3\xA9"));
    edit.paste();
    EXPECT_EQ(text(), "aone\r\ntwo \xC3\xA9\nb") << "CR LF kept inside LF text";
    // The caret ends after the pasted bytes: 1 + 9 for "one", CR LF and "two " + 2 for the
    // accented letter = 12.
    EXPECT_EQ(edit.caretGetGlobalOfs(), 12);
    edit.undo();
    EXPECT_EQ(text(), "a\nb");
    edit.setMultiline(false);
    edit.setText(qk::ImmutableString("x"));
    edit.caretPlace(CaretPosEnd);
    // xclip still owns the clipboard, so the same two lines are pasted again.
    edit.paste();
    EXPECT_EQ(text(), "xone") << "a single-line engine takes the first line";
}

} // namespace
} // namespace zr
