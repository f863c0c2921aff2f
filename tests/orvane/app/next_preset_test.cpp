#include "app_session.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>

#include <cmath>

// The strip's next-preset cap clicked with XTest in orvane-app's window:
// the preset name changes, the sound of the same note changes with it,
// and the state written at quit holds the next program.

namespace orvane::e2e {
namespace {

struct Sound {
    double centroid = 0; // Hz
    double level = 0;    // RMS, dBFS
};

Sound sustainedSound(AppSession& session) {
    std::vector<TimedMidi> note{{0, {0x90, 48, 127}}, {28800, {0x80, 48, 0}}};
    if (!session.record(note, 33600)) return {};
    const std::vector<float>& take = session.take->channel(0);
    double sum = 0;
    for (size_t i = 9600; i < 28800; ++i) sum += double(take[i]) * double(take[i]);
    return {spectralCentroid(take, 9600), 10.0 * std::log10(std::max(sum / 19200.0, 1e-24))};
}

// The sounds differ by more than 5 % in centroid or 1 dB in level.
bool differ(const Sound& a, const Sound& b) {
    return std::fabs(a.centroid - b.centroid) > 0.05 * a.centroid || std::fabs(a.level - b.level) > 1.0;
}

TEST(OrvaneAppNextPreset, ClickingTheStripsNextCapChangesThePresetNameAndTheSound) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("next");
    ASSERT_FALSE(session.home.path().empty());
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    ASSERT_TRUE(session.joinTake()) << session.app->log();
    WindowProbe probe;
    ASSERT_TRUE(probe.waitForTitle(name, name));
    // The window comes up while the devices start: its ports may show
    // before the stream runs and before the editor has its final layout.
    ASSERT_TRUE(session.waitUntilIdle());

    WindowProbe::Shot before;
    StripGeometry strip;
    PixelBox nameBefore;
    ASSERT_TRUE(zrtest::eventually([&] {
        before = probe.capture(name);
        strip = findStrip(before);
        nameBefore = presetNameBox(before, strip);
        return !nameBefore.empty();
    })) << "no preset name; " << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-noname.png", before) ? "frame saved" : "");

    // Two takes of the same note agree, so a change after the click is the
    // preset's doing.
    const Sound first = sustainedSound(session);
    ASSERT_GT(first.centroid, 0.0) << "the first take sounds";
    const Sound again = sustainedSound(session);
    EXPECT_FALSE(differ(first, again)) << "centroid " << first.centroid << " -> " << again.centroid << " Hz, level "
                                       << first.level << " -> " << again.level << " dBFS";

    int capX = 0, capY = 0;
    nextPresetCap(strip, capX, capY);
    probe.click(before.x + capX, before.y + capY);
    WindowProbe::Shot after;
    auto nameChanged = [&] {
        after = probe.capture(name);
        const PixelBox box = presetNameBox(after, findStrip(after));
        if (box.empty()) return false;
        for (int py = nameBefore.top; py <= nameBefore.bottom; ++py)
            for (int px = strip.x(110); px < strip.x(550); ++px)
                if (after.at(px, py) != before.at(px, py)) return true;
        return false;
    };
    EXPECT_TRUE(zrtest::eventually(nameChanged))
        << "the preset name changes; " << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-next.png", after) ? "frame saved" : "");

    const Sound next = sustainedSound(session);
    EXPECT_TRUE(differ(first, next)) << "centroid " << first.centroid << " -> " << next.centroid << " Hz, level "
                                     << first.level << " -> " << next.level << " dBFS";

    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    zra::PluginInstance saved;
    ASSERT_TRUE(saved.init(zra::thisPlugin()));
    const int32_t initial = saved.presetRow;
    ASSERT_TRUE(zra::restoreStateFile(saved)) << zra::statePath(name.c_str()).view();
    EXPECT_EQ(saved.presetRow, initial + 1) << "the next program is the one saved at quit";
}

} // namespace
} // namespace orvane::e2e
