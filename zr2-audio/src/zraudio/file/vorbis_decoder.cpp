#include "zraudio/file/vorbis_decoder.h"

#include <algorithm>
#include <climits>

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

} // namespace

int64_t decodeVorbis(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                     double& sampleRate) {
    out.clear();
    numChannels = 0;
    sampleRate = 0.0;
    if (data == nullptr || size == 0 || size > size_t(INT_MAX)) return 0;
    std::vector<char> arena;
    stb_vorbis* vorbis = nullptr;
    for (size_t bytes = kFirstArenaBytes; vorbis == nullptr && bytes <= kMaxArenaBytes; bytes *= 2) {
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
