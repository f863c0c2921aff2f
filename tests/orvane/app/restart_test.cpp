#include "app_session.h"
#include "engine/param_table.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// orvane-app quit with a user preset chosen and edited comes back exactly
// as it was: the preset, its name with the changed mark in the strip and
// every parameter, whether it was ended by SIGTERM or by its window's close.

namespace orvane::e2e {
namespace {

std::vector<uint32_t> wellPixels(const WindowProbe::Shot& shot) {
    return presetWellPixels(shot, findStrip(shot));
}

// Every parameter and the preset row of the state saved at the last quit.
struct SavedState {
    std::vector<float> values;
    int32_t row = -2;
    bool operator==(const SavedState&) const = default;
};

SavedState savedState() {
    zra::PluginInstance saved;
    SavedState out;
    if (!saved.init(zra::thisPlugin()) || !zra::restoreStateFile(saved)) return out;
    for (unsigned p = 0; p < saved.numParams(); ++p)
        out.values.push_back(saved.params.plainValue(p));
    out.row = saved.presetRow;
    return out;
}

TEST(OrvaneAppRestart, AnEditedUserPresetComesBackAfterSigtermAndAfterTheWindowsClose) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("restart");
    ASSERT_FALSE(session.home.path().empty());
    useHomeFolders(session.home.path());
    {
        // A user preset on disk: the factory default, a little brighter.
        zra::PluginInstance preset;
        ASSERT_TRUE(preset.init(zra::thisPlugin()));
        preset.setParamFromUi(orvane::kFilterRange, preset.params.plainValue(orvane::kFilterRange) + 0.02f);
        preset.presetRow = -1;
        const std::string dir(zra::pluginPresetDir(zra::dataFolderName(*preset.descriptor)).view());
        ASSERT_TRUE(zra::savePatchFile(preset, dir + "/Mine.orvanepreset"));
    }
    const auto shoot = [](const char* tag, const WindowProbe::Shot& shot) {
        return writePng(std::string(ORVANE_E2E_OUTPUT "/orvane-app-restart-") + tag + ".png", shot)
                   ? "frame saved"
                   : "";
    };

    ASSERT_TRUE(session.startApp());
    std::vector<uint32_t> quitWell;
    {
        WindowProbe probe;
        ASSERT_TRUE(probe.waitForTitle(name, name));
        WindowProbe::Shot shot;
        int capX = 0, capY = 0;
        ASSERT_TRUE(waitForEditor(probe, name, shot, capX, capY)) << shoot("first", shot);
        // Before the first program: the last preset, the user's own.
        const std::vector<uint32_t> initWell = wellPixels(shot);
        int prevX = 0, prevY = 0;
        previousPresetCap(findStrip(shot), prevX, prevY);
        probe.click(shot.x + prevX, shot.y + prevY);
        std::vector<uint32_t> presetWell;
        ASSERT_TRUE(zrtest::eventually([&] {
            shot = probe.capture(name);
            presetWell = wellPixels(shot);
            return !presetWell.empty() && presetWell != initWell;
        })) << shoot("chosen", shot);
        probe.dragUp(shot.x + capX, shot.y + capY, 80);
        ASSERT_TRUE(zrtest::eventually([&] {
            shot = probe.capture(name);
            quitWell = wellPixels(shot);
            return !quitWell.empty() && quitWell != presetWell;
        })) << "the changed mark; "
            << shoot("edited", shot);
    }
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    const SavedState atQuit = savedState();
    ASSERT_EQ(atQuit.row, int32_t(zra::thisPlugin().descriptor().numPresets)) << "the user preset";

    // Each restart shows what was quit; the second quit is the window's close.
    for (const char* quit : {"window close", "sigterm"}) {
        SCOPED_TRACE(quit);
        ASSERT_TRUE(session.startApp());
        WindowProbe probe;
        ASSERT_TRUE(probe.waitForTitle(name, name));
        WindowProbe::Shot shot;
        EXPECT_TRUE(zrtest::eventually([&] {
            shot = probe.capture(name);
            return wellPixels(shot) == quitWell;
        })) << "the strip shows the preset and its mark; "
            << shoot("restarted", shot);
        if (std::string(quit) == "sigterm") {
            ASSERT_EQ(session.app->stop(), 0) << session.app->log();
        } else {
            probe.requestClose(name);
            ASSERT_EQ(session.app->waitExit(20), 0) << session.app->log();
        }
        EXPECT_TRUE(savedState() == atQuit) << "every parameter and the preset row";
    }
}

// Settings files the program cannot use are named in its log with the path
// and the reason; it runs on and writes nothing over the user's presets.
TEST(OrvaneAppRestart, RefusedSettingsFilesAreReportedWithTheirPathAndReason) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("refused");
    useHomeFolders(session.home.path());
    zra::PluginInstance probeInstance;
    ASSERT_TRUE(probeInstance.init(zra::thisPlugin()));
    const char* folderName = zra::dataFolderName(*probeInstance.descriptor);
    const std::string state(zra::statePath(folderName).view());
    const std::string window(zra::windowSettingsPath(folderName).view());
    std::filesystem::create_directories(state + "/inside");
    std::ofstream(window, std::ios::binary) << "garbage";
    const std::string preset = std::string(zra::pluginPresetDir(folderName).view()) + "/Mine.orvanepreset";
    ASSERT_TRUE(zra::savePatchFile(probeInstance, preset));

    ASSERT_TRUE(session.startApp());
    EXPECT_TRUE(session.app->waitForOutput(state + ": a folder is in its place", 20)) << session.app->log();
    EXPECT_TRUE(session.app->waitForOutput(window + ": ", 20)) << session.app->log();
    WindowProbe probe;
    EXPECT_TRUE(probe.waitForTitle(name, name));
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    EXPECT_TRUE(session.app->log().find(state + ": not written: a folder is in its place") !=
                std::string::npos)
        << session.app->log();
    EXPECT_TRUE(std::filesystem::is_regular_file(preset));
}

} // namespace
} // namespace orvane::e2e
