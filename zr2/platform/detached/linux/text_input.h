#pragma once

#include <atomic>
#include <cstdint>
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
// or is committed.
//
// The method has a window's keys only while a widget that takes text has
// the focus there; the app thread says which windows those are. A server
// may end or restart while the program runs: its contexts are then dropped
// (Xlib frees them with the method), keys go on through Xlib's own method,
// and the server is taken up again when it announces itself.
//
// Main thread only, except setTakesText and dropComposition (any thread).
class TextInput {
public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Opens the input method of the display; without one, key presses still
    // give their characters through the keymap. Marked text goes to `queue`.
    void open(_XDisplay* display, EventQueue* queue = nullptr);
    // Lets go of the method without a word to its server: a server may no
    // longer answer, and the display's end tells it that we are gone.
    void close();
    void attach(WindowHandle handle, unsigned long window);
    void detach(WindowHandle handle);
    // The window has (or lost) the keyboard focus of the X server.
    void setFocus(WindowHandle handle, bool focused);
    // True when the input method took the event for itself. Every event
    // passes here: Xlib hears through it of a server's coming and going.
    bool filter(_XEvent& event);
    // Posts the text a key press typed, if any; a commit ends the marked text first.
    void keyPressed(_XEvent& event, WindowHandle handle, EventQueue& queue);
    // True when the window's input context shows the composition through us.
    bool composesInWindow(WindowHandle handle) const;

    // Whether a widget that takes text has the window's keys.
    void setTakesText(WindowHandle handle, bool takesText);
    // The framework ended the window's composition itself: what the method
    // still composes there is dropped before its next key, and an empty
    // marked text says so.
    void dropComposition(WindowHandle handle);

    // The input method's composition of a window: begun, changed (a range of
    // characters replaced), ended.
    void preeditStart(WindowHandle handle);
    void preeditDraw(WindowHandle handle, const _XIMPreeditDrawCallbackStruct& draw, EventQueue& queue);
    void preeditDone(WindowHandle handle, EventQueue& queue);
    const std::u32string& markedText(WindowHandle handle) const { return marked[handle]; }

    // The method's server went away: its contexts are gone with it.
    void serverEnded();
    // A server of the configured method announced itself.
    void serverAnnounced() { serverBack = true; }
    // Whether a server's method is in use (rather than Xlib's own).
    bool usesServer() const { return inputMethod != nullptr && fromServer; }

private:
    // What an input method callback is given to find its window.
    struct WindowRef {
        TextInput* owner = nullptr;
        WindowHandle handle = kNoWindow;
    };
    // What the method's destroy callback is given; it outlives this object
    // when the method is let go without a word to its server.
    struct MethodRef {
        TextInput* owner = nullptr;
    };
    struct Callbacks;
    void postMarked(WindowHandle handle, EventQueue& queue);
    void openConfigured();
    void openOwnMethod();
    void releaseMethod();
    void watchForServer(bool on);
    void afterMethodChanges();
    void createContext(WindowHandle handle);
    void applyWishes(WindowHandle handle);
    void applyFocus(WindowHandle handle);
    WindowHandle handleOfWindow(unsigned long window) const;

    _XDisplay* display = nullptr;
    EventQueue* queue = nullptr;
    _XIM* inputMethod = nullptr;
    MethodRef* methodRef = nullptr;
    // The method came from a server (not Xlib's own).
    bool fromServer = false;
    bool watching = false;
    bool serverGone = false;
    bool serverBack = false;
    _XIC* contexts[kMaxWindows] = {};
    unsigned long windows[kMaxWindows] = {};
    bool onTheSpot[kMaxWindows] = {};
    bool focused[kMaxWindows] = {};
    bool contextFocused[kMaxWindows] = {};
    bool takesText[kMaxWindows] = {};
    uint32_t dropsDone[kMaxWindows] = {};
    std::atomic<bool> takesTextWanted[kMaxWindows] = {};
    std::atomic<uint32_t> dropsWanted[kMaxWindows] = {};
    std::u32string marked[kMaxWindows];
    WindowRef refs[kMaxWindows];
};

} // namespace detached
