/*
 * Turns a list of timed notes into note events and pushes them through the engine block by block,
 * as a host would. programValues supplies the parameter set, prepareEngine fixes the rate and
 * block size, and renderPrepared then renders; renderPhrase does the last two in one call. A
 * caller that uses renderPrepared directly must have prepared the engine for the same rate and at
 * least the same block size, because it checks neither.
 */
#pragma once

// Renders note phrases through the whole engine for the voice tests and the
// engine benchmark: one program, one host rate, one oversampling choice.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/factory_bank.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "zra/core/process_context.h"
#include "zra/core/process_setup.h"

namespace voicetest {

struct PhraseNote {
    double onSeconds;
    double offSeconds;
    int key;
};

// Notes across the range with rests between some of them; one second long.
inline std::vector<PhraseNote> oneSecondPhrase() {
    return {
        {0.00, 0.12, 36}, {0.15, 0.27, 48}, {0.27, 0.40, 60}, {0.50, 0.62, 72},
        {0.62, 0.75, 84}, {0.80, 0.95, 55},
    };
}

struct Render {
    // Only the left channel is kept; the two counts are read from the engine after the last block.
    std::vector<float> left;
    int64_t nonconverged = 0;
    int64_t rescued = 0;
};

inline std::vector<float> programValues(int program, int oversampleChoice) {
    const zra::FactoryPreset& preset = orvane::factoryPresets()[program];
    std::vector<float> values(preset.values, preset.values + orvane::kNumParams);
    // The preset is copied first, so overriding the oversampling choice leaves the factory table
    // unchanged.
    values[orvane::kOversample] = static_cast<float>(oversampleChoice);
    return values;
}

inline void prepareEngine(orvane::OrvaneDSP& dsp, double rateHz, uint32_t blockFrames) {
    zra::ProcessSetup setup;
    setup.sampleRate = rateHz;
    setup.maxBlockFrames = blockFrames;
    setup.mainOutputs = 2;
    dsp.prepare(setup);
}

// Renders the phrase in host blocks on an engine prepared at rateHz.
inline Render renderPrepared(orvane::OrvaneDSP& dsp, std::vector<float> values, double rateHz,
                             const std::vector<PhraseNote>& notes, double seconds, uint32_t blockFrames = 256) {
    struct Event {
        uint64_t frame;
        zra::NoteEvent e;
    };
    std::vector<Event> events;
    for (const PhraseNote& n : notes) {
        zra::NoteEvent on;
        on.kind = zra::NoteEvent::NoteOn;
        on.number = static_cast<uint8_t>(n.key);
        on.value = 1.0f;
        zra::NoteEvent off = on;
        off.kind = zra::NoteEvent::NoteOff;
        off.value = 0.0f;
        events.push_back({static_cast<uint64_t>(n.onSeconds * rateHz), on});
        events.push_back({static_cast<uint64_t>(n.offSeconds * rateHz), off});
    }
    // In the one second phrase a note ends at 0.27 s just as another begins. The stable sort keeps
    // their order in the list, so the earlier note's off reaches the engine before the new note's
    // on.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });

    const uint64_t total = static_cast<uint64_t>(seconds * rateHz);
    Render r;
    r.left.assign(total, 0.0f);
    std::vector<float> right(blockFrames);
    std::vector<zra::NoteEvent> blockEvents;
    size_t next = 0;
    for (uint64_t pos = 0; pos < total; pos += blockFrames) {
        // The last block is shortened so that the writes into r.left stay inside it: 44100 frames
        // in blocks of 256 leave 68 for the end.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(blockFrames, total - pos));
        blockEvents.clear();
        while (next < events.size() && events[next].frame < pos + n) {
            zra::NoteEvent e = events[next].e;
            // Event frames count from the start of the render, while the engine gets offsets
            // within the block: 0.5 s at 44.1 kHz is frame 22050, which is offset 34 in the block
            // starting at 22016.
            e.sampleOffset = static_cast<uint32_t>(events[next].frame - pos);
            blockEvents.push_back(e);
            ++next;
        }
        float* outs[2] = {r.left.data() + pos, right.data()};
        zra::ProcessContext ctx;
        ctx.outputs = outs;
        ctx.numFrames = n;
        ctx.events = blockEvents.empty() ? nullptr : blockEvents.data();
        ctx.numEvents = static_cast<uint32_t>(blockEvents.size());
        ctx.blockValues = values.data();
        ctx.numParams = orvane::kNumParams;
        dsp.process(ctx);
    }
    r.nonconverged = dsp.nonconverged();
    r.rescued = dsp.rescued();
    return r;
}

// Prepares the engine at rateHz and renders the phrase.
inline Render renderPhrase(orvane::OrvaneDSP& dsp, std::vector<float> values, double rateHz,
                           const std::vector<PhraseNote>& notes, double seconds, uint32_t blockFrames = 256) {
    prepareEngine(dsp, rateHz, blockFrames);
    return renderPrepared(dsp, std::move(values), rateHz, notes, seconds, blockFrames);
}

} // namespace voicetest
