#pragma once

#include <string>
#include <vector>

#include "detached/linux/event_queue.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// Receives files dropped on our windows over the XDND protocol (version 5):
// the file list is fetched as text/uri-list as soon as a drag enters, and
// the app thread sees enter (with the paths), over, drop and leave records.
// A drop is accepted while the app thread allows a drop effect. Main thread.
class XdndTarget {
public:
    void init(_XDisplay* display);
    // Advertises the protocol on a new top-level window.
    void makeAware(unsigned long window);
    // Handles the protocol's client messages for the window of `handle`;
    // false for any other message.
    bool clientMessage(const _XEvent& event, WindowHandle handle, EventQueue& queue);
    // Handles the arrival of the file list; false for other selections.
    bool selectionArrived(const _XEvent& event, EventQueue& queue);
    // The window under the drag went away.
    void forget(WindowHandle handle);

private:
    void sendToSource(unsigned long type, bool accept, long l2, long l4);
    void sendStatus(bool accept);
    void sendFinished(bool accepted);
    void finishDrop(EventQueue& queue);
    void reset();

    _XDisplay* display = nullptr;
    unsigned long atoms[12] = {};
    // The drag in progress.
    unsigned long source = 0;
    unsigned long target = 0;
    WindowHandle handle = kNoWindow;
    bool offersUris = false;
    bool havePaths = false;
    bool entered = false;
    bool dropPending = false;
    bool havePosition = false;
    int x = 0;
    int y = 0;
    std::vector<std::string> paths;
};

} // namespace detached
