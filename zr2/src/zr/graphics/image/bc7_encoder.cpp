/*
 * Compresses 4 x 4 RGBA pixels into a 16-byte BC7 block, using mode 6 (one subset with alpha) or
 * mode 1 (two opaque subsets). fitSubset finds endpoints and indices for a set of pixels,
 * orientSubset makes them storable, and a writer lays out the bits. encodeBlock fits mode 6 first
 * and takes mode 1 only where a partition has a smaller error. Errors are sums of squared
 * differences over four channels against the decoded colours, so the two modes compare directly.
 */
#include "zr/graphics/image/bc7_encoder.h"

#include "zr/graphics/image/bc7_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr::bc7 {

namespace {

struct Color4 {
    float c[4];
};

// Writes fields from the lowest bit of the block upwards.
class BlockWriter {
public:
    // Cleared up front because put only sets bits and never clears one.
    explicit BlockWriter(unsigned char* block) : bytes(block) { std::memset(bytes, 0, 16); }

    void put(unsigned value, int count) {
        for (int i = 0; i < count; ++i, ++position)
            if ((value >> i) & 1) bytes[position >> 3] |= static_cast<unsigned char>(1 << (position & 7));
    }

private:
    unsigned char* bytes;
    int position = 0;
};

// Endpoints of one subset as stored (without p-bit) and their p-bits.
struct Endpoints {
    // Indexed by end, then channel; channels the mode does not store stay 0.
    int q[2][4] = {};
    int p[2] = {};
};

struct Fit {
    Endpoints endpoints;
    // Indexed by pixel number within the block, not by place in the member list, so two subsets
    // can be merged into one array.
    uint8_t indices[16] = {};
    float error = 0.0f;
};

struct ModeShape {
    int channels;      // 4 with alpha, 3 without
    int bits;          // stored endpoint bits per channel
    bool sharedPBit;   // one p-bit for both endpoints
    int indexBits;
};

// With the p-bit, mode 6 endpoints have 8 bits and 16 palette steps, mode 1 endpoints 7 bits and 8
// steps.
constexpr ModeShape kMode6 = {4, 7, false, 4};
constexpr ModeShape kMode1 = {3, 6, true, 3};

// Has to widen just as the decoder does, or the measured error would be off: in mode 1 a stored 40
// with p 1 is 81, and (81 << 1) | (81 >> 6) = 163.
unsigned char expand(int stored, int p, const ModeShape& shape) {
    const int value = (stored << 1) | p;
    const int bits = shape.bits + 1;
    return static_cast<unsigned char>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// Finds the stored value q for which 2q + p is nearest to the scaled colour: in mode 1, 163 scales
// to 81.2, and with p 1 that gives 40. The clamp catches the ends, such as 0 with p 1, which
// rounds to -1.
int quantise(float v, int p, const ModeShape& shape) {
    const int bits = shape.bits + 1;
    const float scaled = v / 255.0f * static_cast<float>((1 << bits) - 1);
    return std::clamp(static_cast<int>(std::lround((scaled - static_cast<float>(p)) * 0.5f)), 0,
                      (1 << shape.bits) - 1);
}

// Uses the decoder's integer rounding, so these are the very colours that the block will show. A
// channel that is not stored counts as 255.
void palette(const Endpoints& e, const ModeShape& shape, Color4* colors) {
    const uint8_t* weights = weightsFor(shape.indexBits);
    const int count = 1 << shape.indexBits;
    unsigned char ends[2][4];
    for (int k = 0; k < 2; ++k)
        for (int ch = 0; ch < 4; ++ch)
            ends[k][ch] = ch < shape.channels ? expand(e.q[k][ch], e.p[k], shape) : 255;
    for (int i = 0; i < count; ++i)
        for (int ch = 0; ch < 4; ++ch)
            colors[i].c[ch] =
                static_cast<float>(((64 - weights[i]) * ends[0][ch] + weights[i] * ends[1][ch] + 32) >> 6);
}

float assignIndices(const unsigned char* rgba, const int* members, int memberCount, const Endpoints& e,
                    const ModeShape& shape, uint8_t* indices) {
    Color4 colors[16];
    palette(e, shape, colors);
    const int count = 1 << shape.indexBits;
    float total = 0.0f;
    for (int m = 0; m < memberCount; ++m) {
        const unsigned char* px = rgba + members[m] * 4;
        float best = 1e30f;
        int bestIndex = 0;
        for (int i = 0; i < count; ++i) {
            float d = 0.0f;
            for (int ch = 0; ch < 4; ++ch) {
                const float diff = colors[i].c[ch] - px[ch];
                d += diff * diff;
            }
            // On a tie the lower index stays.
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        indices[members[m]] = static_cast<uint8_t>(bestIndex);
        total += best;
    }
    return total;
}

// Quantises float endpoints, trying every p-bit choice.
void quantiseBest(const unsigned char* rgba, const int* members, int memberCount, const float ends[2][4],
                  const ModeShape& shape, Fit& fit) {
    fit.error = 1e30f;
    // Separate p-bits give four pairs, combo 2 being p 0 and 1; a shared one gives two.
    const int combos = shape.sharedPBit ? 2 : 4;
    for (int combo = 0; combo < combos; ++combo) {
        Endpoints e;
        e.p[0] = combo & 1;
        e.p[1] = shape.sharedPBit ? e.p[0] : (combo >> 1) & 1;
        for (int k = 0; k < 2; ++k)
            for (int ch = 0; ch < shape.channels; ++ch)
                e.q[k][ch] = quantise(ends[k][ch], e.p[k], shape);
        uint8_t indices[16];
        const float error = assignIndices(rgba, members, memberCount, e, shape, indices);
        if (error < fit.error) {
            fit.error = error;
            fit.endpoints = e;
            // Only the members' slots of the local array have been filled, so nothing else may be
            // copied.
            for (int m = 0; m < memberCount; ++m)
                fit.indices[members[m]] = indices[members[m]];
        }
    }
}

// End points along the principal axis of the members' colours.
void principalEnds(const unsigned char* rgba, const int* members, int memberCount, int channels,
                   float ends[2][4]) {
    // memberCount must not be 0, as the mean divides by it.
    float mean[4] = {0, 0, 0, 0};
    for (int m = 0; m < memberCount; ++m)
        for (int ch = 0; ch < channels; ++ch)
            mean[ch] += rgba[members[m] * 4 + ch];
    for (int ch = 0; ch < channels; ++ch)
        mean[ch] /= static_cast<float>(memberCount);
    float cov[4][4] = {};
    for (int m = 0; m < memberCount; ++m) {
        float d[4];
        for (int ch = 0; ch < channels; ++ch)
            d[ch] = rgba[members[m] * 4 + ch] - mean[ch];
        for (int a = 0; a < channels; ++a)
            for (int b = 0; b < channels; ++b)
                cov[a][b] += d[a] * d[b];
    }
    float axis[4] = {1, 1, 1, 1};
    // Power iteration: multiplying by the covariance again and again turns the axis towards the
    // direction in which the colours spread most.
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[4] = {0, 0, 0, 0};
        for (int a = 0; a < channels; ++a)
            for (int b = 0; b < channels; ++b)
                next[a] += cov[a][b] * axis[b];
        float length = 0.0f;
        for (int a = 0; a < channels; ++a)
            length += next[a] * next[a];
        // Members of one colour have no spread. The axis then keeps its start value, the
        // projections are 0 and both ends become the mean.
        if (length < 1e-12f) break;
        length = 1.0f / std::sqrt(length);
        for (int a = 0; a < channels; ++a)
            axis[a] = next[a] * length;
    }
    float lo = 1e30f;
    float hi = -1e30f;
    for (int m = 0; m < memberCount; ++m) {
        float t = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            t += (rgba[members[m] * 4 + ch] - mean[ch]) * axis[ch];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // The extremes along the axis can lie outside the colour range, hence the clamp. Channels
    // beyond the mode's own get 255.
    for (int ch = 0; ch < 4; ++ch) {
        ends[0][ch] = ch < channels ? std::clamp(mean[ch] + lo * axis[ch], 0.0f, 255.0f) : 255.0f;
        ends[1][ch] = ch < channels ? std::clamp(mean[ch] + hi * axis[ch], 0.0f, 255.0f) : 255.0f;
    }
}

// Least-squares end points for the chosen indices.
bool refineEnds(const unsigned char* rgba, const int* members, int memberCount, const uint8_t* indices,
                const ModeShape& shape, float ends[2][4]) {
    // Holds the indices fixed and solves, per channel, aa * E0 + ab * E1 = ax and ab * E0 + bb *
    // E1 = bx. With two pixels at weights 0 and 64 this gives aa = bb = 1 and ab = 0, so the ends
    // are the pixels themselves.
    const uint8_t* weights = weightsFor(shape.indexBits);
    float aa = 0, ab = 0, bb = 0;
    float ax[4] = {0, 0, 0, 0};
    float bx[4] = {0, 0, 0, 0};
    for (int m = 0; m < memberCount; ++m) {
        const float w = weights[indices[members[m]]] / 64.0f;
        const float a = 1.0f - w;
        aa += a * a;
        ab += a * w;
        bb += w * w;
        for (int ch = 0; ch < shape.channels; ++ch) {
            ax[ch] += a * rgba[members[m] * 4 + ch];
            bx[ch] += w * rgba[members[m] * 4 + ch];
        }
    }
    const float det = aa * bb - ab * ab;
    // Members that share one index leave the two ends undetermined: the determinant is 0 and the
    // ends passed in stay as they were.
    if (std::fabs(det) < 1e-6f) return false;
    for (int ch = 0; ch < shape.channels; ++ch) {
        ends[0][ch] = std::clamp((bb * ax[ch] - ab * bx[ch]) / det, 0.0f, 255.0f);
        ends[1][ch] = std::clamp((aa * bx[ch] - ab * ax[ch]) / det, 0.0f, 255.0f);
    }
    return true;
}

Fit fitSubset(const unsigned char* rgba, const int* members, int memberCount, const ModeShape& shape,
              bool refine) {
    float ends[2][4];
    principalEnds(rgba, members, memberCount, shape.channels, ends);
    Fit fit;
    quantiseBest(rgba, members, memberCount, ends, shape, fit);
    // New ends can change the best indices, which in turn allow better ends, so this goes round at
    // most twice. It stops early at an exact fit or when a pass brings no gain, and the better fit
    // is kept.
    for (int pass = 0; refine && pass < 2 && fit.error > 0.0f; ++pass) {
        if (!refineEnds(rgba, members, memberCount, fit.indices, shape, ends)) break;
        Fit refined;
        quantiseBest(rgba, members, memberCount, ends, shape, refined);
        if (refined.error >= fit.error) break;
        for (int m = 0; m < memberCount; ++m)
            fit.indices[members[m]] = refined.indices[members[m]];
        fit.endpoints = refined.endpoints;
        fit.error = refined.error;
    }
    return fit;
}

// The anchor pixel's index must have its top bit clear: swap the ends and
// mirror the indices when it does not.
void orientSubset(Fit& fit, const int* members, int memberCount, int anchor, const ModeShape& shape) {
    const int top = (1 << shape.indexBits) - 1;
    // In mode 6 top is 15, so an anchor index of 12 is mirrored to 3, which fits in the three bits
    // stored for it.
    if (fit.indices[anchor] <= top / 2) return;
    // The weight table is symmetric, so swapped ends with mirrored indices give the same colours
    // and the error stays valid.
    std::swap(fit.endpoints.q[0], fit.endpoints.q[1]);
    std::swap(fit.endpoints.p[0], fit.endpoints.p[1]);
    for (int m = 0; m < memberCount; ++m)
        fit.indices[members[m]] = static_cast<uint8_t>(top - fit.indices[members[m]]);
}

void writeMode6(const Fit& fit, unsigned char* out) {
    BlockWriter writer(out);
    // Six zero bits and a one mark mode 6. The fields fill the block: 7 + 56 + 2 + 63 = 128 bits.
    writer.put(1u << 6, 7);
    for (int ch = 0; ch < 4; ++ch) {
        writer.put(static_cast<unsigned>(fit.endpoints.q[0][ch]), 7);
        writer.put(static_cast<unsigned>(fit.endpoints.q[1][ch]), 7);
    }
    writer.put(static_cast<unsigned>(fit.endpoints.p[0]), 1);
    writer.put(static_cast<unsigned>(fit.endpoints.p[1]), 1);
    // Pixel 0 is the anchor and loses its top bit, so orientSubset must have run before.
    for (int i = 0; i < 16; ++i)
        writer.put(fit.indices[i], i == 0 ? 3 : 4);
}

void writeMode1(int partition, const Fit* fits, const uint8_t* indices, unsigned char* out) {
    BlockWriter writer(out);
    writer.put(1u << 1, 2);
    writer.put(static_cast<unsigned>(partition), 6);
    // The order is channel, subset, end, which matches the decoder's endpoint number 2 * s + k.
    for (int ch = 0; ch < 3; ++ch)
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                writer.put(static_cast<unsigned>(fits[s].endpoints.q[k][ch]), 6);
    // The p-bit is shared, so that of end 0 stands for both.
    writer.put(static_cast<unsigned>(fits[0].endpoints.p[0]), 1);
    writer.put(static_cast<unsigned>(fits[1].endpoints.p[0]), 1);
    for (int i = 0; i < 16; ++i)
        writer.put(indices[i], isAnchor(2, partition, i) ? 2 : 3);
}

} // namespace

void encodeBlock(const unsigned char rgba[64], unsigned char out[16], const EncoderOptions& options) {
    int all[16];
    for (int i = 0; i < 16; ++i)
        all[i] = i;
    Fit single = fitSubset(rgba, all, 16, kMode6, options.refine);
    orientSubset(single, all, 16, 0, kMode6);

    bool opaque = true;
    for (int i = 0; i < 16; ++i)
        opaque = opaque && rgba[i * 4 + 3] == 255;
    // Mode 1 cannot store alpha, so one pixel below 255 rules it out; an error of 0 leaves nothing
    // to gain.
    if (!options.searchPartitions || !opaque || single.error == 0.0f) {
        writeMode6(single, out);
        return;
    }
    // The mode 6 error is the mark to beat, and it falls with each better partition.
    float bestError = single.error;
    int bestPartition = -1;
    Fit bestFits[2];
    uint8_t bestIndices[16] = {};
    for (int partition = 0; partition < 64; ++partition) {
        int members[2][16];
        int counts[2] = {0, 0};
        for (int i = 0; i < 16; ++i) {
            const int s = subsetOf(2, partition, i);
            members[s][counts[s]++] = i;
        }
        Fit fits[2];
        float error = 0.0f;
        uint8_t indices[16] = {};
        // Skips the second subset when the first alone is already too costly. The half-filled fits
        // are then dropped by the test below.
        for (int s = 0; s < 2 && error < bestError; ++s) {
            fits[s] = fitSubset(rgba, members[s], counts[s], kMode1, options.refine);
            // Subset 0 has its anchor at pixel 0; that of subset 1 depends on the partition.
            orientSubset(fits[s], members[s], counts[s], s == 0 ? 0 : kAnchor2[partition], kMode1);
            for (int m = 0; m < counts[s]; ++m)
                indices[members[s][m]] = fits[s].indices[members[s][m]];
            error += fits[s].error;
        }
        // An equal error is no gain, so mode 6 or the earlier partition stays.
        if (error >= bestError) continue;
        bestError = error;
        bestPartition = partition;
        bestFits[0] = fits[0];
        bestFits[1] = fits[1];
        std::memcpy(bestIndices, indices, 16);
    }
    if (bestPartition < 0) {
        writeMode6(single, out);
    } else {
        writeMode1(bestPartition, bestFits, bestIndices, out);
    }
}

} // namespace zr::bc7
