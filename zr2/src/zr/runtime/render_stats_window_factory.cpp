/*
 * Keeps the installed factory in one process-wide pointer, null until one is set; setting another
 * replaces it.
 */
#include "zr/runtime/render_stats_window_factory.h"

namespace zr {

namespace {

RenderStatsWindowFactory installedFactory = nullptr;

} // namespace

void setRenderStatsWindowFactory(RenderStatsWindowFactory factory) {
    installedFactory = factory;
}

RenderStatsWindowFactory renderStatsWindowFactory() {
    return installedFactory;
}

} // namespace zr
