#include "zraudio/file/sample_codec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zr {

// WAV stores little-endian words; the codecs copy whole words between memory
// and the file's bytes, which is only right on a little-endian processor.
static_assert(std::endian::native == std::endian::little, "the sample codecs assume a little-endian processor");

namespace {

constexpr float kFloatLimit = 1000.0f;
// Frames converted per step through the stack buffers below: small enough for
// the audio thread's stack, large enough that the loops run long.
constexpr uint32_t kBlockFrames = 256;

enum class Stored { U8, S16, S24, S32, F32, F64 };

template <Stored kind>
constexpr bool kIsFloat = kind == Stored::F32 || kind == Stored::F64;

template <Stored kind>
constexpr uint32_t kBytes = kind == Stored::U8    ? 1
                            : kind == Stored::S16 ? 2
                            : kind == Stored::S24 ? 3
                            : kind == Stored::F64 ? 8
                                                  : 4;

// The largest code of an integer form; codes read back are scaled by its
// inverse, so the most negative code reads slightly below -1.
template <Stored kind>
constexpr double kCodeMax = kind == Stored::U8    ? 127.0
                            : kind == Stored::S16 ? 32767.0
                            : kind == Stored::S24 ? 8388607.0
                                                  : 2147483647.0;

template <Stored kind>
constexpr float kDecodeScale = kind == Stored::S32 ? float(1.0 / kCodeMax<kind>) : 1.0f / float(kCodeMax<kind>);

// What one sample is between the arithmetic and the byte copies: an integer
// code, or the float to store.
template <Stored kind>
using Code = std::conditional_t<kIsFloat<kind>, float, int32_t>;

// The word a sample occupies in the file (24-bit codes are written from an
// int32 of which the low three bytes count).
template <Stored kind>
using Word = std::conditional_t<
    kind == Stored::U8, uint8_t,
    std::conditional_t<kind == Stored::S16, int16_t,
                       std::conditional_t<kind == Stored::F32, float,
                                          std::conditional_t<kind == Stored::F64, double, int32_t>>>>;

// On x86_64 the conversion loops are also built for AVX2 (twice the lanes),
// picked at load time where the processor has it; the arithmetic is the same
// IEEE operations either way (no fused steps), so are the bytes. Not under
// ThreadSanitizer: the load-time choice runs before its runtime is ready.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define ZR_CODEC_WIDE_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define ZR_CODEC_WIDE_CLONES
#endif

// Values beyond the limits to the limits, NaN to 0. The clamp is done for
// every value and NaN replaced afterwards: an ordered comparison may trap on
// NaN, so the compiler will not run (and vectorise) a clamp that only runs for
// non-NaN values.
ZR_CODEC_WIDE_CLONES
void clampFloats(float const* __restrict in, float* __restrict out, uint32_t count, float limit) {
    for (size_t i = 0; i < count; ++i) {
        float const v = in[i];
        float const clamped = std::min(std::max(v, -limit), limit);
        out[i] = v != v ? 0.0f : clamped;
    }
}

// Clamped values to integer codes of the largest code `top`.
ZR_CODEC_WIDE_CLONES
void quantizeClamped(float const* __restrict in, int32_t* __restrict out, uint32_t count, double top) {
    for (size_t i = 0; i < count; ++i) {
        double const scaled = double(in[i]) * top;
        out[i] = int32_t(scaled + std::copysign(0.5, scaled));
    }
}

// Floats to codes, count <= kBlockFrames, in loops that vectorise. Integers:
// the clamped value's nearest code is found by adding +-0.5 in double and
// truncating, the rounding these files have always had. Floats are stored
// clamped to +-1000.
template <Stored kind>
void toCodes(float const* __restrict in, Code<kind>* __restrict out, uint32_t count) {
    if constexpr (kIsFloat<kind>) {
        clampFloats(in, out, count, kFloatLimit);
    } else {
        // Two loops: with the clamp and the conversion in one, GCC 12 leaves
        // the loop scalar.
        float clamped[kBlockFrames];
        clampFloats(in, clamped, count, 1.0f);
        quantizeClamped(clamped, out, count, kCodeMax<kind>);
    }
}

template <Stored kind>
Word<kind> toWord(Code<kind> code) {
    if constexpr (kind == Stored::U8) return uint8_t(uint32_t(code) ^ 0x80u);
    else return Word<kind>(code);
}

// A word read or written in place in the file's bytes: any alignment, and
// allowed to alias them, so the stereo loops work on the bytes directly.
// (The attributes only hold on a named type, hence one per word type.)
template <class T>
struct InPlaceWord;
template <>
struct InPlaceWord<uint8_t> {
    typedef uint8_t __attribute__((may_alias, aligned(1))) type;
};
template <>
struct InPlaceWord<int16_t> {
    typedef int16_t __attribute__((may_alias, aligned(1))) type;
};
template <>
struct InPlaceWord<int32_t> {
    typedef int32_t __attribute__((may_alias, aligned(1))) type;
};
template <>
struct InPlaceWord<float> {
    typedef float __attribute__((may_alias, aligned(1))) type;
};
template <>
struct InPlaceWord<double> {
    typedef double __attribute__((may_alias, aligned(1))) type;
};
template <class T>
using InPlace = typename InPlaceWord<T>::type;

template <Stored kind>
void putWord(uint8_t* out, Word<kind> word) {
    std::memcpy(out, &word, kBytes<kind>);
}

// 24-bit codes as whole 4-byte stores, each next one overwriting the spare
// top byte of the last; the final code takes exactly three bytes.
void putPacked24Scalar(uint8_t* __restrict out, int32_t const* __restrict codes, size_t count) {
    if (count == 0) return;
    for (size_t i = 0; i + 1 < count; ++i) std::memcpy(out + 3 * i, &codes[i], 4);
    std::memcpy(out + 3 * (count - 1), &codes[count - 1], 3);
}

#if defined(__SSE2__)
// Four 24-bit codes, the low three bytes of each lane, moved together into
// the low 12 bytes (the top four are zero): one store instead of four.
__m128i packFour24(__m128i codes) {
    __m128i const bytes = _mm_and_si128(codes, _mm_set1_epi32(0x00FFFFFF));
    // Each 64-bit half: its upper code shifted down against its lower one.
    __m128i const lowerCodes = _mm_set_epi32(0, -1, 0, -1);
    __m128i const pairs = _mm_or_si128(_mm_and_si128(bytes, lowerCodes),
                                       _mm_srli_epi64(_mm_andnot_si128(lowerCodes, bytes), 8));
    // The upper pair's six bytes moved down against the lower pair's.
    return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}

void storeFour24(uint8_t* out, __m128i codes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packFour24(codes));
}

__m128i loadFour(int32_t const* codes) { return _mm_loadu_si128(reinterpret_cast<__m128i const*>(codes)); }
#endif

// Consecutive 24-bit codes. With SSE2, 16-byte stores that write 12 bytes
// each, the next store covering the spare four; the codes no next store
// follows go through the scalar packer, so nothing lands past the last code.
void putPacked24(uint8_t* __restrict out, int32_t const* __restrict codes, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 6 <= count; i += 4) storeFour24(out + 3 * i, loadFour(codes + i));
#endif
    putPacked24Scalar(out + 3 * i, codes + i, count - i);
}

// The same for two channels of codes, interleaved on the way.
void putStereo24(uint8_t* __restrict out, int32_t const* __restrict left, int32_t const* __restrict right,
                 size_t frames) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 5 <= frames; i += 4) {
        __m128i const l = loadFour(left + i), r = loadFour(right + i);
        storeFour24(out + 6 * i, _mm_unpacklo_epi32(l, r));
        storeFour24(out + 6 * i + 12, _mm_unpackhi_epi32(l, r));
    }
#endif
    for (; i < frames; i += 4) {
        size_t const n = std::min<size_t>(4, frames - i);
        int32_t both[8] = {};
        for (size_t k = 0; k < n; ++k) {
            both[2 * k] = left[i + k];
            both[2 * k + 1] = right[i + k];
        }
        putPacked24Scalar(out + 6 * i, both, 2 * n);
    }
}

// The codes of two channels, interleaved into consecutive stereo frames.
template <Stored kind>
void putStereo(uint8_t* __restrict out, Code<kind> const* __restrict left, Code<kind> const* __restrict right,
               uint32_t count) {
    if constexpr (kind == Stored::S24) {
        putStereo24(out, left, right, count);
    } else {
        auto* const words = reinterpret_cast<InPlace<Word<kind>>*>(out);
        for (size_t i = 0; i < count; ++i) {
            words[2 * i] = toWord<kind>(left[i]);
            words[2 * i + 1] = toWord<kind>(right[i]);
        }
    }
}

// The codes of one channel, strided through the interleaved frames.
template <Stored kind>
void putStrided(uint8_t* out, Code<kind> const* codes, uint32_t count, size_t frameBytes) {
    if (frameBytes == kBytes<kind>) {
        // Mono: consecutive words, in a loop that vectorises.
        if constexpr (kind == Stored::S24) {
            putPacked24(out, codes, count);
        } else {
            auto* const words = reinterpret_cast<InPlace<Word<kind>>*>(out);
            for (size_t i = 0; i < count; ++i) words[i] = toWord<kind>(codes[i]);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i, out += frameBytes) {
        if constexpr (kind == Stored::S24) std::memcpy(out, &codes[i], 3);
        else putWord<kind>(out, toWord<kind>(codes[i]));
    }
}

// Both channels of a stereo file, block by block.
template <Stored kind>
void encodeStereoBlocks(uint8_t* out, float const* left, float const* right, uint32_t frames) {
    Code<kind> codesLeft[kBlockFrames], codesRight[kBlockFrames];
    for (uint32_t start = 0; start < frames; start += kBlockFrames) {
        uint32_t const count = std::min(kBlockFrames, frames - start);
        toCodes<kind>(left + start, codesLeft, count);
        toCodes<kind>(right + start, codesRight, count);
        putStereo<kind>(out + size_t(start) * 2 * kBytes<kind>, codesLeft, codesRight, count);
    }
}

#if defined(__x86_64__)
// The steps of the block loops above for eight values at once, in one pass
// with no stores in between, as the same IEEE operations: the clamp of
// clampFloats (a maximum and a minimum that keep the value unless it lies
// beyond a limit, NaN to +0 afterwards) and the rounding of quantizeClamped
// (exact product in double, +-0.5 with the product's sign, truncation).
[[gnu::target("avx2")]] __m256 clampEight(__m256 v, float limit) {
    __m256 const clamped = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-limit)), _mm256_set1_ps(limit));
    return _mm256_and_ps(clamped, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
}

[[gnu::target("avx2")]] __m128i quantizeFour(__m128 clamped, double top) {
    __m256d const scaled = _mm256_mul_pd(_mm256_cvtps_pd(clamped), _mm256_set1_pd(top));
    __m256d const half = _mm256_or_pd(_mm256_and_pd(scaled, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
    return _mm256_cvttpd_epi32(_mm256_add_pd(scaled, half));
}

// Eight clamped values to 16-bit codes; they lie within +-32767, so the
// saturating pack only narrows.
[[gnu::target("avx2")]] __m128i sixteenBitCodes(__m256 v) {
    __m256 const clamped = clampEight(v, 1.0f);
    return _mm_packs_epi32(quantizeFour(_mm256_castps256_ps128(clamped), kCodeMax<Stored::S16>),
                           quantizeFour(_mm256_extractf128_ps(clamped, 1), kCodeMax<Stored::S16>));
}

// Stereo 16-bit, 24-bit and float files eight frames a step; the frames
// after the last whole step through the block loops. The 24-bit step's last
// 16-byte store reaches four bytes into the next frame, hence one more frame
// of room.
template <Stored kind>
[[gnu::target("avx2")]] void encodeStereoAvx2(uint8_t* out, float const* left, float const* right,
                                              uint32_t frames) {
    constexpr size_t kRoom = kind == Stored::S24 ? 9 : 8;
    size_t i = 0;
    for (; i + kRoom <= frames; i += 8) {
        __m256 const l = _mm256_loadu_ps(left + i), r = _mm256_loadu_ps(right + i);
        if constexpr (kind == Stored::S24) {
            constexpr double top = kCodeMax<Stored::S24>;
            __m256 const cl = clampEight(l, 1.0f), cr = clampEight(r, 1.0f);
            __m128i const l0 = quantizeFour(_mm256_castps256_ps128(cl), top);
            __m128i const l1 = quantizeFour(_mm256_extractf128_ps(cl, 1), top);
            __m128i const r0 = quantizeFour(_mm256_castps256_ps128(cr), top);
            __m128i const r1 = quantizeFour(_mm256_extractf128_ps(cr, 1), top);
            uint8_t* const frame = out + 6 * i;
            storeFour24(frame, _mm_unpacklo_epi32(l0, r0));
            storeFour24(frame + 12, _mm_unpackhi_epi32(l0, r0));
            storeFour24(frame + 24, _mm_unpacklo_epi32(l1, r1));
            storeFour24(frame + 36, _mm_unpackhi_epi32(l1, r1));
        } else if constexpr (kind == Stored::S16) {
            __m128i const codesL = sixteenBitCodes(l), codesR = sixteenBitCodes(r);
            auto* const words = reinterpret_cast<__m128i_u*>(out + 4 * i);
            _mm_storeu_si128(words, _mm_unpacklo_epi16(codesL, codesR));
            _mm_storeu_si128(words + 1, _mm_unpackhi_epi16(codesL, codesR));
        } else {
            __m256 const cl = clampEight(l, kFloatLimit), cr = clampEight(r, kFloatLimit);
            // Frames 0, 1, 4, 5 and 2, 3, 6, 7: the halves are stored apart.
            __m256 const first = _mm256_unpacklo_ps(cl, cr), second = _mm256_unpackhi_ps(cl, cr);
            auto* const words = reinterpret_cast<float*>(out + 8 * i);
            _mm_storeu_ps(words, _mm256_castps256_ps128(first));
            _mm_storeu_ps(words + 4, _mm256_castps256_ps128(second));
            _mm_storeu_ps(words + 8, _mm256_extractf128_ps(first, 1));
            _mm_storeu_ps(words + 12, _mm256_extractf128_ps(second, 1));
        }
    }
    encodeStereoBlocks<kind>(out + i * 2 * kBytes<kind>, left + i, right + i, uint32_t(frames - i));
}
#endif

template <Stored kind>
void encodeStereo(uint8_t* out, float const* left, float const* right, uint32_t frames, size_t) {
#if defined(__x86_64__)
    if constexpr (kind == Stored::S16 || kind == Stored::S24 || kind == Stored::F32) {
        if (__builtin_cpu_supports("avx2")) return encodeStereoAvx2<kind>(out, left, right, frames);
    }
#endif
    encodeStereoBlocks<kind>(out, left, right, frames);
}

// One output channel of any layout; a missing source channel is written as
// silence (the code of 0).
template <Stored kind>
void encodeChannel(uint8_t* out, float const* in, uint32_t frames, size_t frameBytes) {
    Code<kind> codes[kBlockFrames];
    if (in == nullptr) {
        float const zero = 0.0f;
        toCodes<kind>(&zero, codes, 1);
        std::fill(codes + 1, codes + kBlockFrames, codes[0]);
    }
    for (uint32_t start = 0; start < frames; start += kBlockFrames) {
        uint32_t const count = std::min(kBlockFrames, frames - start);
        if (in) toCodes<kind>(in + start, codes, count);
        putStrided<kind>(out + size_t(start) * frameBytes, codes, count, frameBytes);
    }
}

template <Stored kind>
float wordToFloat(Word<kind> word) {
    if constexpr (kind == Stored::F64) return float(word);
    else if constexpr (kind == Stored::F32) return word;
    else if constexpr (kind == Stored::U8) return float(int32_t(word) - 128) * kDecodeScale<kind>;
    else return float(word) * kDecodeScale<kind>;
}

// A 24-bit code from four bytes of which the top one belongs to the next
// sample, or from exactly three.
float decode24From4(uint8_t const* in) {
    uint32_t bits;
    std::memcpy(&bits, in, 4);
    return float(int32_t(bits << 8) >> 8) * kDecodeScale<Stored::S24>;
}

float decode24From3(uint8_t const* in) {
    uint32_t bits = 0;
    std::memcpy(&bits, in, 3);
    return float(int32_t(bits << 8) >> 8) * kDecodeScale<Stored::S24>;
}

// One channel, strided through the interleaved frames.
template <Stored kind>
void decodeChannel(float* __restrict out, uint8_t const* __restrict in, uint32_t frames, size_t frameBytes) {
    if constexpr (kind == Stored::S24) {
        if (frames == 0) return;
        // The last frame's sample may end the buffer: it is read by its three bytes.
        for (uint32_t i = 0; i + 1 < frames; ++i) out[i] = decode24From4(in + i * frameBytes);
        out[frames - 1] = decode24From3(in + size_t(frames - 1) * frameBytes);
    } else {
        for (uint32_t i = 0; i < frames; ++i, in += frameBytes) {
            Word<kind> word;
            std::memcpy(&word, in, sizeof word);
            out[i] = wordToFloat<kind>(word);
        }
    }
}

// Stored stereo floats into two channels: the common case of float files.
void deinterleaveFloatsFrom(float* __restrict left, float* __restrict right, uint8_t const* __restrict in,
                            size_t start, size_t frames) {
    auto const* const words = reinterpret_cast<InPlace<float> const*>(in);
    for (size_t i = start; i < frames; ++i) {
        left[i] = words[2 * i];
        right[i] = words[2 * i + 1];
    }
}

#if defined(__x86_64__)
// Eight frames a step with two in-lane shuffles: each 256-bit input is put
// together from two 128-bit loads eight floats apart, so the even and odd
// floats of both halves come out in order without a lane-crossing permute
// (the compiler's own version spends four of those per step). The first
// frames go one by one until the left channel's stores are aligned: a
// 32-byte store that crosses a cache line costs two, which made the pass a
// fifth slower for buffers that malloc placed 16 bytes off.
[[gnu::target("avx2")]] void deinterleaveFloatsAvx2(float* __restrict left, float* __restrict right,
                                                    uint8_t const* __restrict in, uint32_t frames) {
    auto const* const words = reinterpret_cast<float const*>(in);
    size_t const misaligned = reinterpret_cast<uintptr_t>(left) % 32;
    size_t const lead = misaligned % sizeof(float) ? 0 : std::min<size_t>(frames, (32 - misaligned) % 32 / sizeof(float));
    deinterleaveFloatsFrom(left, right, in, 0, lead);
    size_t i = lead;
    for (; i + 8 <= frames; i += 8) {
        float const* const p = words + 2 * i;
        __m256 const first = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
        __m256 const second =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
        _mm256_storeu_ps(left + i, _mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm256_storeu_ps(right + i, _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    deinterleaveFloatsFrom(left, right, in, i, frames);
}
#endif

void deinterleaveFloats(float* __restrict left, float* __restrict right, uint8_t const* __restrict in,
                        uint32_t frames) {
#if defined(__x86_64__)
    // A test of a word the runtime filled in at load time: no lock, no call.
    if (__builtin_cpu_supports("avx2")) return deinterleaveFloatsAvx2(left, right, in, frames);
#endif
    deinterleaveFloatsFrom(left, right, in, 0, frames);
}

// Stereo files into stereo views in one de-interleaving pass, which
// vectorises.
template <Stored kind>
void decodeStereo(float* __restrict left, float* __restrict right, uint8_t const* __restrict in, uint32_t frames,
                  size_t frameBytes) {
    if constexpr (kind == Stored::S24) {
        decodeChannel<kind>(left, in, frames, frameBytes);
        decodeChannel<kind>(right, in + kBytes<kind>, frames, frameBytes);
    } else if constexpr (kind == Stored::F32) {
        deinterleaveFloats(left, right, in, frames);
    } else {
        auto const* const words = reinterpret_cast<InPlace<Word<kind>> const*>(in);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = wordToFloat<kind>(words[2 * i]);
            right[i] = wordToFloat<kind>(words[2 * i + 1]);
        }
    }
}

using ChannelDecoder = void (*)(float*, uint8_t const*, uint32_t, size_t);
using StereoDecoder = void (*)(float*, float*, uint8_t const*, uint32_t, size_t);
using ChannelEncoder = void (*)(uint8_t*, float const*, uint32_t, size_t);
using StereoEncoder = void (*)(uint8_t*, float const*, float const*, uint32_t, size_t);

Stored storedForm(uint32_t sampleBytes, bool isFloat) {
    if (isFloat) return sampleBytes == 8 ? Stored::F64 : Stored::F32;
    return sampleBytes == 1   ? Stored::U8
           : sampleBytes == 2 ? Stored::S16
           : sampleBytes == 3 ? Stored::S24
                              : Stored::S32;
}

template <template <Stored> class Pick>
auto pickFor(Stored form) {
    switch (form) {
    case Stored::U8:
        return Pick<Stored::U8>::get();
    case Stored::S16:
        return Pick<Stored::S16>::get();
    case Stored::S24:
        return Pick<Stored::S24>::get();
    case Stored::S32:
        return Pick<Stored::S32>::get();
    case Stored::F32:
        return Pick<Stored::F32>::get();
    default:
        return Pick<Stored::F64>::get();
    }
}

template <Stored kind>
struct PickChannel {
    static ChannelDecoder get() { return decodeChannel<kind>; }
};
template <Stored kind>
struct PickStereo {
    static StereoDecoder get() { return decodeStereo<kind>; }
};
template <Stored kind>
struct PickEncoder {
    static ChannelEncoder get() { return encodeChannel<kind>; }
};
template <Stored kind>
struct PickStereoEncoder {
    static StereoEncoder get() { return encodeStereo<kind>; }
};

bool isIntegerSize(uint32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

} // namespace

void SampleDecoder::deinterleaveDecode(BufferView<float>& dest, uint8_t const* data, uint32_t numChannels,
                                       uint32_t bitsPerSample, bool isFloat) {
    if (numChannels == 0 || dest.numChannels == 0) return;
    if (!isFloat && !isIntegerSize(bitsPerSample)) {
        dest.zeroFrom(0);
        return;
    }
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    size_t const frameBytes = size_t(sampleBytes) * numChannels;
    Stored const form = storedForm(sampleBytes, isFloat);
    if (numChannels == 2 && dest.numChannels == 2 && dest.channels[0] && dest.channels[1]) {
        pickFor<PickStereo>(form)(dest.channels[0], dest.channels[1], data, dest.numFrames, frameBytes);
        return;
    }
    ChannelDecoder const decode = pickFor<PickChannel>(form);
    for (uint32_t c = 0; c < dest.numChannels && c < 2; ++c) {
        if (dest.channels[c] == nullptr) continue;
        uint8_t const* in = data + size_t(std::min(c, numChannels - 1)) * sampleBytes;
        decode(dest.channels[c], in, dest.numFrames, frameBytes);
    }
}

template <typename T>
void SampleEncoder::interleaveEncode(BufferView<T const> const& src, uint8_t* dest, uint32_t numChannels,
                                     uint32_t bitsPerSample, bool isFloat) {
    if (!isFloat && !isIntegerSize(bitsPerSample)) return;
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    size_t const frameBytes = size_t(sampleBytes) * numChannels;
    Stored const form = storedForm(sampleBytes, isFloat);
    if (numChannels == 2 && src.numChannels >= 2 && src.channels[0] && src.channels[1]) {
        pickFor<PickStereoEncoder>(form)(dest, src.channels[0], src.channels[1], src.numFrames, frameBytes);
        return;
    }
    ChannelEncoder const encode = pickFor<PickEncoder>(form);
    // A view with fewer channels than the file leaves the rest silent.
    for (uint32_t c = 0; c < numChannels; ++c) {
        float const* in = c < src.numChannels && c < 2 ? src.channels[c] : nullptr;
        encode(dest + size_t(c) * sampleBytes, in, src.numFrames, frameBytes);
    }
}

template void SampleEncoder::interleaveEncode<float>(BufferView<float const> const&, uint8_t*, uint32_t,
                                                     uint32_t, bool);

} // namespace zr
