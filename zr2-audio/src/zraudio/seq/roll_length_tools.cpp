/*
 * Reshapes note lengths: articulating scales them towards the next note's start, and gluing joins
 * touching notes of the same key and color. articulateApply does its work without opening an edit,
 * so other tools can run it as a stage, and toolArticulate wraps it for direct use. toolGlue works
 * through pointers into the model's notes.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_random.h"
#include "zraudio/seq/roll_shaping_tools.h"
#include "zraudio/seq/roll_timing_tools.h"

#include <algorithm>

namespace zr::seq {

void articulateApply(PianoRollModel& model, const ArticulateParams& params) {
    // This comes first because the shortened lengths feed the room measured below.
    if (params.chopChords)
        chopHeldChords(model.notes, model);
    std::vector<Tick> starts;
    if (!params.useLengths) {
        bool onlySelected = params.onlyWithSelection && model.selectedCount > 0;
        for (const RollNote& n : model.notes)
            if (!onlySelected || n.isSelected())
                starts.push_back(n.pos);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    }
    RollRandom random(params.seed);
    const double multiply = std::clamp(double(params.multiply), 0.1, 1.0);
    model.forEachTarget([&](RollNote& n) {
        if (n.flags & RollNote::Slide)
            return;
        Tick room = n.len;
        // With useLengths the list is empty, so room stays the note's own length, as it does after
        // the last start. For starts 0 and 100, multiply 0.5 and gap 10, the first note becomes 40
        // long.
        auto next = std::upper_bound(starts.begin(), starts.end(), n.pos);
        if (next != starts.end())
            room = *next - n.pos;
        double len = multiply * double(room);
        if (params.variation > 0)
            len *= 1 - random.uniform() * double(params.variation);
        n.len = std::max(Tick(len) - params.gap, Tick(1));
    });
    model.commit();
}

void toolArticulate(PianoRollModel& model, const ArticulateParams& params) {
    model.beginPreviewEdit("Articulate");
    articulateApply(model, params);
}

void toolGlue(PianoRollModel& model) {
    model.beginPreviewEdit("Glue");
    std::vector<RollNote*> order = targetNotes(model);
    // Sorting by key, color and position puts notes that can join next to each other, so comparing
    // with the current head is enough.
    std::stable_sort(order.begin(), order.end(), [](const RollNote* a, const RollNote* b) {
        if (a->key != b->key)
            return a->key < b->key;
        if (a->color != b->color)
            return a->color < b->color;
        return a->pos < b->pos;
    });
    std::vector<const RollNote*> merged;
    RollNote* head = nullptr;
    for (RollNote* n : order) {
        if (head && n->key == head->key && n->color == head->color && n->pos <= head->end()) {
            // The maximum keeps a note contained in the head from shortening it: 0..10, 10..15 and
            // 12..14 join into 0..15.
            head->len = std::max(head->len, n->end() - head->pos);
            merged.push_back(n);
        } else {
            head = n;
        }
    }
    // Merged notes are recognised by address, so the model's notes must not move until the filter
    // below has run.
    std::sort(merged.begin(), merged.end());
    std::vector<RollNote> kept;
    for (const RollNote& n : model.notes)
        if (!std::binary_search(merged.begin(), merged.end(), &n))
            kept.push_back(n);
    model.notes = std::move(kept);
    model.commit();
}

} // namespace zr::seq
