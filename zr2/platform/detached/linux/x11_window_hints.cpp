/*
 * Turns window settings into X properties on the window, or into client messages to the root
 * window that ask a running window manager to act. The setters mostly write a property that the
 * manager reads, while state changes, activation and pointer-driven moves go by message when
 * windowManagerRunning finds a manager. Without one, states are written as a property, activation
 * talks to the X server directly and moves are refused. No window state is cached here: what must
 * be known is read back from the server on each call.
 */
#include "detached/linux/x11_window_hints.h"

#include "detached/linux/window_ops.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace detached::x11 {

namespace {

constexpr long kStateRemove = 0, kStateAdd = 1;

// The Motif hints record: flags, functions, decorations, input mode, status.
constexpr long kMotifDecorationsFlag = 2;
constexpr long kMotifDecorateAll = 1, kMotifDecorateBorder = 2;
// Xlib takes and returns format 32 property data as an array of long, whatever the size of long,
// so the records here are built from long or Atom and never from uint32_t.
constexpr int kMotifFields = 5;

// The button a move or resize follows, and the source "application".
constexpr long kLeftButton = 1, kFromApplication = 1;

// False lets the server create the atom when no client has used the name yet, so a property can be
// written before a manager has interned it.
Atom atomOf(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// The five longs mean something different for each message type. The default for d puts the source
// in the fourth slot, where _NET_WM_STATE expects it; _NET_WM_MOVERESIZE needs that slot for the
// button and passes the source as e instead.
void sendRootMessage(Display* display, Window window, Atom type, long a, long b, long c, long d = kFromApplication,
                     long e = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = d;
    event.xclient.data.l[4] = e;
    // Sent to the root, not to the window: a window manager selects substructure redirection
    // there, and this mask is what delivers the event to it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// Gives an empty list when the property is missing or not of type ATOM. The read covers up to 64
// atoms.
std::vector<Atom> readStates(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, atomOf(display, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                       &count, &after, &data);
    std::vector<Atom> states;
    if (data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        // Items of format 32 come back as longs, the size of an Atom, so the buffer can be read as
        // an Atom array. It belongs to Xlib and is copied before XFree.
        states.assign(atoms, atoms + count);
        XFree(data);
    }
    return states;
}

} // namespace

// Asks the server anew on each call, so a manager that starts or quits while the program runs is
// noticed. The answer is a round trip.
bool windowManagerRunning(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), atomOf(display, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                       False, XA_WINDOW, &type, &format, &count, &after, &data);
    bool running = data && count == 1;
    if (data)
        XFree(data);
    return running;
}

// Meant for a window not yet asked to show: the floating state is passed with mapRequested false
// and so goes straight into the property. kWindowBorderless counts only together with
// kWindowNoTitleBar: 0x4 alone keeps the border, 0x44 removes it too.
void applyCreationFlags(Display* display, Window window, uint32_t flags) {
    // Borderless windows lose every decoration; the others keep a frame
    // for resizing but no title bar.
    if (flags & kWindowNoTitleBar)
        setDecorations(display, window, false, !(flags & kWindowBorderless));
    if (flags & kWindowNoFocus)
        setFocusable(display, window, false);
    if (flags & kWindowFloating)
        changeState(display, window, true, "_NET_WM_STATE_ABOVE", nullptr, false);
    if (flags & kWindowClickThrough)
        setClickThrough(display, window, true);
}

void setWindowType(Display* display, Window window, uint32_t flags) {
    static constexpr const char* kNames[] = {
        "_NET_WM_WINDOW_TYPE_NORMAL",     "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_COMBO",
        // A popup of no kind of its own: the menu's is the nearest.
        "_NET_WM_WINDOW_TYPE_POPUP_MENU"};
    // The type sits in the top byte: flags of 0x04000020 give 4, the dropdown menu. The names must
    // stay in the order of WindowType; a value past the table falls back to the normal type.
    const auto index = size_t(windowTypeOf(flags));
    Atom type = atomOf(display, kNames[index < std::size(kNames) ? index : 0]);
    XChangeProperty(display, window, atomOf(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
}

// The title bar wins over the frame: (true, false) still writes 1, all decorations. (false, true)
// writes 2, the border alone, and (false, false) writes 0. The flags field marks only the
// decorations as set, so the zeros beside them ask for nothing.
void setDecorations(Display* display, Window window, bool titleBar, bool frame) {
    long decorations = titleBar ? kMotifDecorateAll : frame ? kMotifDecorateBorder : 0;
    long hints[kMotifFields] = {kMotifDecorationsFlag, 0, decorations, 0, 0};
    Atom motif = atomOf(display, "_MOTIF_WM_HINTS");
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints),
                    kMotifFields);
}

// Reads the size hints first and changes only the aspect part, so limits written by setSizeLimits
// survive. Equal minimum and maximum ratios pin the shape: 16 and 9 allow 16:9 alone. If either
// side is 0 or less, the ratio is lifted.
void setAspectRatio(Display* display, Window window, int width, int height) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    if (width > 0 && height > 0) {
        hints.flags |= PAspect;
        hints.min_aspect.x = hints.max_aspect.x = width;
        hints.min_aspect.y = hints.max_aspect.y = height;
    } else {
        hints.flags &= ~PAspect;
    }
    XSetWMNormalHints(display, window, &hints);
}

bool startMoveResize(Display* display, Window window, MoveResize kind) {
    if (!windowManagerRunning(display))
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another screen than the window. The message needs the root
    // coordinates; those relative to the window are dropped.
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    // The press that started this grabbed the pointer for us; the manager
    // can only take it once we let go.
    XUngrabPointer(display, CurrentTime);
    sendRootMessage(display, window, atomOf(display, "_NET_WM_MOVERESIZE"), rootX, rootY, long(kind), kLeftButton,
                    kFromApplication);
    return true;
}

// Writes the name twice, since older managers read only WM_NAME. The UTF-8 length is in bytes
// without the terminator, and the text must not be null.
void setWindowName(Display* display, Window window, const char* utf8) {
    XStoreName(display, window, utf8);
    XChangeProperty(display, window, atomOf(display, "_NET_WM_NAME"), atomOf(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8), int(std::strlen(utf8)));
}

void changeState(Display* display, Window window, bool add, const char* state1, const char* state2,
                 bool mapRequested) {
    Atom first = atomOf(display, state1);
    Atom second = state2 ? atomOf(display, state2) : 0;
    // A manager may not have mapped the window yet; once it was asked to,
    // only a message reaches it.
    if (mapRequested && windowManagerRunning(display)) {
        sendRootMessage(display, window, atomOf(display, "_NET_WM_STATE"), add ? kStateAdd : kStateRemove,
                        long(first), long(second));
        // A window the manager has not taken on yet ignores messages; it
        // reads the property when it does take it on.
        XWindowAttributes attributes{};
        // Only a viewable window is left to the message alone. One still unmapped gets the
        // property written as well, so the request holds whichever of the two the manager looks
        // at.
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return;
    }
    // Before mapping, or with nobody to ask, the property itself is the request.
    std::vector<Atom> states = readStates(display, window);
    // An absent second state is 0 and is skipped. Adding a state already listed, or removing one
    // that is not, changes nothing, and states set by others are written back as they were.
    for (Atom state : {first, second}) {
        if (!state)
            continue;
        auto it = std::find(states.begin(), states.end(), state);
        if (add && it == states.end())
            states.push_back(state);
        if (!add && it != states.end())
            states.erase(it);
    }
    XChangeProperty(display, window, atomOf(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
}

// Reads what the property holds now; a change requested by message shows only after the manager
// has carried it out.
bool hasState(Display* display, Window window, const char* state) {
    std::vector<Atom> states = readStates(display, window);
    return std::find(states.begin(), states.end(), atomOf(display, state)) != states.end();
}

void setOpacity(Display* display, Window window, float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // The full 32-bit range stands for opaque, so 0.5 becomes 2147483647. The product is taken in
    // double because float would round 0xFFFFFFFF up to 2^32, one past what 32 bits hold.
    unsigned long value = static_cast<unsigned long>(double(alpha) * 0xFFFFFFFFu);
    XChangeProperty(display, window, atomOf(display, "_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
}

void setClickThrough(Display* display, Window window, bool on) {
    if (on) {
        // Zero rectangles make an empty input region, so clicks fall to whatever lies below while
        // the window stays drawn. The mask of 0 in the other branch removes the region and
        // restores the default, the whole window.
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    } else {
        XShapeCombineMask(display, window, ShapeInput, 0, 0, 0, ShapeSet);
    }
}

void setFocusable(Display* display, Window window, bool focusable) {
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = focusable ? True : False;
    XSetWMHints(display, window, &hints);
}

// Keeps the other size hints, such as the ratio from setAspectRatio, by reading them before
// writing.
void setSizeLimits(Display* display, Window window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    hints.flags |= PMinSize;
    hints.min_width = std::max(minWidth, 0);
    hints.min_height = std::max(minHeight, 0);
    // One flag covers both maximums, so a side without a limit needs a value that never binds: 800
    // and 0 give 800 by INT_MAX. With neither side limited the flag is cleared.
    if (maxWidth > 0 || maxHeight > 0) {
        hints.flags |= PMaxSize;
        hints.max_width = maxWidth > 0 ? maxWidth : INT_MAX;
        hints.max_height = maxHeight > 0 ? maxHeight : INT_MAX;
    } else {
        hints.flags &= ~PMaxSize;
    }
    XSetWMNormalHints(display, window, &hints);
}

// With a manager this is a request it may decline. Without one the window is raised and focused
// directly, which X accepts only for a viewable window.
void activate(Display* display, Window window) {
    if (windowManagerRunning(display)) {
        sendRootMessage(display, window, atomOf(display, "_NET_ACTIVE_WINDOW"), 1, CurrentTime, 0);
        return;
    }
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
}

} // namespace detached::x11
