#include "zr/runtime/module_release.h"

#include "qk/util/loaded_with.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/image/svg_rasterizer.h"
#include "zr/runtime/zr_system.h"

namespace zr {

void releaseModuleLibraries(const void* moduleAddress) {
    ZRSystem::releasePlatformFontList();
    FontconfigMatcher::releaseConfiguration(qk::loadedAfterModule(moduleAddress, "libfontconfig.so"));
    if (qk::loadedAfterModule(moduleAddress, "libcairo.so")) svg::releaseRasterizerCaches();
}

} // namespace zr
