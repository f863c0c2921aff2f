/*
 * Rewrites the pitch, start or length of the targeted notes by a rule, and can also add interval
 * copies or fill one key with an evenly spread pattern. Each method screens its arguments, calls
 * beginEdit, changes the notes and finishes with sortByPos. Those that change existing notes run
 * resolveOverlapsForSelection before that sort.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

// Mirrors keys between the lowest and highest target, so those two swap: 60, 64 and 67 become 67,
// 63 and 60.
void MidiEditModel::invertPitch() {
    if (notes.empty())
        return;
    beginEdit();
    std::vector<size_t> targets = targetIndices();
    int lo = 127, hi = 0;
    for (size_t i : targets) {
        lo = std::min<int>(lo, notes[i].key);
        hi = std::max<int>(hi, notes[i].key);
    }
    for (size_t i : targets)
        notes[i].key = int16_t(std::clamp(lo + hi - notes[i].key, 0, 127));
    resolveOverlapsForSelection();
    sortByPos();
}

void MidiEditModel::reverse() {
    if (notes.empty())
        return;
    std::vector<size_t> targets = targetIndices();
    long long first = notes[targets[0]].pos, last = notes[targets[0]].end();
    for (size_t i : targets) {
        first = std::min(first, notes[i].pos);
        last = std::max(last, notes[i].end());
    }
    if (first >= last)
        return;
    beginEdit();
    // The new start is the mirror image of the old end, hence the length in the sum. Over 0 to
    // 400, a note from 0 to 100 moves to 300 and one from 100 to 400 moves to 0.
    for (size_t i : targets)
        notes[i].pos = std::max(0LL, first + last - notes[i].pos - notes[i].len);
    resolveOverlapsForSelection();
    sortByPos();
}

void MidiEditModel::stretchSelected(int num, int den) {
    if (num <= 0 || den <= 0 || notes.empty())
        return;
    beginEdit();
    std::vector<size_t> targets = targetIndices();
    // The earliest start stays fixed and the offsets from it are not negative.
    long long anchor = notes[targets[0]].pos;
    for (size_t i : targets)
        anchor = std::min(anchor, notes[i].pos);
    for (size_t i : targets) {
        EditNote& n = notes[i];
        // Multiply before dividing, as integer division drops the fraction: 5 * 3 / 2 is 7, but 5
        // * (3 / 2) would be 5.
        n.pos = anchor + (n.pos - anchor) * num / den;
        n.len = std::max(1LL, n.len * num / den);
    }
    resolveOverlapsForSelection();
    sortByPos();
}

// Adds a transposed copy of each target and keeps the original. Once kMaxNotes is reached, the
// remaining targets get no copy.
void MidiEditModel::addInterval(int semitones) {
    if (semitones == 0 || notes.empty())
        return;
    beginEdit();
    // push_back can move the array, so the sources are held by id and looked up each time.
    std::vector<uint32_t> ids;
    for (size_t i : targetIndices())
        ids.push_back(notes[i].id);
    for (uint32_t id : ids) {
        if (int(notes.size()) >= kMaxNotes)
            break;
        EditNote copy = copyOf(notes[size_t(findIndexById(id))], true);
        copy.key = int16_t(std::clamp(copy.key + semitones, 0, 127));
        notes.push_back(std::move(copy));
    }
    sortByPos();
}

// Runs each target up to the next later start among all notes, not just targets, or to endTick if
// that comes first. Chord notes share a start and skip one another: starts 0, 0 and 480 with
// endTick 1920 give lengths 480, 480 and 1440.
void MidiEditModel::legato(long long endTick) {
    if (notes.empty())
        return;
    beginEdit();
    for (size_t i : targetIndices()) {
        EditNote& n = notes[i];
        long long next = endTick;
        for (const EditNote& other : notes)
            if (other.pos > n.pos)
                next = std::min(next, other.pos);
        if (next > n.pos)
            n.len = next - n.pos;
    }
    resolveOverlapsForSelection();
    sortByPos();
}

void MidiEditModel::quantize(long long grid, float strength) {
    if (grid < 1 || notes.empty())
        return;
    beginEdit();
    const double amount = double(std::clamp(strength, 0.f, 1.f));
    for (size_t i : targetIndices()) {
        EditNote& n = notes[i];
        // The second modulo keeps r in 0 to grid - 1 for negative positions too.
        long long r = (n.pos % grid + grid) % grid;
        // A note exactly midway goes to the later line.
        long long line = 2 * r < grid ? n.pos - r : n.pos - r + grid;
        long long delta = line - n.pos;
        // The half has the sign of delta, so the truncating cast rounds to the nearest tick. At
        // grid 100 and strength 0.5, position 130 has delta -30, then -15.5 is cut to -15 and the
        // note lands at 115.
        long long shift = (long long)std::fma(double(delta), amount, delta < 0 ? -0.5 : 0.5);
        n.pos = std::max(0LL, n.pos + shift);
    }
    resolveOverlapsForSelection();
    sortByPos();
}

// Bit k of mask admits keys whose remainder by 12 is k. Other keys move to the nearest admitted
// one.
void MidiEditModel::fitToScale(uint16_t mask) {
    if (mask == 0 || notes.empty())
        return;
    beginEdit();
    auto inScale = [mask](int pitchClass) { return (mask >> (((pitchClass % 12) + 12) % 12)) & 1; };
    for (size_t i : targetIndices()) {
        EditNote& n = notes[i];
        int pitchClass = ((n.key % 12) + 12) % 12;
        if (inScale(pitchClass))
            continue;
        for (int d = 1; d <= 6; ++d) {
            // The lower neighbour is tried first and wins ties: with bits 0 and 4 set, key 62 goes
            // to 60, not 64. Six steps each way reach all twelve remainders.
            int offset = inScale(pitchClass - d) ? -d : inScale(pitchClass + d) ? d : 0;
            if (offset != 0) {
                n.key = int16_t(std::clamp(n.key + offset, 0, 127));
                break;
            }
        }
    }
    resolveOverlapsForSelection();
    sortByPos();
}

void MidiEditModel::fillEuclid(int hits, int steps, int key, long long stepLen, int vel, int rotation) {
    // steps is settled first because the limits of hits and rotation depend on it.
    steps = std::clamp(steps, 1, 256);
    hits = std::clamp(hits, 0, steps);
    key = std::clamp(key, 0, 127);
    vel = std::clamp(vel, 1, 127);
    stepLen = std::max(stepLen, 1LL);
    rotation = ((rotation % steps) + steps) % steps;
    beginEdit();
    const long long span = steps * stepLen;
    // Clears the row over the pattern's span before filling, which also frees room under
    // kMaxNotes.
    std::erase_if(notes, [&](const EditNote& n) { return n.key == key && n.pos >= 0 && n.pos < span; });
    // No hits asks for an empty row, which the running sum alone would not give.
    int acc = steps - hits;
    for (int k = 0; k < steps && hits > 0 && int(notes.size()) < kMaxNotes; ++k) {
        // A hit falls wherever the running sum reaches steps. For 3 hits in 8 steps it starts at
        // 5, so steps 0, 3 and 6 sound; rotation 1 shifts them to 1, 4 and 7.
        acc += hits;
        if (acc < steps)
            continue;
        acc -= steps;
        EditNote n;
        n.pos = ((rotation + k) % steps) * stepLen;
        n.len = stepLen;
        n.key = int16_t(key);
        n.vel = uint8_t(vel);
        n.id = nextId++;
        notes.push_back(n);
    }
    lengthTicks = std::max(lengthTicks, span);
    sortByPos();
}

} // namespace zr::seq
