#include "zraudio/file/vorbis_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

// The decoder is compiled into this file only, with static linkage and no
// stdio; its own code is not held to the project's warning set.
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace zr {

namespace {

constexpr int64_t kMaxValues = int64_t(1) << 27;
// The decoder works inside one arena of ours: its own allocations leak on
// some failure paths of damaged streams, an arena cannot. Grown on demand.
constexpr size_t kFirstArenaBytes = size_t(256) << 10;
constexpr size_t kMaxArenaBytes = size_t(64) << 20;
// Vorbis cannot expand one compressed byte into more than this many values
// in any real stream; a header claiming more is not believed.
constexpr int64_t kMaxValuesPerByte = 256;

constexpr size_t kOggPageHeaderBytes = 27;

uint32_t le32(uint8_t const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

size_t rounded8(uint64_t bytes) {
    return size_t((bytes + 7) & ~uint64_t(7));
}

// Collects the second packet of the stream (the comment header), which
// starts on the second page and may continue over later ones. False when the
// pages end before it does.
bool commentPacket(uint8_t const* data, size_t size, std::vector<uint8_t>& packet) {
    packet.clear();
    size_t at = 0;
    for (int page = 0;; ++page) {
        if (size - at < kOggPageHeaderBytes || std::memcmp(data + at, "OggS", 4) != 0) return false;
        size_t const segments = data[at + 26];
        if (size - at - kOggPageHeaderBytes < segments) return false;
        uint8_t const* lacing = data + at + kOggPageHeaderBytes;
        size_t payload = at + kOggPageHeaderBytes + segments;
        for (size_t s = 0; s < segments; ++s) {
            if (size - payload < lacing[s]) return false;
            if (page > 0) packet.insert(packet.end(), data + payload, data + payload + lacing[s]);
            payload += lacing[s];
            if (page > 0 && lacing[s] < 255) return true;
        }
        at = payload;
    }
}

// The decoder takes the vendor and comment lengths of the comment header on
// trust: a length beyond the packet makes it write outside its buffers, and
// a comment list it cannot allocate makes it crash while giving up. Answers
// the setup memory the comments take, or 0 when a length lies.
size_t commentSetupBytes(uint8_t const* data, size_t size) {
    std::vector<uint8_t> packet;
    if (!commentPacket(data, size, packet)) return 0;
    size_t at = 7; // packet type and "vorbis"
    auto const field = [&](uint32_t& value) {
        if (packet.size() < at || packet.size() - at < 4) return false;
        value = le32(packet.data() + at);
        at += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    if (!field(vendor) || packet.size() - at < vendor) return 0;
    at += vendor;
    if (!field(count) || count > (packet.size() - at) / 4) return 0;
    size_t bytes = rounded8(uint64_t(vendor) + 1) + rounded8(uint64_t(count) * sizeof(char*));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!field(length) || packet.size() - at < length) return 0;
        at += length;
        bytes += rounded8(uint64_t(length) + 1);
    }
    return bytes;
}

} // namespace

int64_t decodeVorbis(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                     double& sampleRate) {
    out.clear();
    numChannels = 0;
    sampleRate = 0.0;
    if (data == nullptr || size == 0 || size > size_t(INT_MAX)) return 0;
    // Every arena tried holds the comments, so that their allocation, the
    // one the decoder cannot recover from, never fails.
    size_t const commentBytes = commentSetupBytes(data, size);
    if (commentBytes == 0 || commentBytes > kMaxArenaBytes / 2) return 0;
    std::vector<char> arena;
    stb_vorbis* vorbis = nullptr;
    for (size_t bytes = std::max(kFirstArenaBytes, 2 * commentBytes); vorbis == nullptr && bytes <= kMaxArenaBytes;
         bytes *= 2) {
        arena.assign(bytes, 0);
        stb_vorbis_alloc alloc{arena.data(), int(arena.size())};
        int error = 0;
        vorbis = stb_vorbis_open_memory(data, int(size), &error, &alloc);
        if (vorbis == nullptr && error != VORBIS_outofmem) return 0;
    }
    if (vorbis == nullptr) return 0;
    stb_vorbis_info const info = stb_vorbis_get_info(vorbis);
    int64_t const length = stb_vorbis_stream_length_in_samples(vorbis);
    if (info.channels <= 0 || length == 0) {
        stb_vorbis_close(vorbis);
        return 0;
    }
    int64_t const channels = info.channels;
    int64_t const capacity = std::min({kMaxValues / channels, int64_t(size) * kMaxValuesPerByte, length});
    std::vector<float> decoded(size_t(capacity * channels));
    int64_t filled = 0;
    while (filled < int64_t(decoded.size())) {
        int64_t const room = std::min<int64_t>(int64_t(decoded.size()) - filled, INT_MAX);
        int const got = stb_vorbis_get_samples_float_interleaved(vorbis, int(channels),
                                                                 decoded.data() + filled, int(room));
        if (got <= 0) break;
        filled += int64_t(got) * channels;
    }
    stb_vorbis_close(vorbis);
    decoded.resize(size_t(filled));
    int64_t const frames = filled / channels;
    if (frames == 0) return 0;
    out = std::move(decoded);
    numChannels = uint32_t(channels);
    sampleRate = double(info.sample_rate);
    return frames;
}

} // namespace zr
