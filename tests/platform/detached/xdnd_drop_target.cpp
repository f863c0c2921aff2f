/*
 * Plays the target side of an XDND drag in a mapped window of its own. Each call to serve drains
 * the queue: client messages go to message, which logs and answers them, and a SelectionNotify
 * goes to arrived, which reads the list and reports the drop finished. The source window is
 * remembered from the latest client message, so both answers go there.
 */
#include "xdnd_drop_target.h"

#include "client_message.h"

#include <X11/Xatom.h>

namespace detached::test {

DropTarget::DropTarget(const char* displayName, int left, int top, int size) : display(XOpenDisplay(displayName)) {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), left, top, unsigned(size), unsigned(size), 0, 0,
                                 0);
    Atom version = 5;
    XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    XMapWindow(display, window);
    XSync(display, False);
}

DropTarget::~DropTarget() {
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

Atom DropTarget::atom(const char* name) { return XInternAtom(display, name, False); }

std::string DropTarget::name(Atom a) {
    char* text = XGetAtomName(display, a);
    std::string copy = text ? text : "";
    XFree(text);
    return copy;
}

void DropTarget::serve() {
    // The round trip brings in what the server has already sent, so the loop can run on XPending
    // without blocking.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage) message(event.xclient);
        if (event.type == SelectionNotify) arrived(event.xselection);
    }
    XSync(display, False);
}

void DropTarget::reply(const char* type, long l1, long l2, long l3, long l4) {
    sendClientMessage(display, source, type, window, l1, l2, l3, l4);
}

void DropTarget::message(const XClientMessageEvent& m) {
    std::string type = name(m.message_type);
    source = Window(m.data.l[0]);
    if (type == "XdndEnter") {
        // The version sits in the top byte: 5 << 24 is logged as v5.
        messages.push_back(type + " v" + std::to_string(m.data.l[1] >> 24) + " " + name(Atom(m.data.l[2])));
    } else if (type == "XdndPosition") {
        int x = int(m.data.l[2] >> 16), y = int(m.data.l[2] & 0xFFFF);
        messages.push_back(type + " " + std::to_string(x) + "," + std::to_string(y) + " " + name(Atom(m.data.l[4])));
        // A refusal clears both the accepted bit and the action.
        if (answers) reply("XdndStatus", accept ? 1 : 0, 0, 0, accept ? long(atom("XdndActionCopy")) : 0);
    } else if (type == "XdndDrop") {
        messages.push_back(type);
        // This only asks for the list. The source's answer arrives later as a SelectionNotify, so
        // a further call to serve may be needed before uriList is filled.
        XConvertSelection(display, atom("XdndSelection"), atom("text/uri-list"), atom("DROPPED"), window,
                          Time(m.data.l[2]));
    } else {
        messages.push_back(type);
    }
}

void DropTarget::arrived(const XSelectionEvent& e) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (e.property)
        XGetWindowProperty(display, window, e.property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
    uriList.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (finishes) reply("XdndFinished", 1, long(atom("XdndActionCopy")), 0, 0);
}

} // namespace detached::test
