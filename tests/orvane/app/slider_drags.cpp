/*
 * Turns a slider's id into pointer input on the screen and reads the outcome back from the driver.
 * A gesture notes the next event number before it touches the pointer, then waits for the events
 * from there on, so that older ones cannot satisfy the wait. Presses and releases go through
 * hand(), which is the seat's probe once moveThrough has set one; only after the release has
 * arrived is the value read.
 */
#include "slider_drags.h"

#include "driver_session.h"
#include "jack_server.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace orvane::e2e {

double valueIn(const std::string& pick) {
    const std::string key = "\"value\":";
    const size_t at = pick.find(key);
    // from_chars leaves its target alone when it cannot parse, so a missing key and an unreadable
    // number both end as NaN, which compares equal to nothing.
    double value = std::nan("");
    if (at != std::string::npos) std::from_chars(pick.data() + at + key.size(), pick.data() + pick.size(), value);
    return value;
}

void SliderDrags::moveThrough(detached::test::XwaylandDesktop* through, WindowProbe* seatProbe) {
    desktop = through;
    seat = seatProbe;
}

double SliderDrags::valueOf(const std::string& id) {
    return valueIn(pickSlider(id));
}

void SliderDrags::sliderCentre(const std::string& id, int& x, int& y) {
    const std::string pick = pickSlider(id);
    const auto [left, top] = origin();
    // The driver's rectangle counts from the editor's corner, so the origin is added: left 100, x
    // 20 and w 31 give 135.
    x = left + number(pick, "\"x\":") + number(pick, "\"w\":") / 2;
    y = top + number(pick, "\"y\":") + number(pick, "\"h\":") / 2;
}

std::string SliderDrags::hashOf(const std::string& id) {
    const std::string slider = pickSlider(id);
    EXPECT_EQ(slider.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << slider;
    const size_t at = slider.find("\"id_hash\":");
    // 10 is the length of "id_hash": with its quotes and colon. The closing comma ends the number,
    // so hash 12 does not match the start of 123.
    return "\"widget_id_hash\":" + std::to_string(std::strtoul(slider.c_str() + at + 10, nullptr, 10)) + ",";
}

int SliderDrags::nextEvent() {
    return nextEventOf(files);
}

bool SliderDrags::waitForEvent(int since, const std::string& hash, const std::string& type, const std::string& after,
                               int count) {
    std::string events;
    const bool seen = waitForEvents(files, since, hash, type, after, count, &events);
    EXPECT_TRUE(seen) << count << " " << type << " after " << after << ": " << events.substr(0, 600);
    return seen;
}

void SliderDrags::pressSlider(const std::string& id, int& x, int& y, bool locked) {
    const std::string hash = hashOf(id);
    const int since = nextEvent();
    sliderCentre(id, x, y);
    // The compositor keeps a pointer of its own, which has to stand on the slider before the seat
    // presses there.
    if (desktop) {
        EXPECT_TRUE(desktop->placePointer(x, y)) << "the compositor's pointer to " << x << "," << y;
    }
    hand().press(x, y);
    if (locked) waitForEvent(since, hash, "MouseMove", "MouseDown");
}

double SliderDrags::releaseSlider(const std::string& id, int since) {
    hand().release();
    return released(id, since, 1);
}

double SliderDrags::released(const std::string& id, int since, int releases) {
    // The count runs from `since`: a drag waits for one MouseUp, the double click of resetSlider
    // for two.
    waitForEvent(since, hashOf(id), "MouseUp", "", releases);
    // Past the double-click time (0.4 s) since the editor took the
    // release: the next press is a new click.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return valueOf(id);
}

double SliderDrags::drag(const std::string& id, const Path& path, Motion motion, bool locked) {
    // Taken before the press, so this drag's own release is the first one counted.
    const int since = nextEvent();
    int x = 0, y = 0;
    pressSlider(id, x, y, locked);
    hand().follow(x, y, path, motion);
    return releaseSlider(id, since);
}

void SliderDrags::resetSlider(const std::string& id) {
    const int since = nextEvent();
    int x = 0, y = 0;
    sliderCentre(id, x, y);
    server.tap(x, y);
    server.tap(x, y);
    released(id, since, 2);
}

std::pair<int, int> SliderDrags::shownPointer() {
    std::pair<int, int> at = server.pointer();
    if (seat) {
        const std::pair<int, int> before = at;
        seat->follow(0, 0, {{1, 0}}, Motion::Steps);
        zrtest::eventually([&] { return (at = server.pointer()) != before; });
        // Takes the nudge off again: a pointer now seen at 301 was shown at 300.
        at.first -= 1;
    }
    const auto [left, top] = origin();
    return {at.first - left, at.second - top};
}

} // namespace orvane::e2e
