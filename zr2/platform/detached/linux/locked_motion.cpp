#include "detached/linux/locked_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace detached {

namespace {

// A hand slower than this has no line of travel worth the name.
constexpr int kSlowPixels = 3;
// How many times likelier one reading must look than the other to show its kind.
constexpr double kShowingRatio = 2.5;
// How far beside the centre a warp may go, in parts of the half size.
constexpr int kSideTwentieths = 9;

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

int chebyshev(int x, int y) {
    return std::max(std::abs(x), std::abs(y));
}

// Square roots and the four operations round alike on every machine, where
// std::hypot need not.
double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// How far a step strays from what the last step leads one to expect: across
// the line of a brisk last step, and back along it (a hand may speed up or
// slow down at will, it does not bounce); from a slow last step, which has
// no line worth the name, at all. A pixel or two is the hand's own shake.
double strayFromPace(int stepX, int stepY, int paceX, int paceY) {
    constexpr double kShake = 2;
    if (chebyshev(paceX, paceY) <= kSlowPixels)
        return kShake + length(stepX - paceX, stepY - paceY);
    const double paceLength = length(paceX, paceY);
    const double across = std::fabs(cross(stepX, stepY, paceX, paceY)) / paceLength;
    const double back = std::max(0.0, -(double(stepX) * paceX + double(stepY) * paceY) / paceLength);
    return kShake + length(across, back);
}

// How far an offset reaches across the line of a step, squared; a slow step
// has no line to reach across.
double acrossPace(int offsetX, int offsetY, int paceX, int paceY) {
    if (chebyshev(paceX, paceY) <= kSlowPixels)
        return 0;
    const double across = cross(offsetX, offsetY, paceX, paceY);
    return across * across / (double(paceX) * paceX + double(paceY) * paceY);
}

} // namespace

void LockedMotion::start(int x, int y, int width, int height, bool confined) {
    windowWidth = width;
    windowHeight = height;
    centreX = width / 2;
    centreY = height / 2;
    last = {x, y};
    paceSteps = pacePositions = open = {};
    kind = Kind::Steps;
    shownInARow = 0;
    judging = lastWasAfterWarp = told = false;
    // A pointer free to leave the window has room for a first motion,
    // which then gives the line the warp goes to the side of.
    waitsForMotion = !confined;
}

bool LockedMotion::farFromCentre() const {
    return std::abs(last.x - centreX) > centreX / 2 || std::abs(last.y - centreY) > centreY / 2;
}

bool LockedMotion::inWindow(Offset at) const {
    return at.x >= 0 && at.y >= 0 && at.x < windowWidth && at.y < windowHeight;
}

bool LockedMotion::needsRoom() const {
    if (kind != Kind::Positions)
        return farFromCentre();
    // Warps on two motions running would leave a device of positions no
    // step of its own to weigh the next motion against.
    if (lastWasAfterWarp)
        return false;
    return shownInARow >= 2 ? !inWindow(last) : farFromCentre();
}

bool LockedMotion::wantsWarp(int& x, int& y) const {
    if (told || waitsForMotion || !needsRoom())
        return false;
    // Near the centre, where the warp takes the pointer farthest across the
    // line of travel as either kind would have it (to the centre itself
    // without one); never where the last warp went, where a steady mouse
    // would look like a device of positions standing still.
    const int sideX = centreX * kSideTwentieths / 20, sideY = centreY * kSideTwentieths / 20;
    static constexpr Offset kSides[] = {{0, 0},  {1, 0},   {-1, 0}, {0, 1}, {0, -1},
                                        {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    double farthest = -1;
    for (const Offset side : kSides) {
        const int targetX = centreX + side.x * sideX, targetY = centreY + side.y * sideY;
        if (lastWasAfterWarp && targetX == warp.x && targetY == warp.y)
            continue;
        const int warpedX = last.x - targetX, warpedY = last.y - targetY;
        const double bySteps = acrossPace(warpedX, warpedY, paceSteps.x, paceSteps.y);
        const double byPositions = acrossPace(warpedX, warpedY, pacePositions.x, pacePositions.y);
        // A slow step, which has no line, leaves the choice to the other.
        double across = std::min(bySteps, byPositions);
        if (chebyshev(paceSteps.x, paceSteps.y) <= kSlowPixels)
            across = byPositions;
        else if (chebyshev(pacePositions.x, pacePositions.y) <= kSlowPixels)
            across = bySteps;
        if (across > farthest) {
            farthest = across;
            x = targetX;
            y = targetY;
        }
    }
    return true;
}

void LockedMotion::warpedTo(int x, int y) {
    judging = true;
    warp = {x, y};
    beforeWarp = last;
    last = warp;
}

LockedMotion::Kind LockedMotion::kindShown(Offset bySteps, Offset byPositions) const {
    const double steps = strayFromPace(bySteps.x, bySteps.y, paceSteps.x, paceSteps.y);
    const double positions = strayFromPace(byPositions.x, byPositions.y, pacePositions.x, pacePositions.y);
    if (steps * kShowingRatio <= positions)
        return Kind::Steps;
    if (positions * kShowingRatio <= steps)
        return Kind::Positions;
    return Kind::Unclear;
}

void LockedMotion::believe(Kind shown, Offset& heard) {
    if (shown == Kind::Unclear)
        return;
    if (shown == kind) {
        // Borne out: the open motions stay as they were heard.
        open = {};
        ++shownInARow;
        return;
    }
    // A device of steps went further than one of positions by the offsets
    // of the warps.
    const int sign = shown == Kind::Steps ? 1 : -1;
    heard.x += sign * open.x;
    heard.y += sign * open.y;
    kind = shown;
    shownInARow = 1;
}

LockedMotion::Offset LockedMotion::weighMotionAfterWarp(int x, int y, PointerSource source) {
    const Offset bySteps{x - warp.x, y - warp.y};
    const Offset byPositions{x - beforeWarp.x, y - beforeWarp.y};
    Offset heard = kind == Kind::Positions ? byPositions : bySteps;
    open.x += beforeWarp.x - warp.x;
    open.y += beforeWarp.y - warp.y;
    if (source == PointerSource::Positions) {
        // The server's word needs no warp to bear it out.
        believe(Kind::Positions, heard);
        told = true;
    } else {
        believe(kindShown(bySteps, byPositions), heard);
    }
    paceSteps = bySteps;
    pacePositions = byPositions;
    return heard;
}

bool LockedMotion::moveTo(int x, int y, PointerSource source, int& dx, int& dy) {
    // The warp's own motion: the pointer arriving where it was sent.
    if (judging && x == warp.x && y == warp.y)
        return false;
    Offset heard{x - last.x, y - last.y};
    if (judging) {
        judging = false;
        lastWasAfterWarp = true;
        heard = weighMotionAfterWarp(x, y, source);
    } else if (heard.isZero()) {
        return false;
    } else {
        lastWasAfterWarp = false;
        paceSteps = pacePositions = heard;
        if (source == PointerSource::Positions) {
            believe(Kind::Positions, heard);
            told = true;
        }
    }
    last = {x, y};
    dx = heard.x;
    dy = heard.y;
    if (heard.isZero())
        return false;
    waitsForMotion = false;
    return true;
}

} // namespace detached
