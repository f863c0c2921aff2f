/*
 * Plays the source side of an XDND drag on a connection of its own. The caller sends enter and
 * position messages to a target, then calls serve to take in what came back: selection requests
 * are answered or held, and client messages become lines in replies. Nothing is handled between
 * calls to serve.
 */
#include "xdnd_drag_source.h"

#include "client_message.h"

#include <X11/Xatom.h>

namespace detached::test {

DragSource::DragSource(const char* displayName) : display(XOpenDisplay(displayName)) {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    // As the selection's owner, this window is sent the target's SelectionRequest, which serve
    // picks up.
    XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
    XSync(display, False);
}

DragSource::~DragSource() {
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

Atom DragSource::atom(const char* name) { return XInternAtom(display, name, False); }

void DragSource::send(Window target, const char* type, long l1, long l2, long l3, long l4) {
    sendClientMessage(display, target, type, window, l1, l2, l3, l4);
    XSync(display, False);
}

// The top byte of the first word is the protocol version, here 5. The low bit stays clear, as no
// list of further types is offered.
void DragSource::enter(Window target, Atom offered) { send(target, "XdndEnter", 5L << 24, long(offered), 0, 0); }

void DragSource::position(Window target, int rootX, int rootY, Time time) {
    // Both coordinates share one word: 300,40 becomes 300 * 65536 + 40 = 19660840.
    send(target, "XdndPosition", 0, (long(rootX) << 16) | rootY, long(time), long(atom("XdndActionCopy")));
}

void DragSource::serve() {
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // A held request reaches requestTimes only once answerHeld passes it to answer.
        if (event.type == SelectionRequest && holdRequests) held.push_back(event.xselectionrequest);
        else if (event.type == SelectionRequest) answer(event.xselectionrequest);
        if (event.type == ClientMessage) replies.push_back(reply(event.xclient));
    }
    XSync(display, False);
}

void DragSource::answerHeld() {
    for (const XSelectionRequestEvent& request : held) answer(request);
    held.clear();
    XSync(display, False);
}

std::string DragSource::atomName(Atom atom) {
    // Asking the server for the name of atom 0 is a BadAtom error, which Xlib's default handler
    // answers by ending the process.
    if (atom == 0) return "None";
    char* name = XGetAtomName(display, atom);
    std::string text = name != nullptr ? name : "?";
    if (name != nullptr) XFree(name);
    return text;
}

std::string DragSource::reply(const XClientMessageEvent& message) {
    const std::string type = atomName(message.message_type);
    // The action taken: XdndStatus holds it in its fifth word, XdndFinished in its third.
    const long action = type == "XdndStatus" ? message.data.l[4] : message.data.l[2];
    return type + " " + std::to_string(message.data.l[1] & 1) + " " + atomName(Atom(action));
}

void DragSource::answer(const XSelectionRequestEvent& request) {
    requestTimes.push_back(request.time);
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    // Property 0 tells the requestor it was refused; it is replaced only after the list has been
    // stored.
    notify.xselection.property = 0;
    if (request.target == atom("text/uri-list")) {
        XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
        notify.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &notify);
}

} // namespace detached::test
