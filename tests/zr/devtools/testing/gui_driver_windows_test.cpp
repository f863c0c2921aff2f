/*
 * Exercises the GUI driver's screenshot, window, scroll, viewport and quit commands by comparing
 * the exact text of its answers. Commands that answer at once go through run(), while a screenshot
 * is handed over as a ready bitmap, encoded on a worker thread, and answered only once the event
 * loop has been ticked on the test's thread. Screenshot tests therefore dispatch, wait, and then
 * read the response file. All tests share one fixture tree: a window "win" with a button "btn"
 * inside it.
 */
#include "driver_fixture.h"
#include "zr/async/event_loop.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_frame_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zr::test {
namespace {

class GUIDriverWindowsTest : public DriverFixture {
protected:
    // The base SetUp has to come first, because the window is inserted into the panel that it
    // provides.
    void SetUp() override {
        DriverFixture::SetUp();
        shot = tempPath("shot.png");
        window = new ZRWindow();
        window->setID(makeZRID("win"));
        window->setText(qk::ImmutableString("Main"));
        window->setRect(10, 10, 200, 100);
        panel->addChildRelative(window, WidgetZRel::Before, nullptr);
        button = new ZRButton();
        button->setID(makeZRID("btn"));
        window->addContentChildRelative(button, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        std::remove(shot.c_str());
        DriverFixture::TearDown();
    }
    // Reads the response file without sending a command, for answers that arrive after the call
    // that asked for them.
    std::string readResponse() { return readFile(resp); }
    static void writeBytes(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // Runs the UI thread's post list until the worker's answer is in
    // (bounded: the encoding runs on a real thread).
    void awaitScreenshot() {
        // On a timeout the loop just returns with the screenshot still pending, so it is the
        // caller's next check that fails, not this helper.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (driver.isScreenshotPending() && std::chrono::steady_clock::now() < deadline) {
            async::EventLoop::current().tick();
            std::this_thread::yield();
        }
    }
    // Fills every byte with its index times 7, cut to 8 bits, so the picture is repeatable but not
    // uniform: byte 36 is 252 and byte 37 is 259 - 256 = 3.
    BitmapData picture(int w, int h) {
        BitmapData b({w, h});
        for (size_t i = 0; i < b.byteCount(); ++i) b.pixels[i] = uint8_t(i * 7);
        return b;
    }

    std::string shot;
    ZRWindow* window = nullptr;
    ZRButton* button = nullptr;
};

TEST_F(GUIDriverWindowsTest, ScreenshotNeedsARenderer) {
    EXPECT_EQ(run("SCREENSHOT"), "ERROR no renderer or viewport\n");
    EXPECT_EQ(run("SCREENSHOT_B64"), "ERROR no renderer or viewport\n");
}

TEST_F(GUIDriverWindowsTest, ScreenshotIsEncodedAsideAndAnsweredWithItsRequest) {
    // The bitmap below is twice the viewport in both directions, so the answer must report 1600 /
    // 800 = 2.000 as dpr beside both sizes.
    vp->size = {800, 600};
    driver.executeCommand("#req 1");
    driver.dispatchScreenshot(picture(1600, 1200), vp, shot.c_str());
    EXPECT_TRUE(driver.isScreenshotPending()) << "polling pauses";
    awaitScreenshot();
    ASSERT_FALSE(driver.isScreenshotPending());
    EXPECT_EQ(readResponse(), "OK path=" + shot + " width=1600 height=1200 logical_width=800 logical_height=600 dpr=2.000\n");
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG signature starts with one non-ASCII byte, so the readable letters are bytes 1 to 3.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(GUIDriverWindowsTest, InlineScreenshotCarriesBase64) {
    vp->size = {4, 2};
    // A null path selects the inline answer: JSON with the image in it instead of a file.
    driver.dispatchScreenshot(picture(4, 2), vp, nullptr);
    awaitScreenshot();
    const std::string answer = readResponse();
    // rfind with position 0 can match only at the very start, so this is a prefix test. The prefix
    // ends with the base64 form of the PNG signature; the image data after it is not compared.
    EXPECT_EQ(answer.rfind("OK {\"width\":4,\"height\":2,\"logical_width\":4,\"logical_height\":2,\"dpr\":1.000,"
                           "\"png_b64\":\"iVBORw0KGgo",
                           0),
              0u)
        << answer.substr(0, 120);
    EXPECT_EQ(answer.substr(answer.size() - 3), "\"}\n");
}

// A screenshot's file is written the way answers are: whatever was at the
// path (a link, another user's file) is replaced, never written through.
TEST_F(GUIDriverWindowsTest, ScreenshotsReplaceWhatIsAtTheirPath) {
    const std::string victim = tempPath("victim.txt"), alias = tempPath("alias.txt");
    struct Case {
        const char* what;
        // Giving a file to another user takes root, so such a case is passed over in an ordinary
        // run.
        bool needsRoot;
        std::function<void()> make;
        // The file that must keep its bytes.
        std::string kept;
    };
    const Case cases[] = {
        {"a link", false,
         [&] {
             // If the driver opened the path and wrote through the link, the PNG would land in the
             // victim file and "keep" would be gone.
             writeBytes(victim, "keep");
             ASSERT_EQ(::symlink(victim.c_str(), shot.c_str()), 0);
         },
         victim},
        {"another user's file that anyone may write", true,
         [&] {
             writeBytes(shot, "keep");
             ASSERT_EQ(::chown(shot.c_str(), 4242, 4242), 0);
             ASSERT_EQ(::chmod(shot.c_str(), 0666), 0);
             // The hard link is a second name for the same file. Once the screenshot has replaced
             // the first name, the old bytes can still be read through the alias; a write in place
             // would show up there.
             ASSERT_EQ(::link(shot.c_str(), alias.c_str()), 0);
         },
         alias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves out just this case; the loop goes on with the others.
        if (c.needsRoot && ::geteuid() != 0) continue;
        c.make();
        driver.dispatchScreenshot(picture(8, 8), vp, shot.c_str());
        awaitScreenshot();
        // The compared prefix stops before the logical size, since this test does not set the
        // viewport's size.
        EXPECT_EQ(readResponse().rfind("OK path=" + shot + " width=8 height=8 ", 0), 0u) << readResponse();
        EXPECT_EQ(readFile(c.kept), "keep");
        struct stat st;
        // lstat looks at the path itself. With stat a surviving link would be followed to the
        // victim, which is a regular file too, and the next check would pass wrongly.
        ASSERT_EQ(::lstat(shot.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // In the second case this tells a new file from the old one, which belonged to user 4242.
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(readFile(shot).substr(1, 3), "PNG");
        // All three names must be free again for the next case, as symlink and link fail on a name
        // that exists. Removing a name that was not made does no harm.
        for (const std::string& path : {shot, victim, alias}) std::remove(path.c_str());
    }
}

TEST_F(GUIDriverWindowsTest, ScreenshotThatCannotBeWrittenIsLoggedWithItsReason) {
    LoggedWarnings warnings;
    // The folder is never created here, so making a file in it fails with the system's "No such
    // file or directory", which the warning has to carry.
    const std::string path = tempPath("missing") + "/shot.png";
    driver.dispatchScreenshot(picture(8, 8), vp, path.c_str());
    awaitScreenshot();
    EXPECT_EQ(readResponse(), "ERROR failed to write PNG\n");
    // Comparing the whole list also proves that exactly one warning was logged.
    EXPECT_EQ(warnings.lines, std::vector<std::string>{"GUI driver: screenshot not written: cannot create a file beside " +
                                                        path + ": No such file or directory"});
}

TEST_F(GUIDriverWindowsTest, StoppingDropsAPendingScreenshot) {
    driver.dispatchScreenshot(picture(8, 8), vp, shot.c_str());
    // The loop has not been ticked since the dispatch, so the entry is dropped before any answer
    // could be taken in on this thread.
    driver.stop();
    EXPECT_FALSE(driver.isScreenshotPending());
    // Let the worker finish; its answer finds no entry.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends early when the screenshot file can be opened or when a response turns up, which the
    // last check would then report; otherwise it gives up after five seconds.
    while (std::chrono::steady_clock::now() < deadline && readResponse().empty()) {
        async::EventLoop::current().tick();
        std::this_thread::yield();
        if (std::ifstream(shot).good()) break;
    }
    // One more tick runs whatever was posted after the last one in the loop.
    async::EventLoop::current().tick();
    EXPECT_EQ(readResponse(), "") << "a stopped driver writes no late answer";
}

TEST_F(GUIDriverWindowsTest, MaximizeNeedsAWindow) {
    EXPECT_EQ(run("WINDOW_MAXIMIZE"), "ERROR WINDOW_MAXIMIZE requires id=, id_hash=, or by=/nth=\n");
    // The button lies inside the window, yet the command does not climb to it: the id must name
    // the window itself.
    EXPECT_EQ(run("WINDOW_MAXIMIZE id=btn"), "ERROR widget is not a ZRWindow\n");
    EXPECT_EQ(run("WINDOW_MAXIMIZE id=win state=sideways"), "ERROR state must be true|false|toggle\n");
    EXPECT_EQ(run("WINDOW_MAXIMIZE id=nobody"), "ERROR widget not found\n");
    const std::string answer = run("WINDOW_MAXIMIZE id=win state=toggle");
    // "was" is false, so the refused commands above left the window as it was.
    EXPECT_EQ(answer.rfind("OK {\"maximized\":true,\"was\":false,\"rect\":{", 0), 0u) << answer;
    EXPECT_TRUE(window->isMaximizedWindow());
    // The same window addressed by the decimal value of its id. The second toggle undoes the
    // first, hence false now and true before.
    EXPECT_EQ(run("WINDOW_MAXIMIZE id_hash=" + std::to_string(makeZRID("win")) + " state=toggle").rfind("OK {\"maximized\":false,\"was\":true", 0), 0u);
}

TEST_F(GUIDriverWindowsTest, ScrollToAnswersThePositionItReached) {
    // The button has no scroll range, so the huge y ends up at 0, the same as max_y.
    EXPECT_EQ(run("SCROLL_TO id=btn y=100000"), "OK {\"x\":0,\"y\":0,\"max_x\":0,\"max_y\":0}\n")
        << "a widget that cannot scroll answers its unchanged values";
}

TEST_F(GUIDriverWindowsTest, ViewportsAreListedAndSelected) {
    const std::string list = run("LIST_VIEWPORTS");
    EXPECT_EQ(list.rfind("OK {\"count\":", 0), 0u) << list;
    EXPECT_NE(list.find("\"is_main\":true,\"is_target\":true"), std::string::npos) << list;
    EXPECT_NE(list.find("\"title\":\"Main\""), std::string::npos) << list;
    const std::string main = run("SELECT_VIEWPORT main");
    EXPECT_EQ(main.rfind("OK {\"handle\":" + std::to_string(vp->handle), 0), 0u) << main;
    // An unknown number is refused in both spellings, with handle= and bare.
    EXPECT_EQ(run("SELECT_VIEWPORT handle=999"), "ERROR viewport not found\n");
    EXPECT_EQ(run("SELECT_VIEWPORT 65535"), "ERROR viewport not found\n");
    EXPECT_EQ(run("OS_WINDOW"), "ERROR no platform window\n") << "the fixture's viewport has no platform window";
}

TEST_F(GUIDriverWindowsTest, RequestQuitWithoutAnAppQuits) {
    EXPECT_EQ(run("REQUEST_QUIT"), "OK quit\n");
}

} // namespace
} // namespace zr::test
