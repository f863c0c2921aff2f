#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "detached/linux/drop_staging.h"
#include "detached/linux/event_queue.h"
#include "detached/linux/selection_reader.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// Receives files dropped on our windows over the XDND protocol (version 5):
// the file list is fetched as text/uri-list as of the drag's first position
// (or its drop, without one), each drag's request apart from the last, and
// the app thread sees enter (with the paths), over, drop and leave records.
// The source hears whether a position or the drop was taken only once the
// app thread has taken its record and answered with the drop effect its
// widgets gave (answer). The list is taken whole or not at all: one larger
// than kMaxListBytes, however slowly it comes, or one the source stops
// sending before that, refuses the drop.
// Main thread.
class XdndTarget {
public:
    // About 250,000 files of ordinary names.
    static constexpr size_t kMaxListBytes = size_t(16) << 20;

    void init(_XDisplay* display);
    // Advertises the protocol on a new top-level window.
    void makeAware(unsigned long window);
    // Handles the protocol's client messages for the window of `handle`;
    // false for any other message.
    bool clientMessage(const _XEvent& event, WindowHandle handle, EventQueue& queue);
    // The file list's arrival and its pieces; false for other events.
    bool handleEvent(const _XEvent& event, EventQueue& queue);
    // When a list read gives up unless the source is heard from, and the
    // giving up: a drop waiting for it is then refused.
    std::chrono::steady_clock::time_point readDeadline() const { return reader.deadline(); }
    void expire(std::chrono::steady_clock::time_point now, EventQueue& queue);
    // The source's silence this long ends a list read (tests shorten it).
    void setIdleTimeout(std::chrono::milliseconds timeout) { reader.setIdleTimeout(timeout); }
    // The window under the drag went away.
    void forget(WindowHandle handle);
    // The app thread's drop effect once it had taken the drag records up to
    // `serial`: the source awaiting the answer to that record gets it.
    // Answers to records that a later one overtook are dropped.
    void answer(uint32_t serial, DropEffect effect);

private:
    void sendToSource(unsigned long type, bool accept, long l2, long l4);
    void sendStatus(DropEffect effect);
    void sendFinished(DropEffect effect);
    long actionOf(DropEffect effect) const;
    void askForList(unsigned long time, EventQueue& queue);
    void postEnter(EventQueue& queue);
    void finishDrop(EventQueue& queue);
    void listRead(SelectionData& data);
    void reset();

    _XDisplay* display = nullptr;
    unsigned long atoms[12] = {};
    // The drag in progress.
    unsigned long source = 0;
    unsigned long target = 0;
    WindowHandle handle = kNoWindow;
    bool offersUris = false;
    bool listAsked = false;
    bool havePaths = false;
    bool entered = false;
    bool dropPending = false;
    bool havePosition = false;
    int x = 0;
    int y = 0;
    std::vector<std::string> paths;
    // Why the list was not had whole; empty while it was or is on its way.
    std::string listRefusal;
    SelectionReader reader;
    EventQueue* events = nullptr;  // the queue of the drag in progress
    // The record whose answer the source waits for (0: none) and whether
    // it is the drop's.
    uint32_t awaited = 0;
    bool dropAwaited = false;
};

// App thread, after each frame: publishes the drop effect the framework
// left and, when a drag record asking for an answer was taken since the
// last call, has the main thread answer its source.
void answerDragAfterFrame(DropEffect effect);

} // namespace detached
