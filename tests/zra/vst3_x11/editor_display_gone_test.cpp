// The X server of an open editor goes away (SIGKILL, as a crash or a
// dropped session ends it) under a host of its own process: the editor
// closes with it, the host's process lives on and the plug-in goes on
// working for it, whether the editor ran on the host's loop or on threads
// of its own, and whether it had drawn or was still opening.
#include "added_options.h"
#include "child_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zra::test {
namespace {

TEST(Vst3EditorDisplayGone, AnEndedServerClosesTheEditorAndTheHostGoesOn) {
    struct Case {
        const char* how;
        std::vector<std::string> args;
        bool opening = false;
    };
    // Ended while the editor shows, and while it is still connecting to the
    // server, whose connections may then break inside their open.
    const Case cases[] = {{"shown on the host's run loop", {}},
                          {"shown on the editor's own threads", {"--no-run-loop"}},
                          {"opening on the host's run loop", {"--at-open"}, true},
                          {"opening on the editor's own threads", {"--no-run-loop", "--at-open"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A connection that breaks inside XOpenDisplay leaves behind what
        // Xlib had made of it (a graphics context on its way, say), which
        // the leak checker would report at the host's end.
        std::optional<AddedOptions> leaksAllowed;
        if (c.opening) leaksAllowed.emplace("ASAN_OPTIONS", "detect_leaks=0");
        detached::test::XServer server("1200x600x24");
        ASSERT_TRUE(server.isRunning()) << "no Xvfb";
        std::vector<std::string> args{ZRA_VST3_DISPLAY_GONE_HOST};
        args.insert(args.end(), c.args.begin(), c.args.end());
        detached::test::ChildProcess host(args, {}, true, server.display());
        ASSERT_TRUE(host.isRunning());
        const std::string shown = host.readLine();
        ASSERT_EQ(shown, "shown");
        server.kill();
        EXPECT_EQ(host.readLine(), "went on");
        EXPECT_EQ(host.waitExit(std::chrono::seconds(20)), 0) << "the host's status (128 + a signal that ended it)";
    }
}

} // namespace
} // namespace zra::test
