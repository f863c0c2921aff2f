/*
 * Plays timed MIDI through a plugin instance of its own at 48 kHz, block by block in the calling
 * thread, and returns the two channels without the lead-in.
 */
#include "offline_render.h"

#include "zra/core/channel_layout.h"
#include "zra/core/midi_buffer.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/process_setup.h"

#include <algorithm>
#include <memory>

namespace orvane::e2e {

// `events` must be sorted by frame, and `blockFrames` above zero or the loop never advances. When
// init fails the result is returned as constructed.
StereoRender renderOffline(const std::vector<TimedMidi>& events, uint32_t frames, uint32_t blockFrames,
                           uint32_t quietLead) {
    StereoRender out;
    auto instance = std::make_unique<zra::PluginInstance>();
    if (!instance->init(zra::thisPlugin())) return out;
    const zra::PluginDescriptor& d = *instance->descriptor;
    const int layout = zra::findMainLayout(d, zra::layout::None, zra::layout::Stereo);
    // A negative layout becomes 0, since the cast would turn -1 into 65535.
    instance->prepare(zra::makeProcessSetup(d, uint16_t(std::max(0, layout)), 48000.0, blockFrames, false));

    const uint32_t total = quietLead + frames;
    std::vector<float> left(total), right(total);
    auto midi = std::make_unique<zra::MidiBuffer>();
    const zra::TransportInfo transport;
    size_t next = 0;
    for (uint32_t pos = 0; pos < total; pos += blockFrames) {
        const uint32_t n = std::min(blockFrames, total - pos);
        midi->clear();
        // With quietLead 100 and blocks of 64, an event at frame 10 is due at 110: the block at 64
        // takes it, at offset 46.
        while (next < events.size() && events[next].frame + quietLead < pos + n) {
            const TimedMidi& e = events[next++];
            midi->append(e.frame + quietLead - pos, e.bytes.data(), uint32_t(e.bytes.size()));
        }
        float* channels[2] = {left.data() + pos, right.data() + pos};
        instance->process(nullptr, channels, n, transport, nullptr, 0, midi->count > 0 ? midi->messages : nullptr,
                          midi->count);
    }
    instance->shutdown();
    out.left.assign(left.begin() + quietLead, left.end());
    out.right.assign(right.begin() + quietLead, right.end());
    return out;
}

} // namespace orvane::e2e
