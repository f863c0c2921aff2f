#include "detached/linux/selection_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

namespace detached {

namespace {

// A property is fetched in pieces of this many 32-bit units (1 MiB), so
// that no reply grows with what the owner put there.
constexpr long kPieceUnits = 1 << 18;

constexpr unsigned long kOwnerMask =
    XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask;

} // namespace

void SelectionReader::init(Display* openDisplay, unsigned long window, const char* propertyPrefix) {
    if (display != openDisplay || prefix != propertyPrefix || requestor != window) {
        made.clear();
        spare.clear();
        unanswered.clear();
        watched.clear();
        changes.clear();
    }
    display = openDisplay;
    requestor = window;
    prefix = propertyPrefix;
    incr = XInternAtom(display, "INCR", False);
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &errorBase))
        fixesEventBase = -1;
}

void SelectionReader::watch(unsigned long selectionAtom) {
    if (isWatched(selectionAtom) || fixesEventBase < 0 || !requestor)
        return;
    watched.push_back(selectionAtom);
    XFixesSelectSelectionInput(display, requestor, selectionAtom, XFixesSetSelectionOwnerNotifyMask);
}

bool SelectionReader::isWatched(unsigned long selectionAtom) const {
    return std::find(watched.begin(), watched.end(), selectionAtom) != watched.end();
}

const SelectionReader::Change* SelectionReader::lastChange(unsigned long selectionAtom) const {
    for (const Change& change : changes)
        if (change.selection == selectionAtom)
            return &change;
    return nullptr;
}

void SelectionReader::noteChange(unsigned long selectionAtom, unsigned long time) {
    for (Change& change : changes)
        if (change.selection == selectionAtom) {
            if (serverTimeLater(time, change.time))
                change.time = time;
            return;
        }
    changes.push_back({selectionAtom, time});
}

bool SelectionReader::isOurs(unsigned long atom) const {
    return std::find(made.begin(), made.end(), atom) != made.end();
}

unsigned long SelectionReader::takeProperty() {
    if (!spare.empty()) {
        const Atom property = spare.back();
        spare.pop_back();
        return property;
    }
    const std::string name = prefix + "_" + std::to_string(made.size());
    made.push_back(XInternAtom(display, name.c_str(), False));
    return made.back();
}

void SelectionReader::start(unsigned long selectionAtom, unsigned long targetAtom, unsigned long time,
                            size_t byteBound, Finished whenFinished) {
    cancel();
    data = SelectionData{};
    collected = IncrReceiver(byteBound);
    finished = std::move(whenFinished);
    selection = selectionAtom;
    target = targetAtom;
    askedAt = time;
    heard = false;
    maxBytes = byteBound;
    if (!display || !requestor || XGetSelectionOwner(display, selection) == 0) {
        end(SelectionReadStatus::Refused);
        return;
    }
    // The owner of the asking time is gone already.
    const Change* change = lastChange(selection);
    if (time != 0 && change && serverTimeLater(change->time, time)) {
        changedAt = change->time;
        end(SelectionReadStatus::OwnerChanged);
        return;
    }
    current = takeProperty();
    // A value left from an earlier read must not be taken for the answer.
    XDeleteProperty(display, requestor, current);
    watchOwner(true);
    askedSerial = NextRequest(display);
    XConvertSelection(display, selection, target, current, requestor, time);
    XFlush(display);
    stage = Stage::Asked;
    const Clock::time_point now = Clock::now();
    idleUntil = now + idleTimeout;
    wholeUntil = wholeTimeout == kNoWholeTimeout ? Clock::time_point::max() : now + wholeTimeout;
}

void SelectionReader::cancel() {
    if (isReading())
        end(SelectionReadStatus::Cancelled);
}

SelectionReader::Clock::time_point SelectionReader::deadline() const {
    return stage == Stage::Idle ? Clock::time_point::max() : std::min(idleUntil, wholeUntil);
}

void SelectionReader::expire(Clock::time_point now) {
    if (stage != Stage::Idle && now >= deadline())
        end(SelectionReadStatus::TimedOut);
}

bool SelectionReader::handleEvent(const XEvent& event) {
    if (!requestor)
        return false;
    // Another client may name a property of its own window as ours is
    // named (a second copy of the program does): the window tells them apart.
    if (event.type == SelectionNotify) {
        const XSelectionEvent& reply = event.xselection;
        if (reply.requestor != requestor)
            return false;
        if (isAnswer(event)) {
            answered(event);
            return true;
        }
        if (reply.property != 0 && isOurs(reply.property))
            lateAnswer(event);
        // Refusals of reads given up name no property: nothing to free.
        return true;
    }
    if (event.type == PropertyNotify) {
        const XPropertyEvent& change = event.xproperty;
        if (change.window != requestor || !isOurs(change.atom))
            return false;
        if (stage == Stage::Incr && change.state == PropertyNewValue && change.atom == current)
            chunkArrived();
        else if (stage == Stage::Asked && change.state == PropertyNewValue && change.atom == current)
            answerGrew();
        return true;
    }
    return ownerNotice(event);
}

// The answer to the request in progress: into its property, or a refusal
// stamped with its time.
bool SelectionReader::isAnswer(const XEvent& event) const {
    const XSelectionEvent& reply = event.xselection;
    if (stage != Stage::Asked || reply.requestor != requestor || reply.selection != selection ||
        reply.target != target)
        return false;
    return reply.property == current || (reply.property == 0 && reply.time == askedAt);
}

// An owner answered a read that had ended: its property is free again once
// emptied, unless it started an INCR transfer that deleting it would go on
// with.
void SelectionReader::lateAnswer(const XEvent& event) {
    const XSelectionEvent& reply = event.xselection;
    const auto asked = std::find_if(unanswered.begin(), unanswered.end(), [&](const Unanswered& u) {
        return u.window == reply.requestor && u.property == reply.property;
    });
    if (asked == unanswered.end())
        return;
    unanswered.erase(asked);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    XGetWindowProperty(display, reply.requestor, reply.property, 0, 0, False, AnyPropertyType, &type, &format,
                       &count, &after, &value);
    if (value)
        XFree(value);
    if (type == incr)
        return;
    XDeleteProperty(display, reply.requestor, reply.property);
    XFlush(display);
    spare.push_back(reply.property);
}

bool SelectionReader::ownerNotice(const XEvent& event) {
    if (fixesEventBase < 0 || event.type != fixesEventBase + XFixesSelectionNotify)
        return false;
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notice.window != requestor)
        return false;
    if (notice.subtype == XFixesSetSelectionOwnerNotify)
        noteChange(notice.selection, notice.selection_timestamp);
    if (stage == Stage::Idle || notice.selection != selection)
        return true;
    // A read asked as of no time in particular hears only of changes made
    // after the server took its request; one asked as of a time, of every
    // change after that time.
    const bool afterRequest = long(notice.serial - askedSerial) >= 0;
    if (notice.subtype != XFixesSetSelectionOwnerNotify) {
        if (afterRequest)
            end(SelectionReadStatus::OwnerGone);
    } else if (askedAt == 0 ? afterRequest : serverTimeLater(notice.selection_timestamp, askedAt)) {
        // What the selection held at the asking time is no longer to be had.
        changedAt = notice.selection_timestamp;
        end(SelectionReadStatus::OwnerChanged);
    }
    return true;
}

void SelectionReader::answered(const XEvent& event) {
    heard = true;
    if (event.xselection.property == 0) {
        end(SelectionReadStatus::Refused);
        return;
    }
    SelectionReadStatus failure = SelectionReadStatus::Refused;
    const bool taken = readProperty(collected, data.type, data.format, failure);
    XDeleteProperty(display, requestor, current);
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
    XDeleteProperty(display, requestor, current);
    XFlush(display);
    idleUntil = Clock::now() + idleTimeout;
    if (last && collected.append(nullptr, 0))
        end(SelectionReadStatus::Whole);
}

// An owner that builds its answer in pieces before it tells is heard with
// each piece, and one whose answer passes the bound on the way needs no
// more hearing: however slowly the rest would come, it is too large.
void SelectionReader::answerGrew() {
    idleUntil = Clock::now() + idleTimeout;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    XGetWindowProperty(display, requestor, current, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                       &value);
    if (value)
        XFree(value);
    // As handed over: items of 32 come as longs.
    const size_t bytes = format == 32 ? after / 4 * sizeof(long) : after;
    if (type == 0 || type == incr || bytes <= maxBytes)
        return;
    SelectionReadStatus failure = SelectionReadStatus::TooLarge;
    readProperty(collected, data.type, data.format, failure);
    end(SelectionReadStatus::TooLarge);
}

bool SelectionReader::readProperty(IncrReceiver& into, unsigned long& type, int& format,
                                   SelectionReadStatus& status) {
    const Atom property = current;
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
    if (fixesEventBase < 0)
        return;
    const unsigned long between = isWatched(selection) ? XFixesSetSelectionOwnerNotifyMask : 0;
    XFixesSelectSelectionInput(display, requestor, selection, on ? kOwnerMask : between);
}

void SelectionReader::end(SelectionReadStatus status) {
    data.bytes = collected.take();
    collected = IncrReceiver(0);
    if (status != SelectionReadStatus::Whole && status != SelectionReadStatus::TooLarge)
        data.bytes.clear();
    if (stage != Stage::Idle) {
        watchOwner(false);
        releaseProperty(status);
    }
    stage = Stage::Idle;
    data.status = status;
    Finished done = std::move(finished);
    finished = nullptr;
    if (done)
        done(data);
}

// An owner left mid-transfer may still write into the property, and one
// that never answered may answer yet: such a property is not used again
// until its owner is heard from.
void SelectionReader::releaseProperty(SelectionReadStatus status) {
    if (stage == Stage::Asked && !heard)
        unanswered.push_back({requestor, current});
    else if (stage == Stage::Asked || status == SelectionReadStatus::Whole)
        spare.push_back(current);
    current = 0;
}

bool serverTimeLater(unsigned long time, unsigned long other) {
    return int32_t(uint32_t(time) - uint32_t(other)) > 0;
}

const char* describe(SelectionReadStatus status) {
    switch (status) {
    case SelectionReadStatus::Whole: return "whole";
    case SelectionReadStatus::Refused: return "not at all";
    case SelectionReadStatus::TimedOut: return "only in part: the other program stopped sending";
    case SelectionReadStatus::TooLarge: return "larger than can be taken";
    case SelectionReadStatus::OwnerGone: return "only in part: the other program went away";
    case SelectionReadStatus::Cancelled: return "not at all: it was given up";
    case SelectionReadStatus::OwnerChanged: return "not at all: another program took it over first";
    }
    return "";
}

} // namespace detached
