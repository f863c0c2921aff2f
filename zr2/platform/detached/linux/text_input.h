#pragma once

#include "detached/linux/event_queue.h"

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace detached {

// Typed text through the X input method: one input context per window,
// composed text (dead keys, compose sequences, input method servers) posted
// as text input records. Main thread only.
class TextInput {
public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Opens the input method of the display; without one, key presses still
    // give their characters through the keymap.
    void open(_XDisplay* display);
    void close();
    void attach(WindowHandle handle, unsigned long window);
    void detach(WindowHandle handle);
    void setFocus(WindowHandle handle, bool focused);
    // True when the input method took the event for itself.
    bool filter(_XEvent& event);
    // Posts the text a key press typed, if any.
    void keyPressed(_XEvent& event, WindowHandle handle, EventQueue& queue);

private:
    _XDisplay* display = nullptr;
    _XIM* inputMethod = nullptr;
    _XIC* contexts[kMaxWindows] = {};
};

} // namespace detached
