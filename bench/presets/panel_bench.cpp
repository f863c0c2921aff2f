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

const char* const kSheet = "PresetManager { font-size: 13px } ZRListRow { height: 18px }";

} // namespace

void runPanelBench(zra::PresetLibrary& library) {
    bench::FrameSide side(1400, 800);
    side.useSheet(kSheet);
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    side.root->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 1400, 800);
    side.frame();

    const double reload = bench::bestOf(5, [&] {
        manager->reload();
        side.frame();
    });
    std::printf("panel reload with its frame: %.2f ms (%zu rows)\n", reload * 1e3, manager->rows.size());

    // "warm bri" typed one letter at a time, then cleared: each keystroke
    // refilters the list and runs the frame that shows it.
    const std::string typed = "warm bri";
    std::vector<double> strokes;
    size_t lastRows = 0;
    for (int round = 0; round < 5; ++round) {
        for (size_t n = 1; n <= typed.size(); ++n) {
            strokes.push_back(seconds([&] {
                manager->searchField.setText(qk::ImmutableString(typed.substr(0, n)));
                side.frame();
            }));
            lastRows = manager->rows.size();
        }
        manager->searchField.setText(qk::ImmutableString(""));
        side.frame();
    }
    std::printf("first round, ms per letter:");
    for (size_t n = 0; n < typed.size(); ++n) std::printf(" %.1f", strokes[n] * 1e3);
    std::printf("\n");
    std::sort(strokes.begin(), strokes.end());
    std::printf("keystroke refilter with its frame over %zu presets: median %.2f ms, worst %.2f ms (%zu rows at the end), "
                "budget 16 ms\n",
                library.index.presets.size(), strokes[strokes.size() / 2] * 1e3, strokes.back() * 1e3, lastRows);
    manager->die();
    side.frame();
}
