#include "engine/orvane_dsp_impl.h"

namespace orvane {

// Amplifier: works in place on mixBuf under ampEnvBuf; passes its input
// through unchanged until the amplifier circuit processes it.
void OrvaneDSP::Impl::nodeVca(uint32_t start, uint32_t count) {
    (void)start;
    (void)count;
}

} // namespace orvane
