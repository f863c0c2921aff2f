/*
 * Holds what one Audio Unit instance remembers between host calls. Property calls record the
 * formats, layouts, connections and callbacks; initialize() turns the format and layout choices
 * into a prepared instance and buffers of fixed size, and those choices are locked until
 * uninitialize(). Fields are public, while the private methods are the steps behind the public
 * property and render entry points.
 */
#pragma once

#include "zra/core/midi_buffer.h"
#include "zra/core/midi_byte_ring.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/auv2/au_types.h"

#include <cstdint>
#include <memory>

namespace zra {

// The Audio Unit unit code of a parameter.
uint32_t auParameterUnit(const ParamDef& p);

// One plug-in instance shown to an Audio Unit host. Everything but render
// and the music-device calls comes from the host's main (or property)
// threads; render runs on its audio thread and takes no locks.
class Auv2Plugin {
public:
    static constexpr unsigned kMaxInputs = 6; // main, sidechain and four auxiliary inputs
    // addPropertyListener silently ignores registrations beyond this number.
    static constexpr unsigned kMaxListeners = 32;
    static constexpr unsigned kMaxRenderNotifies = 16;
    // Bounds the local array in supportedTags; distinct tags past it are left out.
    static constexpr unsigned kMaxTags = 64;
    static constexpr unsigned kMidiOutBytes = 131072;
    // Host values beyond these would make initialize allocate without bound
    // or hand the processor a rate it cannot run at.
    static constexpr uint32_t kMaxFramesLimit = 65536;
    static constexpr double kMaxSampleRate = 1536000.0;
    // Written as two positive comparisons so that NaN fails as well: any comparison with it is
    // false.
    static bool sampleRateUsable(double rate) { return rate >= 1.0 && rate <= kMaxSampleRate; }

    explicit Auv2Plugin(au::AudioUnit componentInstance, const PluginEntry& entry = thisPlugin());
    ~Auv2Plugin();
    // Not copyable: it owns string references, and the address of its instance is given out
    // through properties.
    Auv2Plugin(const Auv2Plugin&) = delete;
    Auv2Plugin& operator=(const Auv2Plugin&) = delete;

    au::OSStatus initialize();
    void uninitialize();

    // Properties and parameters.
    au::OSStatus getPropertyInfo(au::PropertyId id, au::Scope scope, au::Element element, uint32_t* outSize,
                                 uint8_t* outWritable);
    // With null data this acts as a size query and writes the size to ioSize.
    au::OSStatus getProperty(au::PropertyId id, au::Scope scope, au::Element element, void* data,
                             uint32_t* ioSize);
    au::OSStatus setProperty(au::PropertyId id, au::Scope scope, au::Element element, const void* data,
                             uint32_t size);
    void notifyPropertyChanged(au::PropertyId id, au::Scope scope, au::Element element);
    void addPropertyListener(au::PropertyId id, au::PropertyListenerProc procedure, void* user);
    void removePropertyListener(au::PropertyId id, au::PropertyListenerProc procedure, bool matchUser,
                                void* user);
    au::OSStatus getParameter(au::ParameterId id, au::Scope scope, float* value) const;
    au::OSStatus setParameter(au::ParameterId id, au::Scope scope, float value);
    // Applies only immediate events in the global scope and passes over the rest.
    void scheduleParameters(const au::AudioUnitParameterEvent* events, uint32_t count);

    // Buses and layouts.
    uint32_t inputElementCount() const;
    uint32_t outputElementCount() const;
    uint32_t inputChannels(au::Element element) const;
    uint32_t outputChannels(au::Element element) const;
    bool mainCountSupported(bool isInput, unsigned count) const;
    unsigned supportedTags(bool isInput, uint32_t* out) const;
    // Reports the tag the host chose, or else the first tag of the pair that matches the current
    // channel counts.
    uint32_t currentTag(bool isInput) const;
    // Sets layoutIndex and both channel maps together, or returns false and changes none of them.
    bool resolveLayout();

    // Rendering and MIDI.
    au::OSStatus render(uint32_t* flags, const au::AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                        au::AudioBufferList* buffers);
    void addRenderNotify(au::RenderCallback procedure, void* refCon);
    void removeRenderNotify(au::RenderCallback procedure, void* refCon);
    void reset();
    void queueMidi(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length);
    void midiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t sampleOffset);
    void sysEx(const uint8_t* bytes, uint32_t length);
    au::OSStatus startNote(uint32_t group, uint32_t* noteIdOut, uint32_t sampleOffset,
                           const au::MusicDeviceNoteParams* params);
    void stopNote(uint32_t group, uint32_t noteId, uint32_t sampleOffset);

    const PluginDescriptor& desc() const { return *descriptor; }

    // Also used for the render notification list, which needs the same two pointers.
    struct InputCallback {
        au::RenderCallback procedure;
        void* refCon;
    };
    struct Listener {
        au::PropertyId id;
        au::PropertyListenerProc procedure;
        void* user;
    };
    // Has the same two fields as AuPreset in the same order. The factory preset list gives the
    // host pointers to these records, so they must not move while the unit lives.
    struct PresetRecord {
        int32_t number;
        cf::Ref name;
    };
    // A buffer list with room for `capacity` buffers.
    struct BufferList {
        // Owns the bytes; list only points into them.
        std::unique_ptr<unsigned char[]> storage;
        au::AudioBufferList* list = nullptr;
    };

    au::AudioUnit componentInstance;
    PluginInstance instance;
    // One rate for the whole unit: setting the stream format of any bus changes it.
    double sampleRate = 44100.0;
    uint32_t maxFramesPerSlice = 1156;
    // While this is set, changes to sample rate, slice size, stream format and channel layout are
    // refused, since the buffers and the processor were set up from them.
    bool initialized = false;
    bool initFailed = false;
    // Index into the descriptor's parameters, or -1 when none is flagged as bypass.
    int32_t bypassParamIndex = -1;
    // Current main counts, which start from the descriptor and follow the accepted stream format
    // or channel layout.
    uint16_t inChannels = 0;
    uint16_t outChannels = 0;
    // Zero means the host chose no tag. Adopting another channel count through the stream format
    // resets the tag of that side to zero.
    uint32_t inLayoutTag = 0;
    uint32_t outLayoutTag = 0;
    uint16_t layoutIndex = 0;
    // Entry c is the host buffer that belongs to processor channel c. Meaningful only after
    // resolveLayout() has succeeded.
    uint8_t inChannelMap[16] = {};
    uint8_t outChannelMap[16] = {};
    // Indexed by input element, as are the connections.
    InputCallback inputCallbacks[kMaxInputs] = {};
    au::AudioUnitConnection connections[kMaxInputs] = {};
    au::HostCallbackInfo hostCallbacks = {};
    // Negative while no factory preset has been selected by the host.
    int32_t presentPresetNumber = -1;
    // An owned reference, released when it is replaced and in the destructor.
    cf::Ref presentPresetName = nullptr;
    std::unique_ptr<PresetRecord[]> factoryPresets;
    uint16_t factoryPresetCount = 0;
    std::unique_ptr<float[]> mainInBuffer;
    BufferList mainInList;
    std::unique_ptr<float[]> sidechainBuffer;
    BufferList sidechainList;
    std::unique_ptr<float[]> auxInBuffers[PluginInstance::kMaxAuxIn];
    BufferList auxInLists[PluginInstance::kMaxAuxIn];
    std::unique_ptr<float[]> outScratch;
    double cachedSampleTime = 0.0;
    bool outputCached = false;
    // Set while a render runs (on the render thread only): a connection that
    // leads back to this unit would otherwise recurse until the stack ends.
    bool rendering = false;
    // Only the first listenerCount slots are in use, and removal does not keep their order.
    Listener listeners[kMaxListeners] = {};
    uint32_t listenerCount = 0;
    InputCallback renderNotifies[kMaxRenderNotifies] = {};
    uint32_t renderNotifyCount = 0;
    std::unique_ptr<MidiByteRing> midiRing;
    std::unique_ptr<MidiBuffer> midiBuffer;
    au::MidiOutputCallbackStruct midiOutCallback = {};
    std::unique_ptr<unsigned char[]> midiOutPackets;

    // Processing passes run (tests read it to see cached passes).
    uint64_t processPasses = 0;

private:
    au::OSStatus renderBody(uint32_t* flags, const au::AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                            au::AudioBufferList* buffers);
    au::OSStatus processBlock(uint32_t* flags, const au::AudioTimeStamp* timeStamp, uint32_t frames,
                              float* const* outputs);
    au::OSStatus pullInput(au::Element element, BufferList& list, float* buffer, unsigned channels,
                           const au::AudioTimeStamp* timeStamp, uint32_t frames, bool& silent);
    void readTransport(TransportInfo& t) const;
    void sendMidiOut(const au::AudioTimeStamp* timeStamp);

    // The shared source of sizes and availability for getPropertyInfo and, apart from two
    // properties, getProperty.
    au::OSStatus propertySize(au::PropertyId id, au::Scope scope, au::Element element, uint32_t& size,
                              bool& writable) const;
    au::OSStatus setStreamFormat(au::Scope scope, au::Element element, const void* data, uint32_t size);
    au::OSStatus getStreamFormat(au::Scope scope, au::Element element, void* data) const;
    au::OSStatus setChannelLayout(au::Scope scope, au::Element element, const void* data, uint32_t size);
    au::OSStatus channelLayoutApplies(au::Scope scope, au::Element element) const;
    void getSupportedNumChannels(void* data, uint32_t size) const;
    au::OSStatus getParameterInfo(au::Element element, void* data) const;
    au::OSStatus getParameterText(void* data) const;
    au::OSStatus getParameterValue(void* data) const;
    au::OSStatus getClumpName(void* data) const;
    cf::Ref saveClassInfo();
    au::OSStatus restoreClassInfo(const void* data, uint32_t size);
    void getPresentPreset(void* data) const;
    au::OSStatus setPresentPreset(const void* data, uint32_t size);
    // Writes without a size check; getProperty must already have compared the host's buffer with
    // the property size.
    au::OSStatus getProperty2(au::PropertyId id, au::Scope scope, au::Element element, void* data);

    // Not owned: it belongs to the entry given to the constructor, which must outlive this object.
    const PluginDescriptor* descriptor;
};

} // namespace zra
