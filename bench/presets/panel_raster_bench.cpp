/*
 * Repeats the keystroke timing with frames drawn through a GL side, then times repaints alone, so
 * that the cost of drawing can be told from that of refiltering. Fonts are started before the side
 * opens and stopped on both ways out; if it cannot open, the result is false and no panel has been
 * made.
 */
#include "panel_bench.h"

#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "glyph_ink.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

bool runPanelRasterBench(zra::PresetLibrary& library) {
    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    e2e::ApplicationFonts fonts;
    fonts.start();
    bench::GlWidgetSide side;
    if (!side.open(1400, 800, 1.0f)) {
        fonts.stop();
        return false;
    }
    // Light text on a dark ground, so the glyphs are really drawn.
    const std::string sheet = std::string(":root { background-color: #202020; color: #e0e0e0 } PresetManager { background-color: #202020 } ") + kPanelBenchSheet;
    side.useSheet(sheet.c_str());
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    side.rootWidget()->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 1400, 800);
    manager->reload();
    side.drawFrame();
    side.drawFrame();
    reportKeystrokes("rasterised keystroke with its frame", timeKeystrokes(*manager, [&] { side.drawFrame(); }, 3),
                     library.index.presets.size());
    reportListState(*manager, [&] { side.drawFrame(); });
    // The same frame with nothing changed but a repaint: what the
    // rasteriser costs without any refilter.
    std::vector<double> repaints;
    // 24 repaints match the 24 keystrokes above (3 rounds of 8 letters), so both medians take
    // element 12 of their sorted times.
    for (int i = 0; i < 24; ++i) {
        const auto start = std::chrono::steady_clock::now();
        manager->invalidate();
        side.drawFrame();
        repaints.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(repaints.begin(), repaints.end());
    std::printf("rasterised repaint alone: median %.2f ms, worst %.2f ms of %zu\n", repaints[repaints.size() / 2] * 1e3,
                repaints.back() * 1e3, repaints.size());
    // Written only when the variable is set; the search field is empty by now, since
    // reportListState cleared it.
    if (const char* png = std::getenv("PRESETS_BENCH_PNG")) side.savePng(png);
    // The panel is ended and one more frame drawn while the GL side is still open.
    manager->die();
    side.drawFrame();
    side.close();
    fonts.stop();
    zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    return true;
}
