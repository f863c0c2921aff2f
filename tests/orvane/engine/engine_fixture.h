#pragma once

#include <vector>

#include "engine/orvane_dsp.h"
#include "engine/orvane_dsp_impl.h"
#include "engine/param_table.h"
#include "zra/core/note_event.h"
#include "zra/core/process_context.h"
#include "zra/core/process_setup.h"

namespace orvane::test {

// Plays the role of the plug-in instance: owns the parameter values, their
// smoothing records, the note events and two output channels, and calls the
// processor block by block.
class EngineHost {
public:
    explicit EngineHost(double rate = 48000.0, uint32_t maxBlock = 512) : left(maxBlock), right(maxBlock) {
        for (int i = 0; i < kNumParams; ++i) {
            values[i] = kParams[i].defaultValue;
            zra::ParamSmoothing& r = records[i];
            r.current = r.target = values[i];
            r.rate = kParams[i].smoothMs > 0 ? static_cast<float>(1.0 / (kParams[i].smoothMs * 0.001 * rate)) : 0.0f;
            r.epsilon = 1e-6f;
        }
        channels[0] = left.data();
        channels[1] = right.data();
        ctx.outputs = channels;
        ctx.blockValues = values;
        ctx.smoothing = records;
        ctx.numParams = kNumParams;
        zra::ProcessSetup setup;
        setup.sampleRate = rate;
        setup.maxBlockFrames = maxBlock;
        dsp.prepare(setup);
    }

    // Sets a parameter the way the instance does between blocks.
    void set(int index, float value) {
        values[index] = value;
        records[index].target = value;
        if (records[index].rate == 0.0f) records[index].current = value;
    }

    void noteOn(int key, uint32_t offset = 0) { events.push_back({offset, zra::NoteEvent::NoteOn, static_cast<uint8_t>(key), 0, 0, 1.0f}); }
    void noteOff(int key, uint32_t offset = 0) { events.push_back({offset, zra::NoteEvent::NoteOff, static_cast<uint8_t>(key), 0, 0, 0.0f}); }

    // Renders one block and appends the left channel to out when given.
    void block(uint32_t frames, std::vector<double>* out = nullptr) {
        if (left.size() < frames) {
            left.resize(frames);
            right.resize(frames);
            channels[0] = left.data();
            channels[1] = right.data();
        }
        ctx.numFrames = frames;
        ctx.events = events.data();
        ctx.numEvents = static_cast<uint32_t>(events.size());
        dsp.process(ctx);
        events.clear();
        if (out != nullptr) out->insert(out->end(), left.begin(), left.begin() + frames);
    }

    // Renders seconds of audio in blocks of blockFrames.
    std::vector<double> render(double seconds, uint32_t blockFrames = 256, double rate = 48000.0) {
        std::vector<double> out;
        uint32_t total = static_cast<uint32_t>(seconds * rate);
        for (uint32_t done = 0; done < total; done += blockFrames) block(std::min(blockFrames, total - done), &out);
        return out;
    }

    OrvaneDSP dsp;
    OrvaneDSP::Impl& d = dsp.impl();
    float values[kNumParams];
    zra::ParamSmoothing records[kNumParams];
    std::vector<zra::NoteEvent> events;
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2];
    zra::ProcessContext ctx;
};

} // namespace orvane::test
