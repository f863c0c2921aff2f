#include "engine/orvane_dsp_impl.h"

namespace orvane {

// Filter: works in place on mixBuf; passes the bus voltage through unchanged
// until the filter circuit processes it.
void OrvaneDSP::Impl::nodeVcf(uint32_t start, uint32_t count) {
    (void)start;
    (void)count;
}

} // namespace orvane
