#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detached/linux/window_state.h"
#include "zr/input/mouse_cursor.h"

struct _XDisplay;

namespace detached {

// Pointer shapes by their CSS keyword, as the framework numbers them.
using MouseCursor = zr::MouseCursorKind;

inline constexpr int kMouseCursorCount = static_cast<int>(MouseCursor::Count);

// Shows the cursor of a kind over a window; the app thread calls it once
// per change. The last argument is not used.
void setMouseCursor(WindowHandle handle, MouseCursor kind, bool);

// A pointer made from a Windows cursor file (see decodeCursorFile), as an X
// cursor id; 0 when the data or file cannot be read or there is no
// display. It lives until freeCustomMousePointer or the display connection
// ends. App thread.
uintptr_t loadCustomMousePointerData(const uint8_t* data, size_t size);
uintptr_t loadCustomMousePointer(const char* path);
// Frees a loaded pointer; 0 and ids not loaded here (or freed already) are
// ignored. A window showing it keeps the image until its cursor changes.
// App thread.
void freeCustomMousePointer(uintptr_t cursor);
// Shows a loaded pointer over a window; 0 is ignored, and a freed one shows
// the kind last set instead. The kind last set stays the window's current
// kind. The last argument is not used.
void setCustomMouseCursor(WindowHandle handle, uintptr_t cursor, bool);

// X cursors by kind, made on first use and kept for the connection's life.
// A kind is shown with the cursor theme's image of its keyword, else the X
// cursor font's nearest shape, else the cursor of a related kind, else the
// arrow. Each cursor carries the keyword it was made for as its name.
// Pointers loaded from cursor files are listed here too, so that each is
// freed once: by free or by release. Main thread only.
class CursorCache {
public:
    void init(_XDisplay* display) { this->display = display; }
    void release();
    unsigned long cursorFor(MouseCursor kind);

    void addLoaded(unsigned long cursor);
    bool isLoaded(unsigned long cursor) const;
    // False when the cursor is not a loaded one.
    bool freeLoaded(unsigned long cursor);

private:
    unsigned long make(MouseCursor kind);
    unsigned long named(MouseCursor kind);

    _XDisplay* display = nullptr;
    unsigned long cursors[kMouseCursorCount] = {};
    std::vector<unsigned long> loaded;
};

} // namespace detached
