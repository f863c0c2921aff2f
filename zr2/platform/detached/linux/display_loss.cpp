#include "detached/linux/display_loss.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xge.h>
#include <setjmp.h>
#include <unistd.h>

#include <mutex>

namespace detached {

namespace {

struct Watch {
    Display* display = nullptr;
    DisplayLost lost = nullptr;
    void* data = nullptr;
};

// A plain table: the handlers may run while the process ends, after any
// destructor of a container would have run.
constexpr int kMostWatched = 16;
// Recursive: a close under it may find the end and call the handlers.
std::recursive_mutex s_mutex;
Watch s_watched[kMostWatched];
// Watched connections and opens under way: while any, the handler is ours.
int s_users = 0;
XIOErrorHandler s_previous = nullptr;

// Set while this thread opens a connection of ours; the end of that one
// comes back there, with the connection Xlib was making.
thread_local sigjmp_buf* t_opening = nullptr;
thread_local Display* t_endedWhileOpening = nullptr;

int indexOf(Display* display) {
    for (int i = 0; i < kMostWatched; ++i)
        if (s_watched[i].display == display)
            return i;
    return -1;
}

int onConnectionEnded(Display* display);

void retainHandler() {
    std::lock_guard lock(s_mutex);
    if (s_users++ == 0)
        s_previous = XSetIOErrorHandler(&onConnectionEnded);
}

void releaseHandler() {
    std::lock_guard lock(s_mutex);
    if (--s_users > 0)
        return;
    // A handler set after ours stays; it may have saved ours to call on.
    XIOErrorHandler current = XSetIOErrorHandler(s_previous);
    if (current != &onConnectionEnded)
        XSetIOErrorHandler(current);
    s_previous = nullptr;
}

// Xlib's first call on an ended connection. For ours it returns, so that
// Xlib goes on to the connection's own follow-up below instead of ending
// the process; any other goes to the handler the process had.
int onConnectionEnded(Display* display) {
    // Inside XOpenDisplay the follow-up is still Xlib's, which would end
    // the process: the open is left, as no lock of Xlib's is held here and
    // nothing else knows of that connection. No object with a destructor
    // lives in this frame.
    if (sigjmp_buf* opening = t_opening) {
        t_opening = nullptr;
        t_endedWhileOpening = display;
        siglongjmp(*opening, 1);
    }
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard lock(s_mutex);
        if (indexOf(display) >= 0)
            return 0;
        previous = s_previous;
    }
    return previous ? previous(display) : 0;
}

void onWatchedConnectionEnded(Display* display, void*) {
    Watch watch;
    {
        std::lock_guard lock(s_mutex);
        const int index = indexOf(display);
        if (index < 0)
            return;
        watch = s_watched[index];
        // Once: the calls that fail afterwards report nothing new.
        s_watched[index].lost = nullptr;
    }
    if (watch.lost)
        watch.lost(watch.data);
}

// libXext asks the server for the generic event extension's version the
// first time any of its extensions is used on a connection, and when that
// reply fails it frees the connection's record while leaving it listed: the
// next lookup of any connection (the close of this one, say) then reads
// freed memory. Asked here, still inside the open, an end found on the way
// leaves with the connection before that free, and later uses find the
// answer kept.
void recordGenericEvents(Display* display) {
    int eventBase = 0, errorBase = 0;
    XGEQueryExtension(display, &eventBase, &errorBase);
}

Display* openRetained(const char* name) {
    sigjmp_buf opening;
    t_endedWhileOpening = nullptr;
    Display* display = nullptr;
    if (sigsetjmp(opening, 0) == 0) {
        t_opening = &opening;
        display = XOpenDisplay(name);
        if (display)
            recordGenericEvents(display);
        t_opening = nullptr;
        return display;
    }
    // Its socket at least goes; the rest stays where Xlib left it, half
    // made, which no close could take apart.
    if (t_endedWhileOpening)
        close(ConnectionNumber(t_endedWhileOpening));
    t_endedWhileOpening = nullptr;
    return nullptr;
}

} // namespace

Display* openWatchedDisplay(const char* name, DisplayLost lost, void* data) {
    retainHandler();
    Display* display = openRetained(name);
    if (!display) {
        releaseHandler();
        return nullptr;
    }
    std::lock_guard lock(s_mutex);
    const int free = indexOf(nullptr);
    if (free < 0) {
        // No room: a connection Xlib's own answer would end the process
        // over is no connection to keep.
        XCloseDisplay(display);
        releaseHandler();
        return nullptr;
    }
    s_watched[free] = Watch{display, lost, data};
    XSetIOErrorExitHandler(display, &onWatchedConnectionEnded, nullptr);
    return display;
}

void closeWatchedDisplay(Display* display) {
    if (!display)
        return;
    // Held across the close, so that no connection opened meanwhile gets
    // this one's address while it is still listed.
    std::lock_guard lock(s_mutex);
    const int index = indexOf(display);
    if (index >= 0)
        s_watched[index].lost = nullptr;
    XCloseDisplay(display);
    if (index < 0)
        return;
    s_watched[index] = Watch{};
    releaseHandler();
}

} // namespace detached
