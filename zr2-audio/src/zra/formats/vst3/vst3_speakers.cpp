/*
 * Translates the plug-in's channel layouts into VST 3 speaker bits and back into channel
 * positions. row() is the one source of bits: it reads a fixed table, swaps in an alternative row
 * on request, or makes up bits for discrete channels. arrangement() folds a row into one mask, and
 * channelMap() uses both to find where a channel sits in a bus sorted by bit.
 */
#include "zra/formats/vst3/vst3_speakers.h"

#include "zra/formats/vst3/vst3_interfaces.h"

#include <bit>

namespace zra::vst3layout {

namespace {

using namespace vst3::speaker;

struct Row {
    uint8_t count;
    uint64_t bits[kMaxRow];
};

// Indexed by zra::layout values; None and Discrete are handled in code.
const Row kRows[layout::Count] = {
    {0, {}},
    {0, {}},
    {1, {M}},
    {2, {L, R}},
    {3, {L, R, C}},
    {4, {L, R, Ls, Rs}},
    {5, {L, R, C, Ls, Rs}},
    {6, {L, R, C, Lfe, Ls, Rs}},
    {7, {L, R, C, Sl, Sr, Ls, Rs}},
    {8, {L, R, C, Lfe, Sl, Sr, Ls, Rs}},
    {8, {L, R, C, Lfe, Ls, Rs, Tsl, Tsr}},
    {10, {L, R, C, Lfe, Ls, Rs, Tfl, Tfr, Trl, Trr}},
    {10, {L, R, C, Lfe, Sl, Sr, Ls, Rs, Tsl, Tsr}},
    {12, {L, R, C, Lfe, Sl, Sr, Ls, Rs, Tfl, Tfr, Trl, Trr}},
    {16, {L, R, C, Lfe, Sl, Sr, Ls, Rs, Lw, Rw, Tfl, Tfr, Tsl, Tsr, Trl, Trr}},
    {4, {acn(0), acn(1), acn(2), acn(3)}},
    {9, {acn(0), acn(1), acn(2), acn(3), acn(4), acn(5), acn(6), acn(7), acn(8)}},
    {16,
     {acn(0), acn(1), acn(2), acn(3), acn(4), acn(5), acn(6), acn(7), acn(8), acn(9), acn(10), acn(11),
      acn(12), acn(13), acn(14), acn(15)}},
};

// Same channel count as the matching table row, but the top pair is Tfl and Tfr where the table
// has Tsl and Tsr.
const Row kAlt512 = {8, {L, R, C, Lfe, Ls, Rs, Tfl, Tfr}};
const Row kAlt712 = {10, {L, R, C, Lfe, Sl, Sr, Ls, Rs, Tfl, Tfr}};

const Row* alternativeOf(ChannelLayout l) {
    if (l == layout::Surround512) return &kAlt512;
    if (l == layout::Surround712) return &kAlt712;
    return nullptr;
}

} // namespace

bool hasAlternative(ChannelLayout l) {
    return alternativeOf(l) != nullptr;
}

// Writes just the returned number of entries; the rest of out keeps what it held. Discrete ignores
// the alternative flag and stops at kMaxRow, so 20 channels give 16 bits.
unsigned row(ChannelLayout l, bool alternative, unsigned discrete, uint64_t out[kMaxRow]) {
    if (l == layout::Discrete) {
        const unsigned n = discrete < kMaxRow ? discrete : kMaxRow;
        for (unsigned i = 0; i < n; ++i)
            out[i] = 1ull << i;
        return n;
    }
    if (l >= layout::Count) return 0;
    const Row* r = alternative ? alternativeOf(l) : &kRows[l];
    if (!r) return 0;
    for (unsigned i = 0; i < r->count; ++i)
        out[i] = r->bits[i];
    return r->count;
}

uint64_t arrangement(ChannelLayout l, bool alternative, unsigned discrete) {
    uint64_t bits[kMaxRow];
    const unsigned n = row(l, alternative, discrete, bits);
    uint64_t all = 0;
    for (unsigned i = 0; i < n; ++i)
        all |= bits[i];
    return all;
}

// Unlike row(), a missing alternative falls back to the table row here. A channel's host position
// is the number of row bits below its own, which works because an entry is a single bit. With VST
// 3's values, L R C Sl Sr Ls Rs maps to 0 1 2 5 6 3 4, since Ls and Rs have lower bits than Sl and
// Sr. Positions past the row map to themselves.
void channelMap(ChannelLayout l, bool alternative, unsigned discrete, uint8_t map[kMaxRow]) {
    uint64_t bits[kMaxRow];
    const unsigned n = row(l, alternative && hasAlternative(l), discrete, bits);
    const uint64_t all = arrangement(l, alternative && hasAlternative(l), discrete);
    for (unsigned i = 0; i < kMaxRow; ++i)
        map[i] = static_cast<uint8_t>(i < n ? std::popcount(all & (bits[i] - 1)) : i);
}

} // namespace zra::vst3layout
