#pragma once

#include <cstdint>

namespace zr::seq {

// Time in ticks. The whole note divides by every straight and triplet grid
// down to 1/64, so quantizing to any of them stays exact.
using Tick = long long;
inline constexpr Tick kWholeNoteTicks = 0xC0000000LL;
inline constexpr Tick kQuarterNoteTicks = 0x30000000LL;
inline constexpr Tick kSixteenthTicks = 0xC000000LL;
// An open end, and the start of minimum searches.
inline constexpr Tick kOpenEndTicks = 1LL << 60;

// The piano roll has 132 keys, not 128.
inline constexpr int kRollKeyCount = 132;

// One note of the piano roll. Compared field by field: gestures and undo
// detect change by whole-record equality.
struct RollNote {
    enum Flag : uint8_t { Slide = 1, Portamento = 2, Muted = 4, Selected = 8 };

    Tick pos = 0;
    Tick len = 0;
    int32_t id = 0;
    uint16_t group = 0;
    uint8_t key = 0;
    uint8_t vel = 0;
    uint8_t release = 0;
    uint8_t pan = 0;
    uint8_t cutoff = 0;
    uint8_t resonance = 0;
    uint8_t fine = 0;
    uint8_t color = 0;
    uint8_t flags = 0;
    uint8_t repeat = 0;

    bool isSelected() const { return (flags & Selected) != 0; }
    void setFlag(uint8_t mask, bool on) { flags = on ? uint8_t(flags | mask) : uint8_t(flags & ~mask); }
    Tick end() const { return pos + len; }
    bool operator==(const RollNote&) const = default;
};

// Middle C with every level at its default and no length.
RollNote defaultRollNote();

enum class NoteProp : int { Pan, Velocity, Release, Cutoff, Resonance, Fine, Repeat };

struct NotePropInfo {
    const char* name;
    int32_t min;
    int32_t max;
    int32_t def;
    // Drawn as a deviation from the middle.
    bool centred;
};

// Out-of-range properties give the descriptor of Pan.
const NotePropInfo& notePropInfo(NoteProp prop);
// Out-of-range properties read as 0 and are never written.
int getNoteProp(const RollNote& note, NoteProp prop);
void setNoteProp(RollNote& note, NoteProp prop, int value);

// The note-repeat interval of index 1..14; 0 for no repeat or a bad index.
Tick noteRepeatTicks(int index);

inline bool notePosLess(const RollNote& a, const RollNote& b) { return a.pos < b.pos; }
bool noteKeyPosLess(const RollNote* a, const RollNote* b);

} // namespace zr::seq
