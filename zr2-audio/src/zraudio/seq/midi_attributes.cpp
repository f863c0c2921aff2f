/*
 * Changes note attributes such as velocity, chance, group and mute, and varies or ramps values
 * over several notes. The plain setters go through editAttributes(), which touches selected notes
 * only and makes one undo step. The seeded and ramp edits use targetIndices() instead, so they
 * fall back to all notes when none is selected. Only humanizeTiming() changes a sort field, so it
 * alone has to sort afterwards.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {
namespace {

// Each step can be reversed (xor-shifts and odd multipliers), so two different inputs never give
// the same output.
uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// An offset in 0..2 x amount fixed by the seed mix and two note fields.
uint32_t noteHash(uint32_t mixedSeed, uint32_t a, uint32_t b) {
    return lowbias32(lowbias32((a * 0x85EBCA77u) ^ mixedSeed) ^ (b * 0xC2B2AE3Du));
}

// Keeps the timing stream apart from the velocity stream of the same seed.
constexpr uint32_t kTimingSeedMix = 0x484D5A54;

} // namespace

// Returns before beginEdit() without a selection, so such a call adds no undo step and keeps the
// redo history.
template <class F> void MidiEditModel::editAttributes(F&& f) {
    if (numSelected() == 0)
        return;
    beginEdit();
    for (EditNote& n : notes)
        if (n.selected)
            f(n);
}

void MidiEditModel::setVelocitySelected(int v) {
    // The floor is 1 because a MIDI note-on with velocity 0 means note-off.
    editAttributes([&](EditNote& n) { n.vel = uint8_t(std::clamp(v, 1, 127)); });
}
void MidiEditModel::addVelocitySelected(int d) {
    editAttributes([&](EditNote& n) { n.vel = uint8_t(std::clamp(n.vel + d, 1, 127)); });
}
void MidiEditModel::setChanceSelected(int c) {
    editAttributes([&](EditNote& n) { n.chance = uint8_t(std::clamp(c, 0, 100)); });
}
void MidiEditModel::addChanceSelected(int d) {
    editAttributes([&](EditNote& n) { n.chance = uint8_t(std::clamp(n.chance + d, 0, 100)); });
}
void MidiEditModel::setReleaseVelSelected(int v) {
    editAttributes([&](EditNote& n) { n.releaseVel = uint8_t(std::clamp(v, 0, 127)); });
}
void MidiEditModel::setVelRangeSelected(int r) {
    editAttributes([&](EditNote& n) { n.velRange = int8_t(std::clamp(r, -127, 127)); });
}
void MidiEditModel::setGroupSelected(int g) {
    editAttributes([&](EditNote& n) { n.group = uint8_t(std::clamp(g, 0, 16)); });
}
void MidiEditModel::ungroupSelected() { setGroupSelected(0); }
void MidiEditModel::toggleMuteSelected() {
    editAttributes([](EditNote& n) { n.muted ^= 1; });
}

// Counts the groups of all notes, the selected ones included, so regrouping a selection picks a
// new number: with 1 and 2 in use it gets 3. With all 16 taken nothing changes.
void MidiEditModel::groupSelected() {
    if (numSelected() == 0)
        return;
    bool used[17] = {};
    for (const EditNote& n : notes)
        if (n.group >= 1 && n.group <= 16)
            used[n.group] = true;
    int group = 1;
    while (group <= 16 && used[group])
        ++group;
    if (group > 16)
        return;
    setGroupSelected(group);
}

void MidiEditModel::randomizeVelocity(int amount, uint32_t seed) {
    if (notes.empty() || amount <= 0)
        return;
    beginEdit();
    // An odd span centres the offset on zero: amount 10 gives span 21, r in 0..20 and a change of
    // -10..10.
    const uint32_t mixed = seed * 0x9E3779B1u, span = 2 * uint32_t(amount) + 1;
    for (size_t i : targetIndices()) {
        EditNote& n = notes[i];
        int r = int(noteHash(mixed, uint32_t(n.pos), uint32_t(n.key)) % span);
        n.vel = uint8_t(std::clamp(n.vel + r - amount, 1, 127));
    }
}

void MidiEditModel::humanizeTiming(long long amount, uint32_t seed) {
    if (notes.empty() || amount < 1)
        return;
    beginEdit();
    const uint32_t mixed = (seed ^ kTimingSeedMix) * 0x9E3779B1u;
    const unsigned long long span = 2 * (unsigned long long)amount + 1;
    // The indices hold only while the order of notes stands, so sorting waits until the loop is
    // done.
    for (size_t i : targetIndices()) {
        EditNote& n = notes[i];
        long long r = (long long)(noteHash(mixed, uint32_t(n.key), uint32_t(n.pos)) % span);
        n.pos = std::max(0LL, n.pos + r - amount);
    }
    sortByPos();
}

void MidiEditModel::rampVelocity(int startVel, int endVel) {
    if (notes.empty())
        return;
    startVel = std::clamp(startVel, 1, 127);
    endVel = std::clamp(endVel, 1, 127);
    beginEdit();
    std::vector<size_t> targets = targetIndices();
    const size_t count = targets.size();
    for (size_t k = 0; k < count; ++k) {
        // A single target has no range to spread over, and count - 1 would divide by zero below.
        if (count == 1) {
            notes[targets[k]].vel = uint8_t(startVel);
            break;
        }
        // Steps evenly by note order, not by time: 40 to 100 over four targets gives 40, 60, 80,
        // 100.
        double t = double(k) / double(count - 1);
        double v = std::fma(double(endVel - startVel), t, double(startVel));
        notes[targets[k]].vel = uint8_t(std::clamp(int(v + 0.5), 1, 127));
    }
}

} // namespace zr::seq
