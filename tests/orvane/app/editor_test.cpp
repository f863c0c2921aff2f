#include "app_session.h"
#include "engine/param_table.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>

// orvane-app's editor driven from outside: its window captured, the filter
// range cap found where the program's value puts it, dragged up with XTest;
// the preset field marks the edit, the sound darkens (the modelled
// filter's cutoff falls as its range rises) and the value is in the state
// saved at quit.

namespace orvane::e2e {
namespace {

double sustainedCentroid(AppSession& session) {
    std::vector<TimedMidi> note{{0, {0x90, 48, 127}}, {28800, {0x80, 48, 0}}};
    if (!session.record(note, 33600)) return 0.0;
    return spectralCentroid(session.take->channel(0), 9600);
}

TEST(OrvaneAppEditor, DraggingTheFilterRangeCapUpMarksThePresetDarkensTheSoundAndIsSavedAtQuit) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("editor");
    ASSERT_FALSE(session.home.path().empty());
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    ASSERT_TRUE(session.joinTake()) << session.app->log();
    WindowProbe probe;
    ASSERT_TRUE(probe.waitForTitle(name, name));
    // The window comes up while the devices start: its ports may show
    // before the stream runs.
    ASSERT_TRUE(session.waitUntilIdle());

    // The first frames may still be on their way: wait (bounded) for the cap.
    WindowProbe::Shot before;
    int capX = 0, capY = 0;
    ASSERT_TRUE(zrtest::eventually([&] {
        before = probe.capture(name);
        return findRangeCap(before, capX, capY);
    })) << "no filter range cap; " << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-nocap.png", before) ? "frame saved" : "");
    ASSERT_TRUE(writePng(ORVANE_E2E_OUTPUT "/orvane-app.png", before));
    // The factory default puts the range at the bottom of its travel.
    EXPECT_GT(capY, before.height / 4) << "cap at y " << capY;

    const double dull = sustainedCentroid(session);
    ASSERT_GT(dull, 0.0) << "the first take sounds";

    probe.dragUp(before.x + capX, before.y + capY, 80);
    WindowProbe::Shot after;
    int movedX = 0, movedY = 0;
    EXPECT_TRUE(zrtest::eventually([&] {
        after = probe.capture(name);
        return findRangeCap(after, movedX, movedY) && movedY < capY - 20;
    })) << "the cap follows the pointer: y " << capY << " -> " << movedY << "; "
        << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-dragged.png", after) ? "frame saved" : "");

    // The strip's preset field (left of the bottom row) now marks the
    // preset as changed.
    int changed = 0;
    for (int py = after.height - 20; py < after.height; ++py)
        for (int px = 0; px < after.width / 5; ++px) changed += after.at(px, py) != before.at(px, py) ? 1 : 0;
    EXPECT_GT(changed, 4) << "the preset field shows the edit; "
                          << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-dragged.png", after) ? "frame saved" : "");

    // The modelled filter's cutoff falls as its range rises.
    const double dark = sustainedCentroid(session);
    EXPECT_LT(dark * 1.1, dull) << "spectral centroid " << dull << " Hz -> " << dark << " Hz";

    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    zra::PluginInstance saved;
    ASSERT_TRUE(saved.init(zra::thisPlugin()));
    const float initial = saved.params.plainValue(orvane::kFilterRange);
    ASSERT_TRUE(zra::restoreStateFile(saved)) << zra::statePath(name.c_str()).view();
    EXPECT_GT(saved.params.plainValue(orvane::kFilterRange), initial + 0.05f) << "the state written at quit";
}

} // namespace
} // namespace orvane::e2e
