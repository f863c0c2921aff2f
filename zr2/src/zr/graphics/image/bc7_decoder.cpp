/*
 * Unpacks BC7 blocks of 16 bytes into 4 x 4 RGBA pixels. A block is read in one pass through
 * BlockBits, so the order of the take calls is the layout of the format and must not change.
 * Fields that a mode lacks have width 0, take no bits and read as 0, which lets one path serve the
 * eight modes. Endpoints are then widened to 8 bits and blended per pixel by the weights its
 * indices select.
 */
#include "zr/graphics/image/bc7_tables.h"
#include "zr/graphics/image/texture_compression.h"

#include <cstring>
#include <utility>

namespace zr::texcomp {

namespace {

// Reads a block's fields from its lowest bit upwards.
class BlockBits {
public:
    explicit BlockBits(const unsigned char* block) : bytes(block) {}

    // Fields may cross bytes: three bits taken at position 6 are bits 6 and 7 of the first byte,
    // then bit 0 of the next, which becomes the value's bit 2.
    unsigned take(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++position)
            value |= ((bytes[position >> 3] >> (position & 7)) & 1u) << i;
        return value;
    }

private:
    const unsigned char* bytes;
    int position = 0;
};

// Repeats the top bits in the gap below, so that full scale reaches 255: the 5-bit 22 becomes 176,
// and 176 >> 5 = 5 fills the low bits, giving 181.
unsigned char expandBits(unsigned value, int bits) {
    value <<= 8 - bits;
    return static_cast<unsigned char>(value | (value >> bits));
}

// Weights run from 0 to 64 and the 32 rounds to nearest: from 0 to 255 at weight 21 gives (5355 +
// 32) >> 6 = 84.
unsigned char interpolate(unsigned char e0, unsigned char e1, int weight) {
    return static_cast<unsigned char>(((64 - weight) * e0 + weight * e1 + 32) >> 6);
}

} // namespace

void decodeBC7Block(const unsigned char* block, unsigned char pixels[64]) {
    int mode = 0;
    // The mode is the number of zero bits below the lowest set bit: a first byte of 0x40 is mode
    // 6, and its marker takes 7 bits.
    while (mode < 8 && ((block[0] >> mode) & 1) == 0)
        ++mode;
    if (mode == 8) { // reserved
        std::memset(pixels, 0, 64);
        return;
    }
    const bc7::ModeInfo& info = bc7::kModes[mode];
    BlockBits bits(block);
    bits.take(mode + 1);
    const int partition = static_cast<int>(bits.take(info.partitionBits));
    const unsigned rotation = bits.take(info.rotationBits);
    const unsigned indexSelection = bits.take(info.indexSelectionBits);

    const int endpoints = info.subsets * 2;
    unsigned raw[6][4] = {};
    // Endpoints are stored channel by channel, the reds of every endpoint before the first green.
    for (int channel = 0; channel < 4; ++channel) {
        const int width = channel < 3 ? info.colorBits : info.alphaBits;
        for (int e = 0; e < endpoints; ++e)
            raw[e][channel] = bits.take(width);
    }
    unsigned pbits[6] = {};
    for (int e = 0; e < endpoints && info.endpointPBits != 0; ++e)
        pbits[e] = bits.take(1);
    // One bit per subset, given to both of its endpoints.
    for (int s = 0; s < info.subsets && info.sharedPBits != 0; ++s)
        pbits[2 * s] = pbits[2 * s + 1] = bits.take(1);
    const bool hasPBits = info.endpointPBits != 0 || info.sharedPBits != 0;

    unsigned char colors[6][4];
    for (int e = 0; e < endpoints; ++e) {
        for (int channel = 0; channel < 4; ++channel) {
            int width = channel < 3 ? info.colorBits : info.alphaBits;
            // Modes without alpha bits are opaque.
            if (width == 0) {
                colors[e][channel] = 255;
                continue;
            }
            unsigned value = raw[e][channel];
            if (hasPBits) {
                // The p-bit becomes the lowest bit, so a 6-bit value is widened from 7 bits.
                value = (value << 1) | pbits[e];
                ++width;
            }
            colors[e][channel] = expandBits(value, width);
        }
    }

    unsigned primary[16];
    unsigned secondary[16] = {};
    for (int i = 0; i < 16; ++i) {
        const bool anchor = bc7::isAnchor(info.subsets, partition, i);
        // An anchor pixel's index is stored without its top bit, which is 0 by the format's rule;
        // reading it at full width would shift all later indices.
        primary[i] = bits.take(info.indexBits - (anchor ? 1 : 0));
    }
    for (int i = 0; i < 16 && info.secondaryIndexBits != 0; ++i)
        secondary[i] = bits.take(info.secondaryIndexBits - (i == 0 ? 1 : 0));

    for (int i = 0; i < 16; ++i) {
        const int subset = bc7::subsetOf(info.subsets, partition, i);
        const unsigned char* e0 = colors[2 * subset];
        const unsigned char* e1 = colors[2 * subset + 1];
        unsigned char* out = pixels + i * 4;
        int colorBits = info.indexBits;
        unsigned colorIndex = primary[i];
        int alphaBits = info.indexBits;
        unsigned alphaIndex = primary[i];
        if (info.secondaryIndexBits != 0) {
            alphaBits = info.secondaryIndexBits;
            alphaIndex = secondary[i];
            // Widths and indices swap together, since an index only makes sense in the weight
            // table of its own width.
            if (indexSelection != 0) {
                std::swap(colorBits, alphaBits);
                std::swap(colorIndex, alphaIndex);
            }
        }
        const int colorWeight = bc7::weightsFor(colorBits)[colorIndex];
        const int alphaWeight = bc7::weightsFor(alphaBits)[alphaIndex];
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = interpolate(e0[channel], e1[channel], colorWeight);
        out[3] = interpolate(e0[3], e1[3], alphaWeight);
        // Rotation 1, 2 or 3 exchanges alpha with red, green or blue, and has to wait until all
        // four channels are blended.
        if (rotation != 0) std::swap(out[3], out[rotation - 1]);
    }
}

void decodeBC7(const unsigned char* blocks, unsigned width, unsigned height, unsigned char* rgba) {
    if (width < 4 || height < 4) return;
    const unsigned blocksX = width / 4;
    const unsigned blocksY = height / 4;
    unsigned char pixels[64];
    for (unsigned by = 0; by < blocksY; ++by) {
        for (unsigned bx = 0; bx < blocksX; ++bx) {
            decodeBC7Block(blocks + (static_cast<size_t>(by) * blocksX + bx) * 16, pixels);
            // In an image 8 pixels wide, row 2 of block (1, 1) goes to pixel (4 + 2) * 8 + 4 = 52,
            // which is byte 208.
            for (unsigned row = 0; row < 4; ++row)
                std::memcpy(rgba + ((static_cast<size_t>(by) * 4 + row) * width + bx * 4) * 4, pixels + row * 16,
                            16);
        }
    }
}

} // namespace zr::texcomp
