/*
 * Helpers shared by the piano roll tools: they blend note levels, work out how long a rhythm
 * pattern lasts and collect the target notes by pointer.
 */
#include "zraudio/seq/roll_tool_support.h"

#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

void mixLevels(RollNote& note, const RollNote& source, const LevelMix& mix) {
    const std::pair<NoteProp, float> amounts[] = {
        {NoteProp::Pan, mix.pan},           {NoteProp::Velocity, mix.velocity},
        {NoteProp::Release, mix.release},   {NoteProp::Cutoff, mix.cutoff},
        {NoteProp::Resonance, mix.resonance}, {NoteProp::Fine, mix.finePitch},
    };
    for (const auto& [prop, amount] : amounts) {
        if (amount <= 0)
            continue;
        int v = getNoteProp(note, prop);
        // Only a share of the gap is added: amount 0.5 takes 100 toward 60 to 80. Amounts above 1
        // count as 1, so the source is not overshot.
        v += int(std::lround(std::min(amount, 1.f) * float(getNoteProp(source, prop) - v)));
        setNoteProp(note, prop, v);
    }
}

Tick patternLength(const PatternScore& pattern, const PianoRollModel& model) {
    if (pattern.length >= 1)
        return pattern.length;
    Tick last = 0;
    for (const RollNote& n : pattern) {
        if (n.color == kPatternLengthColor)
            return n.end();
        last = std::max(last, n.end());
    }
    Tick bar = model.sigSpans.front().barTicks;
    // With a bar of 3840, a last end of 4000 becomes 7680 and 3840 stays. A bar below 1 cannot be
    // divided by.
    return bar < 1 ? last : (last + bar - 1) / bar * bar;
}

std::vector<RollNote*> targetNotes(PianoRollModel& model) {
    std::vector<RollNote*> out;
    model.forEachTarget([&](RollNote& n) { out.push_back(&n); });
    return out;
}

} // namespace zr::seq
