#include "detached/linux/clipboard.h"

#include <algorithm>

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

} // namespace

void Clipboard::init(Display* x) {
    display = x;
    XInternAtoms(display, const_cast<char**>(kAtomNames), kCount, False, atoms);
    // Stay well below the largest request the server takes.
    long maxRequestUnits = XExtendedMaxRequestSize(display);
    if (maxRequestUnits == 0)
        maxRequestUnits = XMaxRequestSize(display);
    chunkBytes = std::min(kMaxChunkBytes, size_t(maxRequestUnits) * 4 / 2);
}

void Clipboard::setChunkLimit(size_t bytes) {
    if (bytes > 0 && bytes < chunkBytes)
        chunkBytes = bytes;
}

void Clipboard::release() {
    cancelReads();
    if (display && window)
        XDestroyWindow(display, window);
    window = 0;
    transfers.clear();
    data.reset();
    shareText(nullptr);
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

void Clipboard::takeOwnership(Content kind, std::string bytes) {
    if (!ensureWindow())
        return;
    content = kind;
    data = std::make_shared<const std::string>(std::move(bytes));
    shareText(kind == Content::Text ? data : nullptr);
    XSetSelectionOwner(display, atoms[kClipboard], window, CurrentTime);
    XFlush(display);
}

void Clipboard::setText(std::string text) {
    takeOwnership(Content::Text, std::move(text));
}

void Clipboard::setImage(std::vector<uint8_t> png) {
    takeOwnership(Content::Image, std::string(png.begin(), png.end()));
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
            shareText(nullptr);
        }
        return true;
    case PropertyNotify:
        if (reader.handleEvent(event) || event.xproperty.window == window)
            return true;
        for (const Outgoing& transfer : transfers)
            if (transfer.requestor == event.xproperty.window) {
                continueTransfer(event);
                return true;
            }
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
    if (target == atoms[kTargets]) {
        std::vector<Atom> offered{atoms[kTargets]};
        if (content == Content::Text)
            offered.insert(offered.end(), {atoms[kUtf8String], atoms[kTextPlainUtf8]});
        else
            offered.push_back(atoms[kImagePng]);
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
        return true;
    }
    bool textTarget = target == atoms[kUtf8String] || target == atoms[kTextPlainUtf8];
    bool matches = content == Content::Text ? textTarget : target == atoms[kImagePng];
    if (!matches)
        return false;
    if (data->size() <= chunkBytes) {
        XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), int(data->size()));
        return true;
    }
    // Too large for one request: announce the size and send chunks each
    // time the requestor deletes the property.
    XSelectInput(display, requestor, PropertyChangeMask);
    long size = long(data->size());
    XChangeProperty(display, requestor, property, atoms[kIncr], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back({requestor, property, target, data, 0});
    return true;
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

bool clipboardSetText(const char* text) {
    Context* context = Context::current();
    if (context && text) {
        context->getClipboard().shareText(std::make_shared<const std::string>(text));
        context->mainQueue.async([context, copy = std::string(text)]() mutable {
            context->getClipboard().setText(std::move(copy));
        });
    }
    return true;
}

bool clipboardSetImage(const uint8_t* png, size_t size) {
    Context* context = Context::current();
    if (!context || !png || size == 0)
        return false;
    context->getClipboard().shareText(nullptr);
    context->mainQueue.async([context, copy = std::vector<uint8_t>(png, png + size)]() mutable {
        context->getClipboard().setImage(std::move(copy));
    });
    return true;
}

} // namespace detached
