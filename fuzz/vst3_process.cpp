// Host event and parameter-change lists are outside input: decodes the
// fuzzer's bytes into one block's parameter changes and events and runs
// them through the VST 3 object's process, which must keep the output finite.
#include "zra/core/plugin_descriptor.h"
#include "zra/core/process_context.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace zra::vst3;

// Turns the input into host lists held in local variables and passes them to one plug-in object
// that lives on across inputs, so its state can carry over. The first byte sets the frame count.
// After that, the low bit of each record byte picks a parameter queue or a repeated event, whose
// fields are copied raw. The list types check every index the plug-in asks for, and the processor
// behind the shell writes zeros, so a non-finite output sample would come from the shell.
template <typename I> struct Object : I {
    // The out pointer is cleared before the refusal, so a caller that ignores the result finds
    // null and not a stale pointer.
    tresult queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return result::kNoInterface;
    }
    // Counting is a stub: the lists are locals or vector elements, so release must not delete
    // them.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

// Points stay in input order. Offsets may be negative, unsorted or beyond the block, and values
// may be NaN or infinite.
struct Queue final : Object<IParamValueQueue> {
    ParamID id = 0;
    std::vector<std::pair<int32_t, double>> points;
    ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    tresult getPoint(int32_t i, int32_t& offset, ParamValue& v) override {
        if (i < 0 || i >= getPointCount()) return result::kInvalidArgument;
        offset = points[static_cast<size_t>(i)].first;
        v = points[static_cast<size_t>(i)].second;
        return result::kOk;
    }
    // The plug-in can only read this queue; an added point is refused and not stored.
    tresult addPoint(int32_t, ParamValue, int32_t&) override { return result::kFalse; }
};

struct Changes final : Object<IParameterChanges> {
    std::vector<Queue> queues;
    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    // The pointer leads into the vector, so it holds only while queues does not grow. All queues
    // are added before process runs.
    IParamValueQueue* getParameterData(int32_t i) override {
        return i >= 0 && i < getParameterCount() ? &queues[static_cast<size_t>(i)] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID&, int32_t&) override { return nullptr; }
};

struct Events final : Object<IEventList> {
    std::vector<Event> events;
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    tresult getEvent(int32_t i, Event& e) override {
        if (i < 0 || i >= getEventCount()) return result::kInvalidArgument;
        e = events[static_cast<size_t>(i)];
        return result::kOk;
    }
    tresult addEvent(Event& e) override {
        events.push_back(e);
        return result::kOk;
    }
};

struct Reader {
    const uint8_t* p;
    size_t left;
    // Too few bytes leave both out and the position unchanged. With 3 bytes left, a point's offset
    // and value stay 0, and those bytes are then read as records.
    template <typename T> bool take(T& out) {
        if (left < sizeof(T)) return false;
        std::memcpy(&out, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return true;
    }
};

constexpr int32_t kMaxBlock = 256;

// The instrument's descriptor with a processor that only writes silence:
// the shell's handling of the lists is under test, not the sound engine.
class Quiet final : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup&) override {}
    void reset() override {}
    void process(zra::ProcessContext& c) override {
        // Clears up to two channels and skips null ones; all-zero bytes are 0.0f.
        for (int ch = 0; ch < 2; ++ch)
            if (c.outputs && c.outputs[ch]) std::memset(c.outputs[ch], 0, sizeof(float) * c.numFrames);
    }
};

zra::Processor* makeQuiet() {
    return new Quiet;
}
const zra::PluginEntry kQuietEntry{&zra::pluginDescriptor, &makeQuiet};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and never deleted. The setup calls run in this order, and the first failure skips
    // the rest and aborts.
    static zra::Vst3Plugin* plugin = [] {
        auto* p = new zra::Vst3Plugin(kQuietEntry);
        ProcessSetup setup{0, kSample32, kMaxBlock, 48000.0};
        if (p->initialize(nullptr) != result::kOk || p->setupProcessing(setup) != result::kOk ||
            p->setActive(1) != result::kOk)
            std::abort();
        return p;
    }();
    // Shared payload for every data event. It is static, so the pointers stay valid throughout
    // process.
    static std::vector<uint8_t> sysex(70000, 0x11);
    Reader in{data, size};
    Changes changes;
    Events events;
    uint8_t frames = 0;
    in.take(frames);
    uint8_t record = 0;
    while (in.take(record)) {
        if (record & 1) {
            Queue q;
            uint8_t points = 0;
            in.take(q.id);
            in.take(points);
            // At most 7 points per queue: a byte of 10 gives 2, and 8 gives an empty queue.
            for (unsigned i = 0; i < points % 8; ++i) {
                int32_t offset = 0;
                double v = 0;
                in.take(offset);
                in.take(v);
                q.points.emplace_back(offset, v);
            }
            changes.queues.push_back(std::move(q));
        } else {
            Event e;
            // Fields the input is too short to fill stay zero instead of holding stack leftovers.
            std::memset(&e, 0, sizeof(e));
            uint16_t repeat = 0;
            in.take(e.sampleOffset);
            in.take(e.type);
            in.take(e.space);
            in.take(repeat);
            if (e.type == Event::kDataEvent) {
                // Point at real bytes; the size the fuzzer chose, within them.
                e.data.bytes = sysex.data();
                // A size of 70005 becomes 5 and 70000 becomes 0, so the range stays inside the
                // buffer.
                e.data.size %= static_cast<uint32_t>(sysex.size());
            }
            // Runs at least once: repeat 0 adds one event, 2999 adds 3000, and 3000 wraps to one
            // again. A few bytes can thus make a very long list.
            for (unsigned i = 0; i <= repeat % 3000u; ++i)
                events.events.push_back(e);
        }
    }
    std::vector<float> left(kMaxBlock + 1), right(kMaxBlock + 1);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    // The bus refers to channels, which refers to the two vectors; all of them must outlive the
    // process call.
    bus.channelBuffers32 = channels;
    ProcessData d{};
    d.symbolicSampleSize = kSample32;
    d.numSamples = frames % (kMaxBlock + 2);
    d.numOutputs = 1;
    d.outputs = &bus;
    d.inputParameterChanges = &changes;
    d.inputEvents = &events;
    if (plugin->process(d) != result::kOk) std::abort();
    // Only the requested frames are checked; with 0 frames the result code is the whole test.
    for (int32_t i = 0; i < d.numSamples; ++i)
        if (!std::isfinite(left[static_cast<size_t>(i)]) || !std::isfinite(right[static_cast<size_t>(i)]))
            std::abort();
    return 0;
}
