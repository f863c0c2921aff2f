#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "detached/linux/app_i.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/clipboard_thread.h"
#include "detached/linux/dialog_workers.h"
#include "detached/linux/cursors.h"
#include "detached/linux/editor_focus.h"
#include "detached/linux/event_queue.h"
#include "detached/linux/event_translator.h"
#include "detached/linux/keyboard_watch.h"
#include "detached/linux/main_queue.h"
#include "detached/linux/mouse_lock.h"
#include "detached/linux/text_input.h"
#include "detached/linux/window_ops.h"
#include "detached/linux/xi_pointer.h"
#include "detached/linux/xdnd_source.h"
#include "detached/linux/xdnd_target.h"
#include "qk/util/thread.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// X resource ids, kept free of the X headers so that the key names stay usable.
using XWindowId = unsigned long;
using XAtomId = unsigned long;

// The framework's entry on the app thread; its result is the thread's exit code.
using AppMain = int (*)(int argc, char** argv, const AppInitArgs& args);

// One native window slot. Main thread only, under the Context's mutex.
struct WindowSlot {
    XWindowId window = 0;
    int32_t frame[4] = {};  // x, y, width, height on the screen
    uint32_t flags = 0;
    void* userPointer = nullptr;
    double backingScale = 1.0;
    // An editor's: the scale its host gave (0: none, the desktop's counts),
    // and the UI scale and rectangle of the monitor it lies on.
    double hostScale = 0.0;
    double desktopScale = 1.0;
    int32_t monitorRect[4] = {};
    bool mouseInside = false;
    bool ownsWindow = false;
    bool visible = true;
    bool mapRequested = false;  // shown by us and not hidden since
    bool hosted = false;        // a child of a window of the plug-in host
    bool hasFocus = false;      // as the app thread was last told
    // Called with a size the window manager or another client gave the
    // window, which it may change (context first).
    void* sizeConstraintContext = nullptr;
    void (*sizeConstraint)(void*, int*, int*) = nullptr;
    int32_t requestedSize[2] = {};  // the last size the app thread asked for
    // The app thread's size requests by number: the last one made and the
    // last one the window has answered. A resize of ours is in flight until
    // a configure event from at least its request serial arrives.
    uint32_t sizeRequest = 0;
    uint32_t answeredSizeRequest = 0;
    unsigned long resizeSerial = 0;
    unsigned long moveSerial = 0; // of the last move asked for
    bool resizeInFlight = false;
    int32_t configuredSize[2] = {}; // the size the last ConfigureNotify gave
    // The boxes of an exposure whose last event is still to come.
    std::vector<ExposedBox> exposed;
    // Destroyed: the handle goes to no other window until the app thread
    // confirms it heard of the end, or the reports about this window still
    // on their way would be taken for the next one's.
    bool retired = false;
};

// The process's native layer: one X connection owned by the main thread, the
// window slots, both queues and the app thread. Constructed and destroyed on
// the main thread; while it exists it is reachable through current().
class Context {
public:
    // The app thread's name, as the system lists it (/proc/<pid>/task/*/comm).
    static constexpr const char* kAppThreadName = "zr-app";

    // Opens the X display (null: $DISPLAY). isValid() tells whether it opened.
    explicit Context(const char* displayName, AppMain appMain);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context* current();

    bool isValid() const { return display != nullptr; }
    _XDisplay* getDisplay() const { return display; }
    // The display's name as other X clients of ours need it; any thread.
    const std::string& getDisplayName() const { return displayName; }

    // Creates the first window and starts the app thread. False when there is
    // no display or no free slot.
    bool initCreateWindow(int argc, char** argv, int width, int height, void* instanceData);

    // Opens a top-level window of that size centred on the screen and tells
    // the app thread about it; kNoWindow when there is no display or no slot.
    WindowHandle openWindow(int width, int height, void* userPointer);

    // Main thread: makes the X window of a live handle with the given flags
    // and owner, fills its slot and posts its size and creation records.
    // False when the handle is no longer live.
    bool createNativeWindow(WindowHandle handle, int x, int y, int width, int height, uint32_t flags,
                            WindowHandle parent, const char* title, void* userPointer);
    // Main thread: empties the slot and tells the app thread. The X window
    // and the handle go once the app thread confirms it let go (the X window
    // at shut-down at the latest); a slot without a window is freed at once.
    void destroyNativeWindow(WindowHandle handle, bool close);
    // Main thread: posts the window's current size, position and mode.
    void postSizeMoved(WindowHandle handle);
    // Main thread: the backing scale of a window from the DPI of the monitor
    // it lies on (an editor's host's scale over it); true when it changed.
    bool updateBackingScale(WindowHandle handle);
    // Main thread: reads the monitors again and reports every window whose
    // backing scale changed with them.
    void rescaleWindows();
    // Main thread: a size given to the window from outside goes through its
    // size constraint; a different answer resizes the window again.
    void constrainResize(WindowHandle handle, int width, int height);
    // Any thread: the number of the app thread's next size request.
    uint32_t nextSizeRequest() { return sizeRequests.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Main thread: resizes the window for the app thread's numbered request.
    // A size the window already has, with no resize of ours in flight, is
    // answered at once: the server reports nothing for it.
    void requestSize(WindowHandle handle, uint32_t request, int width, int height);
    // Main thread: a configure event with that request serial. The first
    // one from at least the serial of our last resize answers the app
    // thread's last request; earlier ones tell of older sizes.
    void noteConfigure(WindowHandle handle, unsigned long serial);
    // Main thread: reads a window's state hints back from the X server.
    WindowMode readWindowMode(XWindowId window);
    // Main thread: the atom of a name, cached by Xlib.
    XAtomId atom(const char* name);
    // Wakes the main loop; any thread.
    void wakeMain();
    WindowHandle getMainWindow() const { return mainWindow; }

    // Runs the X event loop until terminate(); then posts the exit record,
    // waits for the app thread and answers 0.
    int eventLoop();
    // A descriptor whose readiness ends the event loop (a signalfd for the
    // termination signals); -1 for none. Set before eventLoop().
    void setQuitFd(int fd) { quitFd = fd; }
    // Ends the event loop soon; any thread.
    void terminate();
    bool isTerminated() const { return terminated.load(std::memory_order_acquire); }

    // Any thread: the X server has gone away under one of the process's
    // connections (the app thread's drawing one too). Says so once on
    // standard error and wakes the event loop, which then ends.
    void noteDisplayLost();
    bool isDisplayLost() const { return displayLost.load(std::memory_order_acquire); }
    // Main thread, the loss known: the app thread hears of it (before the
    // exit record that follows) and the loop ends. Nothing else runs on
    // the connection; its calls fail at once from now on.
    void endForLostDisplay();

    // Posts the exit record and waits for the app thread; nothing when it
    // was never started or has been stopped already. Main thread.
    void shutdownAppThread();
    bool isAppThreadStarted() const { return appThreadStarted; }
    // The app thread says on standard error when it ends without being
    // asked to (plug-in editors, whose host goes on). Set before it starts.
    void reportOwnEnd() { reportsOwnEnd = true; }
    int32_t getAppThreadExitCode() const { return appThread.getExitCode(); }

    // Window handle pool, under the mutex.
    WindowHandle allocHandle();
    void freeHandle(WindowHandle handle);
    // Allocated and not retired.
    bool isLive(WindowHandle handle) const;
    int liveWindowCount() const { return handleCount - retiredCount(); }
    WindowSlot& slot(WindowHandle handle) { return slots[handle]; }
    XWindowId getWindow(WindowHandle handle) const;

    // Handles every X event already received, without waiting. Main thread.
    void pumpXEvents();
    // Waits until the server has handled every request sent so far, so that
    // the events they caused are here, then handles them. Main thread.
    void syncAndPumpXEvents();
    // One pass of the event loop for a loop that is not ours (a plug-in
    // host's): X events, queued work and confirmations, without waiting.
    // Main thread; readiness of the X connection or of getWakeFd() asks for one.
    void runOnce();
    int getWakeFd() const { return wakeFd; }

    EventTranslator& getTranslator() { return translator; }
    // Any thread: what the app thread tells of a window's text input.
    void setTakesText(WindowHandle handle, bool takesText);
    void dropComposition(WindowHandle handle) { textInput.dropComposition(handle); }
    // Moves the grab of a held pointer to the window, until every button
    // is up; nothing when none is held. Main thread, mutex held.
    void holdPointer(XWindowId window);
    Clipboard& getClipboard() { return clipboard; }  // main thread
    // Serves the clipboard on a thread and a connection of its own from
    // here on (inside a plug-in host, whose thread may wait on its owner);
    // before the first window. False without a display.
    bool serveClipboardOnOwnThread();
    // Any thread: runs `work` where the clipboard is served, the main
    // thread's or its own; with `waitUntilRun` on the main thread, until it
    // has run. False when it will not run.
    bool withClipboard(std::function<void(Clipboard&)> work, bool waitUntilRun = false);
    // Any thread: the clipboard whose own text (shareText, ownText) counts.
    Clipboard& servedClipboard();
    // Main thread: how long a selection read (a paste, a dropped file list)
    // waits for an owner that has fallen silent; tests shorten it.
    void setSelectionIdleTimeout(std::chrono::milliseconds timeout);
    // Hands the app thread's drop effect to the drag awaiting it. Main thread.
    void answerDrag(uint32_t serial, DropEffect effect);
    // The mouse lock of the window, on and off (see MouseLock). Main thread.
    // A lock asked for during the left press `press` (0: none) belongs to
    // it: asked for once the press is over nothing is locked, and it ends
    // as the main thread reads the press's end, however late the app
    // thread's unlock comes.
    void lockMouse(WindowHandle handle, XWindowId window, uint32_t press);
    void unlockMouse(WindowHandle handle);
    // Takes the server's keymap for the key translation again.
    void reloadKeymap();

    // Clears a slot's user pointer when it still holds the given one; the
    // handle of a retired slot is free again.
    void onConfirmDeleted(WindowHandle handle, void* userPointer);

    // Plug-in editors, called from the host's thread while the event loop
    // runs on another. parentedCreateWindow makes a child window filling
    // the host's window (the requested size when that is no usable window:
    // then it stays unmapped), gives it a slot, starts the app thread with
    // the first editor and tells the app thread; width and height receive
    // the actual size. Without a free slot the window is still made, but
    // the app thread never learns of it. Answers the X window id. A
    // `hostScale` above 0 is the scale of its content over the desktop's.
    void* parentedCreateWindow(void* parent, int& width, int& height, double hostScale, void* userPointer);
    // Closes the editor's window and every window sharing its user pointer,
    // and waits until the app thread has let go of the editor. Answers 0.
    int internalDestroyWindow(void* window);
    // Resizes an editor's window and reports the new size. Answers 0.
    int windowsetSize(void* window, int width, int height);
    // The host's scale for an editor's content (0: the desktop's again).
    void setEditorScale(void* window, double hostScale);
    // Any thread: the desktop's scale and the monitor's rectangle where the
    // editor in `window` lies; for no window of ours, the primary monitor's.
    // False when no monitor is known.
    bool editorDesktop(void* window, double& scale, int32_t rect[4]);
    // Any thread: whether a field of the editor holds the keys, so that a
    // key the host offers is the editor's.
    bool editorTakesKeys(void* window);
    // App thread: it has seen the click that gave an editor's window the
    // focus.
    void textFocusCheckDue(WindowHandle handle) { editorFocus.textFocusCheckDue(handle); }
    int liveWindowCountLocked() {
        std::lock_guard lock(mutex);
        return liveWindowCount();
    }

    std::recursive_mutex mutex;
    CursorCache cursors;                                // main thread
    MouseLock mouseLock;                                // main thread
    XdndSource dragSource;                              // main thread
    MouseCursor currentCursorKind = MouseCursor::Default;  // main thread
    EventQueue eventQueue{mutex};
    ClosedQueue deletionQueue{mutex};
    // Dialogs in progress; ended before the Context goes.
    DialogWorkers dialogWorkers;

private:
    struct PendingDestroy {
        WindowHandle handle;
        XWindowId window;
        void* userPointer;
    };

    static int32_t appThreadEntry(qk::Thread* thread, void* self);
    static void onDisplayLost(void* self);
    bool startAppThread(int argc, char** argv, WindowHandle handle, void* instanceData);
    XWindowId makeChildWindow(WindowHandle handle, XWindowId parent, int& width, int& height, double hostScale,
                              void* userPointer);
    // Deletion confirmations as the main thread applied them, for callers on
    // other threads that wait for one.
    void noteConfirmed(WindowHandle handle, void* userPointer);
    void waitConfirmed(WindowHandle handle, void* userPointer);
    void postCreated(WindowHandle handle, void* instanceData);
    void applyConfirmations();
    void handleWindowEvent(_XEvent& event, WindowHandle handle);
    void noteExposed(WindowHandle handle, int x, int y, int width, int height, int following);
    // `report`: what the server says of the device behind a pointer event.
    void dispatchXEvent(_XEvent& event, MotionReport report = {});
    void dispatchXiEvent(_XEvent& event);
    // Ends the mouse lock whose press the last event ended.
    void endLockOfPressOver();
    void fileDragPointer(const _XEvent& event, WindowHandle handle);
    // Posts the end of the file drag out with that id.
    void fileDragEnded(uint32_t drag, XWindowId from);
    // The file list of a drag coming in, as the drop target reads it.
    bool dropTargetEvent(const _XEvent& event);
    // How long the loop may sleep before a selection read must give up
    // (-1: no limit), and the giving up.
    int selectionWaitMs() const;
    void expireSelectionReads();
    void noteUserTime(unsigned long time);
    void releaseHeldPointer(const _XEvent& event);
    bool pointerHeld = false;
    uint32_t lockPress = 0;  // the left press the mouse lock serves; main thread
    // The editors' focus: the user's input in our windows, the app thread's
    // word on their fields, presses outside, focus taken from us. Main
    // thread, mutex held.
    bool editorInput(const _XEvent& event, WindowHandle handle);
    void postFocus(WindowHandle handle, bool focused);
    void applyEditorTextFocus(WindowHandle handle);
    bool rawPress(int evtype, const void* data);
    void followEditorFocus();
    bool rawPressesWatched = false;
    // updateBackingScale for a window whose top left corner on the screen
    // is known already.
    bool setBackingScaleAt(WindowHandle handle, int screenX, int screenY);
    // Sends a resize of ours, noting its request serial.
    void sendResize(WindowSlot& slot, int width, int height);
    std::atomic<uint32_t> sizeRequests{0};
    void watchMonitors();
    // A change of screens or of the user's DPI setting.
    bool monitorsChanged(const _XEvent& event);
    WindowHandle handleOfWindow(XWindowId window) const;
    void drainWakeFd();
    void writeWake();

    _XDisplay* display = nullptr;
    std::string displayName;
    XAtomId wmProtocols = 0;
    XAtomId wmDeleteWindow = 0;
    int wakeFd;
    int quitFd = -1;
    std::mutex wakeMutex;  // orders wakes from other threads against closing

public:
    MainQueue mainQueue;

private:
    std::vector<PendingDestroy> pendingDestroys;  // main thread only
    std::vector<XWindowId> orphanWindows;         // editor windows without a slot; main thread only
    std::mutex confirmedMutex;
    std::condition_variable confirmedChanged;
    std::vector<std::pair<WindowHandle, void*>> confirmed;
    WindowHandle mainWindow = kNoWindow;
    std::vector<Monitor> monitors;  // main thread only
    KeyboardWatch keyboard;
    int randrEventBase = -1;
    std::atomic<bool> terminated{false};
    std::atomic<bool> displayLost{false};
    bool lossPosted = false;  // main thread only
    EventTranslator translator;
    XiPointer xiPointer;
    TextInput textInput;
    XdndTarget dropTarget;
    Clipboard clipboard;
    std::unique_ptr<ClipboardThread> clipboardThread;  // set before the first window
    EditorFocus editorFocus;

    int retiredCount() const;
    uint16_t handleCount = 0;
    uint16_t dense[kMaxWindows] = {};
    uint16_t sparse[kMaxWindows] = {};
    WindowSlot slots[kMaxWindows];

    AppMain appMain;
    qk::Thread appThread;
    bool appThreadStarted = false;
    bool reportsOwnEnd = false;
    std::atomic<bool> exitAsked{false};
    int appArgc = 0;
    char** appArgv = nullptr;
    AppInitArgs appArgs;
    char* argumentZero[2] = {};
};

// Records and confirmations, as the app thread and the main thread take them.
Event* poll(WindowHandle handle, int timeoutMs);
void release(const Event* event);
DeleteConfirmationEvent* pollDeleteNotification(int timeoutMs);
void release(const DeleteConfirmationEvent* confirmation);
// Ends the app thread's wait (or its next one) without a record; any thread,
// the audio thread included: no lock, no allocation.
void wakeEventLoop();
// Whether the native layer's X server has gone away; any thread.
bool displayLost();
// Drags the files out of our windows from the next movement of the left
// press the app thread took last, while it is held; app thread. False when
// there is no native layer; else the drag's end, however it comes (at once
// when that press is over), is posted as a FileDragEnded record with the
// id `drag`.
bool startFileDrag(const std::vector<std::string>& paths, uint32_t drag);
// App thread: it has let go of a destroyed window.
void notifyDeleted(WindowHandle handle, void* userPointer);
// Main thread: waits for the confirmation of one window (none when the handle
// is kNoWindow or the user pointer null) and applies every confirmation taken.
void waitDeleteConfirmation(WindowHandle handle, void* userPointer);

// The character a key at its US position gives on the keyboard layout in
// use, without modifiers; 0 when it gives none. Any thread.
uint32_t keyLayoutChar(Key physicalKey);

// Size of the standalone program's first window in the framework's units
// (it opens at the UI scale of its monitor); negative values store 0.
// get overwrites both only when both stored values are above 0.
void setInitialWindowSize(int width, int height);
void getInitialWindowSize(int& width, int& height);

} // namespace detached
