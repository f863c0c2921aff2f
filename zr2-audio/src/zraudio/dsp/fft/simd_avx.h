#pragma once

// The native eight-lane float type on x86_64 processors with AVX2 and FMA:
// one 256-bit register. Only the file built with -mavx2 -mfma includes it.
// mulAdd and mulSub are the fused instructions, so they round once, like
// every other build's.

#include <immintrin.h>

#if !defined(__AVX2__) || !defined(__FMA__)
#error "simd_avx.h needs a build with AVX2 and FMA enabled"
#endif

namespace zr::simd::native {
inline namespace avx2 {

struct f32x8 {
    __m256 v;

    static f32x8 load(float const* p) { return {_mm256_loadu_ps(p)}; }
    static void store(float* p, f32x8 x) { _mm256_storeu_ps(p, x.v); }
    static void loadPairs(float const* p, f32x8& re, f32x8& im) {
        __m256 const lo = _mm256_loadu_ps(p);
        __m256 const hi = _mm256_loadu_ps(p + 8);
        // The in-lane shuffle leaves values 0 1 4 5 | 2 3 6 7; the 64-bit
        // permute puts them back in order.
        __m256 const evens = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 const odds = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        re.v = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(evens), _MM_SHUFFLE(3, 1, 2, 0)));
        im.v = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(odds), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    static void storePairs(float* p, f32x8 re, f32x8 im) {
        __m256 const lo = _mm256_unpacklo_ps(re.v, im.v); // pairs 0 1 | 4 5
        __m256 const hi = _mm256_unpackhi_ps(re.v, im.v); // pairs 2 3 | 6 7
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    // Four vectors a..d to eight rows of four: row l is (a[l], b[l], c[l], d[l]).
    // Each result holds row l in its low half and row l + 4 in its high half.
    static void transpose4x8(f32x8& a, f32x8& b, f32x8& c, f32x8& d) {
        __m256 const abLo = _mm256_unpacklo_ps(a.v, b.v), abHi = _mm256_unpackhi_ps(a.v, b.v);
        __m256 const cdLo = _mm256_unpacklo_ps(c.v, d.v), cdHi = _mm256_unpackhi_ps(c.v, d.v);
        a.v = _mm256_shuffle_ps(abLo, cdLo, _MM_SHUFFLE(1, 0, 1, 0));
        b.v = _mm256_shuffle_ps(abLo, cdLo, _MM_SHUFFLE(3, 2, 3, 2));
        c.v = _mm256_shuffle_ps(abHi, cdHi, _MM_SHUFFLE(1, 0, 1, 0));
        d.v = _mm256_shuffle_ps(abHi, cdHi, _MM_SHUFFLE(3, 2, 3, 2));
    }
    // Rows of four from four vectors: p[4·l + j] = vector j, lane l.
    static void storeQuads(float* p, f32x8 a, f32x8 b, f32x8 c, f32x8 d) {
        transpose4x8(a, b, c, d);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(a.v, b.v, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(c.v, d.v, 0x20));
        _mm256_storeu_ps(p + 16, _mm256_permute2f128_ps(a.v, b.v, 0x31));
        _mm256_storeu_ps(p + 24, _mm256_permute2f128_ps(c.v, d.v, 0x31));
    }
    // Rows of eight from eight vectors: p[8·l + j] = vector j, lane l. The
    // vectors come by value so they can stay in registers.
    static void storeOctets(float* p, f32x8 a, f32x8 b, f32x8 c, f32x8 d, f32x8 e, f32x8 f, f32x8 g, f32x8 h) {
        transpose4x8(a, b, c, d);
        transpose4x8(e, f, g, h);
        storeRowPair(p, a, e, 0);
        storeRowPair(p, b, f, 1);
        storeRowPair(p, c, g, 2);
        storeRowPair(p, d, h, 3);
    }
    // Rows l and l + 4 of eight from the transposed halves lo (values 0-3)
    // and hi (values 4-7).
    static void storeRowPair(float* p, f32x8 lo, f32x8 hi, int l) {
        _mm256_storeu_ps(p + 8 * l, _mm256_permute2f128_ps(lo.v, hi.v, 0x20));
        _mm256_storeu_ps(p + 8 * (l + 4), _mm256_permute2f128_ps(lo.v, hi.v, 0x31));
    }
    static f32x8 reverse(f32x8 x) {
        return {_mm256_permutevar8x32_ps(x.v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0))};
    }
    static f32x8 broadcast(float x) { return {_mm256_set1_ps(x)}; }
    static f32x8 zero() { return {_mm256_setzero_ps()}; }
};

inline f32x8 operator+(f32x8 a, f32x8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline f32x8 operator-(f32x8 a, f32x8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline f32x8 operator*(f32x8 a, f32x8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline f32x8 operator-(f32x8 a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
inline f32x8 mulAdd(f32x8 acc, f32x8 a, f32x8 b) { return {_mm256_fmadd_ps(a.v, b.v, acc.v)}; }
inline f32x8 mulSub(f32x8 acc, f32x8 a, f32x8 b) { return {_mm256_fnmadd_ps(a.v, b.v, acc.v)}; }

} // namespace avx2
} // namespace zr::simd::native
