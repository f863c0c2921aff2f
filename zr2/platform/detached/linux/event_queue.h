#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "detached/linux/event.h"
#include "qk/util/sp_sc_blocking_unbounded_queue.h"

namespace detached {

// Records from the main thread to the app thread. Every producer posts with
// the shared recursive mutex held, so the lock-free queue below sees one
// producer at a time; the app thread is the only consumer.
class EventQueue {
public:
    explicit EventQueue(std::recursive_mutex& mutex) : mutex(mutex) {}
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    // Deletes the records nobody took.
    ~EventQueue();

    // Producer side. Takes ownership of the record. Records for kNoWindow are
    // dropped, except the exit record and the one of a lost display.
    void post(Event* event);
    void postMouseEvent(WindowHandle h, int x, int y, float wheelX, float wheelY, Modifier modifiers);
    void postMouseEvent(WindowHandle h, int x, int y, float wheelX, float wheelY, MouseButton button, bool down,
                        Modifier modifiers, uint32_t press = 0);
    void postMouseLeaveEvent(WindowHandle h);
    void postKeyEvent(WindowHandle h, Key key, Modifier modifiers, bool down, bool repeat, int32_t character,
                      int32_t unshiftedCharacter, Key physicalKey);
    void postTouchPadEvent(WindowHandle h, Gesture gesture, int x, int y, int dx, int dy, float scale, float centreX,
                           float centreY, Modifier modifiers);
    void postTextInputEvent(WindowHandle h, const char* text, size_t length);
    void postMarkedTextEvent(WindowHandle h, const char* text, size_t length);
    void postDragEnterEvent(WindowHandle h, const std::vector<std::string>& paths, int x, int y,
                            uint32_t serial = 0);
    void postDragOverEvent(WindowHandle h, int x, int y, uint32_t serial = 0);
    void postDragLeaveEvent(WindowHandle h);
    void postDropFilesEvent(WindowHandle h, const std::vector<std::string>& paths, int x, int y,
                            uint32_t serial = 0);
    void postDropRefusedEvent(WindowHandle h, int x, int y, std::string refusal);
    void postClipboardTextEvent(WindowHandle h, uint64_t requestId, SelectionReadStatus status, std::string text);
    void postExitEvent();
    // Ends the app thread's wait with no record. Any thread, the audio
    // thread included: takes no lock and allocates nothing.
    void wake() { queue.wake(); }

    // Consumer side. With a handle other than kNoWindow only a front record of
    // that window is taken, and only when one is already there. timeoutMs < 0
    // waits without limit, 0 does not wait.
    Event* poll(WindowHandle handle, int timeoutMs);

private:
    Event* take(int timeoutMs);
    void postMouse(WindowHandle h, int x, int y, float wheelX, float wheelY, MouseButton button, bool down, bool move,
                   Modifier modifiers, uint32_t press);
    void postText(EventKind kind, WindowHandle h, const char* text, size_t length);
    void postDrag(DragPhase phase, WindowHandle h, const std::vector<std::string>* paths, int x, int y,
                  uint32_t serial);

    std::recursive_mutex& mutex;
    qk::SpScBlockingUnboundedQueue queue;
    Event* lookahead = nullptr;  // consumer only: a record taken to look at its window
};

// Deletion confirmations from the app thread to the main thread.
class ClosedQueue {
public:
    explicit ClosedQueue(std::recursive_mutex& mutex) : mutex(mutex) {}
    ClosedQueue(const ClosedQueue&) = delete;
    ClosedQueue& operator=(const ClosedQueue&) = delete;
    ~ClosedQueue();

    void post(WindowHandle handle, void* userPointer);
    DeleteConfirmationEvent* poll(int timeoutMs);

private:
    std::recursive_mutex& mutex;
    qk::SpScBlockingUnboundedQueue queue;
};

} // namespace detached
