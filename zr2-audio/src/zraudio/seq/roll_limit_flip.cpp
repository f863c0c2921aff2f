/*
 * Moves keys into a scale and range, and mirrors notes in time or pitch. The Apply functions do
 * the work and commit, so a larger tool can chain them inside its own edit; the tool functions
 * open the preview edit first.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>

namespace zr::seq {
namespace {

bool inMask(int key, uint16_t mask) { return (mask >> (((key % 12) + 12) % 12)) & 1; }

// In a C major mask, key 61 goes to 62 upwards and 60 downwards. An empty mask falls back to a
// whole octave.
int snapOffScale(int key, uint16_t mask, int dir) {
    for (int d = 1; d <= 11; ++d)
        if (inMask(key + d * dir, mask))
            return key + d * dir;
    return key + 12 * dir;
}

} // namespace

void limitApply(PianoRollModel& model, const LimitParams& params) {
    bool scaled = params.scale >= 0 && params.scale < numRollScales();
    uint16_t mask = scaled ? rollScaleMask(params.key, params.scale) : kAllPitchClasses;
    int lo = std::clamp(params.rangeLow, 0, kRollKeyCount - 1), hi = std::clamp(params.rangeHigh, 0, kRollKeyCount - 1);
    if (hi < lo)
        std::swap(lo, hi);
    // Shared by the whole pass and flipped only by notes that needed snapping, so notes already in
    // the scale do not disturb the alternation.
    int alternate = 1;
    model.forEachTarget([&](RollNote& n) {
        int k = n.key + params.transpose;
        if (scaled && !inMask(k, mask)) {
            int dir = params.snap == LimitParams::Above ? 1 : params.snap == LimitParams::Under ? -1 : alternate;
            if (params.snap == LimitParams::Alternate)
                alternate = -alternate;
            k = snapOffScale(k, mask, dir);
        }
        // Steps of 12 keep the pitch class, so a snapped note stays in the scale. This is why
        // snapping precedes folding.
        while (k > hi)
            k -= 12;
        while (k < lo)
            k += 12;
        // Gathers the keys in the octave from lo up: with lo 48, key 67 becomes 55.
        if (params.wrapToBottom)
            k = lo + (((k - lo) % 12) + 12) % 12;
        n.key = uint8_t(std::clamp(k, 0, kRollKeyCount - 1));
    });
    model.commit();
}

void toolLimit(PianoRollModel& model, const LimitParams& params) {
    model.beginPreviewEdit("Limit");
    limitApply(model, params);
}

void flipApply(PianoRollModel& model, const FlipParams& params) {
    Tick first, last;
    int lowKey, highKey;
    if (!model.targetBounds(first, last, lowKey, highKey)) {
        model.commit();
        return;
    }
    Tick latestStart = 0;
    // Found in a pass of its own, since the next one moves the starts it measures.
    model.forEachTarget([&](const RollNote& n) { latestStart = std::max(latestStart, n.pos); });
    model.forEachTarget([&](RollNote& n) {
        // Preserving starts mirrors the start times alone, so 0, 10, 40 become 40, 30, 0.
        // Otherwise the whole span is mirrored: in 0..100, a note at 0 of length 10 moves to 90.
        if (params.horizontal)
            n.pos = params.preserveStartTimes ? latestStart + first - n.pos : last + first - n.pos - n.len;
        if (params.vertical)
            n.key = uint8_t(lowKey + highKey - n.key);
    });
    model.commit();
}

void toolFlip(PianoRollModel& model, const FlipParams& params) {
    model.beginPreviewEdit("Flip");
    flipApply(model, params);
}

} // namespace zr::seq
