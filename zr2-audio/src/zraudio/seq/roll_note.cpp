/*
 * Describes the adjustable note properties and gives access to them by enum, along with the
 * default note, the repeat intervals and a key-then-position order. A property value indexes both
 * the descriptor table and the member-pointer table, after a validity check.
 */
#include "zraudio/seq/roll_note.h"

#include <algorithm>

namespace zr::seq {
namespace {

// Rows must follow the order of NoteProp and of the fields in propField. Each minimum is 0, which
// setNoteProp relies on when it clamps.
const NotePropInfo kPropInfo[] = {
    {"Note pan", 0, 128, 64, true},
    {"Note velocity", 0, 128, 102, false},
    {"Note release", 0, 128, 64, false},
    {"Note filter cutoff frequency", 0, 255, 128, true},
    {"Note filter resonance (Q)", 0, 255, 128, true},
    {"Note fine pitch", 0, 240, 120, true},
    {"Note repeat", 0, 14, 0, false},
};
constexpr int kPropCount = int(sizeof(kPropInfo) / sizeof(kPropInfo[0]));

bool validProp(NoteProp prop) { return int(prop) >= 0 && int(prop) < kPropCount; }

uint8_t RollNote::*propField(NoteProp prop) {
    static uint8_t RollNote::*const fields[] = {&RollNote::pan,    &RollNote::vel,       &RollNote::release,
                                                &RollNote::cutoff, &RollNote::resonance, &RollNote::fine,
                                                &RollNote::repeat};
    return fields[int(prop)];
}

// Fractions of a quarter note, indexed from 1.
struct RepeatRate {
    int num, den;
};
// The 14 entries match the maximum of the repeat property, so extending one means extending the
// other.
const RepeatRate kRepeatRates[] = {{1, 1}, {3, 4}, {2, 3},  {1, 2},  {3, 8},  {1, 3},  {1, 4},
                                   {3, 16}, {1, 6}, {1, 8}, {3, 32}, {1, 12}, {1, 16}, {1, 24}};

} // namespace

// These levels repeat the defaults in kPropInfo and must change with them; repeat keeps its
// initial 0.
RollNote defaultRollNote() {
    RollNote n;
    n.key = 60;
    n.vel = 102;
    n.release = 64;
    n.pan = 64;
    n.cutoff = 128;
    n.resonance = 128;
    n.fine = 120;
    return n;
}

const NotePropInfo& notePropInfo(NoteProp prop) { return kPropInfo[validProp(prop) ? int(prop) : 0]; }

int getNoteProp(const RollNote& note, NoteProp prop) {
    if (!validProp(prop))
        return 0;
    return note.*propField(prop);
}

void setNoteProp(RollNote& note, NoteProp prop, int value) {
    if (!validProp(prop))
        return;
    note.*propField(prop) = uint8_t(std::clamp(value, 0, notePropInfo(prop).max));
}

Tick noteRepeatTicks(int index) {
    if (index < 1 || index > int(sizeof(kRepeatRates) / sizeof(kRepeatRates[0])))
        return 0;
    const RepeatRate& r = kRepeatRates[index - 1];
    // Multiplying before dividing keeps the result exact: index 8 is 3/16 of a quarter, 0x9000000
    // ticks.
    return Tick(r.num) * kQuarterNoteTicks / r.den;
}

bool noteKeyPosLess(const RollNote* a, const RollNote* b) {
    if (a->key != b->key)
        return a->key < b->key;
    return a->pos < b->pos;
}

} // namespace zr::seq
