#pragma once

#include <string>

#include "detached/linux/event_queue.h"

struct _XDisplay;
struct _XIMPreeditDrawCallbackStruct;
struct _XIM;
struct _XIC;
union _XEvent;

namespace detached {

// Typed text through the X input method: one input context per window,
// composed text (dead keys, compose sequences, input method servers) posted
// as text input records. An input method that shows its composition in our
// window (on the spot) reports it through callbacks: the composition is kept
// per window and posted as marked text on each change, empty when it ends
// or is committed. Main thread only.
class TextInput {
public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Opens the input method of the display; without one, key presses still
    // give their characters through the keymap. Marked text goes to `queue`.
    void open(_XDisplay* display, EventQueue* queue = nullptr);
    void close();
    void attach(WindowHandle handle, unsigned long window);
    void detach(WindowHandle handle);
    void setFocus(WindowHandle handle, bool focused);
    // True when the input method took the event for itself.
    bool filter(_XEvent& event);
    // Posts the text a key press typed, if any; a commit ends the marked text first.
    void keyPressed(_XEvent& event, WindowHandle handle, EventQueue& queue);
    // True when the window's input context shows the composition through us.
    bool composesInWindow(WindowHandle handle) const;

    // The input method's composition of a window: begun, changed (a range of
    // characters replaced), ended.
    void preeditStart(WindowHandle handle);
    void preeditDraw(WindowHandle handle, const _XIMPreeditDrawCallbackStruct& draw, EventQueue& queue);
    void preeditDone(WindowHandle handle, EventQueue& queue);
    const std::u32string& markedText(WindowHandle handle) const { return marked[handle]; }

private:
    // What an input method callback is given to find its window.
    struct WindowRef {
        TextInput* owner = nullptr;
        WindowHandle handle = kNoWindow;
    };
    struct Callbacks;
    void postMarked(WindowHandle handle, EventQueue& queue);

    _XDisplay* display = nullptr;
    EventQueue* queue = nullptr;
    _XIM* inputMethod = nullptr;
    _XIC* contexts[kMaxWindows] = {};
    bool onTheSpot[kMaxWindows] = {};
    std::u32string marked[kMaxWindows];
    WindowRef refs[kMaxWindows];
};

} // namespace detached
