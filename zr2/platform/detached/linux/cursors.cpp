/*
 * Turns a pointer kind or a cursor file into an X cursor and defines it on a window. A kind goes
 * through a cache in the context: an empty slot is filled by trying the kind's own shapes, then
 * those along its fallback chain, then the arrow. A file is read and decoded on the calling
 * thread, and the X cursor is made and listed on the main queue. The cache and the context's
 * current kind are shared state, reached from inside queued work and window commands, which is
 * where a custom id is checked before use.
 */
#include "detached/linux/cursors.h"

#include "detached/linux/context.h"
#include "detached/linux/cursor_file.h"
#include "detached/linux/window_command.h"

#include <algorithm>
#include <vector>

#include "detached/linux/xlib.h"
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace detached {

namespace {

constexpr int kNoGlyph = -1;
constexpr int kNoFallback = -1;

struct CursorKind {
    const char* keyword;
    int fontGlyph;  // shape of the X cursor font, or kNoGlyph
    int fallback;   // related kind, or kNoFallback
};

// A row's position is the kind's number, so the rows must stay in the order of MouseCursor, and
// fallback holds such a position. Inserting a row shifts the numbers behind it. Chains must end in
// kNoFallback or make would loop: grabbing (18) goes to 17, grab, then to 5, pointer, and stops
// there.
constexpr CursorKind kKinds[kMouseCursorCount] = {
    {"default", XC_left_ptr, kNoFallback},
    {"auto", XC_left_ptr, kNoFallback},
    {"none", kNoGlyph, kNoFallback},
    {"context-menu", kNoGlyph, kNoFallback},
    {"help", XC_question_arrow, kNoFallback},
    {"pointer", XC_hand2, kNoFallback},
    {"progress", kNoGlyph, 7},
    {"wait", XC_watch, kNoFallback},
    {"cell", kNoGlyph, 9},
    {"crosshair", XC_crosshair, kNoFallback},
    {"text", XC_xterm, kNoFallback},
    {"vertical-text", kNoGlyph, 10},
    {"alias", kNoGlyph, kNoFallback},
    {"copy", kNoGlyph, kNoFallback},
    {"move", XC_fleur, 17},
    {"no-drop", kNoGlyph, 16},
    {"not-allowed", XC_X_cursor, kNoFallback},
    {"grab", kNoGlyph, 5},
    {"grabbing", kNoGlyph, 17},
    {"e-resize", XC_right_side, 27},
    {"n-resize", XC_top_side, 28},
    {"ne-resize", XC_top_right_corner, 29},
    {"nw-resize", XC_top_left_corner, 30},
    {"s-resize", XC_bottom_side, 28},
    {"se-resize", XC_bottom_right_corner, 30},
    {"sw-resize", XC_bottom_left_corner, 29},
    {"w-resize", XC_left_side, 27},
    {"ew-resize", XC_sb_h_double_arrow, kNoFallback},
    {"ns-resize", XC_sb_v_double_arrow, kNoFallback},
    {"nesw-resize", kNoGlyph, 27},
    {"nwse-resize", kNoGlyph, 28},
    {"col-resize", XC_sb_h_double_arrow, 27},
    {"row-resize", XC_sb_v_double_arrow, 28},
    {"all-scroll", XC_fleur, 14},
    {"zoom-in", kNoGlyph, kNoFallback},
    {"zoom-out", kNoGlyph, kNoFallback},
};

} // namespace

// Needs the display connection still open, since each id is given back to the server. Slots go
// back to 0 and the list is emptied, so a second call frees nothing twice.
void CursorCache::release() {
    for (unsigned long& cursor : cursors) {
        if (cursor)
            XFreeCursor(display, cursor);
        cursor = 0;
    }
    for (unsigned long cursor : loaded)
        XFreeCursor(display, cursor);
    loaded.clear();
}

void CursorCache::addLoaded(unsigned long cursor) {
    if (cursor)
        loaded.push_back(cursor);
}

bool CursorCache::isLoaded(unsigned long cursor) const {
    return cursor && std::find(loaded.begin(), loaded.end(), cursor) != loaded.end();
}

// The id leaves the list before it is freed, so a repeated call finds nothing and returns false
// instead of sending the server an id that no longer exists.
bool CursorCache::freeLoaded(unsigned long cursor) {
    auto it = std::find(loaded.begin(), loaded.end(), cursor);
    if (cursor == 0 || it == loaded.end())
        return false;
    loaded.erase(it);
    XFreeCursor(display, cursor);
    // Sent now: the server may hand the id out again at once.
    XFlush(display);
    return true;
}

// Returns 0 when the theme has no image for the keyword and the row has no font glyph; make takes
// that as the sign to try the next kind.
unsigned long CursorCache::named(MouseCursor kind) {
    const CursorKind& entry = kKinds[static_cast<int>(kind)];
    Cursor cursor = XcursorLibraryLoadCursor(display, entry.keyword);
    if (!cursor && entry.fontGlyph != kNoGlyph)
        cursor = XCreateFontCursor(display, unsigned(entry.fontGlyph));
    if (cursor)
        XFixesSetCursorName(display, cursor, entry.keyword);
    return cursor;
}

unsigned long CursorCache::make(MouseCursor kind) {
    if (kind == MouseCursor::None) {
        // An empty one-pixel bitmap: nothing shows while the pointer is over us.
        char empty = 0;
        // The same all-zero bitmap serves as shape and as mask, and a mask bit of 0 leaves the
        // pixel undrawn, so the colour does not matter. The pixmap can go as soon as the cursor is
        // made.
        Pixmap blank = XCreateBitmapFromData(display, DefaultRootWindow(display), &empty, 1, 1);
        XColor black{};
        Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
        XFreePixmap(display, blank);
        XFixesSetCursorName(display, cursor, "none");
        return cursor;
    }
    // Related kinds are tried for their own shapes only, never further images.
    for (int index = static_cast<int>(kind); index != kNoFallback; index = kKinds[index].fallback) {
        if (Cursor cursor = named(MouseCursor(index)))
            return cursor;
    }
    // Reached when the whole chain gave nothing: context-menu has neither glyph nor fallback, so
    // without a theme image it becomes the arrow.
    return named(MouseCursor::Default);
}

// Numbers outside the table and Auto share slot 0 with Default, so they add no cursor of their
// own.
unsigned long CursorCache::cursorFor(MouseCursor kind) {
    int index = static_cast<int>(kind);
    if (index < 0 || index >= kMouseCursorCount)
        index = 0;
    if (kind == MouseCursor::Auto)
        index = 0;
    // A slot still 0 after a failed make is tried again on the next call. Each filled slot owns
    // its own X cursor, even where two kinds end in the same shape, which lets release free slot
    // by slot.
    if (!cursors[index])
        cursors[index] = make(MouseCursor(index));
    return cursors[index];
}

void setMouseCursor(WindowHandle handle, MouseCursor kind, bool) {
    command(handle, [kind](WindowSlot&, Display* display, XWindowId window) {
        Context* context = Context::current();
        context->currentCursorKind = kind;
        XDefineCursor(display, window, context->cursors.cursorFor(kind));
    });
}

uintptr_t loadCustomMousePointerData(const uint8_t* data, size_t size) {
    CursorImage decoded;
    Context* context = Context::current();
    if (!context || !context->isValid() || !decodeCursorFile(data, size, decoded))
        return 0;
    uintptr_t cursor = 0;
    // The lambda writes the local cursor by reference, so this relies on sync returning only after
    // the lambda has run.
    context->mainQueue.sync([&] {
        XcursorImage* image = XcursorImageCreate(decoded.width, decoded.height);
        if (!image)
            return;
        image->xhot = XcursorDim(decoded.hotX);
        image->yhot = XcursorDim(decoded.hotY);
        // XcursorImageCreate allocates width times height pixels, so the decoded vector must hold
        // no more than that.
        std::copy(decoded.pixels.begin(), decoded.pixels.end(), image->pixels);
        cursor = XcursorImageLoadCursor(context->getDisplay(), image);
        XcursorImageDestroy(image);
        context->cursors.addLoaded(cursor);
    });
    return cursor;
}

void freeCustomMousePointer(uintptr_t cursor) {
    Context* context = Context::current();
    if (cursor == 0 || !context || !context->isValid())
        return;
    context->mainQueue.sync([&] { context->cursors.freeLoaded(cursor); });
}

uintptr_t loadCustomMousePointer(const char* path) {
    std::vector<uint8_t> bytes;
    if (!readCursorFile(path, bytes))
        return 0;
    return loadCustomMousePointerData(bytes.data(), bytes.size());
}

void setCustomMouseCursor(WindowHandle handle, uintptr_t cursor, bool) {
    if (cursor == 0)
        return;
    command(handle, [cursor](WindowSlot&, Display* display, XWindowId window) {
        Context* context = Context::current();
        CursorCache& cache = context->cursors;
        // Looked up inside the command rather than at the call, so a pointer freed before the
        // command runs is not handed to the server.
        XDefineCursor(display, window,
                      cache.isLoaded(cursor) ? Cursor(cursor) : cache.cursorFor(context->currentCursorKind));
    });
}

} // namespace detached
