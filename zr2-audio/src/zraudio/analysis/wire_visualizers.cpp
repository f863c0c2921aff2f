/*
 * Ignores both arguments and reports that no widget took the source.
 */
#include "zraudio/analysis/wire_visualizers.h"

namespace zr {

int wireVisualizers(ZRWidget* root, const void* source) {
    (void)root, (void)source;
    return 0;
}

} // namespace zr
