#pragma once

namespace detached {

// What the X server says of the device behind a motion.
enum class PointerSource {
    Unknown,    // nothing, or axes in relative mode, which bind nothing: XTest
                // and VNC servers give positions through such devices too
    Positions,  // absolute axes: the device gives the hand's position
};

// The pointer's side of a mouse lock, without the X connection: how far the
// hand moved with each motion, and when and where the pointer should be
// brought back so that it keeps room to move.
//
// A device that moves the pointer by steps goes on from wherever a warp put
// it; one that gives the hand's position (a tablet, a remote desktop) puts
// it back where the hand is. Only the first motion after a warp tells them
// apart, and never by its length, which pointer acceleration and flicks
// change at will: the warp goes to one side of the hand's line of travel, so
// that only the right reading keeps the hand on its line. Each reading is
// weighed against the hand's last step as that kind of device would have
// made it; a motion that shows neither is heard as the kind believed, steps
// until shown otherwise. A change of kind stays open until a later warp
// shows the same kind again; should one show the other kind first, every
// open motion is heard again that way, so a wrong judgement is taken back.
// A device believed to give positions needs no room: it is not warped on two
// motions running, and once shown twice running only while the pointer is
// outside the window, which a mouse taken for one soon leaves. One the
// server says gives positions is never warped. Main thread, one lock at a
// time.
class LockedMotion {
public:
    // A lock begins with the pointer at (x, y) in a window of that size;
    // `confined` when the pointer cannot leave the window.
    void start(int x, int y, int width, int height, bool confined);
    // Whether the pointer should be brought back, and where to.
    bool wantsWarp(int& x, int& y) const;
    // The server carried out a warp to (x, y): motion reported from here on
    // comes after it.
    void warpedTo(int x, int y);
    // The pointer is at (x, y): the hand's step in (dx, dy), with whatever a
    // change of the device's kind takes back; false when the locked
    // position does not move.
    bool moveTo(int x, int y, PointerSource source, int& dx, int& dy);

private:
    struct Offset {
        int x = 0, y = 0;
        bool isZero() const { return x == 0 && y == 0; }
    };
    enum class Kind { Steps, Positions, Unclear };

    bool farFromCentre() const;
    bool inWindow(Offset at) const;
    // Whether the pointer should be given room again.
    bool needsRoom() const;
    // The first motion after a warp: the hand's step as the kind believed
    // after weighing it.
    Offset weighMotionAfterWarp(int x, int y, PointerSource source);
    // Which kind the two readings of a motion after a warp show.
    Kind kindShown(Offset bySteps, Offset byPositions) const;
    // Believes `shown`; a change hears the open motions again that way.
    void believe(Kind shown, Offset& heard);

    int windowWidth = 0, windowHeight = 0;
    int centreX = 0, centreY = 0;
    Offset last;  // pointer in the window as of the last motion
    // The hand's last step as a device of steps and one of positions made it.
    Offset paceSteps, pacePositions;
    Offset warp, beforeWarp;
    // How much further a device of steps than one of positions took the
    // hand over the motions after warps not yet borne out.
    Offset open;
    Kind kind = Kind::Steps;
    int shownInARow = 0;             // of the kind believed, by motions after warps
    bool judging = false;            // the warp's first motion is still to come
    bool lastWasAfterWarp = false;   // the last motion was the first after a warp
    bool told = false;               // the server said the device gives positions
    bool waitsForMotion = false;     // no direction yet to warp by
};

} // namespace detached
