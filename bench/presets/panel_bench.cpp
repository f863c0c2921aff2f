/*
 * Builds a preset panel over a library that is already scanned, then times a full reload and the
 * typing of a fixed search text, each together with the frame that follows. The frame comes in as
 * a callback, so the typing and list-state helpers work with whatever draws it. Times are kept in
 * seconds and turned into milliseconds only when printed.
 */
#include "panel_bench.h"

#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double seconds(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr const char* kTyped = "warm bri";

} // namespace

void runPanelBench(zra::PresetLibrary& library) {
    bench::FrameSide side(1400, 800);
    side.useSheet(kPanelBenchSheet);
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    side.root->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 1400, 800);
    // This frame runs untimed, so the cost of the panel's first frame stays out of the reload
    // figure.
    side.frame();

    const double reload = bench::bestOf(5, [&] {
        manager->reload();
        side.frame();
    });
    std::printf("panel reload with its frame: %.2f ms (%zu rows)\n", reload * 1e3, manager->rows.size());

    reportKeystrokes("keystroke refilter with its frame", timeKeystrokes(*manager, [&] { side.frame(); }, 5),
                     library.index.presets.size());
    reportListState(*manager, [&] { side.frame(); });
    manager->die();
    side.frame();
}

std::vector<double> timeKeystrokes(zra::PresetManager& manager, const std::function<void()>& frame, int rounds) {
    const std::string typed = kTyped;
    std::vector<double> strokes;
    for (int round = 0; round < rounds; ++round) {
        // n is the number of letters typed so far: the field goes "w", "wa" and so on to "warm
        // bri", 8 strokes a round, so 5 rounds give 40 samples.
        for (size_t n = 1; n <= typed.size(); ++n) {
            strokes.push_back(seconds([&] {
                manager.searchField.setText(qk::ImmutableString(typed.substr(0, n)));
                frame();
            }));
        }
        // Clearing is not timed, and it makes each round's first stroke start from an empty field
        // instead of the full text.
        manager.searchField.setText(qk::ImmutableString(""));
        frame();
    }
    return strokes;
}

// Takes its own copy because the sort below destroys typing order, which the per-letter line needs
// first. The list must hold at least one stroke; with 40, the median is element 20 of the sorted
// times.
void reportKeystrokes(const char* what, std::vector<double> strokes, size_t presets) {
    const size_t letters = std::string(kTyped).size();
    std::printf("%s, first round, ms per letter:", what);
    for (size_t n = 0; n < letters && n < strokes.size(); ++n) std::printf(" %.1f", strokes[n] * 1e3);
    std::printf("\n");
    std::sort(strokes.begin(), strokes.end());
    std::printf("%s over %zu presets: median %.2f ms, worst %.2f ms of %zu, budget 16 ms\n", what, presets,
                strokes[strokes.size() / 2] * 1e3, strokes.back() * 1e3, strokes.size());
}

void reportListState(zra::PresetManager& manager, const std::function<void()>& frame) {
    manager.searchField.setText(qk::ImmutableString("w"));
    frame();
    std::printf("after \"w\": %zu rows, %d row widgets, %d built since the panel opened\n", manager.rows.size(),
                manager.presetList.getContainer().getRowWidgetCount(), manager.presetList.getRowsAllocated());
    manager.searchField.setText(qk::ImmutableString(""));
    frame();
}
