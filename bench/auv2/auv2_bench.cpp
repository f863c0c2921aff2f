// Rendering through the Audio Unit shell against calling the plug-in
// instance directly: the same notes in the same blocks of 256 frames at
// 48 kHz, the unit opened through our component manager and driven by its
// selectors. The ratio is the direct time over the unit's; the shell's cost
// per block (the MIDI ring, the transport record, the buffer list) should
// keep it at 0.98 or more.
//
// Usage: bench_auv2 [blocks]

#include "common/ratio.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/process_setup.h"
#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_component_manager.h"
#include "zra/formats/auv2/auv2_entry.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace zra::au;

constexpr uint32_t kFrames = 256;

// One note every 8 blocks, held for 6, cycling over two octaves.
int noteAt(int block, uint8_t bytes[3], uint32_t& offset) {
    const auto note = static_cast<uint8_t>(48 + (block / 8) % 24);
    if (block % 8 == 0) {
        bytes[0] = 0x90, bytes[1] = note, bytes[2] = 102, offset = 17;
        return 3;
    }
    if (block % 8 == 6) {
        bytes[0] = 0x80, bytes[1] = note, bytes[2] = 0, offset = 101;
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    const Component* c = registerComponent({fourCc("aumu"), fourCc("orva"), fourCc("Zr2a"), 0, 0}, &ZraAuFactory);
    AudioUnit unit = nullptr;
    const double rate = 48000.0;
    if (instanceNew(c, &unit) != err::kOk) return 1;
    if (call::setProperty(unit, prop::kSampleRate, 0, 0, &rate, sizeof(rate)) != err::kOk ||
        call::setProperty(unit, prop::kMaximumFramesPerSlice, 0, 0, &kFrames, sizeof(kFrames)) != err::kOk ||
        call::initialize(unit) != err::kOk)
        return 1;
    zra::PluginInstance direct;
    if (!direct.init(zra::thisPlugin()) ||
        !direct.prepare(zra::makeProcessSetup(*direct.descriptor, 0, rate, kFrames, false)))
        return 1;

    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    alignas(8) unsigned char storage[sizeof(AudioBufferList) + sizeof(AudioBuffer)];
    auto* list = reinterpret_cast<AudioBufferList*>(storage);
    list->numberBuffers = 2;
    AudioTimeStamp t{};
    t.flags = kTimeStampSampleTimeValid;

    const auto throughUnit = [&] {
        for (int b = 0; b < blocks; ++b) {
            uint8_t bytes[3];
            uint32_t offset = 0;
            if (noteAt(b, bytes, offset)) call::midiEvent(unit, bytes[0], bytes[1], bytes[2], offset);
            list->buffers[0] = {1, kFrames * 4, left.data()};
            list->buffers[1] = {1, kFrames * 4, right.data()};
            t.sampleTime = double(b) * kFrames;
            call::render(unit, nullptr, &t, 0, kFrames, list);
        }
    };
    const auto directly = [&] {
        const zra::TransportInfo transport;
        for (int b = 0; b < blocks; ++b) {
            uint8_t bytes[3];
            zra::MidiMessage m;
            const unsigned count = noteAt(b, bytes, m.sampleOffset) ? 1 : 0;
            m.size = 3;
            m.data = bytes;
            direct.process(nullptr, channels, kFrames, transport, nullptr, 0, count ? &m : nullptr, count);
        }
    };
    double unitBest = 0.0, directBest = 0.0;
    bench::alternateBest(5, throughUnit, directly, unitBest, directBest);
    bench::printTimeRatio("auv2_unit_vs_direct", unitBest, directBest, 22);
    direct.shutdown();
    instanceDispose(unit);
    return 0;
}
