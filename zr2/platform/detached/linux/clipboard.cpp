#include "detached/linux/clipboard.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "detached/linux/clipboard_data.h"
#include "detached/linux/context.h"

// After the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None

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

} // namespace

void Clipboard::init(Display* x) {
    display = x;
    XInternAtoms(display, const_cast<char**>(kAtomNames), kCount, False, atoms);
    XInternAtoms(display, const_cast<char**>(kOwnerAtomNames), kOwnerAtomCount, False, ownerAtoms);
    // Stay well below the largest request the server takes.
    long maxRequestUnits = XExtendedMaxRequestSize(display);
    if (maxRequestUnits == 0)
        maxRequestUnits = XMaxRequestSize(display);
    chunkBytes = std::min(kMaxChunkBytes, size_t(maxRequestUnits) * 4 / 2);
}

void Clipboard::setReadLimits(std::chrono::milliseconds timeout, size_t maxBytes) {
    readTimeout = timeout;
    readLimitBytes = maxBytes;
}

void Clipboard::setChunkLimit(size_t bytes) {
    if (bytes > 0 && bytes < chunkBytes)
        chunkBytes = bytes;
}

void Clipboard::startRead() {
    readDeadline = std::chrono::steady_clock::now() + readTimeout;
}

void Clipboard::release() {
    if (display && window)
        XDestroyWindow(display, window);
    window = 0;
    transfers.clear();
    data.reset();
    offered.clear();
    content = Content::None;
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
    content = kind;
    data = std::make_shared<const std::string>(std::move(bytes));
    offered.clear();
    for (const ClipboardOffer& offer : offers)
        offered.push_back({XInternAtom(display, offer.target.c_str(), False),
                           XInternAtom(display, offer.type.c_str(), False), offer.bytes});
    // Owners name the time they took the selection (TIMESTAMP answers it).
    ownedSince = serverTime();
    XSetSelectionOwner(display, atoms[kClipboard], window, ownedSince);
    XFlush(display);
}

// The server's time now: an empty append to a property of our own window
// brings a notice stamped with it.
unsigned long Clipboard::serverTime() {
    XChangeProperty(display, window, ownerAtoms[kClock], XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    struct Wanted {
        Window window;
        Atom atom;
    } wanted{window, ownerAtoms[kClock]};
    XEvent event;
    XIfEvent(
        display, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            const auto* w = reinterpret_cast<const Wanted*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == w->window && e->xproperty.atom == w->atom;
        },
        reinterpret_cast<XPointer>(&wanted));
    return event.xproperty.time;
}

void Clipboard::setText(std::string text) {
    const std::vector<ClipboardOffer> offers = textOffers(text);
    takeOwnership(Content::Text, std::move(text), offers);
}

void Clipboard::setFiles(std::string text, std::string uriList) {
    const std::vector<ClipboardOffer> offers = textOffers(text, uriList);
    takeOwnership(Content::Text, std::move(text), offers);
}

void Clipboard::setImage(std::vector<uint8_t> png) {
    std::string bytes(png.begin(), png.end());
    const std::vector<ClipboardOffer> offers = imageOffers(bytes);
    takeOwnership(Content::Image, std::move(bytes), offers);
}

std::string Clipboard::getText() {
    if (!ensureWindow())
        return {};
    startRead();
    if (ownsSelection())
        return content == Content::Text ? *data : std::string();
    // Some owners answer every target with what they hold, so the reply's
    // type decides how it reads.
    for (Atom target : {atoms[kUtf8String], Atom(XA_STRING)}) {
        std::string bytes;
        Atom type = 0;
        if (!convert(target, bytes, &type))
            continue;
        if (type == atoms[kUtf8String] || type == atoms[kTextPlainUtf8])
            return selectionTextToUtf8(bytes, SelectionEncoding::Utf8);
        if (type == XA_STRING)
            return selectionTextToUtf8(bytes, SelectionEncoding::Latin1);
    }
    return {};
}

bool Clipboard::hasImage() {
    if (!ensureWindow())
        return false;
    startRead();
    if (ownsSelection())
        return content == Content::Image;
    std::vector<Atom> targets = readTargets();
    return std::find(targets.begin(), targets.end(), atoms[kImagePng]) != targets.end();
}

ClipboardImage Clipboard::getImage() {
    ClipboardImage image;
    if (!ensureWindow())
        return image;
    startRead();
    if (ownsSelection()) {
        if (content == Content::Image) {
            image.found = true;
            image.png.assign(data->begin(), data->end());
        }
        return image;
    }
    std::string bytes;
    Atom type = 0;
    if (convert(atoms[kImagePng], bytes, &type) && type == atoms[kImagePng] && !bytes.empty()) {
        image.found = true;
        image.png.assign(bytes.begin(), bytes.end());
    }
    return image;
}

std::vector<Atom> Clipboard::readTargets() {
    std::string bytes;
    Atom type = 0;
    std::vector<Atom> targets;
    if (!convert(atoms[kTargets], bytes, &type) || type != XA_ATOM)
        return targets;
    targets.resize(bytes.size() / sizeof(Atom));
    std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(Atom));
    return targets;
}

bool Clipboard::waitForEvent(int type, XEvent& event) {
    // One deadline for the whole read: events that do not finish it, from
    // the owner or from anyone else, must not keep it going.
    const auto deadline = readDeadline;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        if (XCheckTypedWindowEvent(display, window, type, &event))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        ::poll(&connection, 1, int(left.count()));
    }
}

bool Clipboard::readProperty(std::string& bytes, Atom& type, bool& incr) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    type = 0;
    // Read whole and deleted in one go; for INCR the deletion asks for the
    // first chunk. More than the size limit leaves bytes after: refused.
    long limitUnits = long(std::min<size_t>(readLimitBytes / 4 + 1, 0x1FFFFFFF));
    if (XGetWindowProperty(display, window, atoms[kOurProperty], 0, limitUnits, True, AnyPropertyType, &type,
                           &format, &count, &after, &value) != Success)
        return false;
    // Xlib hands 32-bit items over as longs.
    size_t itemBytes = format == 32 ? sizeof(long) : size_t(format / 8);
    incr = type == atoms[kIncr];
    bool ok = value != nullptr && after == 0 && count * itemBytes <= readLimitBytes;
    if (ok && !incr)
        bytes.assign(reinterpret_cast<const char*>(value), count * itemBytes);
    if (value)
        XFree(value);
    return ok;
}

bool Clipboard::receiveIncr(std::string& bytes, Atom& chunkType) {
    IncrReceiver receiver(readLimitBytes);
    while (!receiver.isFinished()) {
        XEvent event;
        if (!waitForEvent(PropertyNotify, event))
            return false;
        if (event.xproperty.atom != atoms[kOurProperty] || event.xproperty.state != PropertyNewValue)
            continue;
        std::string chunk;
        Atom type = 0;
        bool incr = false;
        if (!readProperty(chunk, type, incr)) {
            // A notice of a property already read: not a chunk.
            if (type == 0)
                continue;
            return false;
        }
        if (!receiver.append(chunk.data(), chunk.size()))
            return false;
        chunkType = type;
    }
    bytes = receiver.take();
    return true;
}

bool Clipboard::convert(Atom target, std::string& bytes, Atom* typeOut) {
    bytes.clear();
    if (XGetSelectionOwner(display, atoms[kClipboard]) == 0)
        return false;
    // Notices of earlier, abandoned transfers must not be taken for this one.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &stale)) {
    }
    XDeleteProperty(display, window, atoms[kOurProperty]);
    XConvertSelection(display, atoms[kClipboard], target, atoms[kOurProperty], window, CurrentTime);
    XFlush(display);
    XEvent event;
    do {
        if (!waitForEvent(SelectionNotify, event))
            return false;
    } while (event.xselection.selection != atoms[kClipboard] || event.xselection.target != target);
    if (event.xselection.property == 0)
        return false;
    Atom type = 0;
    bool incr = false;
    if (!readProperty(bytes, type, incr))
        return false;
    // For INCR the answer's type is the type of the chunks that follow.
    bool ok = !incr || receiveIncr(bytes, type);
    if (!ok)
        bytes.clear();
    if (typeOut)
        *typeOut = type;
    return ok;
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
        if (event.xselectionclear.selection == atoms[kClipboard]) {
            content = Content::None;
            data.reset();
        }
        return true;
    case PropertyNotify:
        if (event.xproperty.window == window)
            return true;
        for (const Outgoing& transfer : transfers)
            if (transfer.requestor == event.xproperty.window) {
                continueTransfer(event);
                return true;
            }
        return false;
    case SelectionNotify: return event.xselection.requestor == window;  // a reply that came too late
    default: return false;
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
    for (const Offered& offer : offered)
        if (offer.target == target) {
            sendBytes(requestor, property, offer);
            return true;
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

void Clipboard::sendBytes(Window requestor, Atom property, const Offered& offer) {
    const std::string& bytes = *offer.bytes;
    if (bytes.size() <= chunkBytes) {
        XChangeProperty(display, requestor, property, offer.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        return;
    }
    // Too large for one request: announce the size and send chunks each
    // time the requestor deletes the property.
    XSelectInput(display, requestor, PropertyChangeMask);
    long size = long(bytes.size());
    XChangeProperty(display, requestor, property, atoms[kIncr], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back({requestor, property, offer.type, offer.bytes, 0});
}

void Clipboard::continueTransfer(const XEvent& event) {
    auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Outgoing& transfer) {
        return transfer.requestor == event.xproperty.window && transfer.property == event.xproperty.atom;
    });
    if (it == transfers.end() || event.xproperty.state != PropertyDelete)
        return;
    size_t size = std::min(chunkBytes, it->data->size() - it->offset);
    XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data->data() + it->offset), int(size));
    it->offset += size;
    // The empty chunk that ends the transfer has been written.
    if (size == 0) {
        Window requestor = it->requestor;
        transfers.erase(it);
        bool stillUsed = std::any_of(transfers.begin(), transfers.end(),
                                     [&](const Outgoing& transfer) { return transfer.requestor == requestor; });
        if (!stillUsed)
            XSelectInput(display, requestor, NoEventMask);
    }
    XFlush(display);
}

namespace {

template <typename Result, typename Read> Result readOnMain(Read read) {
    Result result{};
    Context* context = Context::current();
    if (context)
        context->mainQueue.sync([&] { result = read(context->getClipboard()); });
    return result;
}

} // namespace

std::string clipboardGetText() {
    return readOnMain<std::string>([](Clipboard& clipboard) { return clipboard.getText(); });
}

bool clipboardHasImage() {
    return readOnMain<bool>([](Clipboard& clipboard) { return clipboard.hasImage(); });
}

ClipboardImage clipboardGetImage() {
    return readOnMain<ClipboardImage>([](Clipboard& clipboard) { return clipboard.getImage(); });
}

bool clipboardSetText(const char* text) {
    Context* context = Context::current();
    if (context && text)
        context->mainQueue.async([context, copy = std::string(text)]() mutable {
            context->getClipboard().setText(std::move(copy));
        });
    return true;
}

bool clipboardSetFiles(std::string text, std::string uriList) {
    Context* context = Context::current();
    if (context)
        context->mainQueue.async([context, text = std::move(text), uriList = std::move(uriList)]() mutable {
            context->getClipboard().setFiles(std::move(text), std::move(uriList));
        });
    return context != nullptr;
}

bool clipboardSetImage(const uint8_t* png, size_t size) {
    Context* context = Context::current();
    if (!context || !png || size == 0)
        return false;
    context->mainQueue.async([context, copy = std::vector<uint8_t>(png, png + size)]() mutable {
        context->getClipboard().setImage(std::move(copy));
    });
    return true;
}

} // namespace detached
