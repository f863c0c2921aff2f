/*
 * Gives the rest of the unit's code the constants, callback signatures and plain records that
 * cross the boundary with a host. Numbers are grouped by role in small namespaces, and a host's
 * call picks among them by selector, property id, scope and element. Records that end in a
 * one-entry array are the head of a variable-length block, so their real extent comes from a count
 * or length field and not from sizeof. The assertions at the end assume 8-byte pointers and stop
 * the build when an edit changes a checked size.
 */
#pragma once

// Our own declarations of the Audio Unit version 2 component interface: the
// numbers and record layouts hosts use, written from the layouts they pass
// on 64-bit systems and held to those sizes below.

#include "zra/formats/auv2/cf_value.h"

#include <cstddef>
#include <cstdint>

namespace zra::au {

using OSStatus = int32_t;
using PropertyId = uint32_t;
using Scope = uint32_t;
using Element = uint32_t;
using ParameterId = uint32_t;
using ParameterValue = float;

// The host's handle of one opened unit (owned by the component manager).
struct ComponentInstanceRecord;
using AudioUnit = ComponentInstanceRecord*;

namespace err {
// Zero is the one success value here; the failures are negative, so callers compare with kOk.
constexpr OSStatus kOk = 0;
constexpr OSStatus kParam = -50;
constexpr OSStatus kInvalidProperty = -10879;
constexpr OSStatus kInvalidParameter = -10878;
constexpr OSStatus kInvalidElement = -10877;
constexpr OSStatus kNoConnection = -10876;
constexpr OSStatus kFailedInitialization = -10875;
constexpr OSStatus kTooManyFramesToProcess = -10874;
constexpr OSStatus kFormatNotSupported = -10868;
constexpr OSStatus kUninitialized = -10867;
constexpr OSStatus kInvalidScope = -10866;
constexpr OSStatus kInvalidPropertyValue = -10851;
constexpr OSStatus kUnitInitialized = -10849;
constexpr OSStatus kCannotDoInCurrentContext = -10863;
} // namespace err

namespace scope {
constexpr Scope kGlobal = 0, kInput = 1, kOutput = 2;
}

namespace selector {
// The host passes these numbers to the lookup function, so they cannot be renumbered and the gaps
// are harmless. auLookupFor has no case for kPrepareInstrument or kReleaseInstrument and answers
// null for both.
constexpr int16_t kInitialize = 1, kUninitialize = 2, kGetPropertyInfo = 3, kGetProperty = 4,
                  kSetProperty = 5, kGetParameter = 6, kSetParameter = 7, kReset = 9,
                  kAddPropertyListener = 10, kRemovePropertyListener = 11, kRender = 14,
                  kAddRenderNotify = 15, kRemoveRenderNotify = 16, kScheduleParameters = 17,
                  kRemovePropertyListenerWithUserData = 18, kMidiEvent = 257, kSysEx = 258,
                  kPrepareInstrument = 259, kReleaseInstrument = 260, kStartNote = 261, kStopNote = 262;
}

namespace prop {
// These ids also arrive from outside and must keep their values. kPrivateInstance is the one
// Auv2EditorView::create reads to get from a unit handle to its PluginInstance.
constexpr PropertyId kClassInfo = 0, kMakeConnection = 1, kSampleRate = 2, kParameterList = 3,
                     kParameterInfo = 4, kStreamFormat = 8, kElementCount = 11, kLatency = 12,
                     kSupportedNumChannels = 13, kMaximumFramesPerSlice = 14, kAudioChannelLayout = 19,
                     kTailTime = 20, kBypassEffect = 21, kLastRenderError = 22, kSetRenderCallback = 23,
                     kFactoryPresets = 24, kHostCallbacks = 27, kInPlaceProcessing = 29, kCocoaUI = 31,
                     kSupportedChannelLayoutTags = 32, kParameterStringFromValue = 33,
                     kParameterClumpName = 35, kPresentPreset = 36, kParameterValueFromString = 38,
                     kMidiOutputCallbackInfo = 47, kMidiOutputCallback = 48, kShouldAllocateBuffer = 51,
                     kRenderContextObserver = 60, kMidiXmlNames = 1006, kPrivateInstance = 64000;
}

// Four-character codes, first letter in the top byte.
constexpr uint32_t fourCc(const char (&s)[5]) {
    // The parameter type accepts only four characters plus the terminator. "lpcm" gives
    // 0x6C70636D. Going through uint8_t first keeps a char above 0x7F from sign-extending over the
    // higher bytes.
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

struct AudioComponentDescription {
    uint32_t componentType;
    uint32_t componentSubType;
    uint32_t componentManufacturer;
    uint32_t componentFlags;
    uint32_t componentFlagsMask;
};

// `open` and `close` receive the address of this record as `self`, while `lookup` receives only a
// selector and so cannot tell which unit is asking.
struct AudioComponentPlugInInterface {
    OSStatus (*open)(void* self, AudioUnit unit);
    OSStatus (*close)(void* self);
    void* (*lookup)(int16_t selector);
    void* reserved;
};

using AudioComponentFactoryFunction = AudioComponentPlugInInterface* (*)(const AudioComponentDescription*);

// The field order leaves no padding: 4 + 12 + 8 bytes make 24.
struct SmpteTime {
    int16_t subframes;
    int16_t subframeDivisor;
    uint32_t counter;
    uint32_t type;
    uint32_t flags;
    int16_t hours, minutes, seconds, frames;
};

constexpr uint32_t kTimeStampSampleTimeValid = 1;

// `flags` tells which of the times hold a value, so the matching bit has to be tested before a
// field such as `sampleTime` is read.
struct AudioTimeStamp {
    double sampleTime;
    uint64_t hostTime;
    double rateScalar;
    uint64_t wordClockTime;
    SmpteTime smpteTime;
    uint32_t flags;
    uint32_t reserved;
};

// `dataByteSize` covers all channels interleaved in this buffer: 512 float frames take 2048 bytes
// for one channel and 4096 for two.
struct AudioBuffer {
    uint32_t numberChannels;
    uint32_t dataByteSize;
    void* data;
};

// Hosts allocate room for numberBuffers entries; one is declared.
struct AudioBufferList {
    // Four bytes of padding follow the count, so entries start at offset 8. A list of n buffers
    // needs 8 + 16n bytes, which is 40 for two, though sizeof says 24.
    uint32_t numberBuffers;
    AudioBuffer buffers[1];
};

constexpr uint32_t kFormatLinearPcm = fourCc("lpcm");
constexpr uint32_t kFormatFlagIsFloat = 1, kFormatFlagIsPacked = 8, kFormatFlagIsNonInterleaved = 0x20;

// For non-interleaved data the per-frame and per-packet byte counts describe one channel: packed
// 32-bit float stereo has 4 bytes per frame, against 8 when interleaved.
struct AudioStreamBasicDescription {
    double sampleRate;
    uint32_t formatId;
    uint32_t formatFlags;
    uint32_t bytesPerPacket;
    uint32_t framesPerPacket;
    uint32_t bytesPerFrame;
    uint32_t channelsPerFrame;
    uint32_t bitsPerChannel;
    uint32_t reserved;
};

struct AudioChannelDescription {
    uint32_t label;
    uint32_t flags;
    float coordinates[3];
};

// With n descriptions the block takes 12 + 20n bytes, so the 32 bytes of sizeof already include
// one.
struct AudioChannelLayout {
    uint32_t tag;
    uint32_t bitmap;
    uint32_t numberChannelDescriptions;
    AudioChannelDescription descriptions[1];
};

// Render action flags.
constexpr uint32_t kRenderPreRender = 4, kRenderPostRender = 8, kRenderOutputIsSilence = 0x10;

using RenderCallback = OSStatus (*)(void* refCon, uint32_t* ioActionFlags, const AudioTimeStamp* timeStamp,
                                    uint32_t bus, uint32_t frames, AudioBufferList* data);

// The two fields belong together: `refCon` is handed back as the first argument of `procedure`,
// and replacing one without the other would call it with the wrong context.
struct RenderCallbackStruct {
    RenderCallback procedure;
    void* refCon;
};

struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    uint32_t sourceOutputNumber;
    uint32_t destInputNumber;
};

using HostBeatAndTempo = OSStatus (*)(void* user, double* beat, double* tempo);
using HostMusicalTimeLocation = OSStatus (*)(void* user, uint32_t* samplesToNextBeat, float* numerator,
                                             uint32_t* denominator, double* barDownBeat);
using HostTransportState = OSStatus (*)(void* user, uint8_t* playing, uint8_t* changed, double* sampleInTimeLine,
                                        uint8_t* cycling, double* cycleStart, double* cycleEnd);
using HostTransportState2 = OSStatus (*)(void* user, uint8_t* playing, uint8_t* recording, uint8_t* changed,
                                         double* sampleInTimeLine, uint8_t* cycling, double* cycleStart,
                                         double* cycleEnd);

// `hostUserData` is the first argument of each callback. A host may leave callbacks it does not
// support null, so each pointer needs its own test before the call.
struct HostCallbackInfo {
    void* hostUserData;
    HostBeatAndTempo beatAndTempo;
    HostMusicalTimeLocation musicalTimeLocation;
    HostTransportState transportState;
    HostTransportState2 transportState2;
};

namespace unit {
constexpr uint32_t kGeneric = 0, kBoolean = 2, kDecibels = 13, kMilliseconds = 24;
}

namespace paramflag {
// The literals are unsigned because bit 31 does not fit a positive int.
constexpr uint32_t kCfNameRelease = 1u << 4, kHasClump = 1u << 20, kHasCfName = 1u << 27,
                   kReadable = 1u << 30, kWritable = 1u << 31;
}

// Padding after `name` puts `unitName` at 56, and padding after `clumpId` puts `cfNameString` at
// 72. `flags` then falls at 96, and tail padding brings the record to 104.
struct AudioUnitParameterInfo {
    char name[52];
    cf::Ref unitName;
    uint32_t clumpId;
    cf::Ref cfNameString;
    uint32_t unit;
    float minValue;
    float maxValue;
    float defaultValue;
    uint32_t flags;
};

struct AuPreset {
    int32_t presetNumber;
    cf::Ref presetName;
};

// The first two fields are the question and `outString` is the answer, so one record serves as
// both input and output of a property read.
struct ParameterStringFromValue {
    ParameterId paramId;
    const float* value;
    cf::Ref outString;
};

// The reverse conversion: text goes in through `string` and the number comes back in `outValue`.
struct ParameterValueFromString {
    ParameterId paramId;
    cf::Ref string;
    float outValue;
};

struct ParameterNameInfo {
    uint32_t id;
    int32_t desiredLength;
    cf::Ref outName;
};

struct CocoaViewInfo {
    cf::Ref bundleLocation;
    cf::Ref classNames[1];
};

// A parameter event as ScheduleParameters receives it.
constexpr uint32_t kParameterEventImmediate = 1, kParameterEventRamped = 2;

// `eventType` decides which union member is valid, so it must be read first. Both members start at
// offset 16, and the larger `ramp` sets the total of 32 bytes.
struct AudioUnitParameterEvent {
    Scope scope;
    Element element;
    ParameterId parameter;
    uint32_t eventType;
    union {
        struct {
            int32_t startBufferOffset;
            uint32_t durationInFrames;
            float startValue;
            float endValue;
        } ramp;
        struct {
            uint32_t bufferOffset;
            float value;
        } immediate;
    } eventValues;
};

// A parameter or property as the event-listener notifications name it.
constexpr ParameterId kAnyParameter = 0xFFFFFFFFu;

// The fields take 20 bytes, and pointer alignment rounds the record up to 24.
struct AudioUnitParameter {
    AudioUnit audioUnit;
    ParameterId parameterId;
    Scope scope;
    Element element;
};

struct AudioUnitProperty {
    AudioUnit audioUnit;
    PropertyId propertyId;
    Scope scope;
    Element element;
};

namespace event {
constexpr uint32_t kParameterValueChange = 0, kBeginGesture = 1, kEndGesture = 2, kPropertyChange = 3;
}

// `argument.property` goes with kPropertyChange and `argument.parameter` with the gesture and
// value events. The union holds pointers, so it starts at offset 8 and not 4.
struct AudioUnitEvent {
    uint32_t eventType;
    union {
        AudioUnitParameter parameter;
        AudioUnitProperty property;
    } argument;
};

using PropertyListenerProc = void (*)(void* user, AudioUnit unit, PropertyId id, Scope scope, Element element);

#pragma pack(push, 4)
// Under 4-byte packing 8 + 2 + 256 = 266 bytes round up to 268; natural alignment would give 272
// and break the layout. A packet in a list occupies only its header and `length` bytes plus
// alignment, so the next one is found with midiPacketNext, never with `p + 1`.
struct MidiPacket {
    uint64_t timeStamp;
    uint16_t length;
    uint8_t data[256]; // the first of `length` bytes
};
// Packing also puts the first packet at offset 4, directly after the count.
struct MidiPacketList {
    uint32_t numPackets;
    MidiPacket packet[1];
};
#pragma pack(pop)

using MidiOutputCallback = OSStatus (*)(void* user, const AudioTimeStamp* timeStamp, uint32_t outputNumber,
                                        const MidiPacketList* packets);

struct MidiOutputCallbackStruct {
    MidiOutputCallback procedure;
    void* userData;
};

struct NoteParamsControlValue {
    uint32_t id;
    float value;
};

// The fixed part is 12 bytes and each control adds 8, so sizeof covers exactly one control.
struct MusicDeviceNoteParams {
    uint32_t argCount;
    float pitch;
    float velocity;
    NoteParamsControlValue controls[1];
};

// The render context a host gives the observer (workgroup, then reserved words).
struct AudioUnitRenderContext {
    void* workgroup;
    uint32_t reserved[6];
};

// The observer the RenderContextObserver property hands out: a heap object
// the host calls and then disposes of.
struct RenderContextObserver {
    // Both functions take the object itself as `self`, through which they reach `instance`. After
    // `dispose` the pointer must not be used again.
    void (*invoke)(RenderContextObserver* self, const AudioUnitRenderContext* context);
    void (*dispose)(RenderContextObserver* self);
    void* instance;
};

static_assert(sizeof(AudioComponentDescription) == 20);
static_assert(sizeof(AudioComponentPlugInInterface) == 32);
static_assert(sizeof(SmpteTime) == 24);
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(sizeof(AudioBuffer) == 16);
static_assert(sizeof(AudioBufferList) == 24);
static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(sizeof(AudioChannelDescription) == 20);
static_assert(sizeof(AudioChannelLayout) == 32);
static_assert(sizeof(RenderCallbackStruct) == 16);
static_assert(sizeof(AudioUnitConnection) == 16);
static_assert(sizeof(HostCallbackInfo) == 40);
static_assert(sizeof(AudioUnitParameterInfo) == 104);
// The total size alone would miss two fields swapped within the record, so this offset is checked
// as well.
static_assert(offsetof(AudioUnitParameterInfo, flags) == 96);
static_assert(sizeof(AuPreset) == 16);
static_assert(sizeof(ParameterStringFromValue) == 24);
static_assert(sizeof(ParameterValueFromString) == 24);
static_assert(sizeof(ParameterNameInfo) == 16);
static_assert(sizeof(CocoaViewInfo) == 16);
static_assert(sizeof(AudioUnitParameterEvent) == 32);
static_assert(sizeof(AudioUnitParameter) == 24);
static_assert(sizeof(AudioUnitEvent) == 32);
static_assert(sizeof(MidiPacket) == 268);
// The packet code takes its header size from this offset: a 3-byte message needs 13 bytes, not
// counting alignment.
static_assert(offsetof(MidiPacket, data) == 10);
static_assert(sizeof(MidiPacketList) == 272);
static_assert(sizeof(MidiOutputCallbackStruct) == 16);
static_assert(sizeof(MusicDeviceNoteParams) == 20);
static_assert(sizeof(AudioUnitRenderContext) == 32);

} // namespace zra::au
