#pragma once

// The native four-lane float type on x86_64: one SSE register. The header is
// built three times: for AVX2 with FMA, for FMA3 and for plain SSE2; each build
// gets its own inline namespace so the copies never meet at link time (a
// VEX-encoded copy must never stand in for the SSE2 one, nor the reverse). Without
// FMA3, mulAdd and mulSub are still rounded once, lane by lane, so both builds
// give the same bits.

#include <immintrin.h>

#if defined(__AVX2__) && defined(__FMA__)
#define ZR_SIMD_SSE_FLAVOUR avx2
#elif defined(__FMA__)
#define ZR_SIMD_SSE_FLAVOUR fma3
#else
#define ZR_SIMD_SSE_FLAVOUR sse2
#endif

namespace zr::simd::native {
inline namespace ZR_SIMD_SSE_FLAVOUR {

struct f32x4 {
    __m128 v;

    static f32x4 load(float const* p) { return {_mm_loadu_ps(p)}; }
    static void store(float* p, f32x4 x) { _mm_storeu_ps(p, x.v); }
    static void loadPairs(float const* p, f32x4& re, f32x4& im) {
        __m128 const lo = _mm_loadu_ps(p);
        __m128 const hi = _mm_loadu_ps(p + 4);
        re.v = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        im.v = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void storePairs(float* p, f32x4 re, f32x4 im) {
        _mm_storeu_ps(p, _mm_unpacklo_ps(re.v, im.v));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(re.v, im.v));
    }
    static void transpose4(f32x4& a, f32x4& b, f32x4& c, f32x4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }
    static void storeQuads(float* p, f32x4 a, f32x4 b, f32x4 c, f32x4 d) {
        transpose4(a, b, c, d);
        _mm_storeu_ps(p, a.v);
        _mm_storeu_ps(p + 4, b.v);
        _mm_storeu_ps(p + 8, c.v);
        _mm_storeu_ps(p + 12, d.v);
    }
    static f32x4 reverse(f32x4 x) { return {_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(0, 1, 2, 3))}; }
    static f32x4 broadcast(float x) { return {_mm_set1_ps(x)}; }
    static f32x4 zero() { return {_mm_setzero_ps()}; }
};

inline f32x4 operator+(f32x4 a, f32x4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline f32x4 operator-(f32x4 a, f32x4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline f32x4 operator*(f32x4 a, f32x4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline f32x4 operator-(f32x4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }

#if defined(__FMA__)
inline f32x4 mulAdd(f32x4 acc, f32x4 a, f32x4 b) { return {_mm_fmadd_ps(a.v, b.v, acc.v)}; }
inline f32x4 mulSub(f32x4 acc, f32x4 a, f32x4 b) { return {_mm_fnmadd_ps(a.v, b.v, acc.v)}; }
#else
// No fused instruction: the C library's fmaf rounds once in software.
template <int Lane>
inline float fusedLane(__m128 acc, __m128 a, __m128 b, float sign) {
    constexpr int pick = _MM_SHUFFLE(Lane, Lane, Lane, Lane);
    return __builtin_fmaf(sign * _mm_cvtss_f32(_mm_shuffle_ps(a, a, pick)), _mm_cvtss_f32(_mm_shuffle_ps(b, b, pick)),
                          _mm_cvtss_f32(_mm_shuffle_ps(acc, acc, pick)));
}
inline f32x4 fusedLanes(f32x4 acc, f32x4 a, f32x4 b, float sign) {
    return {_mm_setr_ps(fusedLane<0>(acc.v, a.v, b.v, sign), fusedLane<1>(acc.v, a.v, b.v, sign),
                        fusedLane<2>(acc.v, a.v, b.v, sign), fusedLane<3>(acc.v, a.v, b.v, sign))};
}
inline f32x4 mulAdd(f32x4 acc, f32x4 a, f32x4 b) { return fusedLanes(acc, a, b, 1.0f); }
inline f32x4 mulSub(f32x4 acc, f32x4 a, f32x4 b) { return fusedLanes(acc, a, b, -1.0f); }
#endif

} // namespace ZR_SIMD_SSE_FLAVOUR
} // namespace zr::simd::native
