#include "detached/linux/selection_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// X.h names its empty resource id None, as the key vocabulary does.
#undef None

namespace detached {

namespace {

// A property is fetched in pieces of this many 32-bit units (1 MiB), so
// that no reply grows with what the owner put there.
constexpr long kPieceUnits = 1 << 18;

constexpr unsigned long kOwnerGoneMask = XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask;

} // namespace

void SelectionReader::init(Display* openDisplay, unsigned long window, const char* property) {
    display = openDisplay;
    requestor = window;
    const std::string spare = std::string(property) + "_2";
    properties[0] = XInternAtom(display, property, False);
    properties[1] = XInternAtom(display, spare.c_str(), False);
    incr = XInternAtom(display, "INCR", False);
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &errorBase))
        fixesEventBase = -1;
}

void SelectionReader::start(unsigned long selectionAtom, unsigned long targetAtom, unsigned long time,
                            size_t byteBound, Finished whenFinished) {
    cancel();
    data = SelectionData{};
    collected = IncrReceiver(byteBound);
    finished = std::move(whenFinished);
    selection = selectionAtom;
    target = targetAtom;
    maxBytes = byteBound;
    if (!display || !requestor || XGetSelectionOwner(display, selection) == 0) {
        end(SelectionReadStatus::Refused);
        return;
    }
    const Atom property = properties[propertyIndex];
    // A value left from an earlier read must not be taken for the answer.
    XDeleteProperty(display, requestor, property);
    watchOwner(true);
    XConvertSelection(display, selection, target, property, requestor, time);
    XFlush(display);
    stage = Stage::Asked;
    idleUntil = Clock::now() + idleTimeout;
}

void SelectionReader::cancel() {
    if (isReading())
        end(SelectionReadStatus::Cancelled);
}

SelectionReader::Clock::time_point SelectionReader::deadline() const {
    return stage == Stage::Idle ? Clock::time_point::max() : idleUntil;
}

void SelectionReader::expire(Clock::time_point now) {
    if (stage != Stage::Idle && now >= idleUntil)
        end(SelectionReadStatus::TimedOut);
}

bool SelectionReader::handleEvent(const XEvent& event) {
    if (!requestor)
        return false;
    if (event.type == SelectionNotify) {
        const XSelectionEvent& reply = event.xselection;
        if (reply.requestor != requestor)
            return false;
        // Replies to an abandoned read, or naming another target, answer nothing.
        if (stage == Stage::Asked && reply.selection == selection && reply.target == target)
            answered(event);
        return true;
    }
    if (event.type == PropertyNotify) {
        const XPropertyEvent& change = event.xproperty;
        if (change.window != requestor || (change.atom != properties[0] && change.atom != properties[1]))
            return false;
        if (stage == Stage::Incr && change.state == PropertyNewValue && change.atom == properties[propertyIndex])
            chunkArrived();
        return true;
    }
    return ownerNotice(event);
}

bool SelectionReader::ownerNotice(const XEvent& event) {
    if (fixesEventBase < 0 || event.type != fixesEventBase + XFixesSelectionNotify)
        return false;
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notice.window != requestor)
        return false;
    if (stage != Stage::Idle && notice.selection == selection && notice.subtype != XFixesSetSelectionOwnerNotify)
        end(SelectionReadStatus::OwnerGone);
    return true;
}

void SelectionReader::answered(const XEvent& event) {
    if (event.xselection.property == 0) {
        end(SelectionReadStatus::Refused);
        return;
    }
    SelectionReadStatus failure = SelectionReadStatus::Refused;
    const bool taken = readProperty(collected, data.type, data.format, failure);
    XDeleteProperty(display, requestor, properties[propertyIndex]);
    XFlush(display);
    if (!taken) {
        end(failure);
        return;
    }
    if (data.type != incr) {
        end(SelectionReadStatus::Whole);
        return;
    }
    // The deletion above asks for the first chunk. The announced size is
    // only a lower bound, so it merely sizes the buffer.
    const std::string announcement = collected.take();
    size_t announced = 0;
    if (announcement.size() >= sizeof(long))
        announced = size_t(*reinterpret_cast<const unsigned long*>(announcement.data()) & 0xFFFFFFFFul);
    collected = IncrReceiver(maxBytes);
    collected.reserve(announced);
    data.type = 0;
    stage = Stage::Incr;
    idleUntil = Clock::now() + idleTimeout;
}

void SelectionReader::chunkArrived() {
    const size_t before = collected.size();
    unsigned long type = 0;
    int format = 0;
    SelectionReadStatus failure = SelectionReadStatus::Refused;
    if (!readProperty(collected, type, format, failure)) {
        // A notice of a value already taken and deleted: no chunk.
        if (type == 0 && failure == SelectionReadStatus::Refused)
            return;
        end(failure);
        return;
    }
    const bool last = collected.size() == before;
    if (!last || data.type == 0) {
        data.type = type;
        data.format = format;
    }
    XDeleteProperty(display, requestor, properties[propertyIndex]);
    XFlush(display);
    idleUntil = Clock::now() + idleTimeout;
    if (last && collected.append(nullptr, 0))
        end(SelectionReadStatus::Whole);
}

bool SelectionReader::readProperty(IncrReceiver& into, unsigned long& type, int& format,
                                   SelectionReadStatus& status) {
    const Atom property = properties[propertyIndex];
    type = 0;
    format = 0;
    for (long offsetUnits = 0;;) {
        Atom pieceType = 0;
        int pieceFormat = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, requestor, property, offsetUnits, kPieceUnits, False, AnyPropertyType,
                               &pieceType, &pieceFormat, &count, &after, &value) != Success) {
            status = SelectionReadStatus::Refused;
            return false;
        }
        // Changed under us between pieces: no whole value to be had.
        const bool consistent = offsetUnits == 0 || (pieceType == type && pieceFormat == format);
        if (offsetUnits == 0) {
            type = pieceType;
            format = pieceFormat;
        }
        const size_t itemBytes = pieceFormat == 32 ? sizeof(long) : size_t(pieceFormat / 8);
        const bool kept = consistent && pieceType != 0 && into.add(value, count * itemBytes);
        if (value)
            XFree(value);
        if (!kept) {
            status = consistent && pieceType != 0 ? SelectionReadStatus::TooLarge : SelectionReadStatus::Refused;
            return false;
        }
        if (after == 0)
            return true;
        offsetUnits += long(count * size_t(pieceFormat / 8) / 4);
    }
}

void SelectionReader::watchOwner(bool on) {
    if (fixesEventBase >= 0)
        XFixesSelectSelectionInput(display, requestor, selection, on ? kOwnerGoneMask : 0);
}

void SelectionReader::end(SelectionReadStatus status) {
    data.bytes = collected.take();
    collected = IncrReceiver(0);
    if (status != SelectionReadStatus::Whole && status != SelectionReadStatus::TooLarge)
        data.bytes.clear();
    // An owner left mid-transfer may still write into this property.
    if (stage == Stage::Incr && status != SelectionReadStatus::Whole)
        propertyIndex ^= 1;
    if (stage != Stage::Idle)
        watchOwner(false);
    stage = Stage::Idle;
    data.status = status;
    Finished done = std::move(finished);
    finished = nullptr;
    if (done)
        done(data);
}

const char* describe(SelectionReadStatus status) {
    switch (status) {
    case SelectionReadStatus::Whole: return "whole";
    case SelectionReadStatus::Refused: return "not at all";
    case SelectionReadStatus::TimedOut: return "only in part: the other program stopped sending";
    case SelectionReadStatus::TooLarge: return "larger than can be taken";
    case SelectionReadStatus::OwnerGone: return "only in part: the other program went away";
    case SelectionReadStatus::Cancelled: return "not at all: it was given up";
    }
    return "";
}

} // namespace detached
