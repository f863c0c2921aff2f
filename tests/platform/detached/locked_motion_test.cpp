#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "detached/linux/locked_motion.h"
#include "hand_profiles.h"

namespace detached {
namespace {

using test::HandProfile;
using test::HandStep;

// How a device tells the server of the hand's motion, and what the server
// then reports.
enum class Device {
    Mouse,      // steps, with raw device events
    Vnc,        // positions through axes in relative mode (a VNC server's XTest), with raw events
    Tablet,     // positions, axes the server calls absolute
    CoreMouse,  // steps, core events only
};

const char* nameOf(Device device) {
    switch (device) {
    case Device::Mouse: return "a mouse";
    case Device::Vnc: return "a VNC server's pointer";
    case Device::Tablet: return "a tablet";
    case Device::CoreMouse: return "a mouse, core events only";
    }
    return "";
}

bool givesPositions(Device device) {
    return device != Device::Mouse && device != Device::CoreMouse;
}

bool rawReports(Device device) {
    return device != Device::CoreMouse;
}

struct Rect {
    int x, y, width, height;
};

// The screen, and the monitor on it a drag starts on.
struct Screen {
    const char* name;
    int width, height;
    Rect monitor;
};
constexpr Screen kScreens[] = {{"one monitor", 1600, 1000, {0, 0, 1600, 1000}},
                               {"the right of two monitors", 3200, 1000, {1600, 0, 1600, 1000}}};

constexpr int kMouseId = 6, kXTestId = 4, kTabletId = 9, kPenId = 12;

// An X server under a locked drag, as the lock sees it: the pointer stops
// at the screen's edges; a device of steps moves it from wherever it is, a
// device of positions puts it where the hand is (also after a warp); a warp
// is carried out after `latency` more motions of the hand (the main thread
// was busy), those motions reported from where the pointer was, and the
// warp's own motion after them, with no raw event. The hand's path is
// counted as the server can tell it: a device of positions stops at the
// screen's edge with the hand, and so does a mouse without raw events.
// A server that does not keep warps (Xwayland, whose compositor owns the
// pointer) reports the warp's motion all the same, and the device's next
// motion goes on from where the pointer was before it.
class Server {
public:
    Server(const Screen& screen, Device device, int x, int y, int latency, bool keepsWarps = true)
        : screen(screen), device(device), latency(latency), keepsWarps(keepsWarps), pointerX(x), pointerY(y),
          handX(x), handY(y), lockedX(x), lockedY(y) {
        motion.start(x, y, {screen.monitor.x, screen.monitor.y, screen.monitor.width, screen.monitor.height},
                     screen.width, screen.height);
    }

    void moveHand(HandStep step) {
        if (givesPositions(device)) {
            handX = clampX(handX + step.dx);
            handY = clampY(handY + step.dy);
            pointerX = handX;
            pointerY = handY;
        } else {
            const int fromX = pointerX, fromY = pointerY;
            pointerX = clampX(pointerX + step.dx);
            pointerY = clampY(pointerY + step.dy);
            // Where the screen's edge cut a step short, only the device's
            // raw values tell the rest.
            handX += rawReports(device) ? step.dx : pointerX - fromX;
            handY += rawReports(device) ? step.dy : pointerY - fromY;
        }
        PointerMotion m{pointerX, pointerY, MotionSource::Unknown, 0};
        if (device == Device::Tablet) {
            m.source = MotionSource::AbsoluteAxes;
            m.device = kTabletId;
        } else if (rawReports(device)) {
            m.source = MotionSource::Device;
            m.device = device == Device::Vnc ? kXTestId : kMouseId;
            m.hasRawX = m.hasRawY = true;
            m.rawX = device == Device::Vnc ? handX : step.dx;
            m.rawY = device == Device::Vnc ? handY : step.dy;
        }
        report(m);
        if (warpPending && ++motionsSinceAsked > latency)
            carryOutWarp();
    }
    // Another device with absolute axes touched at (x, y) once.
    void touchPen(int x, int y) {
        pointerX = x;
        pointerY = y;
        report({x, y, MotionSource::AbsoluteAxes, kPenId});
    }
    // Another client warped the pointer there.
    void warpForeign(int x, int y) {
        pointerX = x;
        pointerY = y;
        report({x, y, MotionSource::Warp, 0});
    }

    int offX() const { return lockedX - handX; }
    int offY() const { return lockedY - handY; }
    bool onTheHand() const { return std::abs(offX()) <= 1 && std::abs(offY()) <= 1; }
    std::string off() const { return std::to_string(offX()) + "," + std::to_string(offY()); }
    int warps = 0;

private:
    int clampX(int x) const { return std::clamp(x, 0, screen.width - 1); }
    int clampY(int y) const { return std::clamp(y, 0, screen.height - 1); }
    void report(const PointerMotion& m) {
        int dx = 0, dy = 0;
        if (motion.moveTo(m, dx, dy)) {
            lockedX += dx;
            lockedY += dy;
        }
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
        const int keptX = pointerX, keptY = pointerY;
        pointerX = warpX;
        pointerY = warpY;
        // Without raw events the lock knows its own warp by its serial.
        report({warpX, warpY, MotionSource::Warp, 0});
        if (!keepsWarps) {
            pointerX = keptX;
            pointerY = keptY;
        }
    }

    LockedMotion motion;
    Screen screen;
    Device device;
    int latency;
    bool keepsWarps;
    int pointerX, pointerY, handX, handY, lockedX, lockedY;
    int warpX = 0, warpY = 0;
    bool warpPending = false;
    int motionsSinceAsked = 0;
};

// A window of the editor's size and a small one, on the screen and partly
// below its bottom edge (where the window's middle is off the screen).
struct Window {
    const char* name;
    Rect rect;
};
constexpr Window kWindows[] = {{"the editor", {100, 275, 1400, 449}},
                               {"the editor partly off the screen", {100, 800, 1400, 449}},
                               {"a small window", {700, 400, 200, 200}},
                               {"a small window partly off the screen", {700, 900, 200, 200}}};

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

constexpr Device kDevices[] = {Device::Mouse, Device::Vnc, Device::Tablet, Device::CoreMouse};

struct Drag {
    const HandProfile* profile;
    const Screen* screen;
    int x, y;  // on the screen
    Device device;
    int latency;
    bool keepsWarps = true;

    std::string name() const {
        return profile->name + ", " + screen->name + ", from " + std::to_string(x) + "," + std::to_string(y) +
               ", " + nameOf(device) + ", warps " + (keepsWarps ? "carried out" : "reported but not kept") +
               " after " + std::to_string(latency) + " motions";
    }
};

// Warps a lock may ask for of a server that does not keep them before it
// has seen that it does not.
constexpr int kWarpsNotKept = 2;

// Runs the drag: empty when the locked position is where the hand went,
// within a pixel, after every motion, else what went wrong first.
std::string strayOf(const Drag& drag) {
    Server server(*drag.screen, drag.device, drag.x, drag.y, drag.latency, drag.keepsWarps);
    const std::vector<HandStep>& steps = drag.profile->steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        server.moveHand(steps[i]);
        if (!server.onTheHand())
            return "motion " + std::to_string(i + 1) + " leaves the lock " + server.off() + " off the hand";
    }
    if (rawReports(drag.device) && givesPositions(drag.device) && server.warps != 0)
        return std::to_string(server.warps) + " warps of a device the server says gives positions";
    if (!drag.keepsWarps && server.warps > kWarpsNotKept)
        return std::to_string(server.warps) + " warps asked of a server that keeps none";
    return "";
}

// Runs every drag, failing the first 20 that stray; how many strayed.
int strays(const std::vector<Drag>& drags) {
    int strayed = 0;
    for (const Drag& drag : drags) {
        const std::string stray = strayOf(drag);
        if (!stray.empty() && ++strayed <= 20)
            ADD_FAILURE() << drag.name() << ": " << stray;
    }
    return strayed;
}

// Every speed of the hand, in every direction, from anywhere in a large
// window and a small one, on the screen or partly off it, by every kind of
// device: after each motion the locked position is where the hand went,
// within a pixel, and a device the server shows to give positions is never
// warped.
TEST(LockedMotion, ADragFollowsTheHandAtEverySpeedWhicheverKindOfDeviceMovesIt) {
    const std::vector<int> flicks{30, 50, 72, 100, 132, 150, 200, 250, 300};
    std::vector<int> leads;
    for (int lead = 0; lead <= 12; ++lead)
        leads.push_back(lead);
    std::vector<std::vector<HandProfile>> profiles;
    for (const Direction& direction : kDirections)
        profiles.push_back(test::speedProfiles(direction.x, direction.y, flicks, leads));
    std::vector<Drag> drags;
    for (size_t d = 0; d < std::size(kDirections); ++d)
        for (const HandProfile& profile : profiles[d])
            for (const Screen& screen : kScreens)
                for (const Window& window : kWindows)
                    for (const Start& start : kStarts) {
                        const int x = screen.monitor.x + window.rect.x + window.rect.width * start.eighthsX / 8;
                        const int y = window.rect.y + window.rect.height * start.eighthsY / 8;
                        if (y >= screen.height)
                            continue;  // no press there
                        for (const Device device : kDevices)
                            for (const int latency : {0, 1, 3})
                                drags.push_back({&profile, &screen, x, y, device, latency});
                    }
    EXPECT_EQ(strays(drags), 0) << "of " << drags.size() << " drags";
}

// The hand comes slowly (a pixel a motion) to anywhere near the line where
// the lock warps, then flicks by 20 to 320 pixels in one motion, and goes on
// slowly: heard as it moved, whatever the distance, the flick and the kind
// of device; also a flick as the drag's first motion.
TEST(LockedMotion, APauseThenAFlickIsHeardAsTheHandMovedAtEveryDistanceFromTheWrapPoint) {
    const Screen& screen = kScreens[0];
    // The lock keeps a third of the screen's height from either edge.
    const int wrapY = screen.height / 3;
    std::vector<HandProfile> profiles;
    for (const int flick : {20, 40, 72, 100, 114, 120, 150, 167, 201, 250, 320}) {
        profiles.push_back(test::pauseThenFlick(0, -1, flick));
        profiles.push_back(test::pressAndFlick(0, -1, flick));
    }
    std::vector<Drag> drags;
    for (const HandProfile& profile : profiles)
        for (int distance = -40; distance <= 360; distance += 3)
            for (const Device device : kDevices)
                for (const int latency : {0, 1})
                    drags.push_back({&profile, &screen, 800, wrapY + distance, device, latency});
    EXPECT_EQ(strays(drags), 0) << "of " << drags.size() << " drags";
}

// A server that reports the lock's warps but does not keep them, as
// Xwayland does outside the program's own window: the mouse's next motion
// goes on from where the hand had the pointer, and the jump back from the
// warp's place is no motion of the hand. Every speed, direction, start and
// delay of the warp; the drag goes on past the screen's edge by the raw
// steps, and the lock stops asking for warps that are not kept.
TEST(LockedMotion, AWarpTheServerReportsButDoesNotKeepIsNoMotionOfTheHand) {
    std::vector<std::vector<HandProfile>> profiles;
    for (const Direction& direction : kDirections)
        profiles.push_back(test::speedProfiles(direction.x, direction.y, {30, 72, 150, 300}, {0, 1, 2, 5, 9}));
    profiles.push_back({test::pauseThenFlick(0, -1, 120), test::pressAndFlick(-1, 0, 72)});
    std::vector<Drag> drags;
    for (const std::vector<HandProfile>& group : profiles)
        for (const HandProfile& profile : group)
            for (const Screen& screen : kScreens)
                for (const Window& window : kWindows)
                    for (const Start& start : kStarts) {
                        const int x = screen.monitor.x + window.rect.x + window.rect.width * start.eighthsX / 8;
                        const int y = window.rect.y + window.rect.height * start.eighthsY / 8;
                        if (y >= screen.height)
                            continue;
                        for (const int latency : {0, 1, 3})
                            drags.push_back({&profile, &screen, x, y, Device::Mouse, latency, false});
                    }
    EXPECT_EQ(strays(drags), 0) << "of " << drags.size() << " drags";
}

// The reported drag itself: the pointer near the screen's left edge, 2
// pixels up at a time, each warp to the screen's middle reported and then
// undone by the next motion. The lock moves by the hand's 2 pixels each
// time, never by the jump back.
TEST(LockedMotion, TheJumpBackFromAWarpNotKeptIsNotCounted) {
    LockedMotion motion;
    motion.start(120, 530, {0, 0, 1600, 1000}, 1600, 1000);
    int pointerY = 530, dx = 0, dy = 0;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE("motion " + std::to_string(step + 1));
        pointerY -= 2;
        PointerMotion m{120, pointerY, MotionSource::Device, kMouseId, true, true, 0, -2};
        ASSERT_TRUE(motion.moveTo(m, dx, dy));
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, -2);
        int warpX = 0, warpY = 0;
        if (!motion.wantsWarp(warpX, warpY))
            continue;
        EXPECT_LT(step, kWarpsNotKept) << "a warp asked for after " << step << " were not kept";
        EXPECT_FALSE(motion.moveTo({warpX, warpY, MotionSource::Warp, 0}, dx, dy)) << "the warp's own motion";
    }
}

// A long mouse drag (1,561 pixels) with one motion of another device with
// absolute axes in it (a pen or a touch screen touched by accident),
// wherever on the screen: the pen's jump is no motion of the hand, and the
// mouse's drag goes on being warped for, to its end.
TEST(LockedMotion, APenMotionInsideAMouseDragNeitherMovesTheLockNorStopsItsWarps) {
    const Screen& screen = kScreens[0];
    const std::pair<int, int> touches[] = {{800, 500}, {0, 0}, {1599, 999}, {5, 800}, {1200, 20}};
    for (const auto& [penX, penY] : touches)
        for (const Device device : {Device::Mouse, Device::Vnc})
            for (const int at : {1, 40, 100}) {
                SCOPED_TRACE("the pen at " + std::to_string(penX) + "," + std::to_string(penY) + " after " +
                             std::to_string(at) + " motions, " + nameOf(device));
                Server server(screen, device, 800, 600, 1);
                for (int i = 0; i < 130; ++i) {
                    if (i == at)
                        server.touchPen(penX, penY);
                    server.moveHand({0, device == Device::Vnc ? (i % 2 == 0 ? -12 : 12) : -12});
                    ASSERT_TRUE(server.onTheHand()) << "motion " << i + 1 << ": " << server.off() << " off";
                }
                if (device == Device::Mouse) {
                    EXPECT_GE(server.warps, 8) << "warps go on";
                }
            }
}

// Another client warps the pointer during a drag (XWarpPointer, anywhere):
// no motion of the hand, by either kind of device.
TEST(LockedMotion, AnotherClientsWarpIsNoMotionOfTheHand) {
    const Screen& screen = kScreens[0];
    for (const Device device : {Device::Mouse, Device::Vnc, Device::Tablet})
        for (const auto& [toX, toY] : {std::pair{860, 500}, std::pair{10, 10}, std::pair{800, 140}}) {
            SCOPED_TRACE(std::string(nameOf(device)) + ", warped to " + std::to_string(toX) + "," +
                         std::to_string(toY));
            Server server(screen, device, 800, 600, 0);
            for (int i = 0; i < 40; ++i) {
                if (i == 10 || i == 30)
                    server.warpForeign(toX, toY);
                server.moveHand({0, -8});
                ASSERT_TRUE(server.onTheHand()) << "motion " << i + 1 << ": " << server.off() << " off";
            }
        }
}

// A hand that drags as people do: its velocity (in 64ths of a pixel) turns
// and speeds up or slows down a little with every motion, now and then it
// flicks, and now and then it stands still for a while. Whole numbers only,
// so that every machine draws the same drags.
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
        const uint32_t kind = draw(100);
        const int flick = kind < 3 ? 2 + int(draw(7)) : 1;
        // A pause: a pixel a motion the way it was going.
        const int slow = kind >= 3 && kind < 8 ? largest / 64 + 1 : 1;
        HandStep step;
        while (step.dx == 0 && step.dy == 0) {
            restX += velocityX * flick / slow;
            restY += velocityY * flick / slow;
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

// Drags as people make them, in the editor and in a small window, by every
// kind of device: each follows the hand's path (see strayOf). A failing
// drag is printed with its seed, which ZR_LOCKED_DRAG=N replays alone.
TEST(LockedMotion, RandomDragsFollowTheHandsPath) {
    constexpr int kDrags = 400, kMotions = 60;
    int only = 0;
    if (const char* replay = std::getenv("ZR_LOCKED_DRAG"))
        only = std::atoi(replay);
    std::vector<HandProfile> profiles;
    for (int d = 1; d <= kDrags; ++d) {
        if (only != 0 && d != only)
            continue;
        DraggingHand hand{uint32_t(d)};
        HandProfile profile{"random drag " + std::to_string(d) + " (ZR_LOCKED_DRAG=" + std::to_string(d) + ")", {}};
        for (int i = 0; i < kMotions; ++i)
            profile.steps.push_back(hand.next());
        profiles.push_back(std::move(profile));
    }
    std::vector<Drag> drags;
    for (const HandProfile& profile : profiles)
        for (const Window& window : {kWindows[0], kWindows[2]})
            for (const Device device : kDevices)
                for (const int latency : {0, 1})
                    drags.push_back({&profile, &kScreens[0], window.rect.x + window.rect.width / 2,
                                     window.rect.y + window.rect.height / 2, device, latency});
    EXPECT_EQ(strays(drags), 0) << "of " << drags.size() << " drags";
}

} // namespace
} // namespace detached
