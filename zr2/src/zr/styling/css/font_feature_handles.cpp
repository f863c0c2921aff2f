/*
 * Keeps font-feature lists in one static slot table, so that the same pointer and count give the
 * same handle while the list stays registered. Only the pointer is stored, not the features, so
 * the owner has to call forgetFontFeatures before the memory goes away.
 */
#include "zr/styling/css/font_feature_handles.h"

#include <functional>

namespace zr::css {

namespace {

struct Slot {
    const FontFeatureSpec* list = nullptr;
    uint8_t count = 0;
    uint8_t generation = 0;
};

struct HandleTable {
    Slot slots[255];
    // High-water mark of the slots ever used.
    uint16_t used = 0;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

// Slot 2 at generation 1 gives 3 | 0x100 = 0x0103.
uint16_t handleOf(uint16_t slot, const Slot& s) {
    return uint16_t((slot + 1) | s.generation << 8);
}

} // namespace

uint16_t internFontFeatures(const FontFeatureSpec* list, uint8_t count) {
    if (list == nullptr || count == 0) return 0;
    HandleTable& t = table();
    int firstEmpty = -1;
    // The scan goes on past an empty slot, because the same list may sit further up and would
    // otherwise get a second handle.
    for (uint16_t i = 0; i < t.used; ++i) {
        const Slot& s = t.slots[i];
        if (s.list == list && s.count == count) return handleOf(i, s);
        if (s.list == nullptr && firstEmpty < 0) firstEmpty = i;
    }
    uint16_t slot;
    if (firstEmpty >= 0)
        slot = uint16_t(firstEmpty);
    else if (t.used < 255)
        slot = t.used++;
    else
        return 0;
    t.slots[slot].list = list;
    t.slots[slot].count = count;
    return handleOf(slot, t.slots[slot]);
}

void forgetFontFeatures(const FontFeatureSpec* begin, const FontFeatureSpec* end) {
    if (begin == nullptr || begin == end) return;
    HandleTable& t = table();
    std::less<const FontFeatureSpec*> before;
    for (uint16_t i = 0; i < t.used; ++i) {
        Slot& s = t.slots[i];
        // std::less orders pointers even into unrelated arrays, where the built-in comparison
        // promises nothing.
        if (s.list == nullptr || before(s.list, begin) || !before(s.list, end)) continue;
        s.list = nullptr;
        s.count = 0;
        // Handles made for the old list carry the previous generation and no longer match.
        ++s.generation;
    }
}

void resolveFontFeatures(uint16_t handle, const FontFeatureSpec*& list, uint8_t& count) {
    list = nullptr;
    count = 0;
    const HandleTable& t = table();
    const uint16_t slot = uint16_t((handle & 0xFF) - 1);
    if ((handle & 0xFF) == 0 || slot >= t.used) return;
    const Slot& s = t.slots[slot];
    if (s.generation != handle >> 8 || s.list == nullptr) return;
    list = s.list;
    count = s.count;
}

} // namespace zr::css
