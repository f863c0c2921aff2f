#include "engine/orvane_dsp_impl.h"

namespace orvane {

// Envelopes: both envelope outputs stay at rest (0 V) until the envelope
// circuit drives them.
void OrvaneDSP::Impl::nodeEnv(uint32_t start, uint32_t count) {
    for (uint32_t i = start; i < start + count; ++i) {
        filterEnvBuf[i] = 0.0;
        ampEnvBuf[i] = 0.0;
    }
}

} // namespace orvane
