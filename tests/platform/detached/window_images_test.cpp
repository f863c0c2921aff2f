#include "detached/linux/window_images.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

// A window's picture put box by box: on a server that shares memory with
// this process, on one without the shared memory extension, and on one that
// offers the extension but cannot reach this process's segments (another
// IPC namespace, as a server on another machine). Each shows exactly the
// boxes put, with the right colours, and nothing else.

namespace {

using detached::WindowImages;

constexpr uint32_t kBackground = 0x204060;

struct ServerCase {
    const char* name;
    std::vector<std::string> launcher;
    std::vector<std::string> options;
    bool shared;
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowImagesConcurrent : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        const ServerCase& c = GetParam();
        if (!c.launcher.empty() && geteuid() != 0) GTEST_SKIP() << "another IPC namespace needs root";
        // As the X11 layer's own: a refused request does not end the process.
        previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        server = std::make_unique<detached::test::XServer>("640x480x24", c.launcher, c.options);
        ASSERT_TRUE(server->isRunning()) << c.name;
        display = XOpenDisplay(server->display());
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kBackground);
        XMapWindow(display, window);
        XSync(display, False);
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
        XSetErrorHandler(previousHandler);
    }
    // The window's pixels as 0xRRGGBB, row by row.
    std::vector<uint32_t> shown() {
        XSync(display, False);
        std::vector<uint32_t> rgb;
        XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr) return rgb;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rgb.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return rgb;
    }
    static uint32_t pattern(int x, int y) { return uint32_t(x * 3) << 16 | uint32_t(y * 2) << 8 | uint32_t(x + y); }

    static constexpr int kWidth = 80, kHeight = 60;
    std::unique_ptr<detached::test::XServer> server;
    Display* display = nullptr;
    Window window = 0;
    XErrorHandler previousHandler = nullptr;
};

TEST_P(WindowImagesConcurrent, OnlyThePutBoxesShowThePicture) {
    WindowImages images(display);
    size_t stride = 0;
    uint8_t* pixels = images.pixels(window, kWidth, kHeight, &stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(images.shared(), GetParam().shared);
    ASSERT_GE(stride, size_t(kWidth) * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride)[x] = 0xFF000000u | pattern(x, y);
    // One box inside, one reaching past the window's corner.
    const qk::RectT<int> boxes[] = {{10, 5, 20, 10}, {70, 50, 30, 30}};
    ASSERT_TRUE(images.put(window, boxes));
    EXPECT_EQ(images.pixelsPut(), uint64_t(20 * 10 + 10 * 10));
    const std::vector<uint32_t> rgb = shown();
    ASSERT_EQ(rgb.size(), size_t(kWidth * kHeight));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool put = (x >= 10 && x < 30 && y >= 5 && y < 15) || (x >= 70 && y >= 50);
            if (rgb[size_t(y * kWidth + x)] != (put ? pattern(x, y) : kBackground)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    // The next write waits for nothing the server still reads: the memory
    // changes, the window only where put again.
    pixels = images.pixels(window, kWidth, kHeight, &stride);
    ASSERT_NE(pixels, nullptr);
    reinterpret_cast<uint32_t*>(pixels + size_t(20) * stride)[40] = 0xFF123456u;
    reinterpret_cast<uint32_t*>(pixels + size_t(5) * stride)[10] = 0xFF654321u;
    const qk::RectT<int> one[] = {{40, 20, 1, 1}};
    ASSERT_TRUE(images.put(window, one));
    const std::vector<uint32_t> again = shown();
    ASSERT_EQ(again.size(), rgb.size());
    EXPECT_EQ(again[size_t(20 * kWidth + 40)], 0x123456u);
    EXPECT_EQ(again[size_t(5 * kWidth + 10)], pattern(10, 5)) << "a pixel not put again";
}

TEST_P(WindowImagesConcurrent, AGoneWindowGetsNoPictureAndAGrownOneANewOne) {
    WindowImages images(display);
    size_t stride = 0;
    const qk::RectT<int> whole[] = {{0, 0, kWidth, kHeight}};
    ASSERT_NE(images.pixels(window, kWidth, kHeight, &stride), nullptr);
    ASSERT_TRUE(images.put(window, whole));
    // Larger than the picture: one of the new size. The server's report of
    // the old picture's read is not left for the new one's.
    ASSERT_NE(images.pixels(window, kWidth * 2, kHeight * 3, &stride), nullptr);
    EXPECT_GE(stride, size_t(kWidth) * 2 * 4);
    ASSERT_TRUE(images.put(window, whole));
    ASSERT_NE(images.pixels(window, kWidth * 2, kHeight * 3, &stride), nullptr);
    XSync(display, False);
    int reportsLeft = 0;
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, XShmGetEventBase(display) + ShmCompletion, &event) == True)
        ++reportsLeft;
    EXPECT_EQ(reportsLeft, 0) << "a report of a read put stayed in the queue";
    images.release(window);
    const qk::RectT<int> box[] = {{0, 0, 1, 1}};
    EXPECT_FALSE(images.put(window, box)) << "no picture after the release";
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(images.pixels(window, kWidth, kHeight, &stride), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowImagesConcurrent,
                         ::testing::Values(ServerCase{"shared memory", {}, {}, true},
                                           ServerCase{"no shared memory", {}, {"-extension", "MIT-SHM"}, false},
                                           ServerCase{"out of reach", {"unshare", "--ipc"}, {}, false}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

} // namespace
