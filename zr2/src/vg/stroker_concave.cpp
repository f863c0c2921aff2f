#include "vg/stroker.h"

namespace vg {

bool strokerConcaveFillBegin(Stroker*) {
    return true;
}
void strokerConcaveFillAddContour(Stroker*, const float*, uint32_t) {}
bool strokerConcaveFillEnd(Stroker*, FillRule, FlushCallback) {
    return false;
}
bool strokerConcaveFillEndAA(Stroker*, uint32_t, FillRule, FlushCallback) {
    return false;
}
void* libtess2Alloc(void*, unsigned) {
    return nullptr;
}
void libtess2Free(void*, void*) {}

} // namespace vg
