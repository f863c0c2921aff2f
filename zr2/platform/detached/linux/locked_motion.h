#pragma once

#include <cstddef>

namespace detached {

// What the X server reports of a motion of the pointer.
enum class MotionSource {
    Warp,          // no device moved it: a warp, the lock's own or another client's
    Device,        // a device moved it, and the server gave the device's raw values
    AbsoluteAxes,  // a device whose axes the server calls absolute (a tablet)
    Unknown,       // something moved it, and the server tells nothing more
};

// One motion of the pointer, in the screen's coordinates.
struct PointerMotion {
    int x = 0, y = 0;
    MotionSource source = MotionSource::Unknown;
    int device = 0;  // the device that moved it, 0 when not known
    // A device's raw values (for MotionSource::Device): a step for one
    // that moves by steps, the position for one that gives positions (a
    // VNC server's XTest); an axis the device did not move is missing.
    bool hasRawX = false, hasRawY = false;
    double rawX = 0, rawY = 0;
};

// A rectangle on the screen.
struct Bounds {
    int x = 0, y = 0, width = 0, height = 0;
};

// The pointer's side of a mouse lock, without the X connection: how far the
// hand moved with each motion, and when and where the hidden pointer should
// be brought back so that it keeps room to move.
//
// The pointer moves freely within the bounds (the monitor the drag started
// on), and each motion is heard as its difference from the last position
// known. Only a step that takes the pointer near the bounds' edge asks for
// a warp to their middle; the warp's own motion (and any other client's)
// is no motion of the hand and moves only the position known. A device
// that gives positions is read against where the last device motion left
// the pointer, never warped for, and its first motion after another
// device's is the jump between the two, heard as nothing.
//
// A device's raw values tell its kind: a step added to where the pointer
// was, or the position itself (XTest from a VNC server, through axes in
// relative mode); they tell also how far a step went that the screen's edge
// cut short. Without the server's word on a motion (no raw device events,
// or values that fit both kinds in the screen's corner) a motion is a step.
//
// A server may report a warp and not keep it: the next motion of the
// device goes on from where the device had put the pointer, as its raw
// step shows. The jump back is no motion of the hand, and once warps
// are seen undone the lock asks for no more.
// Main thread, one lock at a time.
class LockedMotion {
public:
    // A lock begins with the pointer at (x, y) within `bounds`, on a
    // screen of that size, whose edges stop the pointer.
    void start(int x, int y, Bounds bounds, int screenWidth, int screenHeight);
    // The pointer moved: the hand's step in (dx, dy); false when the locked
    // position does not move.
    bool moveTo(const PointerMotion& motion, int& dx, int& dy);
    // Whether the pointer should be brought back, and where to.
    bool wantsWarp(int& x, int& y) const;

private:
    struct Offset {
        int x = 0, y = 0;
        bool isZero() const { return x == 0 && y == 0; }
    };
    enum class Kind { Steps, Positions, Unclear };

    bool nearEdge(Offset at) const;
    // What a device's raw values say it moved by; Unclear when they fit
    // both kinds or neither.
    Kind kindReported(const PointerMotion& motion) const;
    // Whether the raw values fit the motion as a step (or a position) from there.
    bool rawFitsFrom(const PointerMotion& motion, bool step, Offset from) const;
    // Whether a warp since the device's last motion was undone: the server
    // reported it, but the pointer went on from where the device had put
    // it (Xwayland, where the compositor owns the pointer, does so with a
    // warp it cannot carry out).
    bool warpUndone(const PointerMotion& motion) const;
    // A step's length on one axis: the device's own where the screen's
    // edge stopped the pointer short of it.
    int stepAlong(int to, int from, bool hasRaw, double raw, int size) const;
    struct Place;
    Place* placeOf(int device);
    void remember(int device, Kind kind, Offset at);
    // A motion's kind, by the server's word, else as its device last moved.
    Kind kindOf(const PointerMotion& motion, const Place* known) const;
    Offset heard(const PointerMotion& motion, Offset at, bool& steps);

    Bounds bounds;
    int screenWidth = 0, screenHeight = 0;
    Offset pointer;  // where the pointer is, as far as the motions tell
    Offset hand;     // where the last motion of a device left it
    int lastDevice = 0;
    // The last few devices: the kind each moved by last and where it put
    // the pointer.
    struct Place {
        int device = 0;
        Kind kind = Kind::Steps;
        Offset at;
    };
    Place places[4];
    size_t nextPlace = 0;
    bool roomWanted = false;  // the last motion was a step near the edge
    int warpsUndone = 0;      // since the lock began
};

} // namespace detached
