#include "zr/runtime/module_release.h"

#include "qk/util/loaded_with.h"
#include "zr/async/event_loop.h"
#include "zr/async/worker.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/image/svg_rasterizer.h"
#include "zr/runtime/zr_system.h"

#include <malloc.h>

namespace zr {

void releaseModuleLibraries(const void* moduleAddress) {
    ZRSystem::releasePlatformFontList();
    FontconfigMatcher::releaseConfiguration(qk::loadedAfterModule(moduleAddress, "libfontconfig.so"));
    if (qk::loadedAfterModule(moduleAddress, "libcairo.so")) svg::releaseRasterizerCaches();
    async::EventLoop::releasePostedWork();
    async::Worker::releaseRegistry();
    // Every arena's free pages, the main heap's and those the module's
    // ended threads left, go back to the system.
    malloc_trim(0);
}

} // namespace zr
