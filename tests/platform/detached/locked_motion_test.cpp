#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "detached/linux/locked_motion.h"
#include "hand_profiles.h"

namespace detached {
namespace {

using test::HandProfile;
using test::HandStep;

// How a device tells the server of the hand's motion, and whether the
// server says which kind it is.
enum class Device {
    Mouse,        // steps, axes in relative mode
    UntoldTablet, // positions through axes in relative mode (XTest, a VNC server)
    ToldTablet,   // positions, axes in absolute mode
};

const char* nameOf(Device device) {
    switch (device) {
    case Device::Mouse: return "a mouse";
    case Device::UntoldTablet: return "a device of positions the server does not tell";
    case Device::ToldTablet: return "a device of positions the server tells";
    }
    return "";
}

// A server under a locked drag: the pointer held by the press's grab, free
// to leave the window; a warp is carried out after `latency` more motions
// of the hand (the main thread was busy), and the warp's own motion comes
// after those.
class Server {
public:
    Server(Device device, int width, int height, int x, int y, int latency)
        : device(device), latency(latency), pointerX(x), pointerY(y), handX(x), handY(y), lockedX(x),
          lockedY(y) {
        motion.start(x, y, width, height, false);
        askForWarp();
    }

    void moveHand(HandStep step) {
        handX += step.dx;
        handY += step.dy;
        if (device == Device::Mouse) {
            pointerX += step.dx;
            pointerY += step.dy;
        } else {
            pointerX = handX;
            pointerY = handY;
        }
        report(device == Device::ToldTablet ? PointerSource::Positions : PointerSource::Unknown);
        if (warpPending && ++motionsSinceAsked > latency)
            carryOutWarp();
    }

    int offX() const { return lockedX - handX; }
    int offY() const { return lockedY - handY; }
    bool onTheHand() const { return std::abs(offX()) <= 1 && std::abs(offY()) <= 1; }
    int warps = 0;
    // Where the pointer was before the last warp, and where it went.
    std::pair<int, int> warpedFrom, warpedTo;

private:
    void report(PointerSource source) {
        int dx = 0, dy = 0;
        if (!motion.moveTo(pointerX, pointerY, source, dx, dy))
            return;
        lockedX += dx;
        lockedY += dy;
        askForWarp();
    }
    void askForWarp() {
        if (warpPending || !motion.wantsWarp(warpX, warpY))
            return;
        warpPending = true;
        motionsSinceAsked = 0;
        if (latency == 0)
            carryOutWarp();
    }
    void carryOutWarp() {
        warpPending = false;
        ++warps;
        warpedFrom = {pointerX, pointerY};
        warpedTo = {warpX, warpY};
        std::tie(pointerX, pointerY) = std::pair(warpX, warpY);
        motion.warpedTo(warpX, warpY);
        report(PointerSource::Unknown);
    }

    LockedMotion motion;
    Device device;
    int latency;
    int pointerX, pointerY, handX, handY, lockedX, lockedY;
    int warpX = 0, warpY = 0;
    bool warpPending = false;
    int motionsSinceAsked = 0;
};

struct Size {
    const char* name;
    int width, height;
};
constexpr Size kSizes[] = {{"the editor", 1400, 449}, {"a small window", 200, 200}};

struct Start {
    const char* name;
    int eighthsX, eighthsY;  // of the window's size
};
constexpr Start kStarts[] = {{"at the centre", 4, 4}, {"off the centre", 3, 5}, {"near a corner", 1, 1}};

struct Direction {
    const char* name;
    int x, y;
};
constexpr Direction kDirections[] = {{"up", 0, -1}, {"right", 1, 0}, {"down and left", -1, 1}};

struct Drag {
    const HandProfile* profile;
    const Direction* direction;
    Size size;
    Start start;
    Device device;
    int latency;

    std::string name() const {
        return profile->name + ", " + direction->name + ", " + size.name + ", " + start.name + ", " +
               nameOf(device) + ", warps carried out after " + std::to_string(latency) + " motions";
    }
};

// Runs the drag; empty when the lock stays within a pixel of the hand after
// every motion, else what went wrong first.
std::string strayOf(const Drag& drag) {
    Server server(drag.device, drag.size.width, drag.size.height, drag.size.width * drag.start.eighthsX / 8,
                  drag.size.height * drag.start.eighthsY / 8, drag.latency);
    const std::vector<HandStep>& steps = drag.profile->steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        server.moveHand(steps[i]);
        if (!server.onTheHand())
            return "motion " + std::to_string(i + 1) + " leaves the lock " + std::to_string(server.offX()) +
                   "," + std::to_string(server.offY()) + " off the hand";
    }
    if (drag.device == Device::ToldTablet && server.warps != 0)
        return std::to_string(server.warps) + " warps of a device the server says gives positions";
    return "";
}

// Every speed of the hand, in every direction, from anywhere in a large
// window and a small one, by a mouse and by a device of positions: after
// each motion the locked position is where the hand went, within a pixel,
// and a device the server says gives positions is never warped.
TEST(LockedMotion, ADragFollowsTheHandAtEverySpeedWhicheverKindOfDeviceMovesIt) {
    const std::vector<int> flicks{30, 50, 72, 100, 132, 150, 200, 250, 300};
    std::vector<int> leads;
    for (int lead = 0; lead <= 12; ++lead)
        leads.push_back(lead);
    std::vector<std::vector<HandProfile>> profiles;
    for (const Direction& direction : kDirections)
        profiles.push_back(test::speedProfiles(direction.x, direction.y, flicks, leads));
    int drags = 0, strays = 0;
    for (size_t d = 0; d < std::size(kDirections); ++d)
        for (const HandProfile& profile : profiles[d])
            for (const Size& size : kSizes)
                for (const Start& start : kStarts)
                    for (const Device device : {Device::Mouse, Device::UntoldTablet, Device::ToldTablet})
                        for (const int latency : {0, 1}) {
                            const Drag drag{&profile, &kDirections[d], size, start, device, latency};
                            ++drags;
                            const std::string stray = strayOf(drag);
                            if (!stray.empty() && ++strays <= 20)
                                ADD_FAILURE() << drag.name() << ": " << stray;
                        }
    EXPECT_EQ(strays, 0) << "of " << drags << " drags";
}

// A hand that drags as people do: its velocity (in 64ths of a pixel) turns
// and speeds up or slows down a little with every motion, and now and then
// it flicks. Whole numbers only, so that every machine draws the same drags.
class DraggingHand {
public:
    explicit DraggingHand(uint32_t seed) : state(seed) {
        while (velocityX == 0 && velocityY == 0) {
            velocityX = (int(draw(41)) - 20) * 64;
            velocityY = (int(draw(41)) - 20) * 64;
        }
    }
    HandStep next() {
        const int turn = int(draw(11)) - 5, speed = 64 + int(draw(21)) - 10;
        const int turnedX = velocityX - velocityY * turn / 64, turnedY = velocityY + velocityX * turn / 64;
        velocityX = std::clamp(turnedX * speed / 64, -kFastest, kFastest);
        velocityY = std::clamp(turnedY * speed / 64, -kFastest, kFastest);
        // At least a pixel a motion on one axis.
        const int largest = std::max(std::abs(velocityX), std::abs(velocityY));
        if (largest < 64) {
            velocityX = largest == 0 ? 64 : velocityX * 64 / largest;
            velocityY = largest == 0 ? 0 : velocityY * 64 / largest;
        }
        const int flick = draw(100) < 3 ? 2 + int(draw(7)) : 1;
        HandStep step;
        while (step.dx == 0 && step.dy == 0) {
            restX += velocityX * flick;
            restY += velocityY * flick;
            step = {restX / 64, restY / 64};
            restX -= step.dx * 64;
            restY -= step.dy * 64;
        }
        return step;
    }

private:
    static constexpr int kFastest = 120 * 64;
    uint32_t draw(uint32_t count) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % count;
    }
    uint32_t state;
    int velocityX = 0, velocityY = 0, restX = 0, restY = 0;
};

// Drags as people make them, in the editor and in a small window, by a
// mouse and by a device of positions the server does not tell: now and
// then a motion right after a warp can mislead (a hand that swerves just
// then), but the lock is back on the hand within two motions.
TEST(LockedMotion, AMisleadingMotionInOrdinaryDragsIsTakenBackWithinTwoMotions) {
    constexpr int kDrags = 500, kMotions = 60;
    int drags = 0, strayed = 0;
    for (const Size& size : kSizes)
        for (const Device device : {Device::Mouse, Device::UntoldTablet})
            for (const int latency : {0, 1})
                for (int d = 0; d < kDrags; ++d) {
                    DraggingHand hand(uint32_t(d + 1));
                    Server server(device, size.width, size.height, size.width / 2, size.height / 2, latency);
                    int run = 0, longest = 0;
                    for (int i = 0; i < kMotions; ++i) {
                        server.moveHand(hand.next());
                        run = server.onTheHand() ? 0 : run + 1;
                        longest = std::max(longest, run);
                    }
                    ++drags;
                    strayed += longest > 0;
                    EXPECT_LE(longest, 2) << "drag " << d + 1 << ", " << size.name << ", " << nameOf(device)
                                          << ", warps carried out after " << latency << " motions";
                }
    // A stray is the exception.
    EXPECT_LE(strayed, drags / 100) << "of " << drags << " drags";
}

// Histories made to mislead the first motion after the first warp: the lock
// strays then, and is back on the hand within three motions for good.
TEST(LockedMotion, AWrongJudgementIsTakenBackAtTheNextMotions) {
    struct Case {
        const char* what;
        Device device;
        // The misleading step, from where the pointer was before the warp
        // (where a device of positions would have the hand) and where the
        // warp took it.
        HandStep (*misleading)(std::pair<int, int> from, std::pair<int, int> to);
    };
    const Case cases[] = {
        {"a mouse that jumps aside to where a device of positions would have the hand", Device::Mouse,
         [](std::pair<int, int> from, std::pair<int, int> to) {
             return HandStep{from.first - to.first, from.second - 12 - to.second};
         }},
        {"a device of positions whose hand swerves half as far aside as the warp went", Device::UntoldTablet,
         [](std::pair<int, int> from, std::pair<int, int> to) {
             return HandStep{(to.first - from.first) / 2, -12};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server(c.device, 200, 200, 100, 100, 0);
        while (server.warps == 0)
            server.moveHand({0, -12});
        server.moveHand(c.misleading(server.warpedFrom, server.warpedTo));
        EXPECT_FALSE(server.onTheHand()) << "not misled";
        int motions = 0;
        while (!server.onTheHand() && motions < 3) {
            server.moveHand({0, -12});
            ++motions;
        }
        EXPECT_TRUE(server.onTheHand()) << "still " << server.offX() << "," << server.offY() << " off";
        for (int i = 0; i < 10; ++i) {
            server.moveHand({0, -12});
            EXPECT_TRUE(server.onTheHand()) << "strays again at motion " << i + 1;
        }
    }
}

} // namespace
} // namespace detached
