// Display values of a long stereo buffer at many zooms: the min/max pyramid
// (built once, then queried per zoom) against a plain per-column scan of
// the samples each column covers. Both sides produce one (min, max) per
// column of both channels for the same windows.

#include "common/ratio.h"
#include "zraudio/dsp/buffer_mips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kFrames = kRate * 600; // ten minutes
constexpr int kColumns = 1000;
constexpr int kZooms = 100;

struct Window {
    int start, length;
};

// Zoom 1 (the whole buffer) to zoom 10,000, log spaced, centred.
std::vector<Window> windows() {
    std::vector<Window> out;
    for (int z = 0; z < kZooms; ++z) {
        const double zoom = std::pow(10000.0, double(z) / (kZooms - 1));
        const int length = std::max(int(kFrames / zoom), kColumns);
        out.push_back({int(kFrames / 2) - length / 2, length});
    }
    return out;
}

void plainScan(const float* samples, Window w, std::vector<qk::RangeT<float>>& out) {
    out.resize(kColumns);
    const double perColumn = double(w.length) / kColumns;
    for (int c = 0; c < kColumns; ++c) {
        const int64_t first = w.start + int64_t(c * perColumn), end = w.start + int64_t((c + 1) * perColumn);
        const auto [lo, hi] = std::minmax_element(samples + first, samples + std::max(end, first + 1));
        out[size_t(c)] = {*lo, *hi};
    }
}

} // namespace

int main() {
    std::vector<float> left(kFrames), right(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) {
        left[i] = float(std::sin(i * 0.01) * std::sin(i * 1e-5));
        right[i] = float(std::cos(i * 0.013) * 0.5);
    }
    zr::BufferView<float const> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = kFrames;
    const std::vector<Window> zooms = windows();
    std::vector<qk::RangeT<float>> out[2];
    float sink = 0.0f;

    double ours = 0.0, peer = 0.0, build = 1e30, query = 1e30;
    bench::alternateBest(
        3,
        [&] {
            zr::BufferMips mips(16);
            build = std::min(build, bench::bestOf(1, [&] { mips.build(view); }));
            query = std::min(query, bench::bestOf(1, [&] {
                for (Window w : zooms)
                    for (unsigned c = 0; c < 2; ++c) mips.makeDisplayValues(w.start, w.length, kColumns, c, out[c]);
            }));
            sink += out[0][0].max;
        },
        [&] {
            for (Window w : zooms) {
                plainScan(left.data(), w, out[0]);
                plainScan(right.data(), w, out[1]);
            }
            sink += out[1][0].min;
        },
        ours, peer);
    std::printf("mip-map build %.3f ms, %d zooms of %d columns %.3f ms\n", build * 1e3, kZooms, kColumns, query * 1e3);
    bench::printTimeRatio("display_values_10min_stereo", ours, peer, 32);
    std::printf("(%g)\n", double(sink));
    return 0;
}
