/*
 * Wraps NEON intrinsics in a small value type: static functions move and reorder lanes, and free
 * functions do the arithmetic. Interleaved data goes through the structure loads and stores, which
 * separate or join the streams themselves. Only the transpose and the reversal are put together
 * from several shuffles.
 */
#pragma once

// The native four-lane float type on arm64: one NEON register. vfmaq_f32 and
// vfmsq_f32 are fused, so mulAdd and mulSub round once.

#include <arm_neon.h>

namespace zr::simd::native {

struct f32x4 {
    float32x4_t v;

    static f32x4 load(float const* p) { return {vld1q_f32(p)}; }
    static void store(float* p, f32x4 x) { vst1q_f32(p, x.v); }
    static void loadPairs(float const* p, f32x4& re, f32x4& im) {
        float32x4x2_t const pairs = vld2q_f32(p);
        re.v = pairs.val[0];
        im.v = pairs.val[1];
    }
    static void storePairs(float* p, f32x4 re, f32x4 im) { vst2q_f32(p, float32x4x2_t{{re.v, im.v}}); }
    // Writes sixteen floats, lane by lane: a0 b0 c0 d0, then a1 b1 c1 d1 and so on.
    static void storeQuads(float* p, f32x4 a, f32x4 b, f32x4 c, f32x4 d) {
        vst4q_f32(p, float32x4x4_t{{a.v, b.v, c.v, d.v}});
    }
    static void transpose4(f32x4& a, f32x4& b, f32x4& c, f32x4& d) {
        // The first result holds a0 b0 a2 b2, the second a1 b1 a3 b3; joining low halves with
        // those of cd gives rows 0 and 1, high halves rows 2 and 3.
        float32x4x2_t const ab = vtrnq_f32(a.v, b.v);
        float32x4x2_t const cd = vtrnq_f32(c.v, d.v);
        a.v = vcombine_f32(vget_low_f32(ab.val[0]), vget_low_f32(cd.val[0]));
        b.v = vcombine_f32(vget_low_f32(ab.val[1]), vget_low_f32(cd.val[1]));
        c.v = vcombine_f32(vget_high_f32(ab.val[0]), vget_high_f32(cd.val[0]));
        d.v = vcombine_f32(vget_high_f32(ab.val[1]), vget_high_f32(cd.val[1]));
    }
    static f32x4 reverse(f32x4 x) {
        // Lanes 0 1 2 3 become 1 0 3 2 here, and exchanging the halves gives 3 2 1 0.
        float32x4_t const swapped = vrev64q_f32(x.v);
        return {vcombine_f32(vget_high_f32(swapped), vget_low_f32(swapped))};
    }
    static f32x4 broadcast(float x) { return {vdupq_n_f32(x)}; }
    static f32x4 zero() { return {vdupq_n_f32(0.0f)}; }
};

inline f32x4 operator+(f32x4 a, f32x4 b) { return {vaddq_f32(a.v, b.v)}; }
inline f32x4 operator-(f32x4 a, f32x4 b) { return {vsubq_f32(a.v, b.v)}; }
inline f32x4 operator*(f32x4 a, f32x4 b) { return {vmulq_f32(a.v, b.v)}; }
// Flips the sign bit, so +0 becomes −0, which 0 − a would not give.
inline f32x4 operator-(f32x4 a) { return {vnegq_f32(a.v)}; }
inline f32x4 mulAdd(f32x4 acc, f32x4 a, f32x4 b) { return {vfmaq_f32(acc.v, a.v, b.v)}; }
inline f32x4 mulSub(f32x4 acc, f32x4 a, f32x4 b) { return {vfmsq_f32(acc.v, a.v, b.v)}; }

} // namespace zr::simd::native
