/*
 * Scales the option's gap width by the converter's dpi ratio.
 */
#include "zr/layout/gap_hit_size.h"

#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

namespace zr {

int gapHitSizePx(bool touch, const qk::DimensionConverter& conv) {
    const ContextOptions& options = ZRSystem::getOptions();
    const int z = touch ? options.layoutGapTouchHitWidth : options.layoutGapHitWidth;
    if (conv.srcDpi == conv.dstDpi) return z;
    // Half of srcDpi rounds to nearest: 5 from 160 to 240 gives 1280 / 160 = 8.
    return conv.srcDpi == 0 ? 0 : (conv.srcDpi / 2 + z * conv.dstDpi) / conv.srcDpi;
}

} // namespace zr
