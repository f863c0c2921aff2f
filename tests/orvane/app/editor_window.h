#pragma once

#include "app_session.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::e2e {

// orvane-app on an X server of its own, seen from outside through a probe.
struct EditorWindow {
    explicit EditorWindow(const char* tag, const char* screen = "1600x1000x24");
    // Starts the program at `dpi` (with `env` added to its environment)
    // and waits until its editor is drawn; the last capture in `shot`, the
    // range cap's centre in capX, capY.
    testing::AssertionResult start(int dpi, const std::vector<std::string>& env = {});
    // xrandr run on the server with `arguments`, as a user runs it ("--setmonitor
    // LEFT 1920/508x1080/286+0+0 none"); false when it failed.
    bool xrandr(const std::string& arguments) const;

    detached::test::XServer server;
    AppSession session;
    WindowProbe probe;
    std::string name;
    WindowProbe::Shot shot;
    int capX = 0, capY = 0;
};

} // namespace orvane::e2e
