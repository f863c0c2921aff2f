#pragma once

namespace detached {

// What the X server says of the device behind a motion.
enum class PointerSource {
    Unknown,    // nothing, or a mode that does not bind it (XTest, VNC servers)
    Positions,  // its valuators are absolute: it gives the hand's position
};

// The pointer's side of a mouse lock, without the X connection: how far the
// hand moved with each motion, and when and where the pointer should be
// brought back so that it keeps room to move. A device that moves the
// pointer by steps goes on from wherever a warp put it; one that gives the
// hand's position (a tablet, a remote desktop) puts it back where the hand
// is, and is measured from there. Main thread, one lock at a time.
class LockedMotion {
public:
    // A lock begins with the pointer at (x, y) in a window of that size.
    void start(int x, int y, int width, int height);
    // Whether the pointer should be brought back, and where to.
    bool wantsWarp(int& x, int& y) const;
    // The server carried out a warp to (x, y): motion reported from here on
    // comes after it.
    void warpedTo(int x, int y);
    // The pointer is at (x, y): the hand's step in (dx, dy); false when the
    // event is no motion of the hand.
    bool moveTo(int x, int y, PointerSource source, int& dx, int& dy);

private:
    bool farFromCentre() const;
    // The first motion after a warp: whether the device gave a position,
    // measured then from where the pointer was before the warp.
    void judgeDevice(int x, int y);

    int centreX = 0, centreY = 0;
    int lastX = 0, lastY = 0;  // pointer in the window as of the last motion
    int paceX = 0, paceY = 0;  // the last motion
    int warpX = 0, warpY = 0;
    int beforeWarpX = 0, beforeWarpY = 0;
    bool judging = false;         // the warp's first motion is still to come
    bool givesPositions = false;  // the device gives the pointer's position
};

} // namespace detached
