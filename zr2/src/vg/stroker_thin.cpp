#include "vg/stroker.h"

namespace vg {

void strokerPolylineStrokeAAThin(Stroker*, const float*, uint32_t, bool, uint32_t, LineCap, LineJoin, float, bool,
                                 FlushCallback) {}

} // namespace vg
