#include "engine/orvane_dsp_impl.h"

namespace orvane {

// Amplifier: the circuit runs in place on mixBuf, its control voltage the
// amplifier envelope of the same samples.
void OrvaneDSP::Impl::nodeVca(uint32_t start, uint32_t count) {
    const double* streams[1] = {ampEnvBuf.data() + start};
    circuits.vcaCore.process(mixBuf.data() + start, static_cast<int>(count), streams);
}

} // namespace orvane
