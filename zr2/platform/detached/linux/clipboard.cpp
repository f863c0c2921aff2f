#include "detached/linux/clipboard.h"

#include <algorithm>

#include "detached/linux/context.h"

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace detached {

namespace {

enum AtomIndex { kClipboard, kTargets, kUtf8String, kTextPlainUtf8, kImagePng, kIncr, kOurProperty, kCount };

const char* const kAtomNames[kCount] = {"CLIPBOARD", "TARGETS",  "UTF8_STRING",       "text/plain;charset=utf-8",
                                        "image/png", "INCR",     "ZR_CLIPBOARD_DATA"};

// Our data above this size goes out in INCR chunks of this size.
constexpr size_t kMaxChunkBytes = size_t(256) << 10;

// What an owner answers besides its data.
enum OwnerAtom { kTimestamp, kMultiple, kAtomPair, kInteger, kClock, kOwnerAtomCount };
const char* const kOwnerAtomNames[kOwnerAtomCount] = {"TIMESTAMP", "MULTIPLE", "ATOM_PAIR", "INTEGER",
                                                      "ZR_CLIPBOARD_CLOCK"};

// Text as Xlib writes it in compound text; nothing where a character has
// no place there.
std::optional<std::string> compoundTextOf(Display* display, std::string_view utf8) {
    std::string terminated(utf8);
    char* list[] = {terminated.data()};
    XTextProperty property{};
    const int status = Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property);
    std::optional<std::string> text;
    if (status == Success)
        text.emplace(reinterpret_cast<const char*>(property.value), property.nitems);
    if (status >= Success && property.value != nullptr)
        XFree(property.value);
    return text;
}

} // namespace

void Clipboard::init(Display* x) {
    display = x;
    XInternAtoms(display, const_cast<char**>(kAtomNames), kCount, False, atoms);
    XInternAtoms(display, const_cast<char**>(kOwnerAtomNames), kOwnerAtomCount, False, ownerAtoms);
    // Stay well below the largest request the server takes.
    long maxRequestUnits = XExtendedMaxRequestSize(display);
    if (maxRequestUnits == 0)
        maxRequestUnits = XMaxRequestSize(display);
    outgoing.init(display);
    outgoing.setChunkBytes(std::min(kMaxChunkBytes, size_t(maxRequestUnits) * 4 / 2));
}

void Clipboard::setChunkLimit(size_t bytes) {
    if (bytes > 0 && bytes < outgoing.chunk())
        outgoing.setChunkBytes(bytes);
}

void Clipboard::release() {
    cancelReads();
    if (display)
        outgoing.endAll();
    if (display && window)
        XDestroyWindow(display, window);
    window = 0;
    data.reset();
    shareText(nullptr);
    offered.clear();
    content = Content::None;
    display = nullptr;
}

bool Clipboard::ensureWindow() {
    if (!display)
        return false;
    // Made on first use, so that a program that never touches the
    // clipboard has no extra window.
    if (!window) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
    }
    return window != 0;
}

bool Clipboard::ownsSelection() const {
    return content != Content::None && XGetSelectionOwner(display, atoms[kClipboard]) == window;
}

void Clipboard::takeOwnership(Content kind, std::string bytes, const std::vector<ClipboardOffer>& offers) {
    if (!ensureWindow())
        return;
    // Readers of what we held before get no more of it.
    outgoing.endAll();
    content = kind;
    data = std::make_shared<const std::string>(std::move(bytes));
    offered.clear();
    for (const ClipboardOffer& offer : offers)
        offered.push_back({XInternAtom(display, offer.target.c_str(), False),
                           XInternAtom(display, offer.type.c_str(), False), offer.bytes, offer.make});
    // Owners name the time they took the selection (TIMESTAMP answers it).
    ownedSince = serverTime();
    shareText(kind == Content::Text ? data : nullptr);
    XSetSelectionOwner(display, atoms[kClipboard], window, ownedSince);
    XFlush(display);
}

// The server's time now: an empty append to a property of our own window
// brings a notice stamped with it, queued by the time a round trip ends.
// Zero when the connection has ended, where a wait for the notice would
// never end.
unsigned long Clipboard::serverTime() {
    XChangeProperty(display, window, ownerAtoms[kClock], XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XSync(display, False);
    struct Wanted {
        Window window;
        Atom atom;
    } wanted{window, ownerAtoms[kClock]};
    XEvent event;
    if (!XCheckIfEvent(
        display, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            const auto* w = reinterpret_cast<const Wanted*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == w->window && e->xproperty.atom == w->atom;
        },
        reinterpret_cast<XPointer>(&wanted)))
        return 0;
    return event.xproperty.time;
}

CompoundTextOf Clipboard::compoundText() const {
    // Xlib converts in the locale's terms, and has none for some locales.
    if (!XSupportsLocale())
        return {};
    return [x = display](std::string_view utf8) { return compoundTextOf(x, utf8); };
}

void Clipboard::setText(std::string text) {
    const std::vector<ClipboardOffer> offers = textOffers(text, {}, compoundText());
    takeOwnership(Content::Text, std::move(text), offers);
}

void Clipboard::setFiles(std::string text, std::string uriList) {
    const std::vector<ClipboardOffer> offers = textOffers(text, uriList, compoundText());
    takeOwnership(Content::Text, std::move(text), offers);
}

void Clipboard::setImage(std::vector<uint8_t> png) {
    std::string bytes(png.begin(), png.end());
    const std::vector<ClipboardOffer> offers = imageOffers(bytes);
    takeOwnership(Content::Image, std::move(bytes), offers);
}

bool Clipboard::handleEvent(const XEvent& event) {
    if (!window)
        return false;
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window)
            return false;
        answerRequest(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window)
            return false;
        // A loss read only after we took the selection back is no loss:
        // the server says who owns it now.
        if (event.xselectionclear.selection == atoms[kClipboard] &&
            XGetSelectionOwner(display, atoms[kClipboard]) != window) {
            content = Content::None;
            data.reset();
            shareText(nullptr);
        }
        return true;
    case PropertyNotify:
        return reader.handleEvent(event) || outgoing.handleEvent(event) || event.xproperty.window == window;
    case DestroyNotify:
        // Also the window's own code's to hear.
        outgoing.handleEvent(event);
        return false;
    case SelectionNotify: return reader.handleEvent(event);
    default: return reader.handleEvent(event);
    }
}

void Clipboard::answerRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Clients of the old protocol name no property: the target then serves as one.
    Atom property = request.property ? request.property : request.target;
    bool served = request.selection == atoms[kClipboard] && content != Content::None &&
                  sendData(request.requestor, property, request.target);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = served ? property : 0;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

bool Clipboard::sendData(Window requestor, Atom property, Atom target) {
    // A new request for the property replaces the transfer still using it.
    outgoing.end(requestor, property);
    if (target == atoms[kTargets])
        return sendTargets(requestor, property);
    if (target == ownerAtoms[kTimestamp]) {
        const long stamp = long(ownedSince);
        XChangeProperty(display, requestor, property, ownerAtoms[kInteger], 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        return true;
    }
    if (target == ownerAtoms[kMultiple])
        return sendMultiple(requestor, property);
    for (Offered& offer : offered)
        if (offer.target == target) {
            if (!offer.bytes) {
                std::optional<std::string> made = offer.make();
                if (!made)
                    return false;
                offer.bytes = std::make_shared<const std::string>(std::move(*made));
            }
            return sendBytes(requestor, property, offer);
        }
    return false;
}

bool Clipboard::sendTargets(Window requestor, Atom property) {
    std::vector<Atom> targets{atoms[kTargets], ownerAtoms[kTimestamp], ownerAtoms[kMultiple]};
    for (const Offered& offer : offered)
        targets.push_back(offer.target);
    XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
    return true;
}

// The requestor's property holds (target, property) pairs; each is answered
// in turn, and a pair whose target we cannot give gets None as its property.
bool Clipboard::sendMultiple(Window requestor, Atom property) {
    if (property == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, requestor, property, 0, 4096, False, ownerAtoms[kAtomPair], &type, &format,
                           &count, &after, &value) != Success)
        return false;
    std::vector<Atom> pairs;
    if (value != nullptr && format == 32 && type == ownerAtoms[kAtomPair])
        pairs.assign(reinterpret_cast<const Atom*>(value), reinterpret_cast<const Atom*>(value) + (count & ~1ul));
    if (value != nullptr)
        XFree(value);
    if (pairs.empty())
        return false;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const bool nested = pairs[i] == ownerAtoms[kMultiple];
        if (pairs[i + 1] == 0 || nested || !sendData(requestor, pairs[i + 1], pairs[i]))
            pairs[i + 1] = 0;
    }
    XChangeProperty(display, requestor, property, ownerAtoms[kAtomPair], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), int(pairs.size()));
    return true;
}

bool Clipboard::sendBytes(Window requestor, Atom property, const Offered& offer) {
    const std::string& bytes = *offer.bytes;
    if (bytes.size() > outgoing.chunk())
        return outgoing.start(requestor, property, offer.type, offer.bytes);
    XChangeProperty(display, requestor, property, offer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return true;
}

bool clipboardSetText(const char* text) {
    Context* context = Context::current();
    if (context && text) {
        context->servedClipboard().shareText(std::make_shared<const std::string>(text));
        context->withClipboard([copy = std::string(text)](Clipboard& clipboard) mutable {
            clipboard.setText(std::move(copy));
        });
    }
    return true;
}

bool clipboardSetFiles(std::string text, std::string uriList) {
    Context* context = Context::current();
    if (!context)
        return false;
    context->servedClipboard().shareText(std::make_shared<const std::string>(text));
    context->withClipboard([text = std::move(text), uriList = std::move(uriList)](Clipboard& clipboard) mutable {
        clipboard.setFiles(std::move(text), std::move(uriList));
    });
    return true;
}

bool clipboardSetImage(const uint8_t* png, size_t size) {
    Context* context = Context::current();
    if (!context || !png || size == 0)
        return false;
    context->servedClipboard().shareText(nullptr);
    context->withClipboard([copy = std::vector<uint8_t>(png, png + size)](Clipboard& clipboard) mutable {
        clipboard.setImage(std::move(copy));
    });
    return true;
}

} // namespace detached
