#include "editor_window.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// The program ends with status 0 at SIGTERM and at its window's close with
// its own leak check on, as a user's sanitized build runs it: there a leak
// report at exit turns the status into a failure. The other tests start it
// with the check off.

namespace orvane::e2e {
namespace {

// The test run's sanitizer options, the leak check on.
std::string leakCheckedOptions() {
    const char* run = std::getenv("ASAN_OPTIONS");
    const std::string given = run != nullptr && *run != '\0' ? std::string(run) + ":" : std::string();
    return "ASAN_OPTIONS=" + given + "detect_leaks=1";
}

// Ends the started program by SIGTERM or by closing its window, and
// expects status 0 with no leak reported.
void expectCleanEnd(EditorWindow& editor, bool byWindow) {
    AppProcess& app = *editor.session.app;
    int status = -1;
    if (byWindow) {
        editor.probe.requestClose(editor.name);
        status = app.waitExit(60);
    } else {
        status = app.stop();
    }
    const std::string log = app.log();
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

TEST(OrvaneAppExit, EndsWithStatusZeroAndNoLeakReportAtSigtermAndAtItsWindowsClose) {
    for (bool byWindow : {false, true}) {
        SCOPED_TRACE(byWindow ? "the window closed" : "SIGTERM");
        EditorWindow editor(byWindow ? "exit-window" : "exit-term");
        ASSERT_TRUE(editor.start(96, {leakCheckedOptions()}));
        expectCleanEnd(editor, byWindow);
    }
}

// Ended while a control's tooltip shows in its own window: that window's
// records go with the program's as well.
TEST(OrvaneAppExit, EndsWithStatusZeroAndNoLeakReportWhileATooltipShows) {
    for (bool byWindow : {false, true}) {
        SCOPED_TRACE(byWindow ? "the window closed" : "SIGTERM");
        EditorWindow editor(byWindow ? "exit-tip-window" : "exit-tip-term");
        ASSERT_TRUE(editor.start(96, {leakCheckedOptions()}));
        const WindowProbe::Shot& shot = editor.shot;
        editor.probe.movePointer(shot.x + editor.capX - 20, shot.y + editor.capY);
        editor.probe.movePointer(shot.x + editor.capX, shot.y + editor.capY);
        ASSERT_TRUE(zrtest::eventually([&] { return !editor.probe.capturePopup(editor.name).pixels.empty(); }))
            << "no tooltip; windows: " << editor.probe.describeWindows();
        expectCleanEnd(editor, byWindow);
    }
}

} // namespace
} // namespace orvane::e2e
