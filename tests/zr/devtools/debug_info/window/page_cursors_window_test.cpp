/*
 * Compares the cursor the X server really displays with the one each button of the cursors page
 * asks for, and covers loading cursor files and dragging onto the page. The fixture moves the
 * pointer through XTest and reads the result back through XFixes on the application's own display
 * connection. Standard cursors are compared by name with a separately filled cache, loaded ones by
 * size and pixel. The drag test needs no pointer: it hands drag events straight to the page.
 */
#include "cursor_file_bytes.h"
#include "page_window.h"

#include "detached/linux/cursors.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/devtools/debug_info/pages/page_cursors.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// The cursors page in a real window: the pointer moved over each button
// through XTest, and the cursor the X server then shows read back.

namespace e2e {
namespace {

// A drag of something that is neither files nor text.
class OtherDrag : public zr::TypedObject {
    ZR_TYPED_OBJECT(OtherDrag, zr::TypedObject)
};

// Returns the cursor buttons among the direct children, in child order, which the tests use as the
// cursor number. A null holder gives an empty list, so a missing layout fails a size check instead
// of crashing.
std::vector<zr::ZRCursorTestWidget*> cursorButtons(zr::ZRWidget* holder) {
    std::vector<zr::ZRCursorTestWidget*> found;
    if (holder == nullptr) return found;
    for (zr::ZRWidget* c = holder->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* button = zr::typedCast<zr::ZRCursorTestWidget>(c)) found.push_back(button);
    return found;
}

class PageCursorsConcurrent : public PageWindow<zr::PageCursors> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(900, 560, kEmptyScene, 540);
    }
    Display* display() const { return static_cast<Display*>(xDisplay); }
    // The name of the cursor the server shows now.
    std::string shownCursorName() {
        XSync(display(), False);
        XFixesCursorImage* image = XFixesGetCursorImage(display());
        if (image == nullptr) return "?";
        std::string name = image->name != nullptr ? image->name : "";
        XFree(image);
        return name;
    }
    void hover(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot(false);
        pointerTo(r.x + r.w / 2, r.y + r.h / 2);
        settle(2);
    }
    zr::ZRWidget* custom() { return page->findWidget<zr::ZRWidget>(zr::makeZRID("custom_layout")); }
    // The in-app message dialogs shown over the window.
    std::vector<zr::ZRMessageDialog*> messages() {
        std::vector<zr::ZRMessageDialog*> found;
        for (zr::ZRWidget* c = viewport->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(c)) found.push_back(d);
        return found;
    }
    static std::string fieldText(zr::ZRWidget* dialog, zr::ZRID id) {
        zr::ZRWidget* field = dialog->findWidget<zr::ZRWidget>(id);
        return field != nullptr ? std::string(field->getText().view()) : "<none>";
    }
};

TEST_F(PageCursorsConcurrent, EveryStandardCursorShowsOverItsButton) {
    const auto buttons = cursorButtons(page->findWidget<zr::ZRWidget>(zr::makeZRID("main_layout")));
    ASSERT_EQ(buttons.size(), size_t(zr::MouseCursorKind::Count));
    // What the native layer shows for each kind, made on this connection.
    detached::CursorCache reference;
    // The reference cache uses the same connection as the application, so that its cursors can be
    // queried for their names on it.
    reference.init(display());
    // One number serves as button position, zr cursor kind and detached cursor kind, so this loop
    // relies on both enums and the buttons having the same order.
    for (int kind = 0; kind < int(buttons.size()); ++kind) {
        zr::ZRCursorTestWidget* button = buttons[size_t(kind)];
        SCOPED_TRACE(zr::PageCursors::cursorName(kind));
        EXPECT_EQ(button->getText().view(), zr::PageCursors::cursorName(kind));
        EXPECT_EQ(button->getCursor(), zr::MouseCursor(kind));
        ASSERT_NE(button->getLayoutParams(), nullptr);
        EXPECT_EQ(button->getLayoutParams()->getWidth(), 120);
        EXPECT_EQ(button->getLayoutParams()->getHeight(), 40);
        hover(button);
        // Confirms that the pointer arrived before the cursor is read. Otherwise the name could
        // belong to a neighbour or to the background.
        ASSERT_EQ(zr::ZRWidget::getHoveredWidget(), button) << saveLastFrame("cursors");
        Atom atom = None;
        const char* name = XFixesGetCursorName(display(), reference.cursorFor(detached::MouseCursor(kind)), &atom);
        // A cursor without a name becomes an empty string, the same form shownCursorName gives it,
        // so the two can be compared. The name returned by XFixes belongs to the caller and is
        // freed here.
        const std::string expected = name != nullptr ? name : "";
        if (name != nullptr) XFree(const_cast<char*>(name));
        EXPECT_EQ(shownCursorName(), expected) << saveLastFrame("cursors");
    }
    reference.release();
}

TEST_F(PageCursorsConcurrent, LoadedCursorsGetButtonsAndFailuresOneMessage) {
    const std::vector<uint8_t> file = detached::test::solidCursorFile(8, 0xFF00FF00u, 2, 5);
    zr::MemoryFileSystem memory;
    memory.addFile("/cursors/green.cur", file.data(), file.size());
    // Only the first 10 bytes are stored, so the file exists but is cut short. The third path
    // below is never added, which gives two different ways to fail.
    memory.addFile("/cursors/broken.cur", file.data(), 10);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.registerFileSystem(&memory, zr::makeZRID("page-cursor-test"));
    zr::BackendI* const saved = context->backend;
    // The native window's backend is put in place just for the load and the old one is restored
    // right after, before any frame runs again.
    context->backend = &native->backendInterface();
    const qk::ImmutableString paths[] = {qk::ImmutableString("/cursors/broken.cur"),
                                         qk::ImmutableString("/cursors/green.cur"),
                                         qk::ImmutableString("/cursors/missing.cur")};
    page->loadCursors(paths);
    context->backend = saved;
    // The file system is a local object, so it has to leave the global registry before the test
    // returns.
    vfs.unregisterFileSystem(&memory);
    settle();

    const auto loaded = cursorButtons(custom());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->getText().view(), "green.cur");
    EXPECT_TRUE(loaded[0]->getCursor().isCustom());
    // Three paths go in, one button and one dialog come out. The dialog lists the broken and the
    // missing path in the order they were passed.
    ASSERT_EQ(messages().size(), 1u) << "all failures in one message";
    zr::ZRMessageDialog* message = messages()[0];
    EXPECT_EQ(fieldText(message, zr::ZRMessageDialog::kTitleFieldId), "Error");
    EXPECT_EQ(fieldText(message, zr::ZRMessageDialog::kMessageFieldId),
              "Unable to load cursor:\n/cursors/broken.cur\n/cursors/missing.cur");
    // The dialog is answered before the hover, because it is shown over the window and could keep
    // the pointer from the new button.
    message->invokeCallback(zr::message_button::kOk);
    settle();

    hover(loaded[0]);
    XSync(display(), False);
    XFixesCursorImage* image = XFixesGetCursorImage(display());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8u);
    // XFixes stores each pixel in an unsigned long, which can be wider than 32 bits, so the mask
    // keeps just the ARGB value. The cursor has a single colour, so the first pixel is enough:
    // opaque green.
    EXPECT_EQ(image->pixels[0] & 0xFFFFFFFFul, 0xFF00FF00ul) << saveLastFrame("custom-cursor");
    XFree(image);
}

TEST_F(PageCursorsConcurrent, DragsOfFilesOrTextMarkTheDropTarget) {
    zr::ZRBoxLayout* outer = page->getOuterLayout();
    ASSERT_NE(outer, nullptr);
    struct Case {
        const char* what;
        zr::TypedObject* object;
        bool marked;
        uint32_t accepted;
    };
    // Files and text are accepted as a copy and mark the outer layout, while another object leaves
    // it unmarked and accepts nothing. The page still reports the enter and leave events as
    // handled in all three cases.
    const Case cases[] = {
        {"files", new zr::DragFileList({qk::ImmutableString("/nowhere/a.cur")}), true, zr::DropCopy},
        {"text", new zr::DragString(qk::ImmutableString("a.cur")), true, zr::DropCopy},
        {"other", new OtherDrag(), false, zr::DropNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr::ZRDragHandlerWidget handler(c.object, page);
        zr::WidgetEvent enter(zr::EventType::DragEnter);
        // The event holds a plain pointer to the handler, which lives on the stack until the end
        // of the round and so outlasts both events.
        enter.refObject = &handler;
        EXPECT_TRUE(page->onEvent(enter));
        EXPECT_EQ(outer->hasState(zr::WidgetState::DropTarget), c.marked);
        EXPECT_EQ(handler.getDragDrop().getAcceptedDropEffect(), c.accepted);
        zr::WidgetEvent leave(zr::EventType::DragLeave);
        leave.refObject = &handler;
        EXPECT_TRUE(page->onEvent(leave));
        EXPECT_FALSE(outer->hasState(zr::WidgetState::DropTarget));
    }

    // Dropping text loads nothing; a drop clears the mark.
    zr::ZRDragHandlerWidget text(new zr::DragString(qk::ImmutableString("/cursors/a.cur")), page);
    for (zr::EventType type : {zr::EventType::DragOver, zr::EventType::DragDrop}) {
        zr::WidgetEvent e(type);
        e.refObject = &text;
        EXPECT_TRUE(page->onEvent(e));
    }
    EXPECT_FALSE(outer->hasState(zr::WidgetState::DropTarget));
    EXPECT_TRUE(cursorButtons(custom()).empty());
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace e2e
