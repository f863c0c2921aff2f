/*
 * Turns the native layer's records into calls on the framework's host and decides when frames run.
 * Each update() first takes a batch through processWindowEvents(), during which the native layer
 * calls the on... handlers; these look up the viewport of the record's window and mostly drop the
 * record when it has none. When the batch is over, applyState() compares the window's reported
 * surface with the stored one and announces a change. Then update() either puts the frame off or
 * runs it, and stores in wait how long the next pass may sleep. The entries array, indexed by
 * window handle, ties windows to viewports and is shared by nearly all of this.
 */
#include "detached/linux/backend_detached.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "detached/linux/app_loop.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/context.h"
#include "detached/linux/cursors.h"
#include "detached/linux/file_dialog.h"
#include "detached/linux/native_popups.h"
#include "detached/linux/window_ops.h"
#include "detached/linux/xdnd_target.h"
#include "qk/string/utf8.h"

namespace zr {

using detached::Key;
using detached::WindowHandle;
using detached::kNoWindow;

namespace {

// Code points that never reach the framework as characters: controls,
// delete and the private-use range that keyboards use for function keys.
bool isTypedCharacter(unsigned codePoint) {
    // For example, 0xE9 passes, while 10 (line feed), 127 and 0xF700 are refused. Refusing
    // kInvalid here lets onChar pass on a decoder's result without a check of its own.
    return codePoint >= 32 && codePoint != 127 && !(codePoint >= 0xE000 && codePoint <= 0xF8FF) &&
           codePoint != qk::utf8::kInvalid;
}

// The callers keep the result in a local variable, so the list handed to the host lasts for that
// one call.
std::vector<qk::ImmutableString> toImmutable(const std::vector<std::string>& paths) {
    return std::vector<qk::ImmutableString>(paths.begin(), paths.end());
}

// Wheel positions closer than this count as unmoved.
constexpr float kWheelEpsilon = 1.0f / (1 << 23);

// How long the start waits for the desktop's colour scheme, so that the
// first frame has it; a later answer restyles the windows when it comes.
constexpr std::chrono::milliseconds kFirstColorSchemeWait{250};

// The theme is dark unless the desktop asks for light.
css::ColorScheme frameworkColorScheme(detached::ColorSchemePreference preference) {
    return preference == detached::ColorSchemePreference::Light ? css::ColorScheme::Light : css::ColorScheme::Dark;
}

} // namespace

// A null host is accepted here only: init, update and the handlers call through the pointer
// without a check.
BackendDetached::BackendDetached(const char* name, const char* description, PlatformHostI* host)
    : AppI(name, description), host(host), startTime(std::chrono::steady_clock::now()) {
    if (host != nullptr) host->setKeyLayoutCharFunction(&keyLayoutChar);
}

BackendDetached::~BackendDetached() = default;

// Modifier codes 1 to 8 turn into -8 to -1 by the subtraction and answer 0, as does whatever else
// falls outside Esc..Z.
int32_t BackendDetached::keyLayoutChar(int32_t keyCode) {
    // The inverse of translateKey's Esc..Z range.
    const int native = keyCode - 9;
    if (native < static_cast<int>(Key::Esc) || native > static_cast<int>(Key::KeyZ)) return 0;
    return int32_t(detached::keyLayoutChar(static_cast<Key>(native)));
}

// Answers 0 for a key the framework has no code for, which onKey relies on. The shift by 9 keeps
// codes 1 to 8 free for the modifiers below; a change to it must be made in keyLayoutChar too, or
// key names shown to the user no longer match.
int32_t BackendDetached::translateKey(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::Esc && key <= Key::KeyZ)
        return k + 9;
    if (key >= Key::GamepadA && key <= Key::GamepadGuide)
        return k + 1;
    switch (key) {
    case Key::LeftAlt: return 1;
    case Key::RightAlt: return 2;
    case Key::LeftCtrl: return 3;
    case Key::RightCtrl: return 4;
    case Key::LeftShift: return 5;
    case Key::RightShift: return 6;
    case Key::LeftSuper: return 7;
    case Key::RightSuper: return 8;
    default: return 0;
    }
}

// Builds the framework's own bit set, so Ctrl with Alt gives 1 + 4 = 5. Caps Lock has no bit here;
// onKey passes it separately.
uint32_t BackendDetached::translateModifierKeys(detached::Modifier modifiers) {
    uint32_t result = 0;
    if (modifiers & detached::kModCtrl)
        result |= 1;
    if (modifiers & detached::kModShift)
        result |= 2;
    if (modifiers & detached::kModAlt)
        result |= 4;
    if (modifiers & detached::kModSuper)
        result |= 8;
    return result;
}

// Left is 1, middle 2 and right 3; a button that is neither right nor middle counts as left.
int32_t BackendDetached::translateMouseButton(detached::MouseButton button) {
    if (button == detached::MouseButton::Right)
        return 3;
    return button == detached::MouseButton::Middle ? 2 : 1;
}

// The main window exists before the loop starts, so its entry is filled from the start arguments
// instead of by onCreateWindow. Since the native handle, framebuffer size and dpi are already
// stored, a first report with the same values is no change to applyState.
void BackendDetached::init(int, char**, const detached::AppInitArgs& args) {
    detached::s_mainWindow = 0;
    Entry& entry = entries[0];
    entry.state.handle = 0;
    entry.state.width = uint32_t(args.width);
    entry.state.height = uint32_t(args.height);
    entry.state.framebufferWidth = uint32_t(args.framebufferWidth);
    entry.state.framebufferHeight = uint32_t(args.framebufferHeight);
    entry.state.dpi = uint32_t(args.dpi);
    entry.state.nativeWindowHandle = args.nativeWindowHandle;
    entry.state.userPointer = args.instanceData;
    entry.viewport = host->viewportForNativeWindow(0, args.instanceData);
    // Makes the first update that gets as far as a frame announce the monitors before it.
    monitorsDirty = true;
    // The callback does no more than wake the loop; the new scheme is handed to the framework by
    // reportColorScheme in a later update, on the app thread.
    colorScheme = std::make_unique<detached::DesktopColorScheme>([] { detached::wakeEventLoop(); });
    colorScheme->waitForFirst(kFirstColorSchemeWait);
    // An answer whose generation is not 0 is then reported by the next update, ahead of its frame.
    reportedColorScheme = 0;
}

// Forgets windows and viewports without telling the host. With colorScheme gone, reportColorScheme
// does nothing.
int BackendDetached::shutdown() {
    for (Entry& entry : entries)
        entry = Entry{};
    colorScheme.reset();
    return 0;
}

void BackendDetached::reportColorScheme() {
    if (colorScheme == nullptr) return;
    // The generation is read before the scheme itself: a change arriving between the two reads is
    // at worst reported twice, because the next pass still sees a newer generation.
    const uint32_t generation = colorScheme->generation();
    if (generation == reportedColorScheme) return;
    reportedColorScheme = generation;
    host->invokeColorSchemeChanged(frameworkColorScheme(colorScheme->current()));
}

// Answers false when the program is to end and true to go on. A pass without a frame also answers
// true, so the loop keeps taking records.
bool BackendDetached::update() {
    // Covers this pass only; applyState sets it again while the batch is taken.
    stateChanged = false;
    if (processWindowEvents())
        return false;
    // After the framework has asked to quit, passes still take records but run no frame, until
    // processWindowEvents reports the end.
    if (quitting)
        return true;
    // The GL driver would fail on the ended connection (Mesa's may crash
    // making a surface); the loss's record is on its way.
    if (detached::displayLost()) {
        // INT_MAX stands for no time limit; processWindowEvents turns it into -1.
        wait = INT_MAX;
        return true;
    }
    if (monitorsDirty) {
        // Cleared before the call, so that a change noted while the host handles this one is kept
        // for the next pass.
        monitorsDirty = false;
        host->invokeMonitorsChanged();
    }
    reportColorScheme();
    // One reading serves the hold, the frame's start and the wait after it, so the wait is
    // reckoned from the start of the frame and not from its end.
    const double now = appGetTime();
    // Records that came sooner wait, with those still to come, until the
    // display could show a new frame.
    if (const int held = recordsTaken ? pacer.heldMs(lastPresentation(), now) : 0; held > 0) {
        // The records have already reached the host; only the frame is put off. This replaces the
        // 0 that applyState may have set, so a resize is held as well. A pass that took no records
        // is not held, and goes straight to its frame.
        wait = held;
        holding = true;
        return true;
    }
    // Noted only for a frame that really runs; a held pass leaves the pacer's last start as it
    // was.
    pacer.frameStarted(now);
    // The answer is the number of milliseconds the framework can wait for its next frame; a
    // negative one means that it wants to quit.
    int frameWait = host->frame();
    if (frameWait < 0) {
        // From here on only the exit record is awaited.
        quitting = true;
        wait = INT_MAX;
        return true;
    }
    applyPointerLock();
    // Comes after the frame because the framework settles the effect while handling the drag
    // records given to it before. The mask keeps the three lowest bits.
    detached::answerDragAfterFrame(detached::DropEffect(int32_t(host->dropEffect() & 7)));
    // Must come before the two lines below: a changed setting puts wait to 0, and lastPresentation
    // reads the new setting.
    setVsync(host->verticalSync());
    // Here wait is INT_MAX unless something asked for a prompt frame by setting 0. With a frame
    // answer of 16 that gives 16 normally, and 0 after a resize; the pacer then has the last word.
    wait = std::min(wait, frameWait);
    wait = pacer.pacedWaitMs(wait, lastPresentation(), now);
    return true;
}

bool BackendDetached::processWindowEvents() {
    int timeoutMs = wait == INT_MAX ? -1 : wait;
    // Remembered because holding is cleared before the records are taken, while the loop at the
    // end still has to know.
    const bool held = holding;
    if (holding) {
        // Records coming in the hold would only be taken to be held again,
        // each waking this thread: sleep it out and take them together.
        holding = false;
        // A plain sleep, which wakeEventLoop does not cut short; the hold has a bounded length, so
        // a wake-up is only delayed by it.
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        // The wait has been spent, so the calls below take what is queued and return at once.
        timeoutMs = 0;
    }
    // The call below runs the handlers for the batch and fills this in. A handle still at
    // kNoWindow afterwards means that no window's records were taken.
    detached::WindowState state;
    if (detached::processWindowEvents(this, state, timeoutMs))
        return true;
    // Has to come before applyState, which sets wait to 0 for a changed window; resetting it later
    // would let the loop sleep on that change.
    wait = INT_MAX;
    recordsTaken = state.handle != detached::kNoWindow;
    if (state.handle < detached::kMaxWindows)
        applyState(state);
    // Out of a hold the records of every window go into the frame, as they
    // did when each was taken on arrival (a batch holds one window's).
    for (int batch = 1; held && batch < detached::kMaxWindows && state.handle != detached::kNoWindow; ++batch) {
        // Starts afresh so that an empty batch reads as kNoWindow and ends the loop, instead of
        // repeating the previous window. The loop takes at most kMaxWindows batches, the one above
        // included, so a steady stream of input cannot keep the frame away.
        state = {};
        if (detached::processWindowEvents(this, state, 0))
            return true;
        if (state.handle < detached::kMaxWindows)
            applyState(state);
    }
    return false;
}

// Runs after the handlers of a batch, with the window's state as the batch left it. The caller has
// checked that the handle is within the array.
void BackendDetached::applyState(const detached::WindowState& state) {
    Entry& entry = entries[state.handle];
    // A change is a new native window, another framebuffer size or another dpi. Position and mode
    // are left out because onSizeMove deals with them.
    const bool sameHandle = entry.state.nativeWindowHandle == state.nativeWindowHandle;
    const bool sameSurface = entry.state.framebufferWidth == state.framebufferWidth &&
                                 entry.state.framebufferHeight == state.framebufferHeight &&
                                 entry.state.dpi == state.dpi;
    if ((sameHandle && sameSurface) || (!entry.state.nativeWindowHandle && !state.nativeWindowHandle))
        return;
    stateChanged = true;
    // The renderer picks the change up at once.
    wait = 0;
    // The window is gone: the entry loses its viewport and flags too, and the host is not told
    // here, but by onDestroyWindow.
    if (!state.nativeWindowHandle) {
        entry = Entry{};
        return;
    }
    entry.state = state;
    // A window without a viewport keeps its state but has nobody to tell. The scale is relative to
    // 96 dpi, so 144 gives 1.5.
    if (entry.viewport)
        host->invokePlatformWindowResized(entry.viewport, {int(state.width), int(state.height)},
                                          {int(state.framebufferWidth), int(state.framebufferHeight)},
                                          float(state.dpi) / 96.0f);
}

// Tells the pacer whether the last frame was shown at all and, if so, whether its swap already
// waited for the display or the pacer must do the waiting.
detached::FramePresentation BackendDetached::lastPresentation() const {
    using detached::FramePresentation;
    if (!host->framePresented())
        return FramePresentation::None;
    return swapsWaitForDisplay() ? FramePresentation::Synced : FramePresentation::Unsynced;
}

// Having vsync on is not enough: with every window hidden no swap waits, and frames would run
// unchecked if this answered true. One visible window with a viewport is sufficient.
bool BackendDetached::swapsWaitForDisplay() const {
    if (!vsync)
        return false;
    for (const Entry& entry : entries)
        if (entry.viewport && entry.visible && entry.state.nativeWindowHandle)
            return true;
    return false;
}

void BackendDetached::setVsync(bool on) {
    // A changed setting asks for another frame soon, instead of waiting out the framework's time.
    if (on != vsync)
        wait = 0;
    vsync = on;
}

// Seconds since this object was made, on a clock that does not jump when the system time is set.
double BackendDetached::appGetTime() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
}

// The pointer is a native cursor number in disguise: never dereference it, only hand it back,
// finally to appFreeCustomMouseCursor.
void* BackendDetached::appLoadCustomMouseCursorData(const void* data, size_t size) {
    return reinterpret_cast<void*>(detached::loadCustomMousePointerData(static_cast<const uint8_t*>(data), size));
}

// Copied into a string because a string_view need not end in a null character.
void* BackendDetached::appLoadCustomMouseCursor(std::string_view path) {
    return reinterpret_cast<void*>(detached::loadCustomMousePointer(std::string(path).c_str()));
}

void BackendDetached::appFreeCustomMouseCursor(void* cursor) {
    detached::freeCustomMousePointer(reinterpret_cast<uintptr_t>(cursor));
}

// Writes the text as it is; no line break is added.
void BackendDetached::appDebugOut(const char* text) {
    if (text)
        std::fputs(text, stderr);
}

void BackendDetached::appWakeEventLoop() {
    detached::wakeEventLoop();
}

bool BackendDetached::appHasClipboardImage() {
    return detached::clipboardHasImage();
}

// Each call takes a new number, whatever the answer, and onFileDragEnded accepts the end of the
// latest number only.
bool BackendDetached::appStartFileDrag(std::span<const qk::ImmutableString> paths) {
    std::vector<std::string> files;
    for (const qk::ImmutableString& path : paths)
        files.emplace_back(path.view());
    return detached::startFileDrag(files, ++lastFileDrag);
}

// No image is answered as empty bytes.
ClipboardImage BackendDetached::appGetClipboardImage() {
    detached::ClipboardImage image = detached::clipboardGetImage();
    return ClipboardImage{image.found ? std::move(image.png) : std::vector<uint8_t>()};
}

// True means the request was passed on; the chosen paths, or the lack of them, come later through
// onFileDialog.
bool BackendDetached::openNativeFileDialog(Viewport* vp, const platform::FileDialogParams& params) {
    // The answer needs a window to be addressed to; without one it goes to
    // the first, rather than nowhere.
    WindowHandle handle = getWindowHandle(vp);
    detached::showFileDialog(handle == kNoWindow ? 0 : handle, params);
    return true;
}

// Unlike the file dialog, this may be shown for kNoWindow, since onMessageBoxClosed carries no
// window.
bool BackendDetached::showNativeMessageBox(Viewport* vp, const platform::MessageBoxParams& params) {
    detached::showMessageBox(getWindowHandle(vp), params);
    return true;
}

// Answers 0 where the native layer has no menus. Otherwise it answers 2, leaves the selection
// argument untouched, and the choice arrives through onMenuClosed.
int BackendDetached::showNativeMenu(Viewport* vp, const platform::NativeMenuRequest& request,
                                 platform::NativeMenuSelection&) {
    if (!(detached::getPlatformCapabilities() & detached::kCapabilityMenu))
        return 0;
    detached::showMenu(getWindowHandle(vp), request);
    return 2;
}

void BackendDetached::attachViewport(WindowHandle handle, Viewport* vp) {
    if (handle < detached::kMaxWindows)
        entries[handle].viewport = vp;
}

Viewport* BackendDetached::getViewport(WindowHandle handle) const {
    return handle < detached::kMaxWindows ? entries[handle].viewport : nullptr;
}

// The test for null matters: without it a null viewport would match the first free entry and be
// given that window's handle.
WindowHandle BackendDetached::getWindowHandle(const Viewport* vp) const {
    for (WindowHandle h = 0; vp && h < detached::kMaxWindows; ++h)
        if (entries[h].viewport == vp)
            return h;
    return kNoWindow;
}

// The reference is to the live entry, so later records change what it shows; copy it to keep a
// value. An unknown handle gets a shared default state.
const detached::WindowState& BackendDetached::getWindowState(WindowHandle handle) const {
    static const detached::WindowState none;
    return handle < detached::kMaxWindows ? entries[handle].state : none;
}

Viewport* BackendDetached::viewportOf(WindowHandle h) const {
    return getViewport(h);
}

// The key by its layout and the key by its place are translated separately, and the record is
// dropped only if neither has a framework code.
void BackendDetached::onKey(WindowHandle h, Key key, detached::Modifier mods, bool down, bool repeat, int character,
                            int unshiftedCharacter, Key physicalKey) {
    Viewport* vp = viewportOf(h);
    const int32_t translated = translateKey(key), position = translateKey(physicalKey);
    // A key outside the framework's vocabulary still counts by its position.
    if (!vp || (!translated && !position))
        return;
    host->invokeKey(vp, translated, repeat, translateModifierKeys(mods), down, character, unshiftedCharacter, position,
                    (mods & detached::kModCapsLock) != 0);
}

// Takes one character from the bytes. An incomplete or broken sequence decodes to kInvalid and is
// dropped.
void BackendDetached::onChar(WindowHandle h, uint8_t count, const uint8_t* utf8, detached::Modifier mods,
                             bool repeat) {
    Viewport* vp = viewportOf(h);
    if (!vp || !utf8)
        return;
    const char* p = reinterpret_cast<const char*>(utf8);
    unsigned codePoint = qk::utf8::decode(p, p + count);
    if (isTypedCharacter(codePoint))
        host->invokeChar(vp, int(codePoint), repeat, translateModifierKeys(mods));
}

// Sends composed text one character at a time, without modifiers and never as a repeat. A stray
// byte costs only itself: "a", 0xFF, "b" still gives a and b, and control characters such as line
// feeds are left out.
void BackendDetached::onTextInput(WindowHandle h, const char* text, size_t length) {
    Viewport* vp = viewportOf(h);
    if (!vp || !text)
        return;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        // Moves p past a character it could read. On kInvalid p stays put, so without the step
        // below the loop would never end.
        unsigned codePoint = qk::utf8::decode(p, end);
        if (codePoint == qk::utf8::kInvalid)
            ++p;  // a byte that starts no complete character
        else if (isTypedCharacter(codePoint))
            host->invokeChar(vp, int(codePoint), false, 0);
    }
}

// A null text becomes an empty view, whatever the length says. Empty text is passed on too, so the
// host learns that there is none any more.
void BackendDetached::onMarkedText(WindowHandle h, const char* text, size_t length) {
    if (Viewport* vp = viewportOf(h))
        host->invokeMarkedText(vp, text ? std::string_view(text, length) : std::string_view());
}

// The wheel values are running positions, not steps, so the step is the difference from the last
// ones seen. Those are shared by all windows. A record for a window without a viewport leaves them
// alone, and its wheel movement is counted in the next one that is delivered.
void BackendDetached::onMouseMove(WindowHandle h, int x, int y, float wheelX, float wheelY, detached::Modifier mods) {
    Viewport* vp = viewportOf(h);
    if (!vp)
        return;
    const uint32_t modifiers = translateModifierKeys(mods);
    if (std::fabs(wheelX - lastWheelX) >= kWheelEpsilon || std::fabs(wheelY - lastWheelY) >= kWheelEpsilon) {
        // The vertical difference is taken the other way round: a position going from 3 to 2 gives
        // +1 vertically, but -1 horizontally.
        host->invokeMouseWheel(vp, {x, y}, modifiers, {wheelX - lastWheelX, lastWheelY - wheelY});
        lastWheelX = wheelX;
        lastWheelY = wheelY;
    }
    host->invokeMouseMove(vp, {x, y}, modifiers);
}

void BackendDetached::onMouseButton(WindowHandle h, int x, int y, detached::MouseButton button, bool down,
                                    detached::Modifier mods) {
    if (Viewport* vp = viewportOf(h))
        host->invokeMouseButton(vp, {x, y}, translateMouseButton(button), down, translateModifierKeys(mods));
}

// Here the values are steps already; they go on unchanged, and the positions kept for onMouseMove
// are not touched.
void BackendDetached::onMouseWheel(WindowHandle h, int x, int y, float dx, float dy, detached::Modifier mods) {
    if (Viewport* vp = viewportOf(h))
        host->invokeMouseWheel(vp, {x, y}, translateModifierKeys(mods), {dx, dy});
}

void BackendDetached::onMouseLeave(WindowHandle h) {
    if (Viewport* vp = viewportOf(h))
        host->invokeMouseLeave(vp);
}

// Only passes the wish to close on; the entry stays in use until onDestroyWindow.
void BackendDetached::onClose(WindowHandle h) {
    if (Viewport* vp = viewportOf(h))
        host->invokePlatformWindowClose(vp);
}

void BackendDetached::onRepaint(WindowHandle h, const std::vector<detached::ExposedBox>& boxes) {
    Viewport* vp = viewportOf(h);
    if (vp == nullptr) return;
    std::vector<qk::RectT<int>> rects;
    rects.reserve(boxes.size());
    for (const detached::ExposedBox& box : boxes)
        rects.push_back({box.x, box.y, box.width, box.height});
    host->invokePlatformWindowExposed(vp, rects);
}

void BackendDetached::onTouch(WindowHandle h, detached::TouchPhase phase, int x, int y, int touchId,
                              detached::Modifier mods) {
    // The id goes through 32 unsigned bits first, so -1 becomes 4294967295 and is not stretched to
    // 64 bits. The phase is passed by its number, so both sides must number the phases alike.
    if (Viewport* vp = viewportOf(h))
        host->invokeTouch(vp, static_cast<int>(phase), {x, y}, uint64_t(uint32_t(touchId)),
                          translateModifierKeys(mods));
}

// The window is ignored, so the answer still reaches the host if that window has closed in the
// meantime.
void BackendDetached::onFileDialog(WindowHandle, platform::FileDialogKind kind, platform::DialogStatus status,
                                   const std::vector<std::string>& paths) {
    std::vector<qk::ImmutableString> texts = toImmutable(paths);
    host->invokeFileDialogClosed(kind, status, texts);
}

namespace {

// What the user is told of a paste that brought nothing.
const char* pasteFailure(detached::SelectionReadStatus status) {
    using detached::SelectionReadStatus;
    // Asked only for statuses other than Whole and TooLarge; one without a sentence of its own
    // gets the general text.
    switch (status) {
    case SelectionReadStatus::Refused: return "Nothing was pasted: the clipboard holds no text.";
    case SelectionReadStatus::TimedOut: return "Nothing was pasted: the program holding the clipboard stopped answering.";
    case SelectionReadStatus::OwnerGone: return "Nothing was pasted: the program holding the clipboard went away.";
    case SelectionReadStatus::OwnerChanged: return "Nothing was pasted: another copy took the clipboard first.";
    default: return "Nothing was pasted.";
    }
}

} // namespace

// The request id lets the host match the answer to its question. A text that was too large still
// brings the part that was read, marked as cut; a whole one leaves status and problem at their
// defaults.
void BackendDetached::onClipboardText(WindowHandle, uint64_t requestId, detached::SelectionReadStatus status,
                                      const std::string& text) {
    using detached::SelectionReadStatus;
    ClipboardTextResult result;
    result.text = qk::ImmutableString(text);
    if (status == SelectionReadStatus::TooLarge) {
        result.status = ClipboardTextStatus::Cut;
        result.problem = kClipboardTextCutProblem;
    } else if (status != SelectionReadStatus::Whole) {
        result.status = ClipboardTextStatus::Failed;
        result.problem = pasteFailure(status);
    }
    host->invokeClipboardText(requestId, result);
}

void BackendDetached::onMessageBoxClosed(platform::MessageBoxButton button) {
    host->invokeMessageBoxClosed(button);
}

void BackendDetached::onMenuClosed(const platform::NativeMenuSelection& selection) {
    host->invokeMenuClosed(selection);
}

void BackendDetached::onFocusChanged(WindowHandle h, bool focused) {
    if (Viewport* vp = viewportOf(h))
        host->invokePlatformWindowFocusChanged(vp, focused);
}

void BackendDetached::onVisibilityChanged(WindowHandle h, bool visible) {
    // Stored even when the window has no viewport, because swapsWaitForDisplay depends on it.
    if (h < detached::kMaxWindows)
        entries[h].visible = visible;
    if (Viewport* vp = viewportOf(h))
        host->invokePlatformWindowVisibilityChanged(vp, visible);
}

void BackendDetached::onDragEnter(WindowHandle h, const std::vector<std::string>& paths, int x, int y) {
    if (Viewport* vp = viewportOf(h)) {
        std::vector<qk::ImmutableString> texts = toImmutable(paths);
        host->invokeDragEnter(vp, texts, {x, y});
    }
}

// Only the position goes on from here; the drag is answered in update, after the frame that has
// seen it.
void BackendDetached::onDragOver(WindowHandle h, int x, int y) {
    if (Viewport* vp = viewportOf(h))
        host->invokeDragOver(vp, {x, y});
}

void BackendDetached::onDragLeave(WindowHandle h) {
    if (Viewport* vp = viewportOf(h))
        host->invokeDragLeave(vp);
}

void BackendDetached::onDropFiles(WindowHandle h, const std::vector<std::string>& paths, int x, int y) {
    if (Viewport* vp = viewportOf(h)) {
        std::vector<qk::ImmutableString> texts = toImmutable(paths);
        host->invokeDropFiles(vp, texts, {x, y});
    }
}

void BackendDetached::onDropRefused(WindowHandle h, int x, int y, const std::string& refusal) {
    if (Viewport* vp = viewportOf(h))
        host->invokeDropRefused(vp, {x, y}, refusal);
}

void BackendDetached::onFileDragEnded(WindowHandle from, uint32_t drag) {
    // If drag 2 has begun when the end of drag 1 arrives, 1 differs from 2 and the newer drag goes
    // on undisturbed.
    if (drag != lastFileDrag)
        return;
    // The drag's source belongs to the framework's context, which each of
    // our windows' viewports reaches; the one it began in may be gone.
    Viewport* vp = viewportOf(from);
    for (WindowHandle h = 0; !vp && h < detached::kMaxWindows; ++h)
        vp = viewportOf(h);
    if (vp)
        host->invokeFileDragEnded(vp);
}

// Common path of the touchpad handlers below. What value holds depends on the kind: a point for
// the starts and the stop, a step for a pan's move, the centre for a zoom. The scale is 1 except
// for ZoomBy.
void BackendDetached::gesture(WindowHandle h, int kind, qk::Vec2T<float> value, float scale,
                              detached::Modifier mods) {
    if (Viewport* vp = viewportOf(h))
        host->invokeTouchpadGesture(vp, kind, value, scale, translateModifierKeys(mods));
}

void BackendDetached::onTouchpadGesturePanStart(WindowHandle h, int x, int y, detached::Modifier mods) {
    gesture(h, int(detached::Gesture::PanStart), {float(x), float(y)}, 1, mods);
}

void BackendDetached::onTouchpadGesturePanMove(WindowHandle h, int dx, int dy, detached::Modifier mods) {
    gesture(h, int(detached::Gesture::PanMove), {float(dx), float(dy)}, 1, mods);
}

void BackendDetached::onTouchpadGesturePanRelease(WindowHandle h) {
    gesture(h, int(detached::Gesture::PanRelease), {}, 1, 0);
}

void BackendDetached::onTouchpadGestureZoomStart(WindowHandle h, int x, int y) {
    gesture(h, int(detached::Gesture::ZoomStart), {float(x), float(y)}, 1, 0);
}

void BackendDetached::onTouchpadGestureZoomBy(WindowHandle h, float scale, float centreX, float centreY) {
    gesture(h, int(detached::Gesture::ZoomBy), {centreX, centreY}, scale, 0);
}

void BackendDetached::onTouchpadGestureZoomRelease(WindowHandle h) {
    gesture(h, int(detached::Gesture::ZoomRelease), {}, 1, 0);
}

void BackendDetached::onTouchpadGestureStop(WindowHandle h, int x, int y) {
    gesture(h, int(detached::Gesture::Stop), {float(x), float(y)}, 1, 0);
}

// Called while a batch is being taken. Sizes must not be stored here: applyState would then find
// no difference, and the framework would never hear of the resize.
void BackendDetached::onSizeMove(WindowHandle h, const detached::WindowState& state) {
    Viewport* vp = viewportOf(h);
    if (!vp)
        return;
    // A viewport was found, so h is within the array.
    Entry& entry = entries[h];
    entry.answeredSizeRequest = state.answeredSizeRequest;
    // Sizes are taken once the batch is over (processWindowEvents).
    if (entry.state.x != state.x || entry.state.y != state.y) {
        // Stored before the host is told, so that code it runs in answer already reads the new
        // position from getWindowState.
        entry.state.x = state.x;
        entry.state.y = state.y;
        host->invokePlatformWindowMoved(vp, {state.x, state.y});
    }
    if (entry.state.mode != state.mode) {
        entry.state.mode = state.mode;
        host->invokePlatformWindowModeChanged(vp, static_cast<int>(state.mode));
    }
    entry.state.stateValid = state.stateValid;
}

void BackendDetached::onCreateWindow(WindowHandle h, const detached::WindowState& state, qk::EdgeInset,
                                     detached::BorderStyle) {
    if (h >= detached::kMaxWindows)
        return;
    Entry& entry = entries[h];
    // The window and its sizes are taken once the batch is over, as a change.
    entry.state.handle = h;
    // The starting position and mode are stored without a report, and onSizeMove later reports
    // only what differs from them. The native handle and framebuffer size stay unset on purpose:
    // applyState must still see them as new.
    entry.state.x = state.x;
    entry.state.y = state.y;
    entry.state.mode = state.mode;
    entry.state.userPointer = state.userPointer;
    // A new window counts as visible until onVisibilityChanged says otherwise.
    entry.visible = true;
    // A window the native side opened by itself gets its viewport now; one
    // the framework made and already let go of (a tooltip shown and hidden
    // at once) is no such window.
    if (!entry.viewport && !entry.released)
        entry.viewport = host->viewportForNativeWindow(h, state.userPointer);
}

void BackendDetached::onDestroyWindow(WindowHandle h) {
    if (h >= detached::kMaxWindows)
        return;
    // Kept aside because the next line clears it. The entry is emptied before the host is told, so
    // lookups made during that call no longer find the window, and nothing stored in the slot
    // meanwhile is wiped afterwards.
    Viewport* vp = entries[h].viewport;
    entries[h] = Entry{};
    if (vp)
        host->platformWindowDestroyed(vp);
}

} // namespace zr
