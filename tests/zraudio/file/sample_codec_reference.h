/*
 * Converts audio between interleaved sample bytes and planar float channels, at most two of them
 * on the float side. Each direction has one entry point, which checks the format, derives sample
 * and frame sizes, and turns the runtime format into a Stored value. That value selects a template
 * instantiation through pickFor, so the format is decided once per call and not per sample. Stereo
 * to stereo runs in a single pass; other layouts run one strided pass per channel. No state is
 * kept between calls.
 */
#pragma once

// The sample codecs as they were before their loops were vectorised: scalar,
// one sample at a time. Kept only as the reference the tests compare the
// library's codecs with, byte for byte.

#include "zradevice/buffer_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zr::test::reference {

namespace {

constexpr float kFloatLimit = 1000.0f;

// Integers are stored low byte first. One-byte samples are unsigned with 128 as the zero point, so
// 0x00 reads as -128 and 0xFF as 127; the wider ones are two's complement.
int32_t readInt(uint8_t const* p, uint32_t bytes) {
    switch (bytes) {
    case 1:
        return int32_t(p[0]) - 128;
    case 2:
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case 3:
        // The three bytes are placed in the top of the word so that the shift back down copies the
        // sign bit: 00 00 80 becomes 0x80000000 and then -8388608.
        return int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8;
    default:
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
}

// The divisor is the largest positive code, so that code decodes to full scale while the most
// negative one lands just below -1: in 8 bits, -128 / 127 is about -1.008. Nothing clamps it.
float integerScale(uint32_t bytes) {
    switch (bytes) {
    case 1:
        return 1.0f / 127.0f;
    case 2:
        return 1.0f / 32767.0f;
    case 3:
        return 1.0f / 8388607.0f;
    default:
        return float(1.0 / 2147483647.0);
    }
}

double integerMax(uint32_t bytes) {
    return bytes == 1 ? 127.0 : bytes == 2 ? 32767.0 : bytes == 3 ? 8388607.0 : 2147483647.0;
}

// NaN gives 0, values beyond +-1 the extreme codes; the nearest code is
// found by adding +-0.5 and truncating toward zero. Written without branches
// so the per-sample loops vectorise.
int64_t quantize(float value, uint32_t bytes) {
    // NaN has to be replaced before the clamp, since its comparisons are all false and it would
    // pass through min and max into the integer conversion.
    float const clamped = value != value ? 0.0f : std::min(std::max(value, -1.0f), 1.0f);
    double const scaled = double(clamped) * integerMax(bytes);
    // In 16 bits, a scaled 1.6 becomes 2.1 and gives 2, and -1.6 becomes -2.1 and gives -2. The
    // range is symmetric: -1.0 gives -32767, so -32768 is never produced.
    return int64_t(scaled + std::copysign(0.5, scaled));
}

void writeInt(uint8_t* p, int64_t code, uint32_t bytes) {
    uint32_t const bits = uint32_t(code);
    if (bytes == 1) {
        // Flipping the top bit adds the 128 offset modulo 256: -127 is 0x81 in its low byte and is
        // stored as 0x01.
        p[0] = uint8_t(bits ^ 0x80u);
        return;
    }
    for (uint32_t b = 0; b < bytes; ++b)
        p[b] = uint8_t(bits >> (8 * b));
}

// Limits float output to +-1000, infinities included. NaN is handled first because clamp would
// return it unchanged.
float sanitize(double value) {
    if (std::isnan(value)) return 0.0f;
    return float(std::clamp(value, double(-kFloatLimit), double(kFloatLimit)));
}

bool isIntegerSize(uint32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

namespace {

enum class Stored { U8, S16, S24, S32, F32, F64 };

template <Stored kind> float decodeOne(uint8_t const* in, float scale) {
    if constexpr (kind == Stored::F64) {
        double value;
        // Copied bytewise because a sample may start at any address; the float forms keep their
        // value as stored, with no clamp or NaN check, and ignore scale.
        std::memcpy(&value, in, 8);
        return float(value);
    } else if constexpr (kind == Stored::F32) {
        float value;
        std::memcpy(&value, in, 4);
        return value;
    } else {
        constexpr uint32_t bytes = kind == Stored::U8    ? 1
                                   : kind == Stored::S16 ? 2
                                   : kind == Stored::S24 ? 3
                                                         : 4;
        return float(readInt(in, bytes)) * scale;
    }
}

// One loop per stored form, so the per-sample work has no format branches.
template <Stored kind>
void decodeChannel(float* __restrict out, uint8_t const* __restrict in, uint32_t frames, size_t frameBytes,
                   float scale) {
    for (uint32_t i = 0; i < frames; ++i, in += frameBytes)
        out[i] = decodeOne<kind>(in, scale);
}

// Stereo files into stereo views, the common case, in one pass.
// The sample size is a constant here, so the loop vectorises; the pointers
// never overlap, which the compiler is told.
template <Stored kind>
void decodeStereo(float* __restrict left, float* __restrict right, uint8_t const* __restrict in, uint32_t frames,
                  size_t, float scale) {
    // The size comes from kind; the unnamed size_t parameter only keeps the signature equal to
    // StereoDecoder.
    constexpr size_t bytes = kind == Stored::U8    ? 1
                             : kind == Stored::S16 ? 2
                             : kind == Stored::S24 ? 3
                             : kind == Stored::F64 ? 8
                                                   : 4;
    for (uint32_t i = 0; i < frames; ++i) {
        left[i] = decodeOne<kind>(in + 2 * bytes * i, scale);
        right[i] = decodeOne<kind>(in + 2 * bytes * i + bytes, scale);
    }
}

using ChannelDecoder = void (*)(float*, uint8_t const*, uint32_t, size_t, float);
using StereoDecoder = void (*)(float*, float*, uint8_t const*, uint32_t, size_t, float);

// Unlisted sizes fall through to F32 or S32, so callers must have settled the sample size first.
Stored storedForm(uint32_t sampleBytes, bool isFloat) {
    if (isFloat) return sampleBytes == 8 ? Stored::F64 : Stored::F32;
    return sampleBytes == 1   ? Stored::U8
           : sampleBytes == 2 ? Stored::S16
           : sampleBytes == 3 ? Stored::S24
                              : Stored::S32;
}

// The return type is deduced once, so a Pick's get() must return the same pointer type for every
// form.
template <template <Stored> class Pick> auto pickFor(Stored form) {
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

// A struct around the function, because a template template parameter accepts class templates but
// not function templates.
template <Stored kind> struct PickChannel {
    static ChannelDecoder get() { return decodeChannel<kind>; }
};
template <Stored kind> struct PickStereo {
    static StereoDecoder get() { return decodeStereo<kind>; }
};

} // namespace

// data must hold numFrames * numChannels samples. With no channels on either side dest is left
// untouched.
inline void deinterleaveDecode(BufferView<float>& dest, uint8_t const* data, uint32_t numChannels,
                                       uint32_t bitsPerSample, bool isFloat) {
    if (numChannels == 0 || dest.numChannels == 0) return;
    if (!isFloat && !isIntegerSize(bitsPerSample)) {
        dest.zeroFrom(0);
        return;
    }
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    size_t const frameBytes = size_t(sampleBytes) * numChannels;
    // For 64-bit float this takes the default branch, which is harmless as the float decoders
    // ignore the value.
    float const scale = integerScale(sampleBytes);
    Stored const form = storedForm(sampleBytes, isFloat);
    // decodeStereo writes through both pointers unchecked, so a view lacking either one takes the
    // loop below.
    if (numChannels == 2 && dest.numChannels == 2 && dest.channels[0] && dest.channels[1]) {
        pickFor<PickStereo>(form)(dest.channels[0], dest.channels[1], data, dest.numFrames, sampleBytes,
                                  scale);
        return;
    }
    ChannelDecoder const decode = pickFor<PickChannel>(form);
    for (uint32_t c = 0; c < dest.numChannels && c < 2; ++c) {
        if (dest.channels[c] == nullptr) continue;
        // The index stops at the file's last channel: a mono file gives offset 0 for both c = 0
        // and c = 1, so both view channels get the same samples.
        uint8_t const* in = data + size_t(std::min(c, numChannels - 1)) * sampleBytes;
        decode(dest.channels[c], in, dest.numFrames, frameBytes, scale);
    }
}

namespace {

template <Stored kind> void encodeOne(uint8_t* out, float value) {
    if constexpr (kind == Stored::F64) {
        double const stored = double(sanitize(value));
        std::memcpy(out, &stored, 8);
    } else if constexpr (kind == Stored::F32) {
        float const stored = sanitize(value);
        std::memcpy(out, &stored, 4);
    } else {
        constexpr uint32_t bytes = kind == Stored::U8    ? 1
                                   : kind == Stored::S16 ? 2
                                   : kind == Stored::S24 ? 3
                                                         : 4;
        writeInt(out, quantize(value, bytes), bytes);
    }
}

// One output channel, strided through the interleaved frames; a missing
// source channel is written as silence.
template <Stored kind> void encodeChannel(uint8_t* out, float const* in, uint32_t frames, size_t frameBytes) {
    // Silence also goes through encodeOne, so it gets the form's own zero: 0x80 in 8 bits, zero
    // bytes in the others.
    for (uint32_t i = 0; i < frames; ++i, out += frameBytes)
        encodeOne<kind>(out, in ? in[i] : 0.0f);
}

// Both channels of a stereo file in one pass over the frames.
template <Stored kind>
void encodeStereo(uint8_t* __restrict out, float const* __restrict left, float const* __restrict right,
                  uint32_t frames, size_t sampleBytes) {
    for (uint32_t i = 0; i < frames; ++i, out += 2 * sampleBytes) {
        encodeOne<kind>(out, left[i]);
        encodeOne<kind>(out + sampleBytes, right[i]);
    }
}

template <Stored kind> struct PickEncoder {
    static void (*get())(uint8_t*, float const*, uint32_t, size_t) { return encodeChannel<kind>; }
};
template <Stored kind> struct PickStereoEncoder {
    // The last argument here is the size of one sample, whereas encodeChannel takes that of a
    // whole frame.
    static void (*get())(uint8_t*, float const*, float const*, uint32_t, size_t) { return encodeStereo<kind>; }
};

} // namespace

// dest must have room for numFrames * numChannels samples. An unsupported integer size returns
// with dest unwritten, unlike the decoder.
inline void interleaveEncode(BufferView<float const> const& src, uint8_t* dest, uint32_t numChannels,
                                     uint32_t bitsPerSample, bool isFloat) {
    if (!isFloat && !isIntegerSize(bitsPerSample)) return;
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    size_t const frameBytes = size_t(sampleBytes) * numChannels;
    Stored const form = storedForm(sampleBytes, isFloat);
    // Only the first two source channels are ever used, so a wider view can take this path too.
    if (numChannels == 2 && src.numChannels >= 2 && src.channels[0] && src.channels[1]) {
        pickFor<PickStereoEncoder>(form)(dest, src.channels[0], src.channels[1], src.numFrames, sampleBytes);
        return;
    }
    auto const encode = pickFor<PickEncoder>(form);
    // A view with fewer channels than the file leaves the rest silent.
    for (uint32_t c = 0; c < numChannels; ++c) {
        float const* in = c < src.numChannels && c < 2 ? src.channels[c] : nullptr;
        encode(dest + size_t(c) * sampleBytes, in, src.numFrames, frameBytes);
    }
}


} // namespace zr::test::reference
