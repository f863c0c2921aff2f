#include "editor_window.h"

#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// orvane-app left alone with its window shown and its stream running: the
// thread that draws sleeps (the load cell's once-a-second read is its only
// timer), yet a note played into its MIDI port still lights the key and a
// release darkens it again.

namespace orvane::e2e {
namespace {

// How often the program's app thread has gone to sleep of its own accord
// (each wait for input or a timer is one), or -1 when it is not found. The
// sound system's threads, started from the app thread, inherit its name
// "zr-app"; the app thread itself is the first of them.
long appThreadSleeps(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    long first = -1;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string name;
        std::getline(std::ifstream(tasks + "/" + entry->d_name + "/comm"), name);
        const long tid = std::atol(entry->d_name);
        if (name == "zr-app" && (first < 0 || tid < first)) first = tid;
    }
    ::closedir(dir);
    if (first < 0) return -1;
    std::ifstream status(tasks + "/" + std::to_string(first) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// The panel's pixels: everything above the strip, whose load cell may change.
std::vector<uint32_t> panelPixels(const WindowProbe::Shot& shot, const StripGeometry& strip) {
    return std::vector<uint32_t>(shot.pixels.begin(), shot.pixels.begin() + ptrdiff_t(strip.top) * shot.width);
}

TEST(OrvaneAppIdle, AnIdleWindowSleepsYetANotePlayedOverMidiIsDrawnAndReleased) {
    // A screen of its own: no other test's pointer or clicks reach the window.
    EditorWindow window("idle");
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(window.start(96));
    ASSERT_TRUE(window.session.joinTake()) << window.session.app->log();
    AppSession& session = window.session;
    WindowProbe& probe = window.probe;
    const std::string& name = window.name;
    // The pointer away in the screen's corner, where it hovers over nothing.
    probe.movePointer(1599, 999);

    // The start-up's frames end first, and the engine holds still after its
    // quiet lead, so the load cell settles; then a stretch with nothing to
    // do. Polled at 60 Hz, as the editor once was, three seconds cost at
    // least 180 sleeps; the load cell's timer costs one a second, and a
    // repaint of the cell some thirty more.
    ASSERT_TRUE(session.waitUntilIdle());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = appThreadSleeps(session.app->processId());
    ASSERT_GE(before, 0) << "no thread named zr-app";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long slept = appThreadSleeps(session.app->processId()) - before;
    EXPECT_LE(slept, 40) << "the idle window kept waking";

    const WindowProbe::Shot quiet = probe.capture(name);
    const StripGeometry strip = findStrip(quiet);
    ASSERT_TRUE(strip.found());
    const std::vector<uint32_t> unlit = panelPixels(quiet, strip);
    session.take->play({{0, {0x90, 60, 100}}, {48000, {0x80, 60, 0}}}, 48000 * 3, false);
    WindowProbe::Shot seen;
    EXPECT_TRUE(zrtest::eventually([&] {
        seen = probe.capture(name);
        return panelPixels(seen, strip) != unlit;
    })) << "the held note lights its key; "
        << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-idle-note.png", seen) ? "frame saved" : "");
    EXPECT_TRUE(zrtest::eventually([&] {
        seen = probe.capture(name);
        return panelPixels(seen, strip) == unlit;
    })) << "the released key goes dark; "
        << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-idle-release.png", seen) ? "frame saved" : "");
    EXPECT_TRUE(session.take->waitDone());
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
}

} // namespace
} // namespace orvane::e2e
