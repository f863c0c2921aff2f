/*
 * Runs the sending side of a file drag as a state machine driven by X events. request stores the
 * paths, begin takes the grabs and the selection, and pointer motion then finds the target window
 * and sends it enter, position and leave messages. Positions go out one at a time, each waiting
 * for a status, and a release waits for the last answer before it becomes a drop or a leave. The
 * target fetches the list through the selection while the drag's window exists. However a stored
 * drag ends, it passes through finish, which resets the state and reports the end.
 */
#include "detached/linux/xdnd_source.h"

#include <algorithm>

#include "detached/linux/xdnd_message.h"

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/extensions/XInput2.h>

namespace detached {

namespace {

// The order must match kAtomNames, since both index the same atoms array. There are 11 entries and
// the array in the class has room for 12.
enum Atoms {
    kAware, kSelection, kEnter, kPosition, kStatus, kLeave, kDrop, kFinished, kActionCopy, kUriList, kTargets,
    kAtomCount
};
const char* const kAtomNames[kAtomCount] = {"XdndAware", "XdndSelection", "XdndEnter", "XdndPosition",
                                            "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
                                            "XdndActionCopy", "text/uri-list", "TARGETS"};
constexpr long kVersion = 5;

// Letters, digits and a few marks stay as they are, with the slash kept so that paths remain
// readable as paths. The ranges are spelled out so that the locale has no say.
bool keepsInUri(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

void XdndSource::init(Display* openDisplay, bool withXInput2, EndedFn endedFn) {
    display = openDisplay;
    xinput2 = withXInput2;
    ended = std::move(endedFn);
    XInternAtoms(display, const_cast<char**>(kAtomNames), kAtomCount, False, atoms);
}

void XdndSource::release() {
    if (!display)
        return;
    // Nobody is left to hear of it.
    ended = nullptr;
    // Only an active drag holds the grabs: drop and cancel let go of them before the state moves
    // on.
    if (state == State::Active)
        ungrabInput(CurrentTime);
    // Needs the display still set, since it destroys the drag's window.
    finish();
    display = nullptr;
}

bool XdndSource::request(std::vector<std::string> files, uint32_t newDrag) {
    // Ends a drag in Released or Dropped, which leaves the state Idle for the new one. A pending
    // or active drag is untouched, so the check below turns the new one away and reports its id as
    // ended.
    abandonDrop();
    if (!display || state != State::Idle || files.empty()) {
        if (ended)
            ended(newDrag, 0);
        return false;
    }
    paths = std::move(files);
    drag = newDrag;
    // A drag that ends while still pending thus reports 0 as its window, not the window of the
    // drag before it.
    from = 0;
    state = State::Pending;
    return true;
}

void XdndSource::cancelPending() {
    if (state == State::Pending)
        finish();
}

void XdndSource::decline(uint32_t declined) {
    if (ended)
        ended(declined, 0);
}

bool XdndSource::begin(unsigned long holder, unsigned long time) {
    if (state != State::Pending)
        return false;
    from = holder;
    // The drag follows the pointer across every window until the release.
    if (!grabInput(from, time)) {
        finish();
        return false;
    }
    // A window of the drag's own holds the files and takes the answers.
    XSetWindowAttributes attributes{};
    // The window is never mapped; it exists to be an address. Client messages and selection
    // requests reach the client without any event mask being selected for it.
    window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                           &attributes);
    XSetSelectionOwner(display, atoms[kSelection], window, time);
    state = State::Active;
    target = 0;
    accepted = false;
    return true;
}

bool XdndSource::grabInput(unsigned long from, unsigned long time) {
    // The keyboard too, so that Escape reaches the drag wherever the
    // pointer is. Without it the drag still runs, only Escape may miss.
    XGrabKeyboard(display, from, False, GrabModeAsync, GrabModeAsync, time);
    if (grabPointer(from, time))
        return true;
    // Either both grabs are held or neither, so a failed begin leaves the keyboard free.
    XUngrabKeyboard(display, time);
    return false;
}

bool XdndSource::grabPointer(unsigned long from, unsigned long time) {
    if (!xinput2)
        return XGrabPointer(display, from, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                            0, 0, time) == GrabSuccess;
    // The button's own grab is of the extension's kind; only a grab of the
    // same kind may take its place.
    if (!XIGetClientPointer(display, 0, &pointerDevice))
        return false;
    // Only release and motion are asked for. handleEvent reads core events, so these must be
    // translated into core form before they get there.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonRelease);
    XISetMask(bits, XI_Motion);
    XIEventMask mask{pointerDevice, int(sizeof(bits)), bits};
    return XIGrabDevice(display, pointerDevice, from, time, 0, GrabModeAsync, GrabModeAsync, False, &mask) ==
           GrabSuccess;
}

void XdndSource::ungrabInput(unsigned long time) {
    XUngrabKeyboard(display, time);
    if (xinput2)
        XIUngrabDevice(display, pointerDevice, time);
    else
        XUngrabPointer(display, time);
}

void XdndSource::abandonDrop() {
    if (state != State::Dropped && state != State::Released)
        return;
    // A target that never answered the last position has not seen the drop.
    if (state == State::Released && target)
        send(target, atoms[kLeave], 0, 0, 0, 0);
    finish();
}

// Our own drag sends enter messages to our windows too when it passes over them. The sender in the
// first value tells them apart.
void XdndSource::noticeOtherDrag(const XEvent& event) {
    if (event.type == ClientMessage && event.xclient.message_type == atoms[kEnter] &&
        Window(event.xclient.data.l[0]) != window)
        abandonDrop();
}

void XdndSource::cancel(unsigned long time) {
    ungrabInput(time);
    if (target)
        send(target, atoms[kLeave], 0, 0, 0, 0);
    XFlush(display);
    finish();
}

std::string XdndSource::uriListOf(const std::vector<std::string>& paths) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (unsigned char c : path) {
            if (keepsInUri(c)) {
                list += char(c);
            } else {
                list += '%';
                list += kHex[c >> 4];
                list += kHex[c & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

bool XdndSource::handleEvent(const XEvent& event) {
    if (state == State::Idle || state == State::Pending || !display)
        return false;
    switch (event.type) {
    case MotionNotify:
        if (state != State::Active)
            return false;
        moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
        return true;
    case ButtonRelease:
        if (state != State::Active)
            return false;
        drop(event.xbutton.time);
        return true;
    case KeyPress:
        // Escape calls the drag off, as in GTK; the release then drops nothing.
        if (state != State::Active || XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0) != XK_Escape)
            return false;
        cancel(event.xkey.time);
        return true;
    case ClientMessage:
        // The first value names the answering window. A late answer from a target the pointer has
        // already left is not taken for the present one's.
        if (!window || event.xclient.window != window || Window(event.xclient.data.l[0]) != target)
            return false;
        // A status counts only before the drop is sent, a finished message only after it. One that
        // comes in the wrong state is swallowed without effect.
        if (event.xclient.message_type == atoms[kStatus] && (state == State::Active || state == State::Released))
            statusArrived(event.xclient.data.l[1] & 1);
        else if (event.xclient.message_type == atoms[kFinished] && state == State::Dropped)
            finish();
        return true;
    case SelectionRequest:
        if (!window || event.xselectionrequest.owner != window || event.xselectionrequest.selection != atoms[kSelection])
            return false;
        answerRequest(event);
        return true;
    default: return false;
    }
}

// Returns the outermost window under the point that carries the XdndAware property and puts the
// version it names in version, or returns 0 when the descent runs out of children.
unsigned long XdndSource::targetAt(int rootX, int rootY, long& version) {
    Window root = DefaultRootWindow(display);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, root, root, rootX, rootY, &x, &y, &child);
    // Down through frames of the window manager to the window that speaks
    // the protocol.
    while (child) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, child, atoms[kAware], 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                           &data);
        if (data) {
            // Xlib hands out 32-bit-format items as longs, so the item is read as an Atom even
            // where a long has 64 bits.
            version = count ? long(*reinterpret_cast<Atom*>(data)) : 0;
            XFree(data);
            if (type == XA_ATOM && count)
                return child;
        }
        Window inner = 0;
        XTranslateCoordinates(display, root, child, rootX, rootY, &x, &y, &inner);
        child = inner;
    }
    return 0;
}

void XdndSource::moveTo(int rootX, int rootY, unsigned long time) {
    long version = 0;
    Window under = targetAt(rootX, rootY, version);
    if (under != target) {
        if (target)
            send(target, atoms[kLeave], 0, 0, 0, 0);
        target = under;
        accepted = false;
        // An answer the old target still owes will be ignored by handleEvent, so waiting on for it
        // would block every position to the new one.
        awaitingStatus = false;
        positionPending = false;
        // The lower of the two versions is spoken: a target naming 3 gets 3, one naming 6 gets 5.
        // It travels in the top byte of the enter message's first value, whose low bit stays 0
        // because no longer type list exists.
        targetVersion = std::min(version, kVersion);
        if (target)
            send(target, atoms[kEnter], targetVersion << 24, long(atoms[kUriList]), 0, 0);
    }
    if (!target)
        return;
    // One position at a time: while the target has not answered the last,
    // only the newest one waits.
    pendingX = rootX;
    pendingY = rootY;
    pendingTime = time;
    positionPending = true;
    if (!awaitingStatus)
        sendPosition();
}

void XdndSource::sendPosition() {
    positionPending = false;
    awaitingStatus = true;
    // x goes in the upper 16 bits and y in the lower: 300, 200 gives 0x012C00C8. The mask keeps a
    // negative y from overwriting x.
    send(target, atoms[kPosition], 0, (long(pendingX) << 16) | (pendingY & 0xFFFF), long(pendingTime),
         long(atoms[kActionCopy]));
}

// If positions A, B and C come quickly, A is sent at once, B is overwritten, and the status for A
// sends C. With the button already up, only the status for C then settles the drop.
void XdndSource::statusArrived(bool accepts) {
    accepted = accepts;
    awaitingStatus = false;
    // A drop waits until the target has seen where the button went up.
    if (positionPending)
        sendPosition();
    else if (state == State::Released)
        drop(releaseTime);
}

// Runs at the release and, when an answer was outstanding, again from statusArrived. The second
// time the state is Released, so the grabs are not let go twice, and the original release time is
// used.
void XdndSource::drop(unsigned long time) {
    if (state == State::Active)
        ungrabInput(time);
    // The answer to the last position decides.
    if (target && awaitingStatus) {
        state = State::Released;
        releaseTime = time;
        XFlush(display);
        return;
    }
    if (target && accepted) {
        // The target needs this time to ask for the selection as it was at the drop.
        send(target, atoms[kDrop], 0, long(time), 0, 0);
        // The files stay on offer until the target says it has them.
        state = State::Dropped;
        XFlush(display);
        return;
    }
    if (target)
        send(target, atoms[kLeave], 0, 0, 0, 0);
    finish();
}

void XdndSource::send(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4) {
    sendXdndMessage(display, to, type, window, l1, l2, l3, l4);
}

void XdndSource::answerRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // The property starts as 0, which tells the requestor that its target is refused; only the two
    // known targets set it.
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    // Old clients name no property: the target's name serves.
    Atom property = request.property ? request.property : request.target;
    if (request.target == atoms[kUriList]) {
        std::string list = uriListOf(paths);
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        notify.xselection.property = property;
    } else if (request.target == atoms[kTargets]) {
        Atom offered[2] = {atoms[kTargets], atoms[kUriList]};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        notify.xselection.property = property;
    }
    // Sent on refusal as well, since the requestor waits for a reply either way.
    XSendEvent(display, request.requestor, False, NoEventMask, &notify);
    XFlush(display);
}

void XdndSource::finish() {
    // Taken before the state is reset. A call while idle therefore reports nothing, and each
    // stored drag is reported once.
    const bool held = state != State::Idle;
    awaitingStatus = false;
    positionPending = false;
    // Destroying the window also gives up the selection it owns, so the files are no longer on
    // offer.
    if (window)
        XDestroyWindow(display, window);
    window = 0;
    state = State::Idle;
    paths.clear();
    target = 0;
    accepted = false;
    // Comes last, when the state is Idle again, so the callback already finds the drag over.
    if (held && ended)
        ended(drag, from);
}

} // namespace detached
