/*
 * Presents one PluginInstance to a VST 3 host as a single object that is component, audio
 * processor and edit controller at once. initialize brings the instance up with layout 0,
 * setBusArrangements may select another, setupProcessing prepares the instance for the selection,
 * and setActive prepares again if it has changed since. Buses, units and programs are worked out
 * from the descriptor on request. News for the host gathers as flags in instance.hostNotifications
 * and leaves through deliverHostNotifications, which shares notifyMutex with the calls that
 * replace the handler.
 */
#include "zra/formats/vst3/vst3_plugin.h"

#include "zra/core/param_group.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/state_blob.h"
#include "zra/formats/vst3/vst3_editor_windows.h"
#include "zra/formats/vst3/vst3_note_expression.h"
#include "zra/formats/vst3/vst3_view.h"

#include "detached/linux/plugin_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace zra {

using namespace vst3;

Vst3Plugin::Vst3Plugin(const PluginEntry& e) : entry(&e), midi(std::make_unique<MidiBuffer>()) {
    instance.editorOps = &vst3EditorWindowOps();
    plugin_detached::pluginAddRef();
}

// The timer stops before anything it could reach is torn down. shutdown runs here only when the
// host did not call terminate, which clears initialised.
Vst3Plugin::~Vst3Plugin() {
    hostTimer.stop();
    if (handler3) handler3->release();
    if (initialised) instance.shutdown();
    plugin_detached::pluginRelease();
}

// Falls back on the entry's descriptor while the instance has none, so bus and parameter counts
// can be answered before initialize.
const PluginDescriptor& Vst3Plugin::desc() const {
    return instance.descriptor ? *instance.descriptor : entry->descriptor();
}

// A missing preset table counts as zero presets, so an index below this count can be used on
// desc().presets without a further null check.
unsigned Vst3Plugin::numPresets() const {
    return desc().presets ? desc().numPresets : 0;
}

// Without a main input the plug-in is taken to be played by notes; one with a main input needs
// rawMidi set to get an event bus.
bool Vst3Plugin::hasMidiInput() const {
    return desc().mainInputs == 0 || desc().rawMidi != 0;
}

// Pitch names are asked for per program, so a plug-in that has note names but no presets still
// reports one program to hang them on.
int Vst3Plugin::numListPrograms() const {
    if (numPresets() > 0) return static_cast<int>(numPresets());
    return instance.processor && instance.processor->hasNoteNames() ? 1 : 0;
}

// Input buses are ordered main, sidechain, auxiliary. The sidechain is bus 1 behind a main input
// and bus 0 without one; -1 matches no valid index.
int Vst3Plugin::sidechainBusIndex() const {
    if (desc().sidechainChannels == 0) return -1;
    return desc().mainInputs > 0 ? 1 : 0;
}

// With both a main input and a sidechain the auxiliary inputs start at bus 2, with just one of
// them at bus 1.
int Vst3Plugin::firstAuxInputBus() const {
    return (desc().mainInputs > 0 ? 1 : 0) + (desc().sidechainChannels > 0 ? 1 : 0);
}

tresult Vst3Plugin::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    void* found = nullptr;
    // The base interface is reached through several parents, so FUnknown has to be answered
    // through one fixed cast: COM-style identity needs the same pointer each time.
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPluginBase) || sameUid(iid, iid::IComponent))
        found = static_cast<IComponent*>(this);
    else if (sameUid(iid, iid::IAudioProcessor))
        found = static_cast<IAudioProcessor*>(this);
    else if (sameUid(iid, iid::IProcessContextRequirements))
        found = static_cast<IProcessContextRequirements*>(this);
    else if (sameUid(iid, iid::IEditController))
        found = static_cast<IEditController*>(this);
    else if (sameUid(iid, iid::IMidiMapping) && hasMidiInput())
        found = static_cast<IMidiMapping*>(this);
    else if (sameUid(iid, iid::IUnitInfo) && (numListPrograms() > 0 || desc().numGroups > 0))
        found = static_cast<IUnitInfo*>(this);
    else if (sameUid(iid, iid::INoteExpressionController) && hasNoteExpression())
        found = static_cast<INoteExpressionController*>(this);
    *obj = found;
    // *obj is already null at this point, so a refused interface leaves the caller no stale
    // pointer. The optional interfaces are refused when the plug-in has nothing to offer through
    // them.
    if (!found) return result::kNoInterface;
    addRef();
    return result::kOk;
}

uint32_t Vst3Plugin::addRef() {
    return static_cast<uint32_t>(refs.fetch_add(1) + 1);
}

uint32_t Vst3Plugin::release() {
    // The count is taken from the atomic result, not read again: only one caller can see zero, and
    // after the delete nothing but this local is touched.
    const int32_t left = refs.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return static_cast<uint32_t>(left);
}

tresult Vst3Plugin::initialize(FUnknown* context) {
    // A repeated call succeeds without a second init; after terminate the instance is brought up
    // afresh and the layout choice returns to 0.
    if (initialised) return result::kOk;
    if (!instance.init(*entry)) return result::kInternalError;
    selectLayout(0, false, false);
    initialised = 1;
    hostTimer.start(context);
    return result::kOk;
}

tresult Vst3Plugin::terminate() {
    // The timer stops before the instance it serves shuts down.
    hostTimer.stop();
    if (initialised) {
        instance.shutdown();
        initialised = 0;
    }
    // deliverHostNotifications holds this mutex while it calls the handler, so the pointer is not
    // cleared in the middle of such a call.
    std::lock_guard lock(notifyMutex);
    handler.store(nullptr, std::memory_order_release);
    return result::kOk;
}

// There is no separate controller class to name: the controller interface is answered by this same
// object.
tresult Vst3Plugin::getControllerClassId(TUID) {
    return result::kFalse;
}
tresult Vst3Plugin::setIoMode(int32_t) {
    return result::kOk;
}

int32_t Vst3Plugin::getBusCount(int32_t type, int32_t dir) {
    const PluginDescriptor& d = desc();
    // A main input, a sidechain and two auxiliary inputs make 1 + 1 + 2 = 4 buses. Auxiliary
    // outputs count only beside a main output.
    if (type == kAudio && dir == kInput)
        return (d.mainInputs > 0 ? 1 : 0) + (d.sidechainChannels > 0 ? 1 : 0) + d.auxInputBuses;
    if (type == kAudio && dir == kOutput) return d.mainOutputs > 0 ? d.auxOutputBuses + 1 : 0;
    if (type == kEvent && dir == kInput) return hasMidiInput() ? 1 : 0;
    if (type == kEvent && dir == kOutput) return d.emitsNoteEvents ? 1 : 0;
    return 0;
}

namespace {

void fillBus(BusInfo& bus, int32_t type, int32_t dir, int32_t channels, const char* name, bool main) {
    // Clearing first leaves the fields not set below at zero.
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = type;
    bus.direction = dir;
    bus.channelCount = channels;
    toString128(name, bus.name);
    bus.busType = main ? kMain : kAux;
    // Only main buses start active; the host has to switch on the others through activateBus.
    bus.flags = main ? kDefaultActive : 0;
}

} // namespace

tresult Vst3Plugin::getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo& bus) {
    const PluginDescriptor& d = desc();
    if (index < 0 || index >= getBusCount(type, dir)) return result::kInvalidArgument;
    // Main bus channel counts follow the selected layout, so the answer can change after
    // setBusArrangements.
    const MainLayoutPair pair = effectiveMainLayout(d, selectedLayout);
    char name[32];
    if (type == kEvent) {
        fillBus(bus, type, dir, 16, dir == kInput ? "Events" : "MIDI Out", true);
        return result::kOk;
    }
    if (dir == kOutput) {
        if (index == 0) {
            fillBus(bus, type, dir, outputChannelsOf(d, pair.output), "Output", true);
        } else {
            // Numbered from the bus index plus one: the first auxiliary output, bus 1, is "Out 2"
            // after the main "Output".
            std::snprintf(name, sizeof(name), "Out %d", index + 1);
            fillBus(bus, type, dir, 2, name, false);
        }
        return result::kOk;
    }
    if (d.mainInputs > 0 && index == 0) {
        fillBus(bus, type, dir, inputChannelsOf(d, pair.input), "Input", true);
    } else if (index == sidechainBusIndex()) {
        fillBus(bus, type, dir, d.sidechainChannels, d.mainInputs > 0 ? "Sidechain" : "Audio In", false);
    } else {
        // The first auxiliary input is named "Audio In 2": behind a main input and a sidechain it
        // is bus 2, and 2 - 2 + 2 = 2.
        std::snprintf(name, sizeof(name), "Audio In %d", index - firstAuxInputBus() + 2);
        fillBus(bus, type, dir, 2, name, false);
    }
    return result::kOk;
}

tresult Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return result::kNotImplemented;
}

tresult Vst3Plugin::activateBus(int32_t type, int32_t dir, int32_t index, TBool state) {
    // Just the sidechain and auxiliary inputs have their state kept; for other buses the call is
    // accepted and changes nothing.
    if (type != kAudio || dir != kInput) return result::kOk;
    if (index == sidechainBusIndex()) {
        sidechainActive = state ? 1 : 0;
        return result::kOk;
    }
    const int k = index - firstAuxInputBus();
    // The mask has one bit for each auxiliary input, and a shift by 32 or more would be undefined.
    // With the first at bus 2, bus 3 gives k = 1 and bit 0x2. The atomic or/and leaves the other
    // buses' bits alone.
    if (k >= 0 && k < desc().auxInputBuses && k < 32) {
        if (state)
            auxInputsActive.fetch_or(1u << k);
        else
            auxInputsActive.fetch_and(~(1u << k));
    }
    return result::kOk;
}

tresult Vst3Plugin::setActive(TBool state) {
    if (state) {
        // A host may choose an arrangement after setupProcessing; the instance is then still sized
        // for the old layout and must be prepared again before it runs.
        if (setupReceived && selectedLayout != preparedLayout) prepareFromSetup();
        if (initialised) instance.reset();
    }
    // Cleared on both switching on and off, so no note id outlives a stretch of processing.
    noteIds.clear();
    return result::kOk;
}

// State: the instance's blob, read whole before anything is applied, so a
// damaged or cut-off stream leaves the instance as it was.
tresult Vst3Plugin::readStream(IBStream* stream, std::unique_ptr<unsigned char[]>& bytes, uint64_t& size) {
    int64_t end = 0;
    int64_t start = 0;
    // The length comes from seeking to the end and back. A stream that cannot do this, claims to
    // be empty or claims more than kMaxStateBytes is read in chunks instead.
    const bool sized = stream->seek(0, IBStream::kIBSeekEnd, &end) == result::kOk && end > 0 &&
                       end <= kMaxStateBytes && stream->seek(0, IBStream::kIBSeekSet, &start) == result::kOk;
    size = 0;
    if (sized) {
        bytes.reset(new (std::nothrow) unsigned char[static_cast<size_t>(end)]);
        if (!bytes) return result::kOutOfMemory;
        int32_t got = 0;
        // A read shorter than the announced length is refused, as the blob would be cut off.
        if (stream->read(bytes.get(), static_cast<int32_t>(end), &got) != result::kOk || got != end)
            return result::kFalse;
        size = static_cast<uint64_t>(end);
        return result::kOk;
    }
    // The result is ignored on purpose of this path: a stream without seeking is read from where
    // it stands.
    stream->seek(0, IBStream::kIBSeekSet, &start);
    constexpr uint64_t kChunk = 4096;
    uint64_t capacity = 0;
    for (;;) {
        // Keeps room for one whole chunk at the write position. Capacity goes 0, 4096, 8192, then
        // 16384 once 8192 bytes are in, since 8192 + 4096 no longer fits.
        if (size + kChunk > capacity) {
            // Doubling keeps a long stream's copies linear in its length.
            const uint64_t grown = capacity < kChunk ? kChunk : capacity * 2;
            std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown]);
            if (!larger) return result::kOutOfMemory;
            if (size) std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
            capacity = grown;
        }
        int32_t got = 0;
        // A failed read and one that brings nothing both count as the end of the stream; what
        // arrived before is kept.
        if (stream->read(bytes.get() + size, static_cast<int32_t>(kChunk), &got) != result::kOk || got <= 0)
            break;
        // Limits the reported count to what was asked for, so size cannot run past the buffer.
        size += static_cast<uint64_t>(got > static_cast<int32_t>(kChunk) ? kChunk : got);
        // Also ends a stream that never stops delivering.
        if (size > kMaxStateBytes) return result::kFalse;
    }
    return result::kOk;
}

tresult Vst3Plugin::setState(IBStream* stream) {
    if (!stream) return result::kInvalidArgument;
    if (!initialised) return result::kFalse;
    std::unique_ptr<unsigned char[]> bytes;
    uint64_t size = 0;
    const tresult r = readStream(stream, bytes, size);
    if (r != result::kOk) return r;
    // The chunked path reports success even when nothing was read, so an empty stream is turned
    // away here.
    if (size == 0) return result::kFalse;
    return loadState(instance, bytes.get(), size) ? result::kOk : result::kFalse;
}

tresult Vst3Plugin::getState(IBStream* stream) {
    if (!stream) return result::kInvalidArgument;
    if (!initialised) return result::kFalse;
    const unsigned long size = stateSize(instance);
    // The same limit as in readStream, so a state larger than setState would accept is not
    // written.
    if (size == 0 || size > kMaxStateBytes) return result::kFalse;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
    if (!bytes) return result::kOutOfMemory;
    const unsigned long written = saveState(instance, bytes.get(), size);
    if (written == 0) return result::kFalse;
    int32_t put = 0;
    // Writes the count saveState returned, which need not be the size the buffer was made with.
    const tresult r = stream->write(bytes.get(), static_cast<int32_t>(written), &put);
    if (r != result::kOk) return r;
    // A partial write is a failure too, since the stored blob would not load.
    return put == static_cast<int32_t>(written) ? result::kOk : result::kFalse;
}

// Component and controller are one object, so setState has already given the parameters their
// values.
tresult Vst3Plugin::setComponentState(IBStream*) {
    return result::kOk;
}

// Layouts.
void Vst3Plugin::selectLayout(unsigned index, bool inVariant, bool outVariant) {
    // Records the choice and rebuilds the channel maps, but does not prepare the instance;
    // setupProcessing or setActive does that. The variants change the maps alone, so switching
    // between the two speaker arrangements of one layout calls for no new preparation.
    const PluginDescriptor& d = desc();
    const MainLayoutPair pair = effectiveMainLayout(d, static_cast<int>(index));
    // An index outside the layout list, or an empty list, is stored as 0.
    selectedLayout = static_cast<uint16_t>(d.numMainLayouts > 0 && index < d.numMainLayouts ? index : 0);
    inputVariant = inVariant ? 1 : 0;
    outputVariant = outVariant ? 1 : 0;
    vst3layout::channelMap(pair.input, inVariant, d.mainInputs, inputMap);
    vst3layout::channelMap(pair.output, outVariant, d.mainOutputs, outputMap);
}

namespace {

constexpr SpeakerArrangement kStereo = vst3::speaker::L | vst3::speaker::R;

// Which row of `layout` the host's arrangement names: 0 primary, 1
// alternative, -1 neither.
int matchRow(ChannelLayout l, unsigned discrete, SpeakerArrangement given) {
    // An arrangement of 0 means no speakers and must not pass as a match, even if the layout
    // itself has none to name.
    if (given == vst3layout::arrangement(l, false, discrete) && given != 0) return 0;
    if (vst3layout::hasAlternative(l) && given == vst3layout::arrangement(l, true, discrete)) return 1;
    return -1;
}

} // namespace

tresult Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) {
    // Everything is checked before selectLayout at the end, so a refused proposal leaves the
    // current selection in place.
    const PluginDescriptor& d = desc();
    // The main buses must be present, the others may be left off the end. With a main input, a
    // sidechain and one auxiliary input, 1 to 3 inputs are accepted.
    const int minIns = d.mainInputs > 0 ? 1 : 0;
    const int maxIns = minIns + (d.sidechainChannels > 0 ? 1 : 0) + d.auxInputBuses;
    const int minOuts = d.mainOutputs > 0 ? 1 : 0;
    const int maxOuts = d.mainOutputs > 0 ? d.auxOutputBuses + 1 : 0;
    if (numIns < minIns || numIns > maxIns || numOuts < minOuts || numOuts > maxOuts) return result::kFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return result::kInvalidArgument;
    const int layouts = d.numMainLayouts > 0 ? d.numMainLayouts : 1;
    int matched = -1;
    int inRow = 0;
    int outRow = 0;
    // Layouts are tried in order and the first match wins. A side without a main bus counts as
    // matched, and its array, which may be null or empty, is not read.
    for (int i = 0; i < layouts && matched < 0; ++i) {
        const MainLayoutPair pair = effectiveMainLayout(d, i);
        inRow = d.mainInputs > 0 ? matchRow(pair.input, d.mainInputs, inputs[0]) : 0;
        outRow = d.mainOutputs > 0 ? matchRow(pair.output, d.mainOutputs, outputs[0]) : 0;
        if (inRow >= 0 && outRow >= 0) matched = i;
    }
    if (matched < 0) return result::kFalse;
    // next steps over the main input, then over the sidechain if the host passed one; from there
    // on the inputs are auxiliary and must be stereo.
    int next = minIns;
    if (d.sidechainChannels > 0 && numIns > minIns) {
        const ChannelLayout side = layoutForChannels(d.sidechainChannels);
        if (inputs[next] != vst3layout::arrangement(side, false, d.sidechainChannels)) return result::kFalse;
        ++next;
    }
    for (int i = next; i < numIns; ++i)
        if (inputs[i] != kStereo) return result::kFalse;
    for (int i = 1; i < numOuts; ++i)
        if (outputs[i] != kStereo) return result::kFalse;
    // Row 1 means the host named the alternative speaker set, which selects the other channel map.
    selectLayout(static_cast<unsigned>(matched), inRow == 1, outRow == 1);
    return result::kOk;
}

tresult Vst3Plugin::getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement& arr) {
    const PluginDescriptor& d = desc();
    // Bus 0 is the main bus, except on the input side of a plug-in that has a sidechain and no
    // main input; there it is the sidechain, answered further down.
    if (index == 0 && !(dir == kInput && d.mainInputs == 0 && d.sidechainChannels > 0)) {
        const MainLayoutPair pair = effectiveMainLayout(d, selectedLayout);
        const bool in = dir == kInput;
        const ChannelLayout l = in ? pair.input : pair.output;
        if (l == layout::None) return result::kInvalidArgument;
        // Reports the arrangement the host had accepted, so it reads back the same speaker set it
        // proposed.
        const bool variant = (in ? inputVariant : outputVariant) && vst3layout::hasAlternative(l);
        arr = vst3layout::arrangement(l, variant, in ? d.mainInputs : d.mainOutputs);
        return arr ? result::kOk : result::kInvalidArgument;
    }
    if (dir == kInput && index == sidechainBusIndex()) {
        arr = vst3layout::arrangement(layoutForChannels(d.sidechainChannels), false, d.sidechainChannels);
        return result::kOk;
    }
    const bool aux = dir == kInput
                         ? index >= firstAuxInputBus() && index < firstAuxInputBus() + d.auxInputBuses
                         : index >= 1 && index <= d.auxOutputBuses;
    if (!aux) return result::kInvalidArgument;
    arr = kStereo;
    return result::kOk;
}

tresult Vst3Plugin::canProcessSampleSize(int32_t size) {
    if (size == kSample32) return result::kOk;
    // Depends on the processor, so 64-bit samples are refused while there is none.
    if (size == kSample64)
        return instance.processor && instance.processor->supportsDoublePrecision() ? result::kOk
                                                                                   : result::kFalse;
    return result::kFalse;
}

uint32_t Vst3Plugin::getLatencySamples() {
    return instance.processor ? instance.processor->latencySamples() : 0;
}

uint32_t Vst3Plugin::getTailSamples() {
    const float tail = instance.processor ? instance.processor->tailSeconds() : 0.0f;
    // Written as a negation so that a NaN tail gives 0 as well. Half a second at 48000 Hz gives
    // 24000 samples below.
    if (!(tail > 0.0f)) return 0;
    return static_cast<uint32_t>(instance.setup.sampleRate * tail);
}

uint32_t Vst3Plugin::getProcessContextRequirements() {
    return need::kTransportState | need::kTimeSignature | need::kTempo | need::kCycleMusic |
           need::kBarPositionMusic | need::kProjectTimeMusic;
}

tresult Vst3Plugin::setupProcessing(vst3::ProcessSetup& setup) {
    if (canProcessSampleSize(setup.symbolicSampleSize) != result::kOk) return result::kFalse;
    // The negated comparison also refuses a NaN sample rate.
    if (setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0.0)) return result::kInvalidArgument;
    // Kept so that setActive can prepare again with the same rate and block size after a layout
    // change.
    hostSetup = setup;
    setupReceived = 1;
    return prepareFromSetup() ? result::kOk : result::kInternalError;
}

bool Vst3Plugin::prepareFromSetup() {
    const PluginDescriptor& d = desc();
    const MainLayoutPair pair = effectiveMainLayout(d, selectedLayout);
    zra::ProcessSetup s;
    s.sampleRate = hostSetup.sampleRate;
    s.maxBlockFrames = static_cast<uint32_t>(hostSetup.maxSamplesPerBlock);
    // Channel counts come from the selected layout, which can differ from the descriptor's own
    // main counts.
    s.mainInputs = inputChannelsOf(d, pair.input);
    s.mainOutputs = outputChannelsOf(d, pair.output);
    s.auxOutputBuses = d.auxOutputBuses;
    s.sidechainChannels = d.sidechainChannels;
    s.doublePrecision = hostSetup.symbolicSampleSize == kSample64 ? 1 : 0;
    s.inputLayout = pair.input;
    s.outputLayout = pair.output;
    if (!instance.prepare(s)) return false;
    // Recorded only once prepare has succeeded, so after a refusal an existing mismatch remains
    // for setActive to act on.
    preparedLayout = selectedLayout;
    auxSpare.reset();
    if (d.auxOutputBuses > 0) {
        // Sixteen bytes a frame holds a stereo pair of 64-bit samples, so 512 frames take 8192
        // bytes. The trailing parentheses zero the block.
        auxSpare.reset(new (std::nothrow) unsigned char[s.maxBlockFrames * 16]());
        if (!auxSpare) return false;
    }
    return true;
}

tresult Vst3Plugin::setProcessing(TBool) {
    return result::kOk;
}

// Parameters: the plug-in's own, then the MIDI controllers, then the program.
int32_t Vst3Plugin::getParameterCount() {
    return static_cast<int32_t>(desc().numParams + controllerCount() + (numPresets() > 0 ? 1 : 0));
}

int Vst3Plugin::paramIndexFromId(ParamID id) const {
    return instance.params.indexOfId(id);
}

unsigned Vst3Plugin::programFromNormalized(double v) const {
    const unsigned n = numPresets();
    // With one preset there is nothing to choose, and with none n - 1 would wrap around.
    if (n <= 1) return 0;
    // Rounds to the nearest program: with 5 presets, 0.6 gives 0.6 * 4 + 0.5 = 2.9, so program 2.
    // NaN and values below the range give 0, values above give the last, so the cast stays in
    // range.
    const double x = v * (n - 1) + 0.5;
    if (!(x > 0.0)) return 0;
    return x >= n - 1 ? n - 1 : static_cast<unsigned>(x);
}

double Vst3Plugin::programToNormalized(unsigned program) const {
    const unsigned n = numPresets();
    // The inverse of programFromNormalized: program 2 of 5 gives 0.5, which maps back to 2. Below
    // two presets the division would be by zero or meaningless.
    return n < 2 ? 0.0 : static_cast<double>(program) / (n - 1);
}

tresult Vst3Plugin::getParameterInfo(int32_t index, ParameterInfo& info) {
    const PluginDescriptor& d = desc();
    if (index < 0 || index >= getParameterCount() || !initialised) return result::kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    const unsigned i = static_cast<unsigned>(index);
    if (i < d.numParams) {
        const ParamDef& p = d.params[i];
        info.id = p.id;
        toString128(p.name, info.title);
        toString128(p.name, info.shortTitle);
        toString128(p.unit, info.units);
        info.stepCount = p.steps;
        info.defaultNormalizedValue = instance.params.toNormalized(i, p.defaultValue);
        // The table holds group numbers counted from 1, with 0 for the root unit: 3 means
        // groups[2]. A number beyond numGroups also lands in the root.
        const unsigned g = d.paramGroup ? d.paramGroup[i] : 0;
        info.unitId = g > 0 && g <= d.numGroups ? d.groups[g - 1].id : 0;
        info.flags = ((p.flags & ParamDef::kAutomatable) ? ParameterInfo::kCanAutomate : 0) |
                     ((p.flags & ParamDef::kBypass) ? ParameterInfo::kIsBypass : 0) |
                     ((p.flags & ParamDef::kHidden) ? ParameterInfo::kIsHidden : 0);
        return result::kOk;
    }
    // Indexes after the plug-in's own parameters: with 10 of those, index 11 is controller 1.
    const unsigned c = i - d.numParams;
    if (c < controllerCount()) {
        char title[32];
        // VST 3 numbers aftertouch 128 and pitch bend 129, right after the 128 MIDI controllers.
        if (c == 128)
            copyText("MIDI Aftertouch", title, sizeof(title));
        else if (c == 129)
            copyText("MIDI Pitch Bend", title, sizeof(title));
        else
            std::snprintf(title, sizeof(title), "MIDI CC %u", c);
        // Must agree with the id getMidiControllerAssignment gives out, or the host would send
        // controller moves to another parameter.
        info.id = kControllerBase + c;
        toString128(title, info.title);
        toString128(title, info.shortTitle);
        // Pitch bend rests in the middle of its range, the others at the bottom.
        info.defaultNormalizedValue = c == 129 ? 0.5 : 0.0;
        info.flags = ParameterInfo::kIsHidden;
        return result::kOk;
    }
    info.id = kProgramId;
    toString128("Program", info.title);
    toString128("Program", info.shortTitle);
    // Steps are one fewer than values, so 5 presets give 4. A single preset would give 0, which
    // VST 3 reads as a continuous parameter, hence the 1.
    info.stepCount = numPresets() < 2 ? 1 : static_cast<int32_t>(numPresets() - 1);
    info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
    return result::kOk;
}

tresult Vst3Plugin::getParamStringByValue(ParamID id, ParamValue v, String128 text) {
    if (!text) return result::kInvalidArgument;
    if (isProgramId(id)) {
        toString128(desc().presets[programFromNormalized(v)].name, text);
        return result::kOk;
    }
    const int index = paramIndexFromId(id);
    if (index < 0) return result::kInvalidArgument;
    char buffer[128] = {};
    const unsigned i = static_cast<unsigned>(index);
    // The text is made from the plain value, so the normalized one is converted first.
    instance.params.formatValue(i, instance.params.toPlain(i, static_cast<float>(v)), buffer, sizeof(buffer));
    toString128(buffer, text);
    return result::kOk;
}

tresult Vst3Plugin::getParamValueByString(ParamID id, TChar* text, ParamValue& v) {
    if (!text) return result::kInvalidArgument;
    char buffer[128];
    fromString128(text, buffer, sizeof(buffer));
    if (isProgramId(id)) {
        // The name must match exactly, and of presets with equal names the first is taken.
        for (unsigned p = 0; p < numPresets(); ++p)
            if (std::strcmp(desc().presets[p].name, buffer) == 0) {
                v = programToNormalized(p);
                return result::kOk;
            }
        return result::kFalse;
    }
    const int index = paramIndexFromId(id);
    if (index < 0) return result::kInvalidArgument;
    float plain = 0.0f;
    // v is left untouched when the text does not parse.
    if (!instance.params.parseValue(static_cast<unsigned>(index), buffer, plain)) return result::kFalse;
    v = instance.params.toNormalized(static_cast<unsigned>(index), plain);
    return result::kOk;
}

ParamValue Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue v) {
    if (isProgramId(id)) return programFromNormalized(v);
    const int index = paramIndexFromId(id);
    return index < 0 ? 0.0 : instance.params.toPlain(static_cast<unsigned>(index), static_cast<float>(v));
}

ParamValue Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plain) {
    if (isProgramId(id)) {
        const unsigned n = numPresets();
        if (n < 2) return 0.0;
        // Rounds and limits as programFromNormalized does: plain 2.6 among 5 presets gives 3.1, so
        // program 3 and 0.75.
        const double x = plain + 0.5;
        const unsigned p = !(x > 0.0) ? 0 : x >= n - 1 ? n - 1 : static_cast<unsigned>(x);
        return programToNormalized(p);
    }
    const int index = paramIndexFromId(id);
    return index < 0 ? 0.0
                     : instance.params.toNormalized(static_cast<unsigned>(index), static_cast<float>(plain));
}

ParamValue Vst3Plugin::getParamNormalized(ParamID id) {
    // Controller values live in this object, not in the instance's parameters. Each stands alone,
    // so relaxed loads and stores are enough.
    if (id >= kControllerBase && id < kControllerBase + kNumControllers)
        return controllerValues[id - kControllerBase].load(std::memory_order_relaxed);
    if (isProgramId(id)) {
        const int row = instance.presetRow;
        // No preset loaded (a negative row) or a row beyond the list reads as the first program.
        return row < 0 || static_cast<unsigned>(row) >= numPresets() ? 0.0 : programToNormalized(row);
    }
    const int index = paramIndexFromId(id);
    return index < 0 ? 0.0 : instance.params.normalizedValue(static_cast<unsigned>(index));
}

tresult Vst3Plugin::setParamNormalized(ParamID id, ParamValue v) {
    if (id >= kControllerBase && id < kControllerBase + kNumControllers) {
        controllerValues[id - kControllerBase].store(static_cast<float>(v), std::memory_order_relaxed);
        return result::kOk;
    }
    if (isProgramId(id)) {
        const unsigned p = programFromNormalized(v);
        // A host that sends back the program already current must not cause the preset to be
        // loaded again.
        if (instance.presetRow == static_cast<int>(p)) return result::kOk;
        instance.loadPresetFromHost(static_cast<unsigned short>(p));
    } else {
        const int index = paramIndexFromId(id);
        if (index < 0) return result::kInvalidArgument;
        // When the instance returns false the call still succeeds, but no notification is raised.
        if (!instance.setParamNormalizedFromHost(static_cast<unsigned>(index), static_cast<float>(v)))
            return result::kOk;
    }
    // Hosts take a restart asked for inside this call badly (one waits on
    // itself): the host timer or the editor's tick asks for it.
    instance.hostNotifications.fetch_or(PluginInstance::kNotifyParamValues, std::memory_order_acq_rel);
    return result::kOk;
}

void Vst3Plugin::deliverHostNotifications() {
    // Held to the end, so the handler cannot be replaced or cleared while the host is being
    // called.
    std::lock_guard lock(notifyMutex);
    IComponentHandler* const host = componentHandler();
    // Takes and clears all flags in one step; one raised after this waits for the next call.
    const uint32_t pending = instance.hostNotifications.exchange(0, std::memory_order_acq_rel);
    if (!pending || !host) return;
    // Both kinds of change go out in a single restart request.
    const int32_t restart =
        ((pending & PluginInstance::kNotifyLatency) ? IComponentHandler::kLatencyChanged : 0) |
        ((pending & PluginInstance::kNotifyParamValues) ? IComponentHandler::kParamValuesChanged : 0);
    if (restart) host->restartComponent(restart);
    if (pending & PluginInstance::kNotifyNoteNames) {
        void* found = nullptr;
        if (host->queryInterface(reinterpret_cast<const char*>(iid::IUnitHandler.bytes), &found) ==
                result::kOk &&
            found) {
            auto* units = static_cast<IUnitHandler*>(found);
            // List 1 is the id getProgramListInfo reports, and -1 stands for all of its programs.
            units->notifyProgramListChange(1, -1);
            units->release();
        }
    }
}

tresult Vst3Plugin::setComponentHandler(IComponentHandler* h) {
    {
        // Covers only the swap, so the mutex is free again before the host is called below.
        std::lock_guard lock(notifyMutex);
        handler.store(h, std::memory_order_release);
    }
    hostTimer.start(h);
    // Drops the reference queryInterface gave for the previous handler. With a null handler, or
    // one without this interface, handler3 stays null and the menu flag below becomes 0.
    if (handler3) handler3->release();
    handler3 = nullptr;
    void* found = nullptr;
    if (h && h->queryInterface(reinterpret_cast<const char*>(iid::IComponentHandler3.bytes), &found) ==
                 result::kOk)
        handler3 = static_cast<IComponentHandler3*>(found);
    menuTarget.instance = &instance;
    // With the host's own menus available the editor asks for them instead of drawing its own.
    instance.hostMenuAvailable.store(handler3 ? 1 : 0, std::memory_order_release);
    return result::kOk;
}

int Vst3Plugin::showRequestedParamMenu(IPlugView* view, float scale) {
    return vst3ShowRequestedParamMenu(instance, handler3, view, menuTarget, scale);
}

IPlugView* Vst3Plugin::createView(FIDString name) {
    if (!name || std::strcmp(name, "editor") != 0) return nullptr;
    return createVst3View(this);
}

tresult Vst3Plugin::getMidiControllerAssignment(int32_t bus, int16_t channel, int16_t controller,
                                                ParamID& id) {
    // Only channel 0 of the one event bus is mapped. Controller 129 gives kControllerBase + 129,
    // the hidden "MIDI Pitch Bend" parameter.
    if (bus != 0 || channel != 0 || controller < 0 || controller >= static_cast<int>(kNumControllers) ||
        !hasMidiInput())
        return result::kFalse;
    id = kControllerBase + static_cast<uint32_t>(controller);
    return result::kOk;
}

// Units and programs.
int32_t Vst3Plugin::getUnitCount() {
    // One more than the groups, for the root unit at index 0; group g is therefore unit index g +
    // 1.
    return desc().numGroups + 1;
}

tresult Vst3Plugin::getUnitInfo(int32_t index, UnitInfo& info) {
    const PluginDescriptor& d = desc();
    if (index < 0 || index > d.numGroups) return result::kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    if (index == 0) {
        info.id = 0;
        info.parentUnitId = -1;
        toString128("Root", info.name);
        // The program list hangs on the root alone; the group units below report -1 for none.
        info.programListId = numListPrograms() > 0 ? 1 : -1;
        return result::kOk;
    }
    const ParamGroup& g = d.groups[index - 1];
    info.id = g.id;
    // parent counts from 0, unlike the parameter table's group numbers. A value outside the list,
    // such as -1, puts the group directly under the root.
    info.parentUnitId = g.parent >= 0 && g.parent < d.numGroups ? d.groups[g.parent].id : 0;
    toString128(g.name ? g.name : "", info.name);
    info.programListId = -1;
    return result::kOk;
}

int32_t Vst3Plugin::getProgramListCount() {
    return numListPrograms() > 0 ? 1 : 0;
}

tresult Vst3Plugin::getProgramListInfo(int32_t index, ProgramListInfo& info) {
    if (index != 0 || numListPrograms() == 0) return result::kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    info.id = 1;
    toString128(numPresets() > 0 ? "Factory Presets" : "Programs", info.name);
    info.programCount = numListPrograms();
    return result::kOk;
}

tresult Vst3Plugin::getProgramName(ProgramListID list, int32_t index, String128 name) {
    if (list != 1 || index < 0 || index >= numListPrograms() || !name) return result::kInvalidArgument;
    // Without presets the single program exists for its note names and carries the plug-in's own
    // name.
    toString128(numPresets() > 0 ? desc().presets[index].name : desc().name, name);
    return result::kOk;
}

tresult Vst3Plugin::getProgramInfo(ProgramListID, int32_t, const char*, String128) {
    return result::kFalse;
}

tresult Vst3Plugin::hasProgramPitchNames(ProgramListID list, int32_t index) {
    if (list != 1 || index < 0 || index >= numListPrograms()) return result::kInvalidArgument;
    // The answer is the same for each program, as note names come from the processor and not from
    // the preset.
    return instance.processor && instance.processor->hasNoteNames() ? result::kTrue : result::kFalse;
}

tresult Vst3Plugin::getProgramPitchName(ProgramListID list, int32_t index, int16_t pitch, String128 name) {
    if (list != 1 || index < 0 || index >= numListPrograms() || !name) return result::kInvalidArgument;
    if (!instance.processor || !instance.processor->hasNoteNames()) return result::kFalse;
    char text[128] = {};
    // An empty name counts as no name, so the host can fall back on its own label for that pitch.
    if (!instance.processor->noteName(pitch, text, sizeof(text)) || !text[0]) return result::kFalse;
    toString128(text, name);
    return result::kOk;
}

UnitID Vst3Plugin::getSelectedUnit() {
    return 0;
}

tresult Vst3Plugin::selectUnit(UnitID id) {
    // A known unit is accepted but not stored; getSelectedUnit goes on reporting the root.
    if (id == 0) return result::kOk;
    for (unsigned g = 0; g < desc().numGroups; ++g)
        if (desc().groups[g].id == id) return result::kOk;
    return result::kInvalidArgument;
}

tresult Vst3Plugin::getUnitByBus(int32_t, int32_t, int32_t, int32_t, UnitID& unitId) {
    // Buses are not divided among units, so each belongs to the root.
    unitId = 0;
    return result::kOk;
}

tresult Vst3Plugin::setUnitProgramData(int32_t, int32_t, IBStream*) {
    return result::kNotImplemented;
}

// Note expression.
int32_t Vst3Plugin::getNoteExpressionCount(int32_t bus, int16_t) {
    return bus == 0 && hasNoteExpression() ? vst3ne::kNumTypes : 0;
}

tresult Vst3Plugin::getNoteExpressionInfo(int32_t bus, int16_t, int32_t index, NoteExpressionTypeInfo& info) {
    // The index is checked here because typeInfo expects one within 0 .. kNumTypes - 1.
    if (bus != 0 || index < 0 || index >= vst3ne::kNumTypes || !hasNoteExpression())
        return result::kInvalidArgument;
    vst3ne::typeInfo(index, info);
    return result::kOk;
}

tresult Vst3Plugin::getNoteExpressionStringByValue(int32_t, int16_t, NoteExpressionTypeID type,
                                                   NoteExpressionValue v, String128 text) {
    char buffer[64];
    // A type that is not offered makes valueText return false, and the host's text is then left as
    // it was.
    if (!text || !vst3ne::valueText(type, v, buffer, sizeof(buffer))) return result::kInvalidArgument;
    toString128(buffer, text);
    return result::kOk;
}

tresult Vst3Plugin::getNoteExpressionValueByString(int32_t, int16_t, NoteExpressionTypeID type,
                                                   const TChar* text, NoteExpressionValue& v) {
    char buffer[64];
    if (!text) return result::kInvalidArgument;
    fromString128(text, buffer, sizeof(buffer));
    return vst3ne::valueFromText(type, buffer, v) ? result::kOk : result::kInvalidArgument;
}

} // namespace zra
