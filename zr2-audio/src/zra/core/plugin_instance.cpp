/*
 * Brings a plug-in up and down around its processor. init reads the descriptor, allocates the
 * per-parameter arrays, points the process context at them and creates the processor; prepare then
 * sizes the buffers for a sample rate and block length and pushes every parameter value to the
 * processor. The context and the input bindings hold raw addresses into this object, so buffers
 * are sized first and bound afterwards. shutdown undoes it all, and the editor window is opened
 * and closed through a table of functions the shell supplies.
 */
#include "zra/core/plugin_instance.h"

#include "zra/core/audio_workgroup.h"
#include "zra/core/channel_layout.h"
#include "zra/core/param_group.h"
#include "zra/core/plugin_vfs.h"
#include "zra/core/processor.h"

#include <algorithm>

namespace zra {

// An owner may have called shutdown already, so that method has to bear a second run.
PluginInstance::~PluginInstance() {
    shutdown();
}

// The limits match the fixed binding arrays: 16 sidechain pointers, and kMaxAuxIn stereo buses,
// which fill 8 pointers. CV counts are not tested here because initContext caps them instead.
bool PluginInstance::descriptorWithinLimits() const {
    const PluginDescriptor& d = *descriptor;
    if (d.mainInputs > 16 || d.mainOutputs > 16 || d.auxOutputBuses > 16 || d.sidechainChannels > 16)
        return false;
    if (d.auxInputBuses > kMaxAuxIn) return false;
    return mainLayoutsValid(d) && paramGroupsValid(d);
}

void PluginInstance::initParamArrays() {
    const unsigned n = numParams();
    // At least one slot is allocated, so the array pointers are non-null even for a plug-in
    // without parameters.
    const unsigned slots = n > 0 ? n : 1;
    smoothing = std::make_unique<ParamSmoothing[]>(slots);
    lastSeen = std::make_unique<float[]>(slots);
    blockValues = std::make_unique<float[]>(slots);
    ccOfParam = std::make_unique<std::atomic<uint8_t>[]>(slots);
    locked = std::make_unique<uint8_t[]>(slots);
    gestureState = std::make_unique<std::atomic<uint8_t>[]>(slots);
    lastUiValue = std::make_unique<std::atomic<float>[]>(slots);
    uiHistory = std::make_unique<std::atomic<float>[]>(slots * kUiHistory);
    uiHistoryCount = std::make_unique<std::atomic<uint32_t>[]>(slots);
    holdUntilNs = std::make_unique<std::atomic<int64_t>[]>(slots);
    bypassParam = -1;
    for (unsigned i = 0; i < n; ++i) {
        const ParamDef& p = descriptor->params[i];
        smoothing[i] = ParamSmoothing{};
        smoothing[i].current = smoothing[i].target = p.defaultValue;
        lastSeen[i] = blockValues[i] = p.defaultValue;
        if (p.flags & ParamDef::kBypass) bypassParam = int32_t(i);
        // 255 marks a parameter with no controller; ccForParam reads it back as -1. The reverse
        // table paramOfCc uses -1 for the same state.
        ccOfParam[i] = 255;
        locked[i] = 0;
    }
    for (std::atomic<int16_t>& p : paramOfCc)
        p.store(-1, std::memory_order_relaxed);
    lockedCount = 0;
}

// Runs after initParamArrays, since it copies the raw array addresses and the bypass index found
// there. Reallocating those arrays later would leave the context pointing at freed memory.
void PluginInstance::initContext() {
    const PluginDescriptor& d = *descriptor;
    context = ProcessContext{};
    context.params = &params;
    context.blockValues = blockValues.get();
    context.smoothing = smoothing.get();
    context.numParams = d.numParams;
    context.bypassParam = bypassParam;
    context.sidechain = sidechain;
    context.sidechain64 = sidechain64;
    context.numSidechain = d.sidechainChannels;
    context.auxIn = auxIn;
    context.auxIn64 = auxIn64;
    context.numAuxIn = d.auxInputBuses;
    context.cvIn = cvIn;
    context.cvOut = cvOut;
    context.numCvIn = uint16_t(std::min<unsigned>(d.numCvInputs, kMaxCv));
    context.numCvOut = uint16_t(std::min<unsigned>(d.numCvOutputs, kMaxCv));
    // Without note output the context keeps the event buffer and capacity of a fresh
    // ProcessContext.
    if (d.emitsNoteEvents) {
        context.outEvents = outEvents;
        context.outEventCapacity = kMaxOutEvents;
    }
}

// A failed init does not unwind what it has set; shutdown or the destructor does that. prepare
// refuses such an instance because it has no processor.
bool PluginInstance::init(const PluginEntry& e) {
    ensureFallbackFileSystem();
    entry = &e;
    if (e.descriptor == nullptr) return false;
    descriptor = &e.descriptor();
    if (!params.init(*descriptor)) return false;
    if (!descriptorWithinLimits()) return false;
    initParamArrays();
    initContext();
    prepareInputBuffers(); // one-sample silence so bindings are never null before prepare
    // Needs initContext first, because the buffer sizes come from the capped CV counts in the
    // context.
    prepareCv();
    if (descriptor->rawMidi == 1) {
        midiIn = std::make_unique<MidiBuffer>();
        // Output MIDI exists only with raw MIDI input and note output together; otherwise the
        // context gets a null midiOut.
        if (descriptor->emitsNoteEvents) midiOut = std::make_unique<MidiBuffer>();
    }
    context.midiOut = midiOut.get();
    if (descriptor->tapSource != 0) tap = std::make_unique<zr::AudioTap>();
    processor = e.createProcessor ? e.createProcessor() : nullptr;
    if (processor == nullptr) return false;
    processor->attached(*this);
    bindInputsToSilence();
    // Comes last, when the parameter store, the arrays and the processor all exist.
    applyInitialPreset();
    return true;
}

int PluginInstance::findInitPreset() const {
    for (unsigned row = 0; row < descriptor->numPresets; ++row) {
        if (isInitName(descriptor->presets[row].name)) return int(row);
    }
    return -1;
}

// With initialPreset at -2, a descriptor default of -1 and presets named "Bass" and "INIT", the
// name search picks row 1. Another negative value leaves the parameters at their defaults. The
// choice is read during init, so it must be stored before that call.
void PluginInstance::applyInitialPreset() {
    int row = -1;
    if (initialPreset == -2) {
        row = descriptor->defaultPreset >= 0 ? descriptor->defaultPreset : findInitPreset();
    } else if (initialPreset >= 0) {
        row = initialPreset;
    }
    if (row >= 0) applyPresetValues((unsigned short)row, false);
}

void PluginInstance::prepareSmoothing() {
    for (unsigned i = 0; i < numParams(); ++i) {
        const ParamDef& p = descriptor->params[i];
        const double ms = p.smoothMs;
        // The rate is the share of a ramp covered by one sample: 20 ms at 48000 Hz is 960 samples,
        // so about 0.00104. Zero stands for no smoothing and also avoids dividing by zero.
        smoothing[i].rate =
            ms > 0.0 && setup.sampleRate > 0.0 ? float(1.0 / (ms * 0.001 * setup.sampleRate)) : 0.0f;
        // The tolerance follows the parameter's range, so a 0 to 20000 control gets 0.02 and a 0
        // to 1 control gets 0.000001.
        smoothing[i].epsilon = std::abs(p.maxValue - p.minValue) * 1e-6f;
        smoothing[i].cachedFrames = 0;
    }
}

void PluginInstance::prepareTap() {
    if (!tap) return;
    tap->maxBlockFrames = setup.maxBlockFrames;
    tap->sampleRate = setup.sampleRate;
    const unsigned channels = descriptor->tapSource == 1 ? descriptor->mainInputs : descriptor->mainOutputs;
    // The tap carries one or two channels: a source with none still counts as one, and a wider one
    // is cut to two.
    tap->numChannels = std::clamp(channels, 1u, 2u);
    tap->put0.store(0, std::memory_order_relaxed);
    tap->put1.store(0, std::memory_order_relaxed);
}

void PluginInstance::prepareInputBuffers() {
    const PluginDescriptor& d = *descriptor;
    const size_t block = std::max<size_t>(setup.maxBlockFrames, 1);
    const bool sideInputs = d.sidechainChannels > 0 || d.auxInputBuses > 0;
    if (sideInputs) silence.assign(block, 0.0f);
    // The 64-bit silence and the tap's conversion buffer are given back first, so a switch to
    // 32-bit processing does not keep their memory.
    silence64.clear();
    silence64.shrink_to_fit();
    tapConversion.clear();
    tapConversion.shrink_to_fit();
    if (setup.doublePrecision == 1) {
        if (sideInputs) silence64.assign(block, 0.0);
        const size_t channels = std::max<size_t>({d.mainInputs, d.mainOutputs, 1});
        if (tap) tapConversion.assign(block * channels, 0.0f);
    }
}

void PluginInstance::prepareCv() {
    const size_t block = std::max<size_t>(setup.maxBlockFrames, 1);
    silentCv.assign(context.numCvIn > 0 ? block : 0, 0.0f);
    // One full block for each CV output, laid end to end: 4 outputs at 512 frames take 2048
    // floats.
    cvOutBuffer.assign(size_t(context.numCvOut) * block, 0.0f);
    std::fill(std::begin(lastCv), std::end(lastCv), 0.0f);
}

// Current and target are set alike, so playback starts on the stored values without a ramp.
// paramChanged is called for each parameter, changed or not, because a newly prepared processor
// must learn them all.
void PluginInstance::reportAllParams() {
    for (unsigned i = 0; i < numParams(); ++i) {
        const float v = params.plainValue(i);
        lastSeen[i] = blockValues[i] = v;
        smoothing[i].current = smoothing[i].target = v;
        processor->paramChanged(i, v);
    }
}

bool PluginInstance::prepare(const ProcessSetup& s) {
    // Both refusals come before the first write, which is what keeps a rejected setup from
    // disturbing the running one.
    if (descriptor == nullptr || processor == nullptr) return false;
    if (s.doublePrecision == 1 && !processor->supportsDoublePrecision()) return false;
    setup = s;
    // A caller that gives only a channel count gets the layout derived from it; an explicit layout
    // is kept.
    if (setup.inputLayout == layout::None && setup.mainInputs != 0)
        setup.inputLayout = layoutForChannels(setup.mainInputs);
    if (setup.outputLayout == layout::None && setup.mainOutputs != 0)
        setup.outputLayout = layoutForChannels(setup.mainOutputs);
    prepareSmoothing();
    prepareTap();
    prepareInputBuffers();
    prepareCv();
    // Sizing the buffers may have moved their storage, so the bindings are renewed before the
    // processor can see them.
    bindInputsToSilence();
    processor->prepare(setup);
    reportAllParams();
    lastOutputSilent = 0;
    lastTransport = TransportInfo{};
    lastFrames = 0;
    sleptBlocks.store(0, std::memory_order_relaxed);
    // Raised again for a workgroup that is already set, so it is treated as new after each
    // prepare.
    workgroupChanged = workgroup != nullptr;
    prepared = 1;
    return true;
}

// Ends running ramps by jumping to the stored values. Unlike prepare, it does not send them
// through paramChanged.
void PluginInstance::reset() {
    if (processor == nullptr) return;
    for (unsigned i = 0; i < numParams(); ++i) {
        const float v = params.plainValue(i);
        lastSeen[i] = blockValues[i] = v;
        smoothing[i].current = smoothing[i].target = v;
    }
    processor->reset();
    lastOutputSilent = 0;
}

void PluginInstance::shutdown() {
    ccOfParam.reset();
    locked.reset();
    gestureState.reset();
    lastUiValue.reset();
    uiHistory.reset();
    uiHistoryCount.reset();
    holdUntilNs.reset();
    lockedCount = 0;
    // The window was created with this instance as its argument, so it goes before the processor
    // is deleted.
    closeEditor();
    delete processor;
    processor = nullptr;
    prepared = 0;
    audioWorkgroupRelease(workgroup);
    workgroup = nullptr;
    workgroupChanged = 0;
    smoothing.reset();
    lastSeen.reset();
    blockValues.reset();
    tap.reset();
    midiIn.reset();
    midiOut.reset();
    context = ProcessContext{};
    silence = {};
    silence64 = {};
    tapConversion = {};
    silentCv = {};
    cvOutBuffer = {};
    // Follows the emptying of the buffers, so no binding keeps an address in the storage they gave
    // up.
    bindInputsToSilence();
    params.shutdown();
    descriptor = nullptr;
}

// The new workgroup is retained before the old one is released. Setting the same one again changes
// neither the references nor the flag.
void PluginInstance::setAudioWorkgroup(void* wg) {
    if (wg == workgroup) return;
    audioWorkgroupRetain(wg);
    audioWorkgroupRelease(workgroup);
    workgroup = wg;
    workgroupChanged = 1;
}

void PluginInstance::controlTick() {
    if (processor) processor->controlTick(*this);
}

bool PluginInstance::openEditor(void* parentView, int& width, int& height, double scale) {
    // A size counts as given only when both sides are at least 1; 800 by 0 falls through to the
    // remembered size, then to the descriptor's.
    const bool given = width >= 1 && height >= 1;
    if (!given && editorWidth >= 1 && editorHeight >= 1) {
        width = editorWidth;
        height = editorHeight;
    } else if (!given && descriptor) {
        width = descriptor->editorWidth;
        height = descriptor->editorHeight;
    }
    if (!editorOps || !editorOps->create) return false;
    editorWindow = editorOps->create(parentView, width, height, scale, this);
    return editorWindow != nullptr;
}

// Clearing the pointer makes a repeated call harmless, even where no destroy function was
// supplied.
void PluginInstance::closeEditor() {
    if (!editorWindow) return;
    if (editorOps && editorOps->destroy) editorOps->destroy(editorWindow);
    editorWindow = nullptr;
}

} // namespace zra
