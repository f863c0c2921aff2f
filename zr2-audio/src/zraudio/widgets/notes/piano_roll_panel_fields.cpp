/*
 * Describes the controls of each tool panel as constant tables and looks them up by panel kind.
 * Small helpers build the entries, one array per tool lists them in display order, and kKinds ties
 * each array to a title and a length. An entry's place in its array is also the index under which
 * ZRPianoRollPanel::apply and its helpers read the value, so inserting, removing or moving an
 * entry means renumbering the reads there. The scale names are the exception to the constant data:
 * they are collected once, on first request.
 */
#include "zraudio/seq/roll_scales.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>

// The fields of each tool panel kind.

namespace zr {

namespace {

using Field = ZRPianoRollPanel::Field;
using P = ZRPianoRollPanel;

// A heading carries no value, yet it fills a place in the array and so shifts the index of
// everything after it.
constexpr Field section(const char* name) {
    return {name, P::Section, 0, 0, 0, nullptr, 0, ""};
}
constexpr Field slider(const char* name, float min, float max, float def, const char* unit = "") {
    return {name, P::Slider, min, max, def, nullptr, 0, unit};
}
// Stored as 0 or 1; the reading side treats anything above 0.5 as on.
constexpr Field toggle(const char* name, float def) {
    return {name, P::Toggle, 0, 1, def, nullptr, 0, ""};
}
constexpr Field integer(const char* name, float min, float max, float def, const char* unit = "") {
    return {name, P::Integer, min, max, def, nullptr, 0, unit};
}
// The value is the index of the chosen text, kept as a float. N is deduced from the array, so four
// texts give the range 0 to 3 and adding a text widens it by itself.
template <int N> constexpr Field choice(const char* name, float def, const char* const (&texts)[N]) {
    return {name, P::Choice, 0, float(N - 1), def, texts, N, ""};
}
// A choice over a generated list: "scale" or "scale+none".
constexpr Field listChoice(const char* name, float def, const char* list) {
    // With no texts and a count of 0, the range here is empty. The name of the list travels in the
    // last slot, where the sliders and integers keep their unit.
    return {name, P::Choice, 0, 0, def, nullptr, 0, list};
}

// The index is the number of semitones above C, so "A" is 9.
constexpr const char* kKeys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// "1x" has to stay at index 3, because the tool receives the index minus 3.
constexpr const char* kTimeMul[] = {"8x faster", "4x faster", "2x faster", "1x",
                                    "2x slower", "4x slower", "8x slower"};
// Not interchangeable with kTimeMul: index 5, a shift of 2, reads "3x slower" here and "4x slower"
// there.
constexpr const char* kArpTimeMul[] = {"8x faster", "4x faster", "2x faster", "1x",
                                       "2x slower", "3x slower", "4x slower"};
constexpr const char* kArpPattern[] = {"Normal", "Flip vertical", "Alternate"};
constexpr const char* kRangePattern[] = {"Normal", "Flip", "Alternate"};

// The index is passed to the quantizer as its mode number, so the order of the texts is part of
// their meaning.
constexpr const char* kQuantizeModes[] = {"Quantize duration", "Quantize end time", "Leave duration",
                                          "Leave end time"};
constexpr const char* kSyncs[] = {"Time", "Block", "Chord"};
// The index is also used as the flam's count, with a minimum of 1: "Drag" at 2 gives 2.
constexpr const char* kFlamOptions[] = {"(custom)", "Flam", "Drag", "Ruff"};
// Runs parallel to the fractions kPeriodN / kPeriodD in claw(): "1/2 beat" is 1 / 2 and "2 bars"
// is 8 / 1 quarter notes. Change both together.
constexpr const char* kPeriods[] = {"1/2 beat", "Beat", "2 beats", "Bar", "2 bars"};
// Runs parallel to kTrash in claw(), which holds the denominators 2, 3, 4, 6 and 8.
constexpr const char* kTrashEvery[] = {"1/2", "1/3", "1/4", "1/6", "1/8"};
constexpr const char* kSnapDirections[] = {"Above", "Under", "Alternate"};
constexpr const char* kShapes[] = {"Sine", "Triangle", "Square"};
constexpr const char* kArticulations[] = {
    "(custom)", "Legato", "Portato", "Staccato", "Ensure small gap between notes", "Just chop chords"};
// Runs parallel to kHalves in chordProgression(), which holds the same lengths counted in half
// bars.
constexpr const char* kChordLengths[] = {"1/2 bar", "Bar", "2 bars"};
constexpr const char* kVoicings[] = {"Block", "Open", "Octave", "Stacked"};
// Entry i stands for 2 to the power i + 1, so the value stored in the field is the index and not
// the denominator: the default 1 means "4".
constexpr const char* kDenominators[] = {"2", "4", "8", "16", "32"};

// Serves only the tables below and is undefined after the last one, so the short name does not
// reach the rest of the file.
#define PCT "%"

// The heading sits at 5 and the six levels at 6 to 11, in the order levelMix() expects. The
// defaults are full strength with no swing.
constexpr Field kQuantizer[] = {
    slider("Start time", 0, 100, 100, PCT), slider("Sensitivity", 0, 100, 100, PCT),
    slider("Duration", 0, 100, 100, PCT),   choice("Quantize mode", 1, kQuantizeModes),
    slider("Swing", 0, 100, 0, PCT),        section("Levels"),
    slider("PAN", 0, 100, 0, PCT),          slider("VEL", 0, 100, 0, PCT),
    slider("REL", 0, 100, 0, PCT),          slider("MOD X", 0, 100, 0, PCT),
    slider("MOD Y", 0, 100, 0, PCT),        slider("PITCH", 0, 100, 0, PCT)};
// Here the levels come before the toggles: they fill 2 to 7, which leaves 8 and 9 for the two
// switches.
constexpr Field kChopper[] = {choice("Time mul", 3, kTimeMul), section("Levels"),
                              slider("PAN", 0, 100, 0, PCT),   slider("VEL", 0, 100, 0, PCT),
                              slider("REL", 0, 100, 0, PCT),   slider("MOD X", 0, 100, 0, PCT),
                              slider("MOD Y", 0, 100, 0, PCT), slider("PITCH", 0, 100, 0, PCT),
                              toggle("Absolute pattern", 1),   toggle("Group notes", 0)};
// Gate starts at 2 rather than 0, so the tool gets at least 0.02 and never a gate of zero.
constexpr Field kArpeggiator[] = {choice("Pattern", 0, kArpPattern),
                                  choice("Time mul", 3, kArpTimeMul),
                                  integer("Range", 1, 8, 2, " oct"),
                                  choice("Range pattern", 0, kRangePattern),
                                  choice("Sync", 1, kSyncs),
                                  slider("Gate", 2, 100, 100, PCT),
                                  section("Levels"),
                                  slider("PAN", 0, 100, 0, PCT),
                                  slider("VEL", 0, 100, 0, PCT),
                                  slider("REL", 0, 100, 0, PCT),
                                  slider("MOD X", 0, 100, 0, PCT),
                                  slider("MOD Y", 0, 100, 0, PCT),
                                  slider("PITCH", 0, 100, 0, PCT),
                                  toggle("Group notes", 0)};
// Headings at 0, 8 and 12 split the list. "Enabled", "Time strength" and "Time tension" each occur
// twice, so only the position tells the start's values (1 to 3) from the end's (9 to 11).
constexpr Field kStrumizer[] = {section("Start"),
                                toggle("Enabled", 1),
                                slider("Time strength", -100, 100, 25, PCT),
                                slider("Time tension", -100, 100, 0, PCT),
                                slider("Velocity strength", -100, 100, 0, PCT),
                                slider("Velocity tension", -100, 100, 0, PCT),
                                toggle("Preserve end", 0),
                                toggle("Trigger ahead", 0),
                                section("End"),
                                toggle("Enabled", 0),
                                slider("Time strength", -100, 100, 0, PCT),
                                slider("Time tension", -100, 100, 0, PCT),
                                section("Misc"),
                                toggle("Chop chords", 0),
                                toggle("Alternate direction", 0)};
constexpr Field kFlamer[] = {choice("Options", 0, kFlamOptions),
                             slider("Time", 0, 100, 25, PCT),
                             toggle("Absolute", 0),
                             toggle("Before", 1),
                             slider("Velocity", 0, 100, 50, PCT),
                             toggle("Group notes", 0)};
// The defaults pick index 1, a period of one quarter note, and index 2, which sets trashEvery to
// 4.
constexpr Field kClaw[] = {choice("Period", 1, kPeriods), choice("Trash every", 2, kTrashEvery),
                           slider("Time dist", -100, 100, 0, PCT), toggle("Remove short notes", 1),
                           toggle("Stretch to compensate", 0)};
// Uses "scale+none", so the default 0 means no scale and reaches the tool as -1. Keys run from 0
// to 131, which is eleven octaves; the default range 48 to 79 spans 32 keys with both ends
// counted.
constexpr Field kLimiter[] = {choice("Key", 0, kKeys),
                              listChoice("Scale", 0, "scale+none"),
                              choice("Snap", 0, kSnapDirections),
                              toggle("Wrap to bottom", 0),
                              integer("Range low", 0, 131, 48, "key"),
                              integer("Range high", 0, 131, 79, "key"),
                              integer("Transpose", -48, 48, 0, " st")};
constexpr Field kFlipper[] = {toggle("Flip horizontally", 1), toggle("Preserve start times", 0),
                              toggle("Flip vertically", 0)};
// Two independent halves, each with its own "Enabled" (1 and 14) and "Seed" (12 and 23). The
// levels at 15 to 20 go from -100 to 100 and are read in a loop, so they must stay together and in
// this order.
constexpr Field kRandomizer[] = {section("Pattern"),
                                 toggle("Enabled", 1),
                                 integer("Octave", 0, 10, 4),
                                 integer("Range", 1, 8, 3, " oct"),
                                 choice("Key", 0, kKeys),
                                 listChoice("Scale", 0, "scale"),
                                 integer("Length", 1, 16, 1, " steps"),
                                 slider("Variation", -100, 100, 0, PCT),
                                 slider("Population", 0, 100, 50, PCT),
                                 integer("Stack", 1, 8, 1),
                                 toggle("Random portamento", 0),
                                 toggle("Glue same notes", 0),
                                 integer("Seed", 1, 9999, 1),
                                 section("Levels"),
                                 toggle("Enabled", 0),
                                 slider("PAN", -100, 100, 0, PCT),
                                 slider("VEL", -100, 100, 0, PCT),
                                 slider("REL", -100, 100, 0, PCT),
                                 slider("MOD X", -100, 100, 0, PCT),
                                 slider("MOD Y", -100, 100, 0, PCT),
                                 slider("PITCH", -100, 100, 0, PCT),
                                 toggle("Reset before processing", 0),
                                 toggle("Bipolar", 0),
                                 integer("Seed", 1, 9999, 1)};
// All four values are divided by 100 when read, so the defaults amount to center 0, tension 0,
// factor 1 and offset 0. Multiply reaches 200 to allow doubling.
constexpr Field kLevelScaling[] = {slider("Center", -100, 100, 0), slider("Tension", -100, 100, 0),
                                   slider("Multiply", 0, 200, 100, PCT), slider("Offset", -100, 100, 0)};
// Headings at 0, 4 and 10 separate the start values, the end values and the shape. Speed is in
// cycles per bar: the minimum 0.25 is one cycle in four bars.
constexpr Field kLfo[] = {section("Start"),
                          slider("Value", 0, 100, 50, PCT),
                          slider("Range", 0, 100, 50, PCT),
                          slider("Speed", 0.25f, 32, 1, " /bar"),
                          section("End"),
                          toggle("Enabled", 0),
                          slider("Value", 0, 100, 50, PCT),
                          slider("Range", 0, 100, 50, PCT),
                          slider("Speed", 0.25f, 32, 1, " /bar"),
                          toggle("Log", 0),
                          section("Shape"),
                          choice("Shape", 0, kShapes),
                          slider("Phase", 0, 100, 0, PCT)};
// Gap is a percentage of one step, not of the note, so 100 is a full step whatever the note's
// length.
constexpr Field kArticulator[] = {choice("Options", 1, kArticulations),
                                  slider("Multiply", 10, 100, 100, PCT),
                                  slider("Gap", 0, 100, 0, "% step"),
                                  slider("Variation", 0, 100, 0, PCT),
                                  integer("Seed", 1, 9999, 1),
                                  toggle("Chop chords", 0),
                                  toggle("Use lengths", 0),
                                  toggle("Only with selection", 0)};
// The numbered toggles switch the eight stages, and each stage's settings follow its toggle. There
// are no headings, so the indexes run straight through from 0 to 29. VEL stands before PAN here,
// the reverse of the other tables, and riff() swaps them back.
constexpr Field kRiff[] = {toggle("1 Note progression", 1),
                           integer("Octave", 0, 10, 4),
                           integer("Range", 1, 8, 2, " oct"),
                           choice("Key", 0, kKeys),
                           listChoice("Scale", 0, "scale"),
                           slider("Population", 0, 100, 60, PCT),
                           integer("Note length", 1, 16, 2, " steps"),
                           integer("Seed", 1, 9999, 1),
                           toggle("2 Chord progression", 0),
                           integer("Chord size", 2, 5, 3),
                           toggle("3 Arpeggiation", 0),
                           choice("Arp pattern", 0, kArpPattern),
                           integer("Arp range", 1, 8, 1, " oct"),
                           slider("Arp gate", 2, 100, 100, PCT),
                           toggle("4 Mirroring notes", 0),
                           toggle("Flip horizontally", 1),
                           toggle("Flip vertically", 0),
                           toggle("5 Levels & panning", 0),
                           slider("VEL", -100, 100, 20, PCT),
                           slider("PAN", -100, 100, 0, PCT),
                           toggle("6 Articulation", 0),
                           slider("Multiply", 10, 100, 80, PCT),
                           toggle("7 Groove", 0),
                           slider("Swing", 0, 100, 30, PCT),
                           toggle("8 Fit", 0),
                           integer("Range low", 0, 131, 48, "key"),
                           integer("Range high", 0, 131, 84, "key"),
                           integer("Preview up to step", 1, 8, 8),
                           toggle("Work on existing score", 0),
                           integer("Length", 1, 64, 4, " bars")};
// Length is an index into kChordLengths, so its default 1 is one whole bar, measured by the
// signature at the start of the range.
constexpr Field kChordProgression[] = {integer("Count", 1, 16, 4),
                                       integer("Octave", 0, 9, 4),
                                       choice("Length", 1, kChordLengths),
                                       choice("Key", 0, kKeys),
                                       listChoice("Scale", 0, "scale"),
                                       slider("Conventional - Adventurous", 0, 100, 25, PCT),
                                       toggle("Bass note", 1),
                                       choice("Voicing", 0, kVoicings),
                                       integer("Seed", 1, 9999, 1)};
// Entries 0 to 8 apply to every selected note; those after the "Time" heading, 10 to 15, are used
// only when a single note is edited. Start bar and step count from 1, durations from 0, and ticks
// stop at 23 because 24 of them make the next step. The default duration is therefore one step.
constexpr Field kNoteProperties[] = {slider("PAN", -100, 100, 0, PCT),
                                     slider("VEL", 0, 100, 78, PCT),
                                     slider("REL", 0, 100, 50, PCT),
                                     slider("MOD X", -100, 100, 0, PCT),
                                     slider("MOD Y", -100, 100, 0, PCT),
                                     slider("PITCH", -1200, 1200, 0, " cents"),
                                     toggle("Slide", 0),
                                     toggle("Porta", 0),
                                     integer("Color", 1, 16, 1),
                                     section("Time"),
                                     integer("Start bar", 1, 9999, 1),
                                     integer("Start step", 1, 64, 1),
                                     integer("Start tick", 0, 23, 0),
                                     integer("Duration bars", 0, 9999, 0),
                                     integer("Duration steps", 0, 63, 1),
                                     integer("Duration ticks", 0, 23, 0)};
// apply() has no branch for this kind, so changing these two values only redraws the roll and the
// panel there.
constexpr Field kTimeSignature[] = {integer("Numerator", 1, 32, 4), choice("Denominator", 1, kDenominators)};

#undef PCT

// Keeps the array's length next to a plain pointer, since the pointer alone no longer knows it.
// The pointer refers to one of the constant tables above and owns nothing.
struct Kind {
    const char* title;
    const Field* fields;
    int count;
};

// Deduces the count from the array, so a table can grow without a number to update by hand.
template <int N> constexpr Kind kind(const char* title, const Field (&fields)[N]) {
    return {title, fields, N};
}

// The position is the kind number shared with kTools, and apply() and applyLaneTool() also test 9,
// 10 and 14 literally. Reordering this list means changing those places too. An extra entry fails
// to compile, but a missing one would leave a Kind with null pointers at the end.
constexpr Kind kKinds[ZRPianoRollPanel::kKindCount] = {kind("Quantizer", kQuantizer),
                                                       kind("Chopper", kChopper),
                                                       kind("Arpeggiator", kArpeggiator),
                                                       kind("Strumizer", kStrumizer),
                                                       kind("Flamer", kFlamer),
                                                       kind("Claw machine", kClaw),
                                                       kind("Limiter / transposer", kLimiter),
                                                       kind("Score flipper", kFlipper),
                                                       kind("Randomizer", kRandomizer),
                                                       kind("Level scaling", kLevelScaling),
                                                       kind("LFO", kLfo),
                                                       kind("Articulator", kArticulator),
                                                       kind("Riff machine", kRiff),
                                                       kind("Chord progression", kChordProgression),
                                                       kind("Note properties", kNoteProperties),
                                                       kind("Time signature change", kTimeSignature)};

// Any number outside the table falls back to entry 0, the Quantizer, so callers always get a
// usable title and field list.
const Kind& kindAt(int k) {
    return kKinds[k >= 0 && k < ZRPianoRollPanel::kKindCount ? k : 0];
}

} // namespace

const char* pianoRollPanelTitle(int kind) {
    return kindAt(kind).title;
}

// The count is capped at kMaxFields, so a longer table would lose its last entries rather than
// overrun storage of that size. The returned pointer stays valid for the whole run, as the tables
// are static.
const ZRPianoRollPanel::Field* pianoRollPanelFields(int kind, int& count) {
    const Kind& k = kindAt(kind);
    count = std::min(k.count, ZRPianoRollPanel::kMaxFields);
    return k.fields;
}

// Built on the first call and then shared, so the reference stays valid and later calls cost
// nothing. Scales added after that first call would not show up. "(none)" takes index 0, which
// puts scale i at i + 1; a caller that wants the scale's number subtracts 1, as limit() does.
const std::vector<const char*>& pianoRollScaleList() {
    static const std::vector<const char*> list = [] {
        std::vector<const char*> out{"(none)"};
        // Takes at most 63 scales, which with "(none)" makes 64 entries. Only the name pointers
        // are stored, so the names must live as long as the list.
        for (int i = 0; i < std::min(seq::numRollScales(), 63); ++i)
            out.push_back(seq::rollScale(i).name);
        return out;
    }();
    return list;
}

} // namespace zr
