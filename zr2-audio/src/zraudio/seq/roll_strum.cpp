/*
 * Applies strum and flam to the target notes, which are the selected ones or, with no selection,
 * all of them. Strum gathers notes that start together into chords, orders each chord by key and
 * turns a note's rank into a place x from 0 to 1, from which its start, velocity and length are
 * bent. Flam adds short copies with scaled velocity ahead of a note. Both work between
 * beginPreviewEdit and commit.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_timing_tools.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {
namespace {

// A tension bends the ramp 0..1: positive values hold back the early notes.
double curve(double x, double tension) {
    if (x <= 0 || x >= 1 || tension == 0)
        return x;
    // The exponent is 2^(-2 * tension): tension 0.5 gives exponent 0.5 and lifts x = 0.25 to 0.5,
    // while 0 and 1 stay put.
    return std::pow(x, std::pow(2.0, -2.0 * tension));
}

// The target notes of each run of equal starts, in model order.
std::vector<std::vector<RollNote*>> chordsOf(PianoRollModel& model) {
    // Runs are found among neighbours, so the notes must be ordered by pos. The pointers go into
    // model.notes and hold only while that vector is not resized.
    std::vector<std::vector<RollNote*>> chords;
    bool all = model.selectedCount == 0;
    for (size_t i = 0; i < model.notes.size();) {
        std::vector<RollNote*> chord;
        size_t j = i;
        for (; j < model.notes.size() && model.notes[j].pos == model.notes[i].pos; ++j)
            if (all || model.notes[j].isSelected())
                chord.push_back(&model.notes[j]);
        // A lone note has nothing to spread against, and toolStrum divides by the chord size minus
        // 1.
        if (chord.size() >= 2)
            chords.push_back(std::move(chord));
        i = j;
    }
    return chords;
}

void strumNote(RollNote& n, double x, const StrumParams& p, Tick unit) {
    if (p.startEnabled) {
        // The sign only picks the order in toolStrum. Strength 0.25 with unit 960 and no tension
        // shifts a triad by 0, 120 and 240; triggerAhead makes that -120, 0 and 120.
        double strength = std::fabs(double(p.startStrength));
        double shift = strength * curve(x, p.startTension) * double(unit);
        if (p.triggerAhead)
            shift -= 0.5 * double(unit) * strength;
        Tick oldEnd = n.end();
        n.pos = std::max(n.pos + Tick(shift), Tick(0));
        // If the new start reaches the old end, one tick of length is left.
        if (p.preserveEnd)
            n.len = n.pos < oldEnd ? oldEnd - n.pos : 1;
        double vel = (1 - double(p.velocityStrength) * curve(x, p.velocityTension)) * n.vel;
        n.vel = uint8_t(std::clamp<long>(std::lround(vel), 1, 128));
    }
    if (p.endEnabled)
        n.len = std::max(n.len + Tick(curve(x, p.endTension) * double(p.endStrength) * double(unit)), Tick(1));
}

} // namespace

void toolStrum(PianoRollModel& model, const StrumParams& params, Tick unit) {
    model.beginPreviewEdit("Strum");
    // Chopping comes first so that preserveEnd and the end stretch start from the shortened
    // lengths.
    if (params.chopChords)
        chopHeldChords(model.notes, model);
    int counter = 0;
    for (std::vector<RollNote*>& chord : chordsOf(model)) {
        std::stable_sort(chord.begin(), chord.end(), keyLess);
        // A negative strength starts from the highest key. Alternating flips the second, fourth
        // and later even chords, counting only chords with two or more targets.
        bool reverse = (params.startStrength < 0) != (params.alternateDirection && (counter & 1));
        if (reverse)
            std::reverse(chord.begin(), chord.end());
        ++counter;
        for (size_t j = 0; j < chord.size(); ++j)
            strumNote(*chord[j], double(j) / double(chord.size() - 1), params, unit);
    }
    model.commit();
}

void toolFlam(PianoRollModel& model, const FlamParams& params, Tick sixteenth, Tick absoluteBase) {
    model.beginPreviewEdit("Flam");
    Tick spacing = Tick(double(params.time) * double(params.absolute ? absoluteBase : sixteenth));
    if (spacing < 1 || model.notes.empty()) {
        model.commit();
        return;
    }
    const int graces = std::clamp(params.count, 1, 4);
    const Tick total = spacing * graces;
    const bool all = model.selectedCount == 0;
    // Taken before graces are appended, so that they get no graces of their own.
    const size_t count = model.notes.size();
    for (size_t i = 0; i < count; ++i) {
        RollNote& n = model.notes[i];
        if (!(all || n.isSelected()) || (n.flags & RollNote::Slide))
            continue;
        n.group = params.groupNotes ? model.newGroup() : n.group;
        // push_back can move the notes and leave n dangling, so the graces are built from this
        // copy, which also keeps the start before the shift.
        const RollNote main = n;
        if (!params.before) {
            n.pos += total;
            n.len = n.len - total > 0 ? n.len - total : 1;
        }
        for (int g = 1; g <= graces; ++g) {
            RollNote grace = main;
            grace.id = model.nextId++;
            // For a start of 960, spacing 60 and two graces, before gives 900 and 840; otherwise
            // they land on 960 and 1020 and the note on 1080.
            grace.pos = params.before ? main.pos - g * spacing : main.pos + (g - 1) * spacing;
            grace.len = spacing;
            grace.vel = uint8_t(std::clamp<long>(std::lround(double(params.velocity) * main.vel), 1, 128));
            if (grace.pos >= 0)
                model.notes.push_back(grace);
        }
    }
    model.commit();
}

} // namespace zr::seq
