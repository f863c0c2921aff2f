/*
 * Cuts notes into shorter pieces, either at a plain grid step or after a repeating pattern.
 * toolChop has chopPieces build one cycle of pieces and its length, then chopNote lays that cycle
 * along a target note until the note ends. Results gather in a separate list that replaces the
 * model's notes once the loop is done. chopHeldChords is a separate helper that shortens notes in
 * place and leaves the commit to its caller.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_timing_tools.h"

#include <algorithm>

namespace zr::seq {
namespace {

// Bounds a long note's work: one note never yields more pieces than this.
constexpr int kMaxPiecesPerNote = 8192;

// Start and len count from the beginning of a cycle, and source supplies the levels that are mixed
// in unless keepLevels is set.
struct ChopPiece {
    Tick start;
    Tick len;
    int keyOffset;
    bool keepLevels;
    RollNote source;
};

Tick shiftTicks(Tick t, int shift) {
    shift = std::clamp(shift, -8, 8);
    return shift >= 0 ? t << shift : t >> -shift;
}

// With no pattern the cycle is one piece as long as the incoming unit. With one, unit is
// overwritten by the scaled pattern length, so the caller must read it after this call. Color 0
// notes transpose by their distance from key 60 and lend their levels; color 4 notes only cut.
std::vector<ChopPiece> chopPieces(const ChopParams& params, const PianoRollModel& model, Tick& unit) {
    std::vector<ChopPiece> pieces;
    if (!params.pattern.present()) {
        pieces.push_back({0, unit, 0, true, defaultToolNote()});
        return pieces;
    }
    unit = shiftTicks(patternLength(params.pattern, model), params.timeShift);
    for (const RollNote& n : params.pattern) {
        if (n.color != 0 && n.color != 4)
            continue;
        bool plain = n.color == 4;
        ChopPiece p{shiftTicks(n.pos, params.timeShift), shiftTicks(n.len, params.timeShift),
                    plain ? 0 : n.key - 60, plain, n};
        if (p.len > 0)
            pieces.push_back(p);
    }
    return pieces;
}

// Appends the pieces of one note to out; false when none fell inside it.
bool chopNote(PianoRollModel& model, const RollNote& note, const ChopParams& params,
              const std::vector<ChopPiece>& pieces, Tick unit, std::vector<RollNote>& out) {
    // An absolute cycle begins at the unit line at or before the note, and clipping trims the
    // first piece. With unit 100, a note over 250..450 gives 250..300, 300..400 and 400..450;
    // otherwise it gives 250..350 and 350..450.
    Tick w = params.absolutePattern ? unit * (note.pos / unit) : note.pos;
    uint16_t group = params.groupNotes ? model.newGroup() : note.group;
    int produced = 0;
    for (; w < note.end() && produced < kMaxPiecesPerNote; w += unit) {
        for (const ChopPiece& p : pieces) {
            Tick from = std::max(w + p.start, note.pos), to = std::min(w + p.start + p.len, note.end());
            if (from >= to)
                continue;
            RollNote piece = note;
            piece.pos = from;
            piece.len = to - from;
            piece.key = uint8_t(std::clamp(note.key + p.keyOffset, 0, kRollKeyCount - 1));
            piece.group = group;
            // The first piece inherits the note's id, and later ones draw fresh ids so that none
            // repeats it.
            piece.id = produced == 0 ? note.id : model.nextId++;
            if (!p.keepLevels)
                mixLevels(piece, p.source, params.levels);
            out.push_back(piece);
            ++produced;
        }
    }
    return produced > 0;
}

} // namespace

void toolChop(PianoRollModel& model, const ChopParams& params, Tick grid) {
    model.beginPreviewEdit("Chop");
    Tick unit = shiftTicks(grid, params.timeShift);
    std::vector<ChopPiece> pieces;
    if (grid >= 1)
        pieces = chopPieces(params, model, unit);
    // A unit below 1 would divide by zero in chopNote or keep its loop from advancing; a strong
    // negative timeShift can bring a small grid there.
    if (grid < 1 || unit < 1 || pieces.empty()) {
        model.commit();
        return;
    }
    std::vector<RollNote> out;
    for (const RollNote& n : model.notes) {
        bool target = (model.selectedCount == 0 || n.isSelected()) && n.len > 0;
        if (!target || !chopNote(model, n, params, pieces, unit, out))
            out.push_back(n);
    }
    model.notes = std::move(out);
    model.commit();
}

// Ends a note at the next distinct start among the targets. Notes at 0 with lengths 100 and 50,
// and one at 40, leave both earlier notes 40 long. Positions stay put, so the sorted starts remain
// valid throughout.
void chopHeldChords(std::vector<RollNote>& notes, const PianoRollModel& model) {
    bool all = model.selectedCount == 0;
    std::vector<Tick> starts;
    for (const RollNote& n : notes)
        if (all || n.isSelected())
            starts.push_back(n.pos);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (RollNote& n : notes) {
        if (!(all || n.isSelected()) || n.len <= 0)
            continue;
        auto next = std::upper_bound(starts.begin(), starts.end(), n.pos);
        if (next != starts.end() && *next < n.end())
            n.len = *next - n.pos;
    }
}

} // namespace zr::seq
