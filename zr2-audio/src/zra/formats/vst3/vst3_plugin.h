/*
 * Joins a VST 3 host to one plug-in instance by answering the host's component, processor,
 * controller, MIDI mapping, unit and note expression interfaces from one object. In each block,
 * process turns parameter changes and events into one event list and a MIDI buffer, fills in the
 * transport, and hands these to the instance together with channel pointers put in the plug-in's
 * order. Afterwards the instance's own events and the silence flags go back to the host. Values
 * that both the main and the audio thread touch are atomics, while the event list, MIDI buffer and
 * note ids are working state of the processing path.
 */
#pragma once

#include "zra/core/midi_buffer.h"
#include "zra/core/note_event.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/vst3/vst3_host_timer.h"
#include "zra/formats/vst3/vst3_interfaces.h"
#include "zra/formats/vst3/vst3_note_ids.h"
#include "zra/formats/vst3/vst3_param_menu.h"
#include "zra/formats/vst3/vst3_speakers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zra {

// One plug-in instance shown to a VST 3 host as a single object that is the
// audio processor and its edit controller at once. Main-thread operations
// come from the host's main thread; process runs on its audio thread.
class Vst3Plugin final : public vst3::IComponent,
                         public vst3::IAudioProcessor,
                         public vst3::IProcessContextRequirements,
                         public vst3::IEditController,
                         public vst3::IMidiMapping,
                         public vst3::IUnitInfo,
                         public vst3::INoteExpressionController {
public:
    // Parameter ids from here up stand for MIDI controllers, and the id minus this base is the
    // controller's index: 0x40000007 is controller 7.
    static constexpr uint32_t kControllerBase = 0x40000000;
    // Indices 0 to 127 are the MIDI control changes, 128 is channel pressure and 129 is pitch
    // bend, so the last id is kControllerBase + 129.
    static constexpr uint32_t kNumControllers = 130;
    // Sits one below kControllerBase, so the program id can never fall into the controller range.
    static constexpr uint32_t kProgramId = 0x3FFFFFFF;
    static constexpr uint32_t kMaxStateBytes = 0x4000000;
    // Controller changes and note events of one block share this limit. What comes after the list
    // is full is dropped, but controller values are still stored and SysEx has its own buffer.
    static constexpr unsigned kMaxEvents = 2048;

    // The entry must outlive the object; hosts always get this library's own.
    explicit Vst3Plugin(const PluginEntry& entry = thisPlugin());
    ~Vst3Plugin();
    // Hosts hold counted pointers to this very object and hostTimer is built with a reference to
    // it, so a copy would have neither its own count nor its own timer target.
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    // FUnknown
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    // IPluginBase
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;
    // IComponent
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(int32_t mode) override;
    int32_t getBusCount(int32_t type, int32_t dir) override;
    vst3::tresult getBusInfo(int32_t type, int32_t dir, int32_t index, vst3::BusInfo& bus) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
    vst3::tresult activateBus(int32_t type, int32_t dir, int32_t index, vst3::TBool state) override;
    vst3::tresult setActive(vst3::TBool state) override;
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::tresult getState(vst3::IBStream* state) override;
    // IAudioProcessor
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                     vst3::SpeakerArrangement* outputs, int32_t numOuts) override;
    vst3::tresult getBusArrangement(int32_t dir, int32_t index, vst3::SpeakerArrangement& arr) override;
    vst3::tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    vst3::tresult process(vst3::ProcessData& data) override;
    uint32_t getTailSamples() override;
    // IProcessContextRequirements
    uint32_t getProcessContextRequirements() override;
    // IEditController
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    int32_t getParameterCount() override;
    vst3::tresult getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue v, vst3::String128 text) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* text, vst3::ParamValue& v) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue v) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue v) override;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* createView(vst3::FIDString name) override;
    // IMidiMapping
    vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                              vst3::ParamID& id) override;
    // IUnitInfo
    int32_t getUnitCount() override;
    vst3::tresult getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    vst3::tresult getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                 vst3::String128 name) override;
    vst3::tresult getProgramInfo(vst3::ProgramListID listId, int32_t programIndex, const char* attributeId,
                                 vst3::String128 value) override;
    vst3::tresult hasProgramPitchNames(vst3::ProgramListID listId, int32_t programIndex) override;
    vst3::tresult getProgramPitchName(vst3::ProgramListID listId, int32_t programIndex, int16_t pitch,
                                      vst3::String128 name) override;
    vst3::UnitID getSelectedUnit() override;
    vst3::tresult selectUnit(vst3::UnitID unitId) override;
    vst3::tresult getUnitByBus(int32_t type, int32_t dir, int32_t busIndex, int32_t channel,
                               vst3::UnitID& unitId) override;
    vst3::tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                     vst3::IBStream* data) override;
    // INoteExpressionController
    int32_t getNoteExpressionCount(int32_t busIndex, int16_t channel) override;
    vst3::tresult getNoteExpressionInfo(int32_t busIndex, int16_t channel, int32_t index,
                                        vst3::NoteExpressionTypeInfo& info) override;
    vst3::tresult getNoteExpressionStringByValue(int32_t busIndex, int16_t channel,
                                                 vst3::NoteExpressionTypeID type, vst3::NoteExpressionValue v,
                                                 vst3::String128 text) override;
    vst3::tresult getNoteExpressionValueByString(int32_t busIndex, int16_t channel,
                                                 vst3::NoteExpressionTypeID type, const vst3::TChar* text,
                                                 vst3::NoteExpressionValue& v) override;

    void selectLayout(unsigned index, bool inputVariant, bool outputVariant);
    bool prepareFromSetup();
    bool hasMidiInput() const;
    int numListPrograms() const;
    // A negative result means that no parameter has this id. Callers must test for it before they
    // use the index as unsigned.
    int paramIndexFromId(vst3::ParamID id) const;
    // The inverse of programToNormalized. Its result is compared with the instance's presetRow and
    // passed on as a row to load.
    unsigned programFromNormalized(double v) const;
    double programToNormalized(unsigned program) const;
    // Once per editor tick: the editor's pending parameter menu, in the host.
    int showRequestedParamMenu(vst3::IPlugView* view, float scale);
    // Writes the current values of the parameters that a loader parameter controls into the host's
    // output changes, all at the one given offset.
    void publishLoadedParams(vst3::IParameterChanges& out, int32_t sampleOffset);
    // Hands the host what the instance asked to tell it (restarts, program
    // list changes); from a timer on the host's main thread, never inside a
    // call the host is making to us.
    void deliverHostNotifications();
    const Vst3HostTimer& timer() const { return hostTimer; }
    // The host's handler (no reference), null before setComponentHandler.
    vst3::IComponentHandler* componentHandler() const { return handler.load(std::memory_order_acquire); }

    // Processing depends on its prepared flag and on setup.maxBlockFrames: a block that comes
    // before preparation or is longer than that limit is not passed to it.
    PluginInstance instance;

private:
    const PluginDescriptor& desc() const;
    unsigned numPresets() const;
    unsigned controllerCount() const { return hasMidiInput() ? kNumControllers : 0; }
    // An index into the host's input buses. It may lie beyond the buses delivered for a block, so
    // processAudio compares it with numInputs first.
    int sidechainBusIndex() const;
    // Auxiliary input k is the host's input bus at this index plus k.
    int firstAuxInputBus() const;
    // Without presets the id is not special, and a change to it is looked up like that of an
    // ordinary parameter.
    bool isProgramId(vst3::ParamID id) const { return id == kProgramId && numPresets() > 0; }
    // Also decides whether noteIds is kept up to date: without note expression no id is recorded
    // and per-note changes are ignored.
    bool hasNoteExpression() const { return desc().noteExpression != 0; }
    vst3::tresult readStream(vst3::IBStream* stream, std::unique_ptr<unsigned char[]>& bytes, uint64_t& size);

    // Processing (audio thread).
    unsigned takeParameterChanges(vst3::IParameterChanges& changes, vst3::IParameterChanges* out);
    // Appends after the count entries already in events and moves count on, so
    // takeParameterChanges must have run first.
    void takeEvents(vst3::IEventList& list, unsigned& count);
    void takeSysEx(const vst3::Event& e);
    // The caller must make sure that count is below kMaxEvents. The same holds for
    // takeNoteExpression, as both write their first event unchecked.
    void takeNoteOn(const vst3::Event& e, unsigned& count);
    void takeNoteExpression(const vst3::Event& e, unsigned& count);
    // Accepts a null context, which leaves t at its defaults with nothing marked valid.
    void fillTransport(const vst3::ProcessContext* context, TransportInfo& t) const;
    template <typename T>
    bool processAudio(vst3::ProcessData& data, const TransportInfo& transport, unsigned count);
    // Call only after a block that the instance has run, since it reads the events which that
    // block left behind.
    void sendEventsOut(vst3::IEventList& out);
    // processed: the instance ran the block (else what the processor said
    // last is not about it).
    void setSilenceFlags(vst3::ProcessData& data, bool processed) const;

    const PluginEntry* entry;
    // Starts at one, so whoever creates the object already holds a reference and must not add
    // another for itself.
    std::atomic<int32_t> refs{1};
    // Changed on the host's main thread under notifyMutex, which a delivery
    // from the timer's own thread holds too.
    std::atomic<vst3::IComponentHandler*> handler{nullptr};
    // The audio path must never take this lock. Reading the handler alone does not need it,
    // because the pointer is atomic.
    std::mutex notifyMutex;
    vst3::IComponentHandler3* handler3 = nullptr; // holds a reference
    Vst3ParamMenuTarget menuTarget;
    // Receives the reference while the members declared below are not yet constructed, and
    // outlives them on destruction. Its constructor must therefore not use them through that
    // reference.
    Vst3HostTimer hostTimer{*this};
    // While this is zero, process returns before it touches midi or any other working state.
    uint8_t initialised = 0;
    // Written by the host's main thread and by automation on its audio thread.
    std::atomic<float> controllerValues[kNumControllers] = {};
    // Takes the samples of auxiliary outputs for which the host gave no usable buffers. It must
    // hold two channels of the longest block at the widest sample type in use: 512 frames of
    // double need 2 * 512 * 8 = 8192 bytes.
    std::unique_ptr<unsigned char[]> auxSpare;
    // Holds the block's SysEx. Its messages point into its own byte store, so they are good only
    // until the next clear.
    std::unique_ptr<MidiBuffer> midi;
    // Finds pitch and channel from the host's note id, because a per-note change carries only the
    // id.
    vst3ne::NoteIds noteIds;
    // Refilled from index 0 in each block. Controller changes come first and the event list
    // follows, so entries are in order of arrival, not of sample offset.
    NoteEvent events[kMaxEvents] = {};
    // While zero, the instance is handed a null side-chain even if the host supplies buffers for
    // that bus.
    uint8_t sidechainActive = 0;
    // Bit k belongs to auxiliary input k, so a value of 5 means that inputs 0 and 2 are on.
    std::atomic<uint32_t> auxInputsActive{0};
    uint16_t selectedLayout = 0;
    uint16_t preparedLayout = 0;
    vst3::ProcessSetup hostSetup{};
    uint8_t setupReceived = 0;
    uint8_t inputVariant = 0;
    uint8_t outputVariant = 0;
    // Entry i is the host channel that feeds the plug-in's input i: with {0, 2, 1} input 1 reads
    // host channel 2. Entries must stay below the channel count of the main bus.
    uint8_t inputMap[vst3layout::kMaxRow] = {};
    // The same for outputs: the plug-in's output i is written straight into host channel
    // outputMap[i].
    uint8_t outputMap[vst3layout::kMaxRow] = {};
};

} // namespace zra
