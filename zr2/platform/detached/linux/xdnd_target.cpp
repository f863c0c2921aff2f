#include "detached/linux/xdnd_target.h"

#include "detached/linux/drop_staging.h"
#include "detached/linux/uri_list.h"
#include "detached/linux/xdnd_message.h"

#include <atomic>

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>

namespace detached {

namespace {

enum AtomIndex {
    kAware, kEnter, kPosition, kStatus, kLeave, kDrop, kFinished, kSelection, kTypeList, kActionCopy, kUriList,
    kData, kAtomCount
};

constexpr const char* kAtomNames[kAtomCount] = {
    "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
    "XdndSelection", "XdndTypeList", "XdndActionCopy", "text/uri-list", "ZR_XDND_DATA",
};

constexpr long kVersion = 5;

bool listHas(Display* display, Window window, Atom list, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, list, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data);
    bool found = false;
    for (unsigned long i = 0; data && format == 32 && i < count; ++i)
        found |= reinterpret_cast<const Atom*>(data)[i] == wanted;
    if (data)
        XFree(data);
    return found;
}

// Process-wide, so that a later window system connection's records are
// never taken for answered ones.
std::atomic<uint32_t> s_lastSerial{0};

uint32_t nextSerial() {
    return s_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

// What the user is told of a list not had whole: as short as a dialog line.
const char* refusalOf(SelectionReadStatus status) {
    switch (status) {
    case SelectionReadStatus::TooLarge: return "Nothing was copied: the list of files is too long.";
    case SelectionReadStatus::TimedOut: return "Nothing was copied: the list of files stopped coming.";
    case SelectionReadStatus::OwnerGone:
    case SelectionReadStatus::OwnerChanged: return "Nothing was copied: the other program went away.";
    default: return "Nothing was copied: no list of files came.";
    }
}

} // namespace

void XdndTarget::init(Display* openDisplay) {
    display = openDisplay;
    // The list is bounded by its bytes: one still coming is heard to the
    // bound, however slowly, and refused as too long there.
    reader.setWholeTimeout(SelectionReader::kNoWholeTimeout);
    XInternAtoms(display, const_cast<char**>(kAtomNames), kAtomCount, False, atoms);
}

void XdndTarget::makeAware(unsigned long window) {
    Atom version = kVersion;
    XChangeProperty(display, window, atoms[kAware], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
}

void XdndTarget::reset() {
    source = target = 0;
    handle = kNoWindow;
    offersUris = listAsked = havePaths = entered = dropPending = havePosition = dropAwaited = false;
    listRefusal.clear();
    awaited = 0;
    paths.clear();
    reader.cancel();
}

void XdndTarget::sendToSource(unsigned long type, bool accept, long l2, long l4) {
    sendXdndMessage(display, source, type, target, accept ? 1 : 0, l2, 0, l4);
}

// Whatever a widget takes, the files stay where they are: a move answered
// to another program would have it delete them.
long XdndTarget::actionOf(DropEffect effect) const {
    return effect != DropEffect::None ? long(atoms[kActionCopy]) : 0;
}

void XdndTarget::sendStatus(DropEffect effect) {
    sendToSource(atoms[kStatus], actionOf(effect) != 0, 0, actionOf(effect));
}

void XdndTarget::sendFinished(DropEffect effect) {
    sendToSource(atoms[kFinished], actionOf(effect) != 0, actionOf(effect), 0);
}

// The first position is also the first move over the window, so that the
// widget beneath answers it.
void XdndTarget::postEnter(EventQueue& queue) {
    queue.postDragEnterEvent(handle, paths, x, y);
    awaited = nextSerial();
    queue.postDragOverEvent(handle, x, y, awaited);
    entered = true;
}

void XdndTarget::answer(uint32_t serial, DropEffect effect) {
    if (handle == kNoWindow || awaited == 0 || serial != awaited)
        return;
    awaited = 0;
    if (!dropAwaited) {
        sendStatus(effect);
        return;
    }
    sendFinished(effect);
    reset();
}

bool XdndTarget::clientMessage(const XEvent& event, WindowHandle windowHandle, EventQueue& queue) {
    const XClientMessageEvent& message = event.xclient;
    const Atom type = message.message_type;
    if (type == atoms[kEnter]) {
        reset();
        source = Window(message.data.l[0]);
        target = message.window;
        handle = windowHandle;
        const bool moreTypes = message.data.l[1] & 1;
        for (int i = 2; i < 5; ++i)
            offersUris |= Atom(message.data.l[i]) == atoms[kUriList];
        if (moreTypes && !offersUris)
            offersUris = listHas(display, source, atoms[kTypeList], atoms[kUriList]);
        return true;
    }
    if (Window(message.data.l[0]) != source || handle != windowHandle) {
        return type == atoms[kPosition] || type == atoms[kLeave] || type == atoms[kDrop];
    }
    if (type == atoms[kPosition]) {
        // Once dropped, the drag waits only for its answer.
        if (dropAwaited)
            return true;
        Window child = 0;
        const int rootX = int(message.data.l[2] >> 16) & 0xFFFF;
        const int rootY = int(message.data.l[2] & 0xFFFF);
        XTranslateCoordinates(display, DefaultRootWindow(display), target, rootX, rootY, &x, &y, &child);
        askForList(Time(message.data.l[3]), queue);
        havePosition = true;
        if (!offersUris) {
            sendStatus(DropEffect::None);
        } else if (!listRefusal.empty()) {
            sendStatus(DropEffect::Copy);
        } else if (entered) {
            awaited = nextSerial();
            queue.postDragOverEvent(handle, x, y, awaited);
        } else if (havePaths) {
            postEnter(queue);
        }
        // Without the file list yet, its arrival starts the drag and the
        // answer follows from there.
        return true;
    }
    if (type == atoms[kLeave]) {
        if (entered)
            queue.postDragLeaveEvent(handle);
        reset();
        return true;
    }
    if (type == atoms[kDrop]) {
        if (dropAwaited)
            return true;
        if (!offersUris) {
            sendFinished(DropEffect::None);
            reset();
        } else if (havePaths) {
            finishDrop(queue);
        } else {
            dropPending = true;
            askForList(Time(message.data.l[2]), queue);
        }
        return true;
    }
    return false;
}

// The file list is asked for once, as of the first message that carries
// the time to ask with: a position, else the drop.
void XdndTarget::askForList(unsigned long time, EventQueue& queue) {
    if (!offersUris || listAsked)
        return;
    listAsked = true;
    events = &queue;
    reader.init(display, target, kAtomNames[kData]);
    reader.start(atoms[kSelection], atoms[kUriList], time, kMaxListBytes,
                 [this](SelectionData& data) { listRead(data); });
}

// The source is finished once the app thread says what the drop did. A list
// not had whole gives no paths at all, and the user hears why.
void XdndTarget::finishDrop(EventQueue& queue) {
    if (!listRefusal.empty()) {
        queue.postDropRefusedEvent(handle, x, y, listRefusal);
        queue.postDragLeaveEvent(handle);
        sendFinished(DropEffect::None);
        reset();
        return;
    }
    if (!entered)
        queue.postDragEnterEvent(handle, paths, x, y);
    awaited = nextSerial();
    dropAwaited = true;
    dropPending = false;
    queue.postDropFilesEvent(handle, paths, x, y, awaited);
    queue.postDragLeaveEvent(handle);
}

bool XdndTarget::handleEvent(const XEvent& event, EventQueue& queue) {
    events = &queue;
    return reader.handleEvent(event);
}

void XdndTarget::expire(std::chrono::steady_clock::time_point now, EventQueue& queue) {
    events = &queue;
    reader.expire(now);
}

void XdndTarget::listRead(SelectionData& data) {
    if (data.status == SelectionReadStatus::Cancelled || handle == kNoWindow || !events)
        return;
    if (data.status == SelectionReadStatus::Whole && data.format == 8) {
        paths = parseUriList(data.bytes);
    } else {
        listRefusal = refusalOf(data.status);
    }
    havePaths = true;
    if (dropPending) {
        finishDrop(*events);
    } else if (havePosition && !entered && !listRefusal.empty()) {
        // A list not had still takes the drop, so that the user hears why
        // at the drop instead of the source giving up without a word.
        sendStatus(DropEffect::Copy);
    } else if (havePosition && !entered) {
        postEnter(*events);
    }
}

void XdndTarget::forget(WindowHandle windowHandle) {
    if (handle == windowHandle)
        reset();
}

} // namespace detached
