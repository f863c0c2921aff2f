#include "detached/linux/locked_motion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace detached {

namespace {

// Room kept from the bounds' edge, a third of their size and at most this
// many pixels: enough for a flick between two motions, and for the motions
// a busy main thread reads late, before its warp takes effect.
constexpr int kMostRoom = 400;

// Warps undone before the lock asks for no more. One alone may be a step
// that only happened to fit (a flick the server accelerated, from near
// where the hand was); two show a server that does not keep them.
constexpr int kUndoneWarpsToStop = 2;

int roomOf(int size) {
    return std::min(size / 3, kMostRoom);
}

// Whether a raw value put the pointer where it went on one axis: added to
// where it was for a step, as it is for a position, stopped by the
// screen's edges either way; a pixel of leeway for the fractions the
// server keeps.
bool rawFits(bool hasRaw, double raw, bool step, int from, int to, int size) {
    double predicted = from;
    if (hasRaw)
        predicted = step ? from + raw : raw;
    predicted = std::clamp(predicted, 0.0, double(std::max(size - 1, 0)));
    return std::fabs(predicted - to) <= 1;
}

} // namespace

void LockedMotion::start(int x, int y, Bounds lockBounds, int width, int height) {
    bounds = lockBounds;
    screenWidth = width;
    screenHeight = height;
    pointer = hand = {x, y};
    lastDevice = 0;
    for (Place& place : places)
        place = {};
    nextPlace = 0;
    roomWanted = false;
    warpsUndone = 0;
}

bool LockedMotion::nearEdge(Offset at) const {
    const int roomX = roomOf(bounds.width), roomY = roomOf(bounds.height);
    return at.x < bounds.x + roomX || at.x >= bounds.x + bounds.width - roomX || at.y < bounds.y + roomY ||
           at.y >= bounds.y + bounds.height - roomY;
}

bool LockedMotion::wantsWarp(int& x, int& y) const {
    if (!roomWanted)
        return false;
    x = bounds.x + bounds.width / 2;
    y = bounds.y + bounds.height / 2;
    return true;
}

bool LockedMotion::rawFitsFrom(const PointerMotion& motion, bool step, Offset from) const {
    return rawFits(motion.hasRawX, motion.rawX, step, from.x, motion.x, screenWidth) &&
           rawFits(motion.hasRawY, motion.rawY, step, from.y, motion.y, screenHeight);
}

LockedMotion::Kind LockedMotion::kindReported(const PointerMotion& motion) const {
    const bool steps = rawFitsFrom(motion, true, pointer), positions = rawFitsFrom(motion, false, pointer);
    if (steps == positions)
        return Kind::Unclear;
    return steps ? Kind::Steps : Kind::Positions;
}

int LockedMotion::stepAlong(int to, int from, bool hasRaw, double raw, int size) const {
    const int moved = to - from;
    if (!hasRaw)
        return moved;
    // Stopped at the screen's edge: the device went on.
    if ((to <= 0 && raw < moved) || (to >= size - 1 && raw > moved))
        return int(std::lround(raw));
    return moved;
}

LockedMotion::Place* LockedMotion::placeOf(int device) {
    for (Place& place : places)
        if (device != 0 && place.device == device)
            return &place;
    return nullptr;
}

void LockedMotion::remember(int device, Kind kind, Offset at) {
    if (device == 0)
        return;
    Place* place = placeOf(device);
    if (!place) {
        place = &places[nextPlace];
        nextPlace = (nextPlace + 1) % std::size(places);
    }
    *place = {device, kind, at};
}

LockedMotion::Kind LockedMotion::kindOf(const PointerMotion& motion, const Place* known) const {
    if (motion.source == MotionSource::AbsoluteAxes)
        return Kind::Positions;
    if (motion.source != MotionSource::Device)
        return Kind::Steps;  // without the server's word
    // Raw values that fit either kind (at the screen's edge, or in its
    // corner) leave the device the kind they showed last; axes in relative
    // mode move by steps until they show otherwise.
    const Kind reported = kindReported(motion);
    if (reported != Kind::Unclear)
        return reported;
    return known ? known->kind : Kind::Steps;
}

LockedMotion::Offset LockedMotion::heard(const PointerMotion& motion, Offset at, bool& steps) {
    const Place* known = placeOf(motion.device);
    const Kind kind = kindOf(motion, known);
    // Another device took over the pointer.
    const bool otherDevice = motion.device != 0 && lastDevice != 0 && motion.device != lastDevice;
    // From where a device of positions itself last put the pointer; the
    // first position of one that takes over from another is no motion of
    // the hand, only the jump between the two.
    Offset from = pointer;
    if (kind == Kind::Positions)
        from = known && known->kind == Kind::Positions ? known->at : otherDevice ? at : hand;
    remember(motion.device, kind, at);
    steps = kind == Kind::Steps;
    if (steps && warpUndone(motion)) {
        from = hand;
        ++warpsUndone;
    }
    if (!steps)
        return {at.x - from.x, at.y - from.y};
    return {stepAlong(at.x, from.x, motion.hasRawX, motion.rawX, screenWidth),
            stepAlong(at.y, from.y, motion.hasRawY, motion.rawY, screenHeight)};
}

bool LockedMotion::warpUndone(const PointerMotion& motion) const {
    // Only a warp since the device last moved can have been undone, and
    // only the device's raw step tells where it went from.
    if (motion.source != MotionSource::Device || (!motion.hasRawX && !motion.hasRawY) ||
        (pointer.x == hand.x && pointer.y == hand.y))
        return false;
    return !rawFitsFrom(motion, true, pointer) && rawFitsFrom(motion, true, hand);
}

bool LockedMotion::moveTo(const PointerMotion& motion, int& dx, int& dy) {
    const Offset at{motion.x, motion.y};
    if (motion.source == MotionSource::Warp) {
        pointer = at;
        roomWanted = false;
        return false;
    }
    bool steps = true;
    const Offset step = heard(motion, at, steps);
    // A device that gives positions needs no room; one of steps does near
    // the edge.
    roomWanted = steps && nearEdge(at) && warpsUndone < kUndoneWarpsToStop;
    pointer = hand = at;
    if (motion.device != 0)
        lastDevice = motion.device;
    dx = step.x;
    dy = step.y;
    return !step.isZero();
}

} // namespace detached
