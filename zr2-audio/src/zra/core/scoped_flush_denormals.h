#pragma once

#include <cstdint>

namespace zra {

// Flushes denormals to zero (and treats denormal inputs as zero) on the
// calling thread for its lifetime, restoring the previous mode afterwards.
// Denormals in decaying filter states would otherwise cost hundreds of
// cycles per sample on the audio thread.
class ScopedFlushDenormals {
public:
    ScopedFlushDenormals();
    ~ScopedFlushDenormals();
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    uint64_t saved_ = 0;
};

} // namespace zra
