/*
 * Drives a program by text commands and reads the answers by substring search, without parsing
 * their JSON. A PICK answer is the common currency: the small readers take a number, a text or a
 * flag from it, and clickOnPicked turns its rectangle into a pointer click. The waiting functions
 * send their queries again until the event log, the layout or the pixels satisfy them, or the time
 * runs out.
 */
#include "driver_session.h"

#include "support/bounded_wait.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane::e2e {

// The variables belong to the whole test process: a second session alive at the same time would
// overwrite them, and the end of either clears them for both.
DriverSession::DriverSession(AppSession& session) : DriverFiles(session.home.path()) {
    ::setenv("ZR2_GUI_DRIVER", "1", 1);
    ::setenv("ZR2_GUI_CMD_PATH", cmd.c_str(), 1);
    ::setenv("ZR2_GUI_RESP_PATH", resp.c_str(), 1);
}

DriverSession::~DriverSession() {
    ::unsetenv("ZR2_GUI_DRIVER");
    ::unsetenv("ZR2_GUI_CMD_PATH");
    ::unsetenv("ZR2_GUI_RESP_PATH");
}

int number(const std::string& text, const std::string& key) {
    // Takes the first occurrence, so the key carries its quotes and colon; atoi stops at the first
    // character that is no digit, and "\"w\":120," gives 120.
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

int nextEventOf(DriverFiles& driver) {
    // Without an answer this is -1, as number finds no key in an empty text.
    return number(driver.send("EVENTS max=1"), "\"next_seq\":");
}

bool waitForEvents(DriverFiles& driver, int since, const std::string& hash, const std::string& type,
                   const std::string& after, int count, std::string* seen) {
    std::string events;
    const bool found = zrtest::within(std::chrono::seconds(30), [&] {
        // Each round reads everything since the same number and counts afresh, so no event is
        // counted twice across rounds.
        events = driver.send("EVENTS since=" + std::to_string(since));
        size_t from = 0;
        if (!after.empty()) {
            from = events.find("\"type\":\"" + after + "\"," + hash);
            if (from == std::string::npos) return false;
        }
        // The match needs the hash field directly behind the type; an empty hash leaves just the
        // type and its comma.
        const std::string wanted = "\"type\":\"" + type + "\"," + hash;
        int held = 0;
        for (from = events.find(wanted, from); from != std::string::npos; from = events.find(wanted, from + 1)) ++held;
        return held >= count;
    });
    // Filled on a timeout as well, so that a failing test can print what did arrive.
    if (seen != nullptr) *seen = events;
    return found;
}

std::string textOf(const std::string& pick) {
    const std::string key = "\"text\":\"";
    const size_t at = pick.find(key);
    if (at == std::string::npos) return {};
    const size_t end = pick.find('"', at + key.size());
    return pick.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

std::string focusedTextOf(const std::string& answer) {
    const size_t from = answer.find(" text=\"");
    // Searching from the end lets the text itself hold quotes. In ` text="ab" value=1` the marks
    // are at 0 and 9, and the 9 - 0 - 7 = 2 characters from 7 are "ab".
    const size_t to = answer.rfind("\" value=");
    return from == std::string::npos || to == std::string::npos || to < from + 7
               ? std::string("(none)")
               : answer.substr(from + 7, to - from - 7);
}

bool enabledIn(const std::string& pick) {
    return pick.find("\"enabled\":true") != std::string::npos;
}

std::string focusedFieldPick(DriverFiles& driver) {
    for (int nth = 0; nth < 64; ++nth) {
        const std::string pick = driver.send("PICK by=type val=PmField nth=" + std::to_string(nth));
        // The first answer that is no widget ends the walk through the fields.
        if (pick.rfind("OK {", 0) != 0) break;
        // A multi-line field gives the focus to the view inside it.
        if (pick.find("\"focus\"") != std::string::npos || pick.find("\"child-focused\"") != std::string::npos)
            return pick;
    }
    return {};
}

std::string centreOf(const std::string& pick) {
    return std::to_string(number(pick, "\"x\":") + number(pick, "\"w\":") / 2) + " " +
           std::to_string(number(pick, "\"y\":") + number(pick, "\"h\":") / 2);
}

void screenCentre(const std::string& pick, const WindowProbe::Shot& window, int& x, int& y) {
    // Picked rectangles count from the window's corner: a window at 100 with x 10 and w 25 gives
    // 100 + 10 + 12 = 122. Nothing is scaled, so one unit must be one pixel.
    x = window.x + number(pick, "\"x\":") + number(pick, "\"w\":") / 2;
    y = window.y + number(pick, "\"y\":") + number(pick, "\"h\":") / 2;
}

testing::AssertionResult clickOnPicked(WindowProbe& probe, const std::string& title, const std::string& pick) {
    if (pick.rfind("OK {", 0) != 0) return testing::AssertionFailure() << "not found: " << pick;
    int x = 0, y = 0;
    screenCentre(pick, probe.capture(title), x, y);
    probe.click(x, y);
    return testing::AssertionSuccess();
}

bool waitForSettledLayout(DriverFiles& driver, WindowProbe& probe, const std::string& title) {
    return zrtest::eventually([&] {
        const std::string root = driver.send("PICK by=type val=OrvRoot");
        const WindowProbe::Shot shot = probe.capture(title);
        // A capture without a size never counts as settled.
        return shot.windowWidth > 0 && number(root, "\"w\":") == shot.windowWidth &&
               number(root, "\"h\":") == shot.windowHeight;
    });
}

bool waitForStillBrowser(DriverSession& driver, WindowProbe& probe, const std::string& title) {
    std::vector<uint32_t> last;
    return zrtest::eventually([&] {
        const std::string panel = driver.send("PICK by=type val=PresetManager");
        const std::string search = driver.send("PICK by=type val=PmField");
        if (panel.find("\"visible\":true") == std::string::npos) return false;
        const int top = number(search, "\"y\":") + number(search, "\"h\":");
        const int bottom = number(panel, "\"y\":") + number(panel, "\"h\":");
        const WindowProbe::Shot shot = probe.capture(title);
        std::vector<uint32_t> rows;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < shot.width; ++x) rows.push_back(shot.at(x, y));
        // Two empty captures would be equal, hence the first test; as last starts empty, it takes
        // at least two rounds to succeed.
        const bool still = !rows.empty() && rows == last;
        last = std::move(rows);
        return still;
    });
}

} // namespace orvane::e2e
