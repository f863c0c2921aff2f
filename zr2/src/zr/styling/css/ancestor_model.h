#pragma once

#include "zr/styling/css/style_summary.h"

#include <cstdint>
#include <vector>

namespace zr::css {

struct CSSNode;

struct Bits128 {
    uint64_t lo = 0, hi = 0;
    bool operator==(const Bits128&) const = default;
    Bits128& operator|=(const Bits128& o) {
        lo |= o.lo, hi |= o.hi;
        return *this;
    }
    Bits128 operator&(const Bits128& o) const { return {lo & o.lo, hi & o.hi}; }
    void set(uint32_t bit) { (bit < 64 ? lo : hi) |= uint64_t(1) << (bit & 63); }
};

// An ancestor compound as an exact test of one node's tokens.
struct AncestorMarker {
    Bits128 advanceMask;
    Bits128 startMask;
    uint16_t firstPart = 0;
    uint16_t partCount = 0;
};

// An interned ancestor context: the state vector reached along a path and
// the signature of the tokens that fell back to hashing.
struct AncestorCtxEntry {
    Bits128 state;
    uint32_t signature = 0;
    uint32_t plainChild = 0xFFFFFFFF;
};

// The ancestor parts of all selectors of a context compiled into a small
// automaton over 128-bit state vectors, plus the fallbacks for selectors it
// cannot represent. Two nodes with equal context ids give the same answer to
// every ancestor condition.
struct AncestorModel {
    static constexpr uint32_t kMaxMarkers = 64;
    static constexpr uint32_t kMaxPositions = 128;

    std::vector<AncestorMarker> markers;
    std::vector<uint32_t> markerKeys;
    std::vector<AncestorMarkerPart> parts;
    uint64_t markerKeyMask = 0;
    // Open addressing: key (0 empty) and the markers filed under it.
    std::vector<uint32_t> keyIndexKeys;
    std::vector<uint64_t> keyIndexMarkers;
    struct Chain {
        uint16_t first = 0;
        uint16_t length = 0;
    };
    std::vector<uint32_t> chainEntries;
    std::vector<Chain> chains;
    Bits128 stickyMask;
    uint32_t usedBits = 0;
    std::vector<AncestorCtxEntry> contexts{AncestorCtxEntry{}};
    std::vector<uint32_t> contextSlots;
    bool foldAlways = false;
    bool hasUnmodelled = false;
    bool unmodelledAll = false;
    TokenBits ancestorContrib;
    TokenBits unmodelledSubject;
    // One-node memo of ancestorCtxIdOf.
    const CSSNode* memoNode = nullptr;
    uint32_t memoId = 0;

    void clear() { *this = AncestorModel{}; }
};

} // namespace zr::css
