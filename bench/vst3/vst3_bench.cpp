// Processing through the VST 3 shell against calling the plug-in instance
// directly: the same notes in the same blocks of 256 frames at 48 kHz. The
// ratio is the direct time over the shell's time; the shell's own cost per
// block (host lists, transport, channel lists) should keep it at 0.98 or more.
//
// Usage: bench_vst3 [blocks]

#include "common/ratio.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace zra::vst3;

constexpr int32_t kFrames = 256;

// Lives on main's stack and is refilled for each block, so the reference counts are constants and
// releasing it frees nothing.
struct Events final : IEventList {
    std::vector<Event> events;
    tresult queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return result::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    // Copies the event out; the index must be below getEventCount(), as it isn't checked here.
    tresult getEvent(int32_t i, Event& e) override {
        e = events[static_cast<size_t>(i)];
        return result::kOk;
    }
    tresult addEvent(Event& e) override {
        events.push_back(e);
        return result::kOk;
    }
};

// One note every 8 blocks, held for 6, cycling over two octaves.
bool noteAt(int block, zra::NoteEvent& e) {
    // Block 0 starts note 48 and block 6 ends it; block 8 starts 49, and block 192 is back at 48.
    // Both offsets fall inside a block of 256, so a note lasts 6 * 256 + 101 - 17 = 1620 frames,
    // or 33.75 ms.
    if (block % 8 == 0) {
        e = zra::NoteEvent{};
        e.kind = zra::NoteEvent::NoteOn;
        e.number = static_cast<uint8_t>(48 + (block / 8) % 24);
        e.value = 0.8f;
        e.sampleOffset = 17;
        return true;
    }
    if (block % 8 == 6) {
        e = zra::NoteEvent{};
        e.kind = zra::NoteEvent::NoteOff;
        // Blocks 8n and 8n + 6 give the same quotient, so the note-off names the note that was
        // started.
        e.number = static_cast<uint8_t>(48 + (block / 8) % 24);
        e.sampleOffset = 101;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};

    zra::Vst3Plugin shell;
    // Rate and block size match those given to the direct instance below, so both sides are
    // prepared for the same work.
    ProcessSetup setup{0, kSample32, kFrames, 48000.0};
    if (shell.initialize(nullptr) != result::kOk || shell.setupProcessing(setup) != result::kOk ||
        shell.setActive(1) != result::kOk)
        return 1;
    zra::PluginInstance direct;
    const zra::PluginEntry entry{&zra::pluginDescriptor, &zra::createProcessor};
    zra::ProcessSetup s;
    s.sampleRate = 48000.0;
    s.maxBlockFrames = kFrames;
    s.mainOutputs = 2;
    s.outputLayout = zra::layout::Stereo;
    if (!direct.init(entry) || !direct.prepare(s)) return 1;

    Events events;
    // A block carries one event at most and clear() keeps the capacity, so the timed loop doesn't
    // allocate for this list.
    events.events.reserve(4);
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    // Holds pointers to the bus and the event list, so it is filled once and both must outlive the
    // runs. The direct calls write to the same two channel buffers.
    ProcessData data{};
    data.numSamples = kFrames;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputEvents = &events;

    const auto throughShell = [&] {
        for (int b = 0; b < blocks; ++b) {
            events.events.clear();
            zra::NoteEvent n;
            if (noteAt(b, n)) {
                Event e;
                // Fields not assigned below are then zero rather than indeterminate.
                std::memset(&e, 0, sizeof(e));
                e.sampleOffset = static_cast<int32_t>(n.sampleOffset);
                if (n.kind == zra::NoteEvent::NoteOn) {
                    e.type = Event::kNoteOnEvent;
                    // The -1 is VST 3's mark for a note without an id; it comes last here but
                    // fourth in the note-off, whose fields are ordered differently.
                    e.noteOn = NoteOnEvent{0, n.number, 0.0f, n.value, 0, -1};
                } else {
                    e.type = Event::kNoteOffEvent;
                    e.noteOff = NoteOffEvent{0, n.number, 0.0f, -1, 0.0f};
                }
                events.events.push_back(e);
            }
            shell.process(data);
        }
    };
    const auto directly = [&] {
        // Built once outside the loop, so its cost isn't counted for every block.
        const zra::TransportInfo transport;
        for (int b = 0; b < blocks; ++b) {
            zra::NoteEvent n;
            const unsigned count = noteAt(b, n) ? 1 : 0;
            direct.process(nullptr, channels, kFrames, transport, &n, count, nullptr, 0);
        }
    };
    double shellBest = 0.0, directBest = 0.0;
    bench::alternateBest(5, throughShell, directly, shellBest, directBest);
    // A ratio of 0.98 means the shell takes about 2% longer than the direct calls.
    bench::printTimeRatio("vst3_shell_vs_direct", shellBest, directBest, 22);
    shell.terminate();
    return 0;
}
