#include "panel_bench.h"

#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"

#include <cstdio>
#include <cstdlib>

bool runPanelRasterBench(zra::PresetLibrary& library) {
    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    bench::GlWidgetSide side;
    if (!side.open(1400, 800, 1.0f)) return false;
    side.useSheet(kPanelBenchSheet);
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    side.rootWidget()->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 1400, 800);
    manager->reload();
    side.drawFrame();
    side.drawFrame();
    reportKeystrokes("rasterised keystroke with its frame", timeKeystrokes(*manager, [&] { side.drawFrame(); }, 3),
                     library.index.presets.size());
    if (const char* png = std::getenv("PRESETS_BENCH_PNG")) side.savePng(png);
    manager->die();
    side.drawFrame();
    side.close();
    zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    return true;
}
