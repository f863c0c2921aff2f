/*
 * Turns on flush-to-zero in the calling thread's floating-point control register and puts the old
 * register value back on destruction. x86 and arm64 each have their own pair of bodies, and other
 * targets compile to a no-op.
 */
#include "zra/core/scoped_flush_denormals.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace zra {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// MXCSR splits the job: this bit covers results, the next one covers inputs.
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
} // namespace

ScopedFlushDenormals::ScopedFlushDenormals() : saved_(_mm_getcsr()) {
    _mm_setcsr(unsigned(saved_) | kFlushToZero | kDenormalsAreZero);
}

ScopedFlushDenormals::~ScopedFlushDenormals() {
    _mm_setcsr(unsigned(saved_));
}
#elif defined(__aarch64__)
namespace {
constexpr uint64_t kFlushToZero = uint64_t(1) << 24;
} // namespace

ScopedFlushDenormals::ScopedFlushDenormals() {
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    saved_ = fpcr;
    asm volatile("msr fpcr, %0" : : "r"(fpcr | kFlushToZero));
}

ScopedFlushDenormals::~ScopedFlushDenormals() {
    // The whole saved register goes back, so nested scopes must end in reverse order.
    asm volatile("msr fpcr, %0" : : "r"(saved_));
}
#else
ScopedFlushDenormals::ScopedFlushDenormals() {}
ScopedFlushDenormals::~ScopedFlushDenormals() {}
#endif

} // namespace zra
