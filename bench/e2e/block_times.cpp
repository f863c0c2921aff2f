/*
 * Measures how long the synth engine takes for each audio block while one note is held, either
 * inside a live device callback or offline at a fixed block size. Both ways prepare a plugin
 * instance, wrap its graph nodes with CPU timers, then process block after block, clearing the
 * shared per-node totals before each and saving them after it. The live way fills storage sized
 * beforehand and publishes its progress through an atomic count. The resulting block times can
 * then be reduced to mean, 99th percentile and maximum.
 */
#include "block_times.h"

#include "engine/orvane_dsp.h"
#include "engine/orvane_dsp_impl.h"
#include "qk/util/thread.h"
#include "zra/core/channel_layout.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/process_setup.h"
#include "zraudio/device/audio_device.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace orvane::e2e {

namespace {

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts for the calling thread only, so both readings of a difference must come from the thread
// that processes the block.
long involuntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// Returns null when init or prepare fails, which callers must check. A negative layout result
// falls back to index 0.
std::unique_ptr<zra::PluginInstance> preparedInstance(double sampleRate, uint32_t blockFrames) {
    auto instance = std::make_unique<zra::PluginInstance>();
    if (!instance->init(zra::thisPlugin())) return nullptr;
    const zra::PluginDescriptor& d = *instance->descriptor;
    const int layout = zra::findMainLayout(d, zra::layout::None, zra::layout::Stereo);
    if (!instance->prepare(zra::makeProcessSetup(d, uint16_t(std::max(0, layout)), sampleRate, blockFrames, false)))
        return nullptr;
    return instance;
}

// Wraps every graph node of the instance's engine so that its CPU time adds
// to its entry of `current`; fills the names.
void timeNodes(zra::PluginInstance& instance, std::vector<int64_t>& current, NodeTimes& nodes) {
    kvgraph::Graph& graph = static_cast<orvane::OrvaneDSP*>(instance.processor)->impl().graph;
    current.assign(graph.nodes.size(), 0);
    nodes.names.clear();
    nodes.ns.clear();
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        nodes.names.emplace_back(graph.nodes[i].name);
        // The original function moves into its wrapper, so wrapping an instance twice would time
        // each node twice. The wrapper keeps a reference to `current`, which must stay alive and
        // keep its size while blocks are processed.
        graph.nodes[i].fn = [inner = std::move(graph.nodes[i].fn), &current, i](uint32_t start, uint32_t n) {
            const int64_t t0 = qk::threadCpuNs();
            inner(start, n);
            // Adds rather than assigns, so a node run in two pieces of 3,000 and 2,500 ns shows
            // 5,500 for the block.
            current[i] += qk::threadCpuNs() - t0;
        };
    }
}

// One timed block: the held note starts in the first.
BlockTime timedBlock(zra::PluginInstance& instance, float* const* outs, uint32_t frames, bool first, uint8_t note) {
    zra::NoteEvent on;
    on.kind = zra::NoteEvent::NoteOn;
    on.number = note;
    on.value = 1.0f;
    const zra::TransportInfo transport;
    BlockTime t;
    t.frames = frames;
    // The readings nest: switches outermost, then wall time, then CPU time, and they close in
    // reverse. The CPU span thus lies inside the wall span, and a preemption anywhere in either is
    // counted.
    const long switches = involuntarySwitches();
    const int64_t wall = steadyNs(), cpu = qk::threadCpuNs();
    instance.process(nullptr, outs, frames, transport, first ? &on : nullptr, first ? 1 : 0, nullptr, 0);
    t.cpuNs = qk::threadCpuNs() - cpu;
    t.wallNs = steadyNs() - wall;
    t.preempted = involuntarySwitches() - switches;
    return t;
}

} // namespace

BlockSummary summarize(const std::vector<BlockTime>& blocks, bool cpu) {
    BlockSummary s;
    if (blocks.empty()) return s;
    std::vector<int64_t> ns;
    double sum = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const int64_t v = cpu ? blocks[k].cpuNs : blocks[k].wallNs;
        ns.push_back(v);
        sum += double(v);
        // Compared in the original order because sorting loses the positions; on a tie the earlier
        // block stays the worst.
        if (v > (cpu ? blocks[s.worst].cpuNs : blocks[s.worst].wallNs)) s.worst = k;
    }
    std::sort(ns.begin(), ns.end());
    s.meanUs = sum / double(ns.size()) * 1e-3;
    // With 200 blocks this takes sorted index 198, the second largest; with 100 or fewer it equals
    // the maximum.
    s.p99Us = double(ns[std::min(ns.size() - 1, ns.size() * 99 / 100)]) * 1e-3;
    s.maxUs = double(ns.back()) * 1e-3;
    return s;
}

// The start callback prepares everything, the audio callback writes one entry per block, and this
// thread only polls until enough frames have played. A failed device start returns no blocks.
std::vector<BlockTime> timeBlocksInJackCallback(uint8_t note, double seconds, NodeTimes& nodes) {
    std::unique_ptr<zra::PluginInstance> instance;
    std::vector<BlockTime> blocks;
    std::vector<int64_t> current;
    std::atomic<size_t> count{0};
    std::atomic<bool> ready{false};
    size_t capacity = 0;
    zr::AudioDevice device;
    device.initialize(zr::audio_api_select::kDefaultOutput);
    // The start notification comes before the driver runs: everything the
    // callback writes is in place by then.
    device.setStartCallback([&](const zr::AudioStreamParameters& p) {
        instance = preparedInstance(double(p.sampleRate), p.bufferFrames);
        // Room for blocks of 64 frames or more: 10 seconds at 48,000 Hz gives 7,501 entries.
        // Allocating here keeps the audio callback from growing the vectors while the polling
        // thread reads them.
        capacity = size_t(seconds * double(p.sampleRate) / 64.0) + 1;
        blocks.assign(capacity, {});
        if (instance) timeNodes(*instance, current, nodes);
        nodes.ns.assign(capacity, std::vector<int64_t>(current.size(), 0));
        // Stored last, so a callback that sees it set also sees the instance and the storage. If
        // preparation failed it stays false and no block is timed.
        ready.store(instance != nullptr, std::memory_order_release);
    });
    device.setAudioCallback([&](const zr::BufferView<const float>&, zr::BufferView<float>& out, double,
                                zr::AudioStreamStatus) {
        const size_t k = count.load(std::memory_order_relaxed);
        if (!ready.load(std::memory_order_acquire) || k >= capacity || out.numChannels == 0) return;
        // A mono device gets both engine outputs in its one channel.
        float* outs[2] = {out.channels[0], out.channels[out.numChannels > 1 ? 1 : 0]};
        std::fill(current.begin(), current.end(), 0);
        blocks[k] = timedBlock(*instance, outs, out.numFrames, k == 0, note);
        std::copy(current.begin(), current.end(), nodes.ns[k].begin());
        out.hasData = true;
        // Published after the entry is complete, so the polling thread reads only finished blocks.
        count.store(k + 1, std::memory_order_release);
    });
    zr::AudioStreamParameters params = device.getStreamParameters();
    if (!device.start(params)) return {};
    // Until the held note has lasted its seconds by the stream's frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * 3 + 10);
    // Sums frames instead of trusting elapsed time: 5 seconds at 48,000 Hz need 240,000 frames, or
    // 938 blocks of 256.
    auto held = [&] {
        const size_t n = count.load(std::memory_order_acquire);
        double frames = 0;
        for (size_t k = 0; k < n; ++k) frames += blocks[k].frames;
        return frames >= seconds * double(params.sampleRate > 0 ? params.sampleRate : 48000);
    };
    while (!held() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stopped before the vectors are trimmed, since the callback writes into them.
    device.stop();
    blocks.resize(count.load());
    nodes.ns.resize(blocks.size());
    if (instance) instance->shutdown();
    return blocks;
}

std::vector<BlockTime> timeBlocksOffline(uint8_t note, double seconds, uint32_t blockFrames, NodeTimes& nodes) {
    std::unique_ptr<zra::PluginInstance> instance = preparedInstance(48000.0, blockFrames);
    if (!instance) return {};
    const auto* dsp = static_cast<const orvane::OrvaneDSP*>(instance->processor);
    std::vector<int64_t> current;
    timeNodes(*instance, current, nodes);
    std::vector<float> left(blockFrames), right(blockFrames);
    float* outs[2] = {left.data(), right.data()};
    // A partial last block is dropped; 2 seconds in blocks of 256 make 375.
    const size_t count = size_t(seconds * 48000.0 / blockFrames);
    std::vector<BlockTime> blocks;
    for (size_t k = 0; k < count; ++k) {
        std::fill(current.begin(), current.end(), 0);
        // The engine's counters are running totals, so the difference gives this block's share.
        const int64_t solves = dsp->rescued() + dsp->nonconverged();
        blocks.push_back(timedBlock(*instance, outs, blockFrames, k == 0, note));
        blocks.back().solverRescues = dsp->rescued() + dsp->nonconverged() - solves;
        nodes.ns.push_back(current);
    }
    instance->shutdown();
    return blocks;
}

} // namespace orvane::e2e
