/*
 * Answers the host's property and parameter calls. Reads go through propertySize(), which decides
 * availability and size, then getProperty() checks the host's buffer and getProperty2() writes the
 * value. Writes enter at setProperty(), which checks size, scope and range before it changes
 * state, and listeners are told of most accepted format, preset and bypass changes. Changes that
 * would alter buffer sizes or the processor's setup are refused while the unit is initialized.
 * Objects created for a reply, such as strings and arrays, are handed over to the host.
 */
#include "zra/formats/auv2/auv2_plugin.h"

#include "qk/string/utf8.h"
#include "zra/core/param_group.h"
#include "zra/core/processor.h"
#include "zra/formats/auv2/au_component_manager.h"
#include "zra/formats/auv2/au_layout_tags.h"
#include "zra/formats/auv2/au_midi_names.h"
#include "zra/formats/auv2/auv2_class_info.h"

#include <algorithm>
#include <cstring>

namespace zra {

using namespace au;

namespace {

// Copies bytes, so the host's pointer need not be aligned for T. Nothing here checks the size: the
// caller must know that sizeof(T) bytes are there.
template <typename T> T readAs(const void* data) {
    T v;
    std::memcpy(&v, data, sizeof(T));
    return v;
}

template <typename T> void writeAs(void* data, const T& v) {
    std::memcpy(data, &v, sizeof(T));
}

void observerInvoke(RenderContextObserver* self, const AudioUnitRenderContext* context) {
    // A null context clears the workgroup.
    static_cast<PluginInstance*>(self->instance)->setAudioWorkgroup(context ? context->workgroup : nullptr);
}

void observerDispose(RenderContextObserver* self) {
    // Matches the new in getProperty2; the host decides when the observer goes away.
    delete self;
}

// False for every scope other than input and output.
bool hasMainSide(const PluginDescriptor& d, Scope scope) {
    return scope == scope::kInput ? d.mainInputs > 0 : scope == scope::kOutput && d.mainOutputs > 0;
}

} // namespace

// The toggle flag goes first, so a toggle with a unit text is still boolean. The texts must match
// exactly: "dB" gives decibels, while "db" or a null unit gives generic.
uint32_t auParameterUnit(const ParamDef& p) {
    if (p.flags & ParamDef::kToggle) return unit::kBoolean;
    if (p.unit && std::strcmp(p.unit, "ms") == 0) return unit::kMilliseconds;
    if (p.unit && std::strcmp(p.unit, "dB") == 0) return unit::kDecibels;
    return unit::kGeneric;
}

// The layout properties exist only for element 0 of a side that has a main bus; sidechain and
// auxiliary buses have none.
OSStatus Auv2Plugin::channelLayoutApplies(Scope scope, Element element) const {
    return (scope == scope::kInput || scope == scope::kOutput) && element == 0 && hasMainSide(desc(), scope)
               ? err::kOk
               : err::kInvalidProperty;
}

OSStatus Auv2Plugin::propertySize(PropertyId id, Scope scope, Element element, uint32_t& size,
                                  bool& writable) const {
    // size may be filled in even when the returned status is an error, so callers must look at the
    // status first.
    writable = false;
    const bool global = scope == scope::kGlobal;
    switch (id) {
    case prop::kClassInfo: size = 8, writable = true; return err::kOk;
    case prop::kMakeConnection: size = 16, writable = true; return err::kOk;
    case prop::kSampleRate: size = 8, writable = true; return err::kOk;
    // Four bytes for each id: ten parameters give 40. Other scopes have an empty list, which is
    // not an error.
    case prop::kParameterList: size = global ? 4u * desc().numParams : 0; return err::kOk;
    case prop::kParameterInfo: size = sizeof(AudioUnitParameterInfo); return err::kOk;
    case prop::kStreamFormat: size = 40, writable = true; return err::kOk;
    case prop::kElementCount: size = 4; return err::kOk;
    case prop::kLatency:
    case prop::kTailTime: size = 8; return global ? err::kOk : err::kInvalidScope;
    // Each layout pair takes two 16-bit counts, four bytes in all.
    case prop::kSupportedNumChannels: size = 4u * unsigned(mainLayoutCount(desc())); return err::kOk;
    case prop::kMaximumFramesPerSlice: size = 4, writable = true; return err::kOk;
    case prop::kAudioChannelLayout: size = 32, writable = true; return channelLayoutApplies(scope, element);
    case prop::kBypassEffect:
        size = 4, writable = true;
        if (bypassParamIndex < 0) return err::kInvalidProperty;
        return global ? err::kOk : err::kInvalidScope;
    case prop::kLastRenderError: size = 4; return err::kOk;
    case prop::kSetRenderCallback: size = 16, writable = true; return err::kOk;
    case prop::kFactoryPresets: size = 8; return factoryPresetCount ? err::kOk : err::kInvalidProperty;
    case prop::kHostCallbacks: size = 40, writable = true; return err::kOk;
    case prop::kInPlaceProcessing: size = 4; return err::kOk;
    case prop::kCocoaUI: size = 16; return err::kInvalidProperty; // no Cocoa view on this platform
    case prop::kSupportedChannelLayoutTags:
        // supportedTags without an output array only counts, after duplicates are dropped. The
        // read uses the same function, so size and contents agree.
        size = 4u * supportedTags(scope == scope::kInput, nullptr);
        return channelLayoutApplies(scope, element);
    case prop::kParameterStringFromValue:
    case prop::kParameterValueFromString: size = 24; return err::kOk;
    case prop::kParameterClumpName: size = 16; return desc().numGroups ? err::kOk : err::kInvalidProperty;
    case prop::kPresentPreset: size = 16, writable = true; return err::kOk;
    case prop::kMidiOutputCallbackInfo: size = 8; return desc().emitsNoteEvents ? err::kOk : err::kInvalidProperty;
    case prop::kMidiOutputCallback:
        size = 16, writable = true;
        return desc().emitsNoteEvents ? err::kOk : err::kInvalidProperty;
    case prop::kShouldAllocateBuffer: size = 4; return err::kOk;
    case prop::kRenderContextObserver: size = 8; return global ? err::kOk : err::kInvalidScope;
    case prop::kMidiXmlNames:
        size = 8;
        if (!global) return err::kInvalidScope;
        return hasNoteNames(instance) ? err::kOk : err::kInvalidProperty;
    case prop::kPrivateInstance: size = 8; return err::kOk;
    default: return err::kInvalidProperty;
    }
}

OSStatus Auv2Plugin::getPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t* outSize,
                                     uint8_t* outWritable) {
    uint32_t size = 0;
    bool writable = false;
    const OSStatus status = propertySize(id, scope, element, size, writable);
    // The outputs stay untouched on failure. Either pointer may be null when the host wants just
    // one of the answers.
    if (status != err::kOk) return status;
    if (outSize) *outSize = size;
    if (outWritable) *outWritable = writable ? 1 : 0;
    return err::kOk;
}

OSStatus Auv2Plugin::getProperty(PropertyId id, Scope scope, Element element, void* data, uint32_t* ioSize) {
    if (!ioSize) return err::kParam;
    if (!data) return getPropertyInfo(id, scope, element, ioSize, nullptr);
    uint32_t size = 0;
    bool writable = false;
    OSStatus status = err::kOk;
    // These two answer differently from their info call.
    if (id == prop::kMidiXmlNames) {
        // Skips the scope and availability checks of propertySize; whether there is a document is
        // found out in getProperty2.
        size = 8;
    } else if (id == prop::kParameterClumpName) {
        size = 16;
        // The info call reports an unsupported property in this case, while the read reports an
        // invalid value.
        if (!desc().numGroups) return err::kInvalidPropertyValue;
    } else {
        status = propertySize(id, scope, element, size, writable);
        if (status != err::kOk) return status;
    }
    // Goes before the size check because a short buffer is allowed here: it receives as many whole
    // pairs as fit.
    if (id == prop::kSupportedNumChannels) {
        getSupportedNumChannels(data, *ioSize);
        *ioSize = size;
        return err::kOk;
    }
    // propertySize accepts these so that the host can learn their size, but there is nothing to
    // read back.
    if (id == prop::kMakeConnection || id == prop::kSetRenderCallback || id == prop::kHostCallbacks ||
        id == prop::kMidiOutputCallback)
        return err::kInvalidProperty; // set only
    // The host's buffer is outside input: never write past what it says it holds.
    if (*ioSize < size) return err::kParam;
    status = getProperty2(id, scope, element, data);
    // On failure the host's size is left as it was.
    if (status == err::kOk) *ioSize = size;
    return status;
}

// Relies on getProperty having checked availability and buffer size, so the cases write without
// further tests.
OSStatus Auv2Plugin::getProperty2(PropertyId id, Scope scope, Element element, void* data) {
    switch (id) {
    // Every read builds a new dictionary; nothing here keeps a reference to it.
    case prop::kClassInfo: writeAs(data, saveClassInfo()); return err::kOk;
    case prop::kSampleRate: writeAs(data, sampleRate); return err::kOk;
    case prop::kParameterList:
        // The scope is part of the loop condition, so other scopes write nothing, in line with
        // their size of zero.
        for (unsigned i = 0; scope == scope::kGlobal && i < desc().numParams; ++i)
            writeAs(static_cast<uint8_t*>(data) + 4 * i, desc().params[i].id);
        return err::kOk;
    case prop::kParameterInfo: return getParameterInfo(element, data);
    case prop::kStreamFormat: return getStreamFormat(scope, element, data);
    case prop::kElementCount: {
        // The global scope counts as one element, and scopes the unit does not know have none.
        const uint32_t n = scope == scope::kGlobal ? 1u
                           : scope == scope::kInput ? inputElementCount()
                           : scope == scope::kOutput ? outputElementCount()
                                                     : 0u;
        writeAs(data, n);
        return err::kOk;
    }
    case prop::kLatency: {
        // The processor counts latency in samples and the host wants seconds: 441 samples at 44100
        // Hz give 0.01. Without a processor the answer is zero.
        const double samples = instance.processor ? double(instance.processor->latencySamples()) : 0.0;
        writeAs(data, samples / sampleRate);
        return err::kOk;
    }
    case prop::kTailTime:
        writeAs(data, instance.processor ? double(instance.processor->tailSeconds()) : 0.0);
        return err::kOk;
    case prop::kMaximumFramesPerSlice: writeAs(data, maxFramesPerSlice); return err::kOk;
    case prop::kAudioChannelLayout: {
        // Only the tag is filled in. The zeroed remainder means no channel bitmap and no channel
        // descriptions.
        AudioChannelLayout layout{};
        layout.tag = currentTag(scope == scope::kInput);
        writeAs(data, layout);
        return err::kOk;
    }
    case prop::kBypassEffect:
        // The index cannot be -1 here, because propertySize refuses the property without a bypass
        // parameter. The float value counts as on from 0.5 upwards.
        writeAs(data, uint32_t(instance.params.plainValue(unsigned(bypassParamIndex)) >= 0.5f ? 1 : 0));
        return err::kOk;
    case prop::kLastRenderError:
    case prop::kInPlaceProcessing: writeAs(data, uint32_t(0)); return err::kOk;
    case prop::kShouldAllocateBuffer: writeAs(data, uint32_t(1)); return err::kOk;
    case prop::kFactoryPresets: {
        // The array carries pointers to this object's own records, not copies, so its elements are
        // valid only while the unit exists.
        cf::Ref array = cf::makeArray(false);
        for (unsigned i = 0; i < factoryPresetCount; ++i) cf::arrayAppend(array, &factoryPresets[i]);
        writeAs(data, array);
        return err::kOk;
    }
    case prop::kSupportedChannelLayoutTags:
        supportedTags(scope == scope::kInput, static_cast<uint32_t*>(data));
        return err::kOk;
    case prop::kParameterStringFromValue: return getParameterText(data);
    case prop::kParameterValueFromString: return getParameterValue(data);
    case prop::kParameterClumpName: return getClumpName(data);
    case prop::kPresentPreset: getPresentPreset(data); return err::kOk;
    case prop::kMidiOutputCallbackInfo: {
        cf::Ref array = cf::makeArray(true);
        cf::Ref name = cf::makeString("MIDI Out");
        cf::arrayAppend(array, name);
        // Gives up the local reference once the string is in the array that goes to the host.
        cf::release(name);
        writeAs(data, array);
        return err::kOk;
    }
    case prop::kRenderContextObserver:
        // Each read allocates a new observer, which the host frees through its dispose function.
        // It points at this unit's instance, so it must not be invoked after the unit is gone.
        writeAs(data, new RenderContextObserver{&observerInvoke, &observerDispose, &instance});
        return err::kOk;
    case prop::kMidiXmlNames: {
        cf::Ref url = createMidiNameDocumentUrl(instance, this);
        if (!url) return err::kInvalidProperty;
        writeAs(data, url);
        return err::kOk;
    }
    // Gives out the address of the live instance, not a copy.
    case prop::kPrivateInstance: writeAs(data, &instance); return err::kOk;
    default: return err::kInvalidProperty; // set-only properties
    }
}

OSStatus Auv2Plugin::setProperty(PropertyId id, Scope scope, Element element, const void* data, uint32_t size) {
    // A numeric cut-off: property ids above this one cannot be set.
    if (id > prop::kMidiOutputCallback) return err::kInvalidProperty;
    if (id == prop::kHostCallbacks) {
        // Cleared first, so a host that passes a shorter struct leaves the remaining callbacks
        // null instead of keeping old ones. Null data removes them all.
        hostCallbacks = {};
        if (data) std::memcpy(&hostCallbacks, data, std::min<uint32_t>(size, sizeof(hostCallbacks)));
        return err::kOk;
    }
    // This and the channel layout check size and state themselves, so they leave before the common
    // size test.
    if (id == prop::kStreamFormat) return setStreamFormat(scope, element, data, size);
    if (id == prop::kAudioChannelLayout) return setChannelLayout(scope, element, data, size);
    // Properties this unit does not offer are refused before the data is examined, so the error is
    // the same for any buffer.
    if (id == prop::kBypassEffect && bypassParamIndex < 0) return err::kInvalidProperty;
    if (id == prop::kMidiOutputCallback && !desc().emitsNoteEvents) return err::kInvalidProperty;
    if (id == prop::kSetRenderCallback && scope != scope::kGlobal && scope != scope::kInput)
        return err::kInvalidScope;
    // Smallest size each remaining property needs. The test after the switch is what permits the
    // unchecked readAs calls below; a new case needs an entry here too.
    uint32_t need = 0;
    switch (id) {
    case prop::kClassInfo:
    case prop::kSampleRate: need = 8; break;
    case prop::kMakeConnection:
    case prop::kSetRenderCallback:
    case prop::kPresentPreset:
    case prop::kMidiOutputCallback: need = 16; break;
    case prop::kMaximumFramesPerSlice:
    case prop::kBypassEffect: need = 4; break;
    default: return err::kInvalidProperty;
    }
    if (size < need || !data) return err::kParam;
    switch (id) {
    case prop::kClassInfo: return restoreClassInfo(data, size);
    case prop::kMakeConnection: {
        const auto c = readAs<AudioUnitConnection>(data);
        // The index comes from the host's struct and not from element, so it is checked before it
        // selects a slot.
        if (c.destInputNumber >= inputElementCount()) return err::kInvalidElement;
        connections[c.destInputNumber] = c;
        return err::kOk;
    }
    case prop::kSampleRate:
        // The prepared processor and its buffers depend on this value, so the host must
        // uninitialize first.
        if (initialized) return err::kUnitInitialized;
        if (!sampleRateUsable(readAs<double>(data))) return err::kInvalidPropertyValue;
        sampleRate = readAs<double>(data);
        notifyPropertyChanged(prop::kSampleRate, scope, element);
        return err::kOk;
    case prop::kMaximumFramesPerSlice:
        if (initialized) return err::kUnitInitialized;
        // Zero frames would leave nothing to allocate or render. The upper limit of 65536 is
        // itself accepted.
        if (readAs<uint32_t>(data) == 0 || readAs<uint32_t>(data) > kMaxFramesLimit) return err::kInvalidPropertyValue;
        maxFramesPerSlice = readAs<uint32_t>(data);
        notifyPropertyChanged(prop::kMaximumFramesPerSlice, 0, 0);
        return err::kOk;
    case prop::kBypassEffect:
        // Any nonzero integer switches bypass on: 5 is stored as 1.0.
        instance.setParamFromHost(unsigned(bypassParamIndex), readAs<uint32_t>(data) != 0 ? 1.0f : 0.0f);
        notifyPropertyChanged(prop::kBypassEffect, 0, 0);
        return err::kOk;
    case prop::kSetRenderCallback: {
        // One callback is kept per input element, and a new one replaces the old.
        if (element >= inputElementCount()) return err::kInvalidElement;
        const auto cb = readAs<RenderCallbackStruct>(data);
        inputCallbacks[element] = {cb.procedure, cb.refCon};
        return err::kOk;
    }
    case prop::kPresentPreset: return setPresentPreset(data, size);
    case prop::kMidiOutputCallback: midiOutCallback = readAs<MidiOutputCallbackStruct>(data); return err::kOk;
    default: return err::kInvalidProperty;
    }
}

// Listeners.

void Auv2Plugin::notifyPropertyChanged(PropertyId id, Scope scope, Element element) {
    // A listener may remove itself (or others) while it is called.
    for (uint32_t i = 0; i < listenerCount; ++i) {
        // Works on a copy, since a removal during the call overwrites slots. The loop reads
        // listenerCount afresh on each pass for the same reason.
        const Listener l = listeners[i];
        if (l.id == id && l.procedure) l.procedure(l.user, componentInstance, id, scope, element);
    }
}

void Auv2Plugin::addPropertyListener(PropertyId id, PropertyListenerProc procedure, void* user) {
    // Duplicates are not filtered: a listener added twice is called twice and has to be removed
    // twice.
    if (listenerCount < kMaxListeners) listeners[listenerCount++] = {id, procedure, user};
}

void Auv2Plugin::removePropertyListener(PropertyId id, PropertyListenerProc procedure, bool matchUser, void* user) {
    for (uint32_t i = 0; i < listenerCount; ++i) {
        const Listener& l = listeners[i];
        // The user pointer matters only when matchUser is set; otherwise the first entry with the
        // same id and procedure goes.
        if (l.id != id || l.procedure != procedure || (matchUser && l.user != user)) continue;
        // Fills the gap with the last entry: removing A from A, B, C leaves C, B.
        listeners[i] = listeners[--listenerCount];
        return;
    }
}

// Formats and layouts.

OSStatus Auv2Plugin::setStreamFormat(Scope scope, Element element, const void* data, uint32_t size) {
    // b ends up as the one channel count that is acceptable for this bus. It starts as the current
    // count and moves to the requested one only if a main bus may adopt it.
    if (size < sizeof(AudioStreamBasicDescription) || !data) return err::kParam;
    if (initialized) return err::kUnitInitialized;
    const auto f = readAs<AudioStreamBasicDescription>(data);
    const bool isInput = scope == scope::kInput;
    uint32_t b = 0;
    bool adopt = false; // a main bus takes another count some layout pair has
    if (isInput) {
        b = inputChannels(element);
        if (b == 0) return err::kInvalidElement;
        adopt = element == 0 && desc().mainInputs > 0;
    } else if (element == 0) {
        b = outChannels;
        if (b == 0) return err::kInvalidElement;
        adopt = desc().mainOutputs > 0;
    } else {
        // Auxiliary outputs are elements 1 up to auxOutputBuses, and their stereo width is fixed.
        if (element > desc().auxOutputBuses) return err::kInvalidElement;
        b = 2;
    }
    // With layout pairs 1/1 and 2/2 and a current count of 2, a request for 1 is adopted and b
    // becomes 1. A request for 3 leaves b at 2, and the format check below then refuses it. Asking
    // for the current count is no adoption, so a chosen layout tag survives.
    if (adopt && f.channelsPerFrame != b && mainCountSupported(isInput, f.channelsPerFrame)) b = f.channelsPerFrame;
    else adopt = false;
    // Both bits must be set, so interleaved audio is refused; additional flags are tolerated.
    const uint32_t needFlags = kFormatFlagIsFloat | kFormatFlagIsNonInterleaved;
    // Checked before anything is taken over, so a refused format changes nothing.
    if (f.formatId != kFormatLinearPcm || (f.formatFlags & needFlags) != needFlags || f.bitsPerChannel != 32 ||
        f.channelsPerFrame != b || !sampleRateUsable(f.sampleRate))
        return err::kFormatNotSupported;
    // The old tag describes a layout with the old channel count. If it stayed, resolveLayout()
    // could find no matching pair.
    if (adopt) {
        (isInput ? inChannels : outChannels) = uint16_t(b);
        (isInput ? inLayoutTag : outLayoutTag) = 0;
    }
    sampleRate = f.sampleRate;
    notifyPropertyChanged(prop::kStreamFormat, scope, element);
    return err::kOk;
}

OSStatus Auv2Plugin::getStreamFormat(Scope scope, Element element, void* data) const {
    const uint32_t channels = scope == scope::kInput ? inputChannels(element) : outputChannels(element);
    if (channels == 0) return err::kInvalidElement;
    AudioStreamBasicDescription f{};
    f.sampleRate = sampleRate;
    f.formatId = kFormatLinearPcm;
    f.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
    // In non-interleaved audio each buffer carries one channel, so a frame is one 4-byte float
    // however many channels there are.
    f.bytesPerPacket = 4;
    f.framesPerPacket = 1;
    f.bytesPerFrame = 4;
    f.channelsPerFrame = channels;
    f.bitsPerChannel = 32;
    writeAs(data, f);
    return err::kOk;
}

OSStatus Auv2Plugin::setChannelLayout(Scope scope, Element element, const void* data, uint32_t size) {
    if (const OSStatus s = channelLayoutApplies(scope, element); s != err::kOk) return s;
    if (initialized) return err::kUnitInitialized;
    // Twelve bytes cover the fixed header. Only the tag at its start is read, so a layout without
    // channel descriptions is enough.
    if (size < 12 || !data) return err::kParam;
    const uint32_t tag = readAs<uint32_t>(data);
    const bool isInput = scope == scope::kInput;
    // The first pair whose side accepts the tag decides the channel count. Only this side is
    // changed; whether it fits the other side is settled in resolveLayout().
    for (int i = 0; i < mainLayoutCount(desc()); ++i) {
        const MainLayoutPair p = effectiveMainLayout(desc(), i);
        const ChannelLayout l = isInput ? p.input : p.output;
        const unsigned channels = isInput ? inputChannelsOf(desc(), l) : outputChannelsOf(desc(), l);
        if (!aulayout::acceptsTag(l, channels, tag, nullptr)) continue;
        (isInput ? inLayoutTag : outLayoutTag) = tag;
        (isInput ? inChannels : outChannels) = uint16_t(channels);
        notifyPropertyChanged(prop::kAudioChannelLayout, scope, 0);
        // The tag may have brought another channel count, which is part of the stream format, so
        // listeners to that hear of it too.
        notifyPropertyChanged(prop::kStreamFormat, scope, 0);
        return err::kOk;
    }
    return err::kInvalidPropertyValue;
}

void Auv2Plugin::getSupportedNumChannels(void* data, uint32_t size) const {
    auto* out = static_cast<uint8_t*>(data);
    // Stops at the last whole pair that fits: 10 bytes take two pairs of 4 and leave 2 bytes
    // untouched.
    for (int i = 0; i < mainLayoutCount(desc()) && uint32_t(4 * (i + 1)) <= size; ++i) {
        const MainLayoutPair p = effectiveMainLayout(desc(), i);
        writeAs(out + 4 * i, int16_t(inputChannelsOf(desc(), p.input)));
        writeAs(out + 4 * i + 2, int16_t(outputChannelsOf(desc(), p.output)));
    }
}

// Parameters.

OSStatus Auv2Plugin::getParameterInfo(Element id, void* data) const {
    // For this property the element argument carries the parameter id, not a bus number.
    const int index = instance.params.indexOfId(id);
    if (index < 0) return err::kInvalidParameter;
    const ParamDef& p = desc().params[index];
    AudioUnitParameterInfo info{};
    const char* name = p.name ? p.name : "";
    qk::utf8::copyWhole(name, info.name, sizeof(info.name));
    // A new string for each call; the release flag below tells the host to release it.
    info.cfNameString = cf::makeString(name);
    info.unit = auParameterUnit(p);
    info.minValue = p.minValue;
    info.maxValue = p.maxValue;
    info.defaultValue = p.defaultValue;
    info.flags = paramflag::kReadable | paramflag::kHasCfName | paramflag::kCfNameRelease;
    // Parameters that are not automatable are shown to the host as read-only.
    if (p.flags & ParamDef::kAutomatable) info.flags |= paramflag::kWritable;
    // Group numbers count from one and zero means no group: a value of 2 selects groups[1].
    // Numbers past the last group are ignored.
    const unsigned group = desc().paramGroup ? desc().paramGroup[index] : 0;
    if (group >= 1 && group <= desc().numGroups) {
        info.flags |= paramflag::kHasClump;
        info.clumpId = uint32_t(desc().groups[group - 1].id);
    }
    writeAs(data, info);
    return err::kOk;
}

OSStatus Auv2Plugin::getParameterText(void* data) const {
    auto record = readAs<ParameterStringFromValue>(data);
    const int index = instance.params.indexOfId(record.paramId);
    if (index < 0) return err::kInvalidParameter;
    // A null pointer asks for the text of the current value; otherwise the host's value is
    // formatted and the parameter stays as it is.
    const float value = record.value ? *record.value : instance.params.plainValue(unsigned(index));
    char text[128] = {};
    instance.params.formatValue(unsigned(index), value, text, sizeof(text));
    // Formatting is limited to the buffer, which may cut a character in half; the broken tail goes
    // before the string is made.
    qk::utf8::trimCut(text);
    record.outString = cf::makeString(text);
    writeAs(data, record);
    return err::kOk;
}

OSStatus Auv2Plugin::getParameterValue(void* data) const {
    auto record = readAs<ParameterValueFromString>(data);
    const int index = instance.params.indexOfId(record.paramId);
    // The kind is checked before the text is read, because the reference comes from the host.
    if (index < 0 || !cf::isKind(record.string, cf::Kind::String)) return err::kInvalidParameter;
    const std::string_view text = cf::stringText(record.string);
    char buffer[128];
    // The parser takes a terminated string. At most 127 bytes leave room for the terminator, and
    // an embedded zero would hide whatever follows it, so both cases are refused.
    if (text.size() >= sizeof(buffer) || text.find('\0') != std::string_view::npos) return err::kParam;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    float value = 0.0f;
    // Text that cannot be parsed leaves the host's record unchanged. The parsed number is only
    // returned, not set.
    if (!instance.params.parseValue(unsigned(index), buffer, value)) return err::kParam;
    record.outValue = value;
    writeAs(data, record);
    return err::kOk;
}

OSStatus Auv2Plugin::getClumpName(void* data) const {
    auto record = readAs<ParameterNameInfo>(data);
    for (int g = 0; g < desc().numGroups; ++g) {
        // Compares group ids, not positions, with the same cast that getParameterInfo applies to
        // clumpId.
        if (uint32_t(desc().groups[g].id) != record.id) continue;
        char path[256];
        paramGroupPath(desc(), g, path, sizeof(path));
        record.outName = cf::makeString(path);
        writeAs(data, record);
        return err::kOk;
    }
    return err::kInvalidPropertyValue;
}

OSStatus Auv2Plugin::getParameter(ParameterId id, Scope scope, float* value) const {
    // Without a descriptor no id can be looked up, so the call ends as an unknown parameter.
    const int index = instance.params.descriptor ? instance.params.indexOfId(id) : -1;
    if (scope != scope::kGlobal || !value || index < 0) return err::kInvalidParameter;
    *value = instance.params.plainValue(unsigned(index));
    return err::kOk;
}

OSStatus Auv2Plugin::setParameter(ParameterId id, Scope scope, float value) {
    const int index = instance.params.descriptor ? instance.params.indexOfId(id) : -1;
    if (scope != scope::kGlobal || index < 0) return err::kInvalidParameter;
    // Goes through the instance, the same path that bypass and scheduled events take.
    instance.setParamFromHost(unsigned(index), value);
    return err::kOk;
}

void Auv2Plugin::scheduleParameters(const AudioUnitParameterEvent* events, uint32_t count) {
    // A null event array does nothing, whatever the count.
    for (uint32_t i = 0; events && i < count; ++i) {
        const AudioUnitParameterEvent& e = events[i];
        // Ramps and other scopes are skipped. Offsets within the buffer are not read: immediate
        // values take effect at once and in array order.
        if (e.eventType != kParameterEventImmediate || e.scope != scope::kGlobal) continue;
        const int index = instance.params.indexOfId(e.parameter);
        // An unknown id drops only its own event; the rest are still applied.
        if (index >= 0) instance.setParamFromHost(unsigned(index), e.eventValues.immediate.value);
    }
}

// Saved state and presets.

cf::Ref Auv2Plugin::saveClassInfo() {
    // The name may be null when the host has not set a preset.
    return makeClassInfo(instance, presentPresetName);
}

OSStatus Auv2Plugin::restoreClassInfo(const void* data, uint32_t) {
    const auto dictionary = readAs<cf::Ref>(data);
    // data holds a reference to a dictionary, not the state itself. Its kind is checked before
    // anything is looked up in it.
    if (!cf::isKind(dictionary, cf::Kind::Dictionary)) return err::kParam;
    // A blob the instance refuses leaves it untouched; the host hears of it.
    return applyClassInfo(instance, dictionary) ? err::kOk : err::kInvalidPropertyValue;
}

void Auv2Plugin::getPresentPreset(void* data) const {
    // The instance's own row is preferred, so a preset loaded by other means than the host is
    // reported as well. With number -1, no name and row 3, the host sees factory preset 3. After
    // the host has set -1 with a name, that name is returned instead.
    const int32_t n = instance.presetRow;
    AuPreset preset{};
    if ((presentPresetNumber >= 0 || !presentPresetName) && n >= 0 && n < factoryPresetCount) {
        preset = {n, cf::retain(factoryPresets[n].name)};
    } else {
        preset.presetNumber = presentPresetNumber;
        // The host gets a reference of its own, so a later preset change here does not take the
        // name away.
        preset.presetName = presentPresetName ? cf::retain(presentPresetName) : cf::makeString("Untitled");
    }
    writeAs(data, preset);
}

OSStatus Auv2Plugin::setPresentPreset(const void* data, uint32_t) {
    const auto preset = readAs<AuPreset>(data);
    // Name and number are checked before anything is loaded or stored, so a refused preset leaves
    // the current one in place.
    if (preset.presetName && !cf::isKind(preset.presetName, cf::Kind::String)) return err::kParam;
    // A negative number stands for a user preset: only its number and name are recorded, and no
    // parameter changes.
    if (preset.presetNumber >= 0) {
        if (preset.presetNumber >= factoryPresetCount) return err::kInvalidPropertyValue;
        instance.loadPresetFromHost(uint16_t(preset.presetNumber));
        // Loading a preset can move many parameters, so one notice for any parameter replaces one
        // for each.
        parameterListenerNotify({componentInstance, kAnyParameter, scope::kGlobal, 0});
    }
    cf::release(presentPresetName);
    presentPresetNumber = preset.presetNumber;
    presentPresetName = cf::retain(preset.presetName);
    notifyPropertyChanged(prop::kPresentPreset, 0, 0);
    return err::kOk;
}

} // namespace zra
