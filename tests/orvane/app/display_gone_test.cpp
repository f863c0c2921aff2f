#include "editor_window.h"
#include "engine/param_table.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The X server ends (SIGKILL, as a crashed Xwayland or a dropped remote
// session ends it) under the running program, with and without a JACK
// stream going: the program says so once, writes its state and settings as
// at a close and ends with status 1, not by a signal.

namespace orvane::e2e {
namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(OrvaneAppDisplayGone, AnEndedXServerEndsTheProgramWithStatusOneAndItsStateSaved) {
    for (bool streaming : {true, false}) {
        SCOPED_TRACE(streaming ? "the stream running" : "no JACK server");
        EditorWindow editor(streaming ? "gone-streaming" : "gone-silent");
        if (streaming && !editor.session.startServer()) {
            ADD_FAILURE() << "jackd could not be started";
            continue;
        }
        ASSERT_TRUE(editor.start(96));
        WindowProbe& probe = editor.probe;
        if (streaming) {
            EXPECT_TRUE(zrtest::eventually([&] { return probe.titleStartingWith(editor.name) == editor.name; }))
                << "the stream runs: " << probe.titleStartingWith(editor.name);
        }
        // An edit the state must keep.
        const WindowProbe::Shot& before = editor.shot;
        probe.dragUp(before.x + editor.capX, before.y + editor.capY, 80);
        int movedX = 0, movedY = 0;
        ASSERT_TRUE(zrtest::eventually([&] {
            return findRangeCap(probe.capture(editor.name), movedX, movedY) && movedY < editor.capY - 20;
        })) << "the cap follows the pointer";

        zra::PluginInstance saved;
        ASSERT_TRUE(saved.init(zra::thisPlugin()));
        const char* folder = zra::dataFolderName(*saved.descriptor);
        const std::string audioSettings(zra::audioSettingsPath(folder).view());
        std::filesystem::remove(zra::statePath(folder).view());
        std::filesystem::remove(audioSettings);

        const std::string display = editor.server.display();
        probe.close();
        editor.server.kill();
        AppProcess& app = *editor.session.app;
        EXPECT_EQ(app.waitExit(30), 1) << "the exit status (128 + the signal that ended it); " << app.log();
        const std::string said = "the X display " + display + " went away";
        EXPECT_EQ(occurrences(app.log(), said), 1u) << app.log();
        EXPECT_EQ(occurrences(app.log(), "XIO") + occurrences(app.log(), "Xlib"), 0u) << "Xlib's own words; " << app.log();

        const float initial = saved.params.plainValue(orvane::kFilterRange);
        ASSERT_TRUE(zra::restoreStateFile(saved)) << "the state file of the end";
        EXPECT_GT(saved.params.plainValue(orvane::kFilterRange), initial + 0.05f) << "the edit it holds";
        EXPECT_TRUE(std::filesystem::is_regular_file(audioSettings)) << "the audio settings of the end";
    }
}

} // namespace
} // namespace orvane::e2e
