/*
 * Plays an XDND drag source against a real application window and checks that a text file is
 * refused while a PNG is shown. The fixture opens one image widget, makes a temporary directory
 * for the dragged files and creates the drag source. dropFile drives the protocol in order (enter,
 * two positions, drop), and the source and the app take turns in one thread, so each wait has to
 * serve both. The answers pile up in source->replies, which the test compares as a whole before it
 * looks at the widget's state and the captured pixels.
 */
#include "window_app.h"
#include "x_server.h"
#include "zr/controls/zr_image_widget.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Last: Xlib's macros clash with the framework's names.
#include "xdnd_drag_source.h"

// Files dragged from another X client onto an image widget: the XDND
// conversation, the framework's drag events and the shown picture.

namespace e2e {
namespace {

const char* const kScene = "ZRImageWidget\n"
                           "\tid picture\n"
                           "\taccept-drop true\n"
                           "\tfit fit\n"
                           "\tlp\n\t\twidth 200\n\t\theight 100\n";

const char* const kSheet = "#root { background-color: #ffffff }";

constexpr uint32_t kRed = 0xFF0000;

class ImageDropConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A skip or a fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before a window is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Dropped files are read through the file system layer.
        zr::VirtualFileSystem::instance().initialize();
        open(300, 200, kScene, kSheet);
        if (HasFatalFailure()) return;
        picture = zr::typedCast<zr::ZRImageWidget>(widget("picture"));
        ASSERT_NE(picture, nullptr);
        dir = std::filesystem::temp_directory_path() / ("image-drop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        source = std::make_unique<detached::test::DragSource>(NativeWindow::display());
        settle();
    }
    void TearDown() override {
        // The source goes first, while the display it was made with is still open; the base class
        // takes the window down after the textures.
        source.reset();
        // The pictures' textures go before the renderer does.
        if (root != nullptr) root->deleteAllChildren();
        zr::ZRSystem::getImageManager().destroyTextures();
        WindowApp::TearDown();
        zr::VirtualFileSystem::instance().shutdown();
        // The error_code overload keeps a failed clean-up from throwing out of the tear-down.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string redPng() {
        const std::string path = (dir / "red photo.PNG").string();
        std::vector<unsigned char> pixels(40 * 20 * 4, 0);
        // Four bytes a pixel: red and alpha are set, green and blue keep their 0, which gives
        // opaque red.
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 255, pixels[i + 3] = 255;
        EXPECT_TRUE(zr::writePngFile(path.c_str(), pixels.data(), 40, 20, zr::PngSpeed::Fast));
        return path;
    }
    std::string textFile() {
        const std::string path = (dir / "notes.txt").string();
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << "not a picture\n";
        return path;
    }
    // The window's origin on the screen.
    qk::Vec2T<int> windowOrigin() {
        Display* x = static_cast<Display*>(xDisplay);
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        // Maps the window's corner (0, 0) to root coordinates, which XDND positions are given in.
        XTranslateCoordinates(x, ::Window(native->xWindow()), DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return {rootX, rootY};
    }
    // Lets the drag source and the app trade messages and frames.
    void pump() {
        for (int i = 0; i < 6; ++i) {
            source->serve();
            settle(1);
        }
    }
    // One whole drag of a file from the source onto the widget's centre.
    void dropFile(const std::string& path) {
        source->uriList = "file://" + path + "\r\n";
        // Starts the count afresh, so that the waits for 1, 2 and 3 replies below refer to this
        // drag.
        source->replies.clear();
        const ::Window target = ::Window(native->xWindow());
        const qk::RectT<int> r = windowRect("picture");
        const qk::Vec2T<int> origin = windowOrigin();
        source->enter(target, source->atom("text/uri-list"));
        pump();
        source->position(target, origin.x + r.x + r.w / 2, origin.y + r.y + r.h / 2);
        awaitReplies(1);
        // A second position, 2 pixels to the right, must be answered like the first.
        source->position(target, origin.x + r.x + r.w / 2 + 2, origin.y + r.y + r.h / 2);
        awaitReplies(2);
        source->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        awaitReplies(3);
        pump();
    }
    void awaitReplies(size_t count) {
        // The source is served inside the condition, since the reply can't be recorded while it
        // sits unread.
        EXPECT_TRUE(stepUntil([&] {
            source->serve();
            return source->replies.size() >= count;
        })) << "the source waits for an answer";
    }
    int redPixels() {
        lastFrame = capture();
        const qk::RectT<int> r = windowRect("picture");
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += nearColour(lastFrame.at(x, y), kRed, 24);
        return n;
    }

    zr::ZRImageWidget* picture = nullptr;
    std::unique_ptr<detached::test::DragSource> source;
    std::filesystem::path dir;
};

TEST_F(ImageDropConcurrent, ATextFileIsRefusedAndAPngIsShown) {
    dropFile(textFile());
    // Both positions and the drop are answered, also when the file is refused; 0 and None mean no
    // action was accepted.
    EXPECT_EQ(source->replies, (std::vector<std::string>{"XdndStatus 0 None", "XdndStatus 0 None",
                                                         "XdndFinished 0 None"}));
    EXPECT_TRUE(picture->getImage().empty()) << "a text file is no picture";
    EXPECT_FALSE(picture->hasState(zr::WidgetState::DropTarget));
    EXPECT_EQ(redPixels(), 0) << saveLastFrame("text-drop");

    const std::string png = redPng();
    dropFile(png);
    EXPECT_EQ(source->replies, (std::vector<std::string>{"XdndStatus 1 XdndActionCopy", "XdndStatus 1 XdndActionCopy",
                                                         "XdndFinished 1 XdndActionCopy"}));
    EXPECT_EQ(picture->getImageFilePath().view(), png);
    EXPECT_EQ(picture->imageSize(), (qk::Vec2T<int>{40, 20}));
    EXPECT_FALSE(picture->hasState(zr::WidgetState::DropTarget)) << "the drop clears the target state";
    // Fit: a 2:1 picture fills the 200 x 100 widget.
    EXPECT_GT(redPixels(), 200 * 100 * 9 / 10) << saveLastFrame("png-drop");
}

} // namespace
} // namespace e2e
