/*
 * Maps each channel layout to its Audio Unit tags. Table layouts are looked up in kRows, while
 * discrete and ambisonic tags are computed from the channel count; acceptsTag checks a host's tag
 * and firstTag gives the preferred one.
 */
#include "zra/formats/auv2/au_layout_tags.h"

namespace zra::aulayout {

namespace {

constexpr bool kSame = true;

// Indexed by the layout's value, so rows must follow the enumeration's order. In each entry the
// tag's low 16 bits equal the number of roles listed: 0x650002 has two, {1, 2}.
const Row kRows[layout::Count] = {
    {},                                                       // None
    {},                                                       // Discrete
    {1, {{0x640001, {0}, kSame}}},                            // Mono
    {1, {{0x650002, {1, 2}, kSame}}},                         // Stereo
    {1, {{0x710003, {1, 2, 3}, kSame}}},                      // 3.0
    {1, {{0x6C0004, {1, 2, 5, 6}, kSame}}},                   // Quad
    {2, {{0x750005, {1, 2, 3, 5, 6}, kSame}, {0x760005, {1, 2, 5, 6, 3}, false}}}, // 5.0
    {1, {{0x790006, {1, 2, 3, 4, 5, 6}, kSame}}},             // 5.1
    {1, {{0x8C0007, {1, 2, 7, 8, 3, 9, 10}, false}}},         // 7.0
    {1, {{0x800008, {1, 2, 3, 4, 7, 8, 9, 10}, kSame}}},      // 7.1
    {1, {{0xC20008, {1, 2, 3, 4, 5, 6, 15, 16}, kSame}}},     // 5.1.2
    {1, {{0xC3000A, {1, 2, 3, 4, 5, 6, 13, 14, 17, 18}, kSame}}}, // 5.1.4
    {1, {{0xC4000A, {1, 2, 3, 4, 7, 8, 9, 10, 15, 16}, kSame}}},  // 7.1.2
    {2,
     {{0xC0000C, {1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 17, 18}, kSame},
      {0xCA000C, {1, 2, 9, 10, 7, 8, 3, 4, 13, 14, 17, 18}, false}}}, // 7.1.4
    {1, {{0xC10010, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, kSame}}}, // 9.1.6
    {}, {}, {},                                               // ambisonic
};

const Row kEmpty{};

} // namespace

const Row& row(ChannelLayout l) {
    return l < layout::Count ? kRows[l] : kEmpty;
}

bool acceptsTag(ChannelLayout l, unsigned channels, uint32_t tag, int* entry) {
    // Cleared first, so `entry` is 0 on refusal as well; only the return value tells a match. For
    // 5.0, tag 0x760005 yields entry 1, whose order puts role 3 last.
    if (entry) *entry = 0;
    if (l == layout::None || l >= layout::Count) return false;
    if (l == layout::Discrete) return tag == discreteTag(channels);
    if (isAmbisonic(l)) return tag == ambisonicTag(channels);
    const Row& r = row(l);
    for (int j = 0; j < r.count; ++j) {
        if (r.entries[j].tag != tag) continue;
        if (entry) *entry = j;
        return true;
    }
    return false;
}

uint32_t firstTag(ChannelLayout l, unsigned channels) {
    if (l == layout::Discrete) return discreteTag(channels);
    if (isAmbisonic(l)) return ambisonicTag(channels);
    const Row& r = row(l);
    // The first entry in a row is the preferred tag, so reordering entries changes the result.
    return r.count ? r.entries[0].tag : 0;
}

} // namespace zra::aulayout
