#include "cursor_file_bytes.h"
#include "window_app.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// A pointer loaded from a cursor file in memory, asked for by a widget, on
// its way through the frame, the platform host and the backend to the X
// server.

namespace e2e {
namespace {

class CursorWidget : public zr::ZRWidget {
public:
    explicit CursorWidget(zr::MouseCursor cursor) : cursor(cursor) {}
    zr::MouseCursor onGetMouseCursor() override { return cursor; }
    zr::MouseCursor cursor;
};

class CursorWindowConcurrent : public WindowApp {
protected:
    // The pointer the server shows: its name, size, hot spot and first pixel.
    std::string shownCursor() {
        Display* display = static_cast<Display*>(xDisplay);
        XSync(display, False);
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image == nullptr) return "?";
        char pixel[16];
        // Xlib hands 32-bit values out in longs.
        std::snprintf(pixel, sizeof(pixel), "%08lx", image->width > 0 ? image->pixels[0] & 0xFFFFFFFFul : 0ul);
        std::string text = std::string(image->name ? image->name : "") + " " + std::to_string(image->width) + "x" +
                           std::to_string(image->height) + " hot " + std::to_string(image->xhot) + "," +
                           std::to_string(image->yhot) + " " + pixel;
        XFree(image);
        return text;
    }
};

TEST_F(CursorWindowConcurrent, AWidgetsLoadedPointerShowsOverItAndTheKindElsewhere) {
    open(200, 120, "ZRWidget\n\tid plain\n\tlp\n\t\twidth 200\n\t\theight 120\n", "");
    settle();
    const std::vector<uint8_t> file = detached::test::solidCursorFile(8, 0xFF00FF00u, 2, 5);
    zr::MemoryFileSystem memory;
    memory.addFile("/cursors/green.cur", file.data(), file.size());
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.registerFileSystem(&memory, zr::makeZRID("cursor-test"));
    zr::BackendI* const saved = context->backend;
    context->backend = &native->backendInterface();
    zr::MouseCursor loaded;
    const bool ok = zr::ZRSystem::loadCustomMouseCursor(loaded, "/cursors/green.cur");
    context->backend = saved;
    vfs.unregisterFileSystem(&memory);
    ASSERT_TRUE(ok);

    auto* widget = new CursorWidget(loaded);
    widget->setRect(0, 0, 100, 60);
    viewport->root->getContentRoot()->addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
    pointerTo(30, 30);
    settle(3);
    EXPECT_EQ(zr::ZRWidget::getHoveredWidget(), widget);
    EXPECT_EQ(shownCursor(), " 8x8 hot 2,5 ff00ff00");

    pointerTo(150, 100);
    settle(3);
    EXPECT_EQ(shownCursor().substr(0, 8), "default ");
    pointerTo(30, 30);
    settle(3);
    EXPECT_EQ(shownCursor(), " 8x8 hot 2,5 ff00ff00") << "shown again when the pointer comes back";
    delete widget;
}

} // namespace
} // namespace e2e
