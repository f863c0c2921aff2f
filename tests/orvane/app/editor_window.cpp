/*
 * Brings the program up on an X server in stages and stops at the first that fails, so a test's
 * message names that stage.
 */
#include "editor_window.h"

#include "zra/core/plugin_entry.h"

#include <cstdlib>

namespace orvane::e2e {

// Members are built in the header's order: the server must come before the probe, which takes its
// display.
EditorWindow::EditorWindow(const char* tag, const char* screen)
    : server(screen), session(tag), probe(server.display()), name(zra::thisPlugin().descriptor().name) {}

testing::AssertionResult EditorWindow::start(int dpi, const std::vector<std::string>& env) {
    if (!server.isRunning()) return testing::AssertionFailure() << "Xvfb did not start";
    if (!probe.isOpen()) return testing::AssertionFailure() << "no connection to the server";
    probe.setXftDpi(dpi);
    if (!session.startApp(server.display(), env))
        return testing::AssertionFailure() << "the program did not start";
    if (!probe.waitForTitle(name, name)) return testing::AssertionFailure() << session.app->log();
    if (!waitForEditor(probe, name, shot, capX, capY)) return testing::AssertionFailure() << "no editor drawn";
    return testing::AssertionSuccess();
}

bool EditorWindow::xrandr(const std::string& arguments) const {
    // The shell splits `arguments` into words; with stderr dropped, only the exit status tells of
    // a failure.
    const std::string command = "DISPLAY=" + std::string(server.display()) + " xrandr " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace orvane::e2e
