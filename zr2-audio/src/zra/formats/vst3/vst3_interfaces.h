/*
 * Supplies the types that the VST 3 code shares with a host across a binary boundary. A host asks
 * the factory for a class by its id, then reaches further interfaces of the object through
 * queryInterface and the iid constants. Both sides read the records at fixed offsets, which the
 * static_asserts pin down where present. Changing a field's type or place, or the order of virtual
 * methods, breaks hosts even when everything still compiles.
 */
#pragma once

// Our own declarations of the VST 3 binary interface: identifiers, records,
// constants and abstract classes whose virtual tables follow the published
// slot order. Linux layout: natural alignment, no calling-convention
// attributes, identifiers stored word by word with the high byte first.

#include <cstddef>
#include <cstdint>

namespace zra::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using TUID = char[16];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using UnitID = int32_t;
using ProgramListID = int32_t;

namespace result {
// Failure is anything other than kOk. Only kNoInterface is negative here, so a sign test would
// miss kInvalidArgument and the codes after it.
constexpr tresult kNoInterface = -1;
constexpr tresult kOk = 0;
// Success is zero, so an if on the bare return value reads backwards; yes-or-no methods such as
// canResize must be compared with kTrue.
constexpr tresult kTrue = 0;
constexpr tresult kFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kOutOfMemory = 6;
} // namespace result

// A 16-byte identifier built from four words, each written high byte first.
struct Uid {
    uint8_t bytes[16];
    // The shift runs 24, 16, 8, 0 within a word, so 0x22888DDB is stored as 22 88 8D DB whatever
    // the machine's byte order. Being constexpr, it lets the iid constants exist without start-up
    // code.
    static constexpr Uid make(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Uid u{};
        const uint32_t w[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                u.bytes[i * 4 + k] = static_cast<uint8_t>(w[i] >> (24 - 8 * k));
        return u;
    }
};
bool sameUid(const void* a, const Uid& b);

namespace iid {
// The constants carry the names of the interface classes they identify and stay apart from them
// through this namespace. A parameter also called iid does not hide it, since lookup of a name
// before :: ignores variables; that is why sameUid(iid, iid::FUnknown) compiles.
constexpr Uid FUnknown = Uid::make(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr Uid IPluginBase = Uid::make(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Uid IPluginFactory = Uid::make(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Uid IPluginFactory2 = Uid::make(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Uid IComponent = Uid::make(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Uid IAudioProcessor = Uid::make(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Uid IProcessContextRequirements = Uid::make(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr Uid IEditController = Uid::make(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Uid IMidiMapping = Uid::make(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr Uid IUnitInfo = Uid::make(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr Uid INoteExpressionController = Uid::make(0xB7F8F859, 0x41234872, 0x91169581, 0x4F3721A3);
constexpr Uid IComponentHandler = Uid::make(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Uid IComponentHandler3 = Uid::make(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
constexpr Uid IContextMenu = Uid::make(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
constexpr Uid IContextMenuTarget = Uid::make(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
constexpr Uid IBStream = Uid::make(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Uid IParameterChanges = Uid::make(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Uid IParamValueQueue = Uid::make(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Uid IEventList = Uid::make(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr Uid IPlugView = Uid::make(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr Uid IPlugFrame = Uid::make(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr Uid IPlugViewContentScaleSupport = Uid::make(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
constexpr Uid IUnitHandler = Uid::make(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
constexpr Uid IRunLoop = Uid::make(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr Uid IEventHandler = Uid::make(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr Uid ITimerHandler = Uid::make(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
} // namespace iid

// Factory records.
struct PFactoryInfo {
    static constexpr int32_t kUnicode = 1 << 4;
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};
static_assert(sizeof(PFactoryInfo) == 452);

struct PClassInfo {
    static constexpr int32_t kManyInstances = 0x7FFFFFFF;
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};
static_assert(sizeof(PClassInfo) == 116);

// Begins with the same four fields as PClassInfo, so one helper can fill the head of both. Those
// take 116 bytes, and 4 + 128 + 64 + 64 + 64 more make 440.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);

// Buses and speakers.
enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
// The unscoped form with an int32_t base lets these values pass straight into the int32_t
// parameters and fields that carry them.
enum BusDirection : int32_t { kInput = 0, kOutput = 1 };
enum BusType : int32_t { kMain = 0, kAux = 1 };
constexpr uint32_t kDefaultActive = 1;

struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276);

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12);

namespace speaker {
// Each speaker is one bit and an arrangement is the OR of its speakers: stereo is L | R = 3, and
// 5.1 is L | R | C | Lfe | Ls | Rs = 0x3F. The ull suffix matters, because Lw and Rw lie beyond
// bit 31.
constexpr uint64_t L = 1ull << 0, R = 1ull << 1, C = 1ull << 2, Lfe = 1ull << 3, Ls = 1ull << 4,
                   Rs = 1ull << 5, Lc = 1ull << 6, Rc = 1ull << 7, S = 1ull << 8, Sl = 1ull << 9,
                   Sr = 1ull << 10, Tc = 1ull << 11, Tfl = 1ull << 12, Tfc = 1ull << 13, Tfr = 1ull << 14,
                   Trl = 1ull << 15, Trc = 1ull << 16, Trr = 1ull << 17, M = 1ull << 19, Tsl = 1ull << 24,
                   Tsr = 1ull << 25, Lw = 1ull << 59, Rw = 1ull << 60;
// Ambisonic channel n (0 to 15).
constexpr uint64_t acn(int n) {
    // Channels 0 to 3 take bits 20 to 23. From 4 on the offset jumps, so channel 4 is bit 38 and
    // channel 15 is bit 49; bits 24 and 25 already belong to Tsl and Tsr. The argument is not
    // range-checked.
    return n < 4 ? 1ull << (20 + n) : 1ull << (34 + n);
}
} // namespace speaker

// Parameters, units and programs.
struct ParameterInfo {
    static constexpr int32_t kCanAutomate = 1 << 0, kIsList = 1 << 3, kIsHidden = 1 << 4,
                             kIsProgramChange = 1 << 15, kIsBypass = 1 << 16;
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // Zero for a continuous parameter, otherwise one less than the number of states, so an on/off
    // switch has 1.
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
// 4 + 3 * 256 + 4 gives 776, a multiple of 8, so the double follows without a gap; it and the two
// ints after it end the record at 792.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, defaultNormalizedValue) == 776);

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
static_assert(sizeof(ProgramListInfo) == 264);

// Processing.
enum SymbolicSampleSize : int32_t { kSample32 = 0, kSample64 = 1 };

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);

struct AudioBusBuffers {
    int32_t numChannels;
    // One bit per channel, the lowest for channel 0. Its 8-byte alignment leaves 4 unused bytes
    // after numChannels.
    uint64_t silenceFlags;
    // Both members are the same pointer slot. ProcessData::symbolicSampleSize tells which type it
    // holds, and using the wrong one would read floats as doubles or the reverse.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);

struct ProcessContext {
    // The Valid bits say which fields the host has filled in: tempo counts only with kTempoValid,
    // the time signature only with kTimeSigValid. kPlaying, kCycleActive and kRecording are
    // transport states in themselves.
    static constexpr uint32_t kPlaying = 1 << 1, kCycleActive = 1 << 2, kRecording = 1 << 3,
                              kProjectTimeMusicValid = 1 << 9, kTempoValid = 1 << 10,
                              kBarPositionValid = 1 << 11, kCycleValid = 1 << 12, kTimeSigValid = 1 << 13;
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    uint8_t chordKeyNote;
    uint8_t chordRootNote;
    int16_t chordMask;
    int32_t smpteOffsetSubframes;
    uint32_t framesPerSecond;
    uint32_t frameRateFlags;
    int32_t samplesToNextClock;
};
// state takes 4 bytes plus 4 of padding, then nine 8-byte fields run from offset 8 up to 80. The
// smaller fields end at 108, which the alignment of the doubles rounds up to 112.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, timeSigNumerator) == 80);

// Process-context needs reported by the plug-in.
namespace need {
// Numbered differently from ProcessContext::state: tempo is bit 6 here, while kTempoValid is bit
// 10 there. The two sets of bits must not be mixed.
constexpr uint32_t kProjectTimeMusic = 1 << 2, kBarPositionMusic = 1 << 3, kCycleMusic = 1 << 4,
                   kTempo = 1 << 6, kTimeSignature = 1 << 7, kTransportState = 1 << 10;
}

// The field order differs from NoteOffEvent: offset 4 is tuning here and velocity there.
// Event::type must therefore be checked before either union member is read.
struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};
struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};
// Holds a pointer and a length, so copying an Event copies the address and not the data; the bytes
// must stay alive for as long as a reader uses them.
struct DataEvent {
    static constexpr uint32_t kMidiSysEx = 0;
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};
struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};
struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};
// controlNumber is unsigned because it also carries the cc values 128 to 130, while the signed
// bytes have room for seven-bit MIDI data, 0 to 127.
struct LegacyMIDICCOutEvent {
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

struct Event {
    enum Type : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kLegacyMIDICCOutEvent = 65535,
    };
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        LegacyMIDICCOutEvent midiCCOut;
        // Fixes the union at 24 bytes, above its largest other member, NoteOnEvent with 20. The
        // pointer and the double inside need 8-byte alignment, so the union starts at 24 although
        // type ends at 20, and the whole comes to 48.
        uint8_t space[24];
    };
};
static_assert(sizeof(Event) == 48 && offsetof(Event, noteOn) == 24);

// Controller numbers of the legacy MIDI output event beyond the 128 controllers.
namespace cc {
constexpr uint8_t kAfterTouch = 128, kPitchBend = 129, kProgramChange = 130;
}

// Interfaces, slots in published order.
class FUnknown {
public:
    // These three slots open each interface's table. A virtual destructor must not be added: it
    // would claim slots of its own and shift those behind it. Objects end through release, not
    // delete.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

class IPluginBase : public FUnknown {
public:
    // Derived slots follow those of the base: after FUnknown's 0 to 2 come initialize at 3 and
    // terminate at 4. Inserting or reordering a method moves the ones after it, and a host would
    // then call the wrong function.
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // cid and iid are typed as strings but point to 16 raw bytes, which may include zeros, so
    // string functions would stop early.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
    // Lands in slot 7, behind the four methods of IPluginFactory, so a host that knows just the
    // older interface can use the same object.
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IBStream : public FUnknown {
public:
    enum SeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // The number of bytes transferred comes back separately and can be lower than numBytes, so kOk
    // alone does not prove that the buffer is full.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
};

class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(int32_t type, int32_t dir) = 0;
    virtual tresult getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(int32_t type, int32_t dir, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // The id is a reference, which the ABI passes as an address. Declaring it as a plain value
    // would hand the host a number where it expects a pointer.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
};

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five ints end at 20, so 4 bytes of padding bring the first of the seven pointers to 24, and 24 +
// 7 * 8 = 80.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24);

class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
public:
    virtual uint32_t getProcessContextRequirements() = 0;
};

class IComponentHandler : public FUnknown {
public:
    // Bits for restartComponent, which takes them combined: values and latency changed together is
    // 4 | 8 = 12.
    static constexpr int32_t kParamValuesChanged = 1 << 2, kLatencyChanged = 1 << 3;
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
};

class IPlugView;

class IUnitHandler : public FUnknown {
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32_t programIndex) = 0;
};

// Editor views.
struct ViewRect {
    // Edges rather than a size: width is right - left, so 10, 10, 810, 610 describes a view of 800
    // by 600.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(ViewRect) == 16);

// To be compared by content, since the host passes a string of its own at another address.
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // type decides how parent is read: for X11 embedding the pointer's value is itself the window
    // id and must not be dereferenced.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

// A view's word from a host that scales its own interface: the factor its
// content is to take (2 for twice the pixels per unit).
class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
};

// The Linux host's run loop, offered by its plug frame: descriptors and
// timers are called back on the host's main thread.
class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // The handler pointer is also the key for unregisterTimer, so both calls need the same
    // interface pointer, and the handler must exist until it is unregistered.
    virtual tresult registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

// One virtual table pointer each: the slots above are the whole interface.
static_assert(sizeof(IPlugView) == sizeof(void*) && sizeof(IPlugFrame) == sizeof(void*) &&
              sizeof(IPlugViewContentScaleSupport) == sizeof(void*) &&
              sizeof(IRunLoop) == sizeof(void*) && sizeof(IEventHandler) == sizeof(void*) &&
              sizeof(ITimerHandler) == sizeof(void*) && sizeof(IUnitHandler) == sizeof(void*));

// Host context menus for parameters.
struct ContextMenuItem {
    static constexpr int32_t kIsSeparator = 1 << 0, kIsDisabled = 1 << 1, kIsChecked = 1 << 2;
    String128 name;
    // Chosen by whoever adds the item and handed back to executeMenuItem when the user picks it.
    int32_t tag;
    int32_t flags;
};
static_assert(sizeof(ContextMenuItem) == 264);

class IContextMenuTarget : public FUnknown {
public:
    virtual tresult executeMenuItem(int32_t tag) = 0;
};

class IContextMenu : public FUnknown {
public:
    virtual int32_t getItemCount() = 0;
    virtual tresult getItem(int32_t index, ContextMenuItem& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(int32_t x, int32_t y) = 0;
};

class IComponentHandler3 : public FUnknown {
public:
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramId) = 0;
};

// Shares the base IPluginBase with IComponent, and both declare setState and getState with the
// same signatures. In a class derived from both, one override serves both, and a cast to FUnknown
// must name the path it takes.
class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // String128 as a parameter is just a TChar pointer: sizeof inside an implementation gives the
    // pointer's size, so the room for 128 units, terminator included, has to be known.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};

class IMidiMapping : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                int16_t midiControllerNumber, ParamID& id) = 0;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    // Lists are walked by index here, but the program calls below take the id found in the record.
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, const char* attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(int32_t type, int32_t dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
};

// Note expression.
using NoteExpressionTypeID = uint32_t;
using NoteExpressionValue = double;

namespace noteexpr {
constexpr NoteExpressionTypeID kVolume = 0, kPan = 1, kTuning = 2, kBrightness = 5;
}

struct NoteExpressionValueDescription {
    NoteExpressionValue defaultValue;
    NoteExpressionValue minimum;
    NoteExpressionValue maximum;
    int32_t stepCount;
};

struct NoteExpressionTypeInfo {
    // associatedParameterId means something only with kAssociatedParameterIDValid set, because 0
    // could be a real parameter id.
    static constexpr int32_t kIsBipolar = 1 << 0, kIsOneShot = 1 << 1, kIsAbsolute = 1 << 2,
                             kAssociatedParameterIDValid = 1 << 3;
    NoteExpressionTypeID typeId;
    String128 title;
    String128 shortTitle;
    String128 units;
    UnitID unitId;
    NoteExpressionValueDescription valueDesc;
    ParamID associatedParameterId;
    int32_t flags;
};
// The id, three names of 256 bytes and unitId end at 776. valueDesc takes 32 bytes, 28 of fields
// and 4 of tail padding for its doubles, which puts associatedParameterId at 808 rather than 804.
static_assert(sizeof(NoteExpressionTypeInfo) == 816 && offsetof(NoteExpressionTypeInfo, valueDesc) == 776 &&
              offsetof(NoteExpressionTypeInfo, associatedParameterId) == 808);

class INoteExpressionController : public FUnknown {
public:
    virtual int32_t getNoteExpressionCount(int32_t busIndex, int16_t channel) = 0;
    virtual tresult getNoteExpressionInfo(int32_t busIndex, int16_t channel, int32_t noteExpressionIndex,
                                          NoteExpressionTypeInfo& info) = 0;
    virtual tresult getNoteExpressionStringByValue(int32_t busIndex, int16_t channel, NoteExpressionTypeID id,
                                                   NoteExpressionValue valueNormalized, String128 string) = 0;
    virtual tresult getNoteExpressionValueByString(int32_t busIndex, int16_t channel, NoteExpressionTypeID id,
                                                   const TChar* string, NoteExpressionValue& valueNormalized) = 0;
};

// Texts to and from the host's 16-bit strings: our UTF-8 as UTF-16, at most
// 127 units, whole characters only.
void toString128(const char* text, String128 out);
// size counts bytes, not characters. One 16-bit unit can need three bytes in UTF-8, so a full
// 127-unit string may take 381 bytes plus the terminator.
void fromString128(const TChar* text, char* out, unsigned long size);
// Copies at most size - 1 bytes, never ending inside a character, and
// terminates.
void copyText(const char* text, char* out, unsigned long size);

} // namespace zra::vst3
