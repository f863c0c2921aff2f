/*
 * Runs the SHA-256 rounds over 64-byte blocks, either in plain integer code or with the x86 SHA
 * instructions. The dispatcher at the end asks a cached processor check which one to use, and both
 * give the same state words. Blocks are chained: each one starts from the state the previous one
 * left, so they cannot be reordered or processed in parallel. On other targets the hardware entry
 * point forwards to the portable code.
 */
#include "qk/hash/sha256_blocks.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace qk::sha256blocks {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline uint32_t loadBigEndian32(unsigned char const* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void compressOnePortable(uint32_t state[8], unsigned char const* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = loadBigEndian32(block + 4 * i);
    // The schedule grows from words 16, 15, 7 and 2 places back; w[16], for example, mixes w[0],
    // w[1], w[9] and w[14]. Sums wrap modulo 2^32, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        uint32_t const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t const s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        uint32_t const choose = (e & f) ^ (~e & g);
        uint32_t const t1 = h + s1 + choose + kRound[i] + w[i];
        uint32_t const s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        uint32_t const majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t const t2 = s0 + majority;
        // The variables shift from h down to a, so each value is copied before it is overwritten;
        // d is read for e before it takes c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The working variables are added to the incoming state, not stored over it; this links the
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

void compressPortable(uint32_t state[8], unsigned char const* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i)
        compressOnePortable(state, blocks + 64 * i);
}

#if defined(__x86_64__)

bool hasHardware() {
    // The processor is queried on the first call only, and later calls read the stored answer. A
    // failed cpuid query counts as no support.
    static bool const available = [] {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
        bool const sha = (ebx >> 29) & 1;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
        // compressHardware also uses byte shuffles and alignments (SSSE3) and 16-bit blends
        // (SSE4.1), so the SHA bit alone is not enough.
        bool const ssse3 = (ecx >> 9) & 1;
        bool const sse41 = (ecx >> 19) & 1;
        return sha && ssse3 && sse41;
    }();
    return available;
}

namespace {

// Four rounds with the SHA extensions: the message words plus constants
// feed two sha256rnds2 steps (two rounds each).
#define QK_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

QK_SHA_TARGET inline void fourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int constIndex) {
    __m128i msg =
        _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<__m128i const*>(kRound + constIndex)));
    // Each sha256rnds2 returns the new ABEF, while the old ABEF becomes the new CDGH. The first
    // result therefore goes into cdgh and the second into abef, and after four rounds both names
    // are right again without a swap.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
    // The instruction reads only the low two words of msg, so the upper pair is moved down for
    // rounds three and four.
    msg = _mm_shuffle_epi32(msg, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
}

// The next four message words from the previous sixteen.
QK_SHA_TARGET inline __m128i nextWords(__m128i w0, __m128i w1, __m128i w2, __m128i w3) {
    // For a new word i, msg1 supplies word i-16 plus the small sigma of i-15, the alignr adds word
    // i-7, and msg2 adds the sigma of i-2. The last two words depend on the first two new ones,
    // which msg2 handles internally.
    __m128i t = _mm_sha256msg1_epu32(w0, w1);
    t = _mm_add_epi32(t, _mm_alignr_epi8(w3, w2, 4));
    return _mm_sha256msg2_epu32(t, w3);
}

} // namespace

QK_SHA_TARGET void compressHardware(uint32_t state[8], unsigned char const* blocks, size_t count) {
    // Reverses the bytes within each 32-bit lane, since message words are big-endian and the loads
    // are little-endian.
    __m128i const byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

    // The instructions keep the state as ABEF and CDGH.
    __m128i t = _mm_loadu_si128(reinterpret_cast<__m128i const*>(state));        // DCBA
    __m128i cdgh = _mm_loadu_si128(reinterpret_cast<__m128i const*>(state + 4)); // HGFE
    t = _mm_shuffle_epi32(t, 0xB1);                                              // CDAB
    cdgh = _mm_shuffle_epi32(cdgh, 0x1B);                                        // EFGH
    __m128i abef = _mm_alignr_epi8(t, cdgh, 8);                                  // ABEF
    cdgh = _mm_blend_epi16(cdgh, t, 0xF0);                                       // CDGH

    for (size_t b = 0; b < count; ++b) {
        unsigned char const* block = blocks + 64 * b;
        __m128i const abefSaved = abef;
        __m128i const cdghSaved = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] =
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(block + 16 * i)), byteSwap);
        for (int i = 0; i < 4; ++i)
            fourRounds(abef, cdgh, w[i], 4 * i);
        // w is a ring of four vectors holding the last sixteen words. At i = 5 the oldest is w[1];
        // it is read first and then replaced by the new words.
        for (int i = 4; i < 16; ++i) {
            __m128i const next = nextWords(w[i % 4], w[(i + 1) % 4], w[(i + 2) % 4], w[(i + 3) % 4]);
            w[i % 4] = next;
            fourRounds(abef, cdgh, next, 4 * i);
        }
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    // From here the names no longer fit: abef ends up with state words 0 to 3 and cdgh with 4 to
    // 7, in memory order.
    t = _mm_shuffle_epi32(abef, 0x1B);     // FEBA
    cdgh = _mm_shuffle_epi32(cdgh, 0xB1);  // DCHG
    abef = _mm_blend_epi16(t, cdgh, 0xF0); // DCBA
    cdgh = _mm_alignr_epi8(cdgh, t, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abef);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), cdgh);
}

#undef QK_SHA_TARGET

#else

bool hasHardware() {
    return false;
}

// Still gives the right result if called directly, despite hasHardware being false here.
void compressHardware(uint32_t state[8], unsigned char const* blocks, size_t count) {
    compressPortable(state, blocks, count);
}

#endif

void compress(uint32_t state[8], unsigned char const* blocks, size_t count) {
    if (hasHardware())
        compressHardware(state, blocks, count);
    else
        compressPortable(state, blocks, count);
}

} // namespace qk::sha256blocks
