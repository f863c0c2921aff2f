/*
 * Carries heap-allocated records between the threads: EventQueue takes events to the app thread,
 * ClosedQueue brings confirmations of destroyed windows back. The typed post functions fill in a
 * record and hand it to post, which owns it from then on and either queues or deletes it. Pushes
 * are serialised by a mutex, so several threads may post. On the taking side, poll may hold one
 * event back in lookahead, which no lock guards, so all taking from an EventQueue belongs on one
 * thread. Whoever takes a record deletes it.
 */
#include "detached/linux/event_queue.h"

#include <utility>

namespace detached {

// The event held back in lookahead has already left the queue, so draining the queue would miss it
// and it is deleted on its own.
EventQueue::~EventQueue() {
    delete lookahead;
    while (Event* event = static_cast<Event*>(queue.pop(0)))
        delete event;
}

void EventQueue::post(Event* event) {
    // Only Exit and DisplayLost may travel without a window. Other events with kNoWindow are
    // deleted here, so a caller must not touch its event after post, whether it was queued or not.
    if (event->handle == kNoWindow && event->kind != EventKind::Exit && event->kind != EventKind::DisplayLost) {
        delete event;
        return;
    }
    std::lock_guard lock(mutex);
    queue.push(event);
}

void EventQueue::postMouse(WindowHandle h, int x, int y, float wheelX, float wheelY, MouseButton button, bool down,
                           bool move, Modifier modifiers, uint32_t press) {
    if (h == kNoWindow)
        return;
    auto* event = new MouseEvent(h);
    event->x = x;
    event->y = y;
    event->wheelX = wheelX;
    event->wheelY = wheelY;
    event->button = button;
    event->down = down;
    event->move = move;
    event->modifiers = modifiers;
    event->press = press;
    post(event);
}

void EventQueue::postMouseEvent(WindowHandle h, int x, int y, float wheelX, float wheelY, Modifier modifiers) {
    // Pointer motion and wheel steps share this form: no button, move set, and press number 0.
    postMouse(h, x, y, wheelX, wheelY, MouseButton::None, false, true, modifiers, 0);
}

void EventQueue::postMouseEvent(WindowHandle h, int x, int y, float wheelX, float wheelY, MouseButton button,
                                bool down, Modifier modifiers, uint32_t press) {
    postMouse(h, x, y, wheelX, wheelY, button, down, false, modifiers, press);
}

void EventQueue::postMouseLeaveEvent(WindowHandle h) {
    if (h != kNoWindow)
        post(new Event(EventKind::MouseLeave, h));
}

void EventQueue::postKeyEvent(WindowHandle h, Key key, Modifier modifiers, bool down, bool repeat,
                              int32_t character, int32_t unshiftedCharacter, Key physicalKey) {
    if (h == kNoWindow)
        return;
    auto* event = new KeyEvent(h);
    event->key = key;
    event->modifiers = modifiers;
    event->down = down ? 1 : 0;
    event->repeat = repeat;
    event->character = character;
    event->unshiftedCharacter = unshiftedCharacter;
    event->physicalKey = physicalKey;
    post(event);
}

void EventQueue::postTouchPadEvent(WindowHandle h, Gesture gesture, int x, int y, int dx, int dy, float scale,
                                   float centreX, float centreY, Modifier modifiers) {
    if (h == kNoWindow)
        return;
    auto* event = new TouchPadEvent(h);
    event->gesture = gesture;
    event->x = x;
    event->y = y;
    event->dx = dx;
    event->dy = dy;
    event->scale = scale;
    event->centreX = centreX;
    event->centreY = centreY;
    event->modifiers = modifiers;
    post(event);
}

void EventQueue::postText(EventKind kind, WindowHandle h, const char* text, size_t length) {
    if (h == kNoWindow)
        return;
    auto* event = new TextEvent(kind, h);
    // A null text still posts an event, with an empty string. The length decides how much is
    // copied, so the text needs no terminating zero.
    if (text)
        event->text.assign(text, length);
    post(event);
}

void EventQueue::postTextInputEvent(WindowHandle h, const char* text, size_t length) {
    postText(EventKind::TextInput, h, text, length);
}

void EventQueue::postMarkedTextEvent(WindowHandle h, const char* text, size_t length) {
    postText(EventKind::MarkedText, h, text, length);
}

void EventQueue::postDrag(DragPhase phase, WindowHandle h, const std::vector<std::string>* paths, int x, int y,
                          uint32_t serial) {
    if (h == kNoWindow)
        return;
    auto* event = new DragDropEvent(h);
    event->phase = phase;
    event->x = x;
    event->y = y;
    event->serial = serial;
    // Over and Leave pass null here, so their records carry no paths.
    if (paths)
        event->paths = *paths;
    post(event);
}

void EventQueue::postDragEnterEvent(WindowHandle h, const std::vector<std::string>& paths, int x, int y,
                                    uint32_t serial) {
    postDrag(DragPhase::Enter, h, &paths, x, y, serial);
}

void EventQueue::postDragOverEvent(WindowHandle h, int x, int y, uint32_t serial) {
    postDrag(DragPhase::Over, h, nullptr, x, y, serial);
}

void EventQueue::postDragLeaveEvent(WindowHandle h) {
    postDrag(DragPhase::Leave, h, nullptr, 0, 0, 0);
}

void EventQueue::postDropFilesEvent(WindowHandle h, const std::vector<std::string>& paths, int x, int y,
                                    uint32_t serial) {
    postDrag(DragPhase::Drop, h, &paths, x, y, serial);
}

void EventQueue::postDropRefusedEvent(WindowHandle h, int x, int y, std::string refusal) {
    if (h == kNoWindow)
        return;
    auto* event = new DragDropEvent(h);
    event->phase = DragPhase::Refused;
    event->x = x;
    event->y = y;
    event->refusal = std::move(refusal);
    post(event);
}

void EventQueue::postClipboardTextEvent(WindowHandle h, uint64_t requestId, SelectionReadStatus status,
                                        std::string text) {
    // There is no check of the handle before the allocation: for kNoWindow, post deletes the
    // answer.
    auto* answer = new ClipboardTextEvent(h);
    answer->requestId = requestId;
    answer->status = status;
    answer->text = std::move(text);
    post(answer);
}

void EventQueue::postExitEvent() {
    post(new Event(EventKind::Exit, kNoWindow));
}

Event* EventQueue::take(int timeoutMs) {
    // The held event is older than everything still queued, so it goes first to keep the order,
    // and without waiting.
    if (Event* event = lookahead) {
        lookahead = nullptr;
        return event;
    }
    return static_cast<Event*>(queue.pop(timeoutMs));
}

// With kNoWindow this takes the next event of any window and waits up to timeoutMs. With a window
// it looks only at the oldest event and does not use the timeout. Say the queue holds A for window
// 1, then B for window 2: poll(1) gives A, a second poll(1) moves B into lookahead and gives null,
// and poll(2) then gives B.
Event* EventQueue::poll(WindowHandle handle, int timeoutMs) {
    if (handle == kNoWindow)
        return take(timeoutMs);
    if (!lookahead)
        lookahead = static_cast<Event*>(queue.pop(0));
    // An event of another window stays in lookahead, and nothing behind it is searched, so events
    // are never reordered.
    if (!lookahead || lookahead->handle != handle)
        return nullptr;
    return take(0);
}

ClosedQueue::~ClosedQueue() {
    while (auto* confirmation = static_cast<DeleteConfirmationEvent*>(queue.pop(0)))
        delete confirmation;
}

// Unlike EventQueue's post, this queues whatever handle it is given.
void ClosedQueue::post(WindowHandle handle, void* userPointer) {
    auto* confirmation = new DeleteConfirmationEvent{handle, userPointer};
    std::lock_guard lock(mutex);
    queue.push(confirmation);
}

// Null when nothing came in time; otherwise the caller owns the confirmation and deletes it.
DeleteConfirmationEvent* ClosedQueue::poll(int timeoutMs) {
    return static_cast<DeleteConfirmationEvent*>(queue.pop(timeoutMs));
}

} // namespace detached
