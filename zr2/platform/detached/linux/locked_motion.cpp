#include "detached/linux/locked_motion.h"

#include <cstdlib>

namespace detached {

void LockedMotion::start(int x, int y, int width, int height) {
    centreX = width / 2;
    centreY = height / 2;
    lastX = x;
    lastY = y;
    paceX = paceY = 0;
    judging = givesPositions = false;
}

bool LockedMotion::farFromCentre() const {
    return std::abs(lastX - centreX) > centreX / 2 || std::abs(lastY - centreY) > centreY / 2;
}

bool LockedMotion::wantsWarp(int& x, int& y) const {
    if (givesPositions || !farFromCentre())
        return false;
    x = centreX;
    y = centreY;
    return true;
}

void LockedMotion::warpedTo(int x, int y) {
    judging = true;
    warpX = x;
    warpY = y;
    beforeWarpX = lastX;
    beforeWarpY = lastY;
    lastX = x;
    lastY = y;
}

void LockedMotion::judgeDevice(int x, int y) {
    if (!judging || (x == warpX && y == warpY))
        return;
    judging = false;
    // A device that moves the pointer by steps goes on from the centre, one
    // that gives its position from where the hand is; at the pace of the
    // motion before the warp, whichever lies nearer tells them apart.
    const auto squaredDistance = [](long ax, long ay, long bx, long by) {
        return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    };
    const long fromCentre = squaredDistance(x, y, warpX + paceX, warpY + paceY);
    const long fromHand = squaredDistance(x, y, beforeWarpX + paceX, beforeWarpY + paceY);
    if (fromHand >= fromCentre)
        return;
    // The pointer stays where the device puts it: no more warps this lock.
    givesPositions = true;
    lastX = beforeWarpX;
    lastY = beforeWarpY;
}

bool LockedMotion::moveTo(int x, int y, PointerSource, int& dx, int& dy) {
    judgeDevice(x, y);
    dx = x - lastX;
    dy = y - lastY;
    lastX = x;
    lastY = y;
    if (dx == 0 && dy == 0)
        return false;
    paceX = dx;
    paceY = dy;
    return true;
}

} // namespace detached
