#pragma once

#include "zra/core/audio_tap.h"
#include "zra/core/cv_mask.h"
#include "zra/core/edit_ring.h"
#include "zra/core/midi_buffer.h"
#include "zra/core/note_event.h"
#include "zra/core/param_menu_request.h"
#include "zra/core/param_smoothing.h"
#include "zra/core/param_store.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/process_context.h"
#include "zra/core/process_setup.h"
#include "zra/core/transport_info.h"
#include "zra/core/ui_note_ring.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zra {

// The object every deliverable puts between its host side and the
// instrument: owns the processor, the parameter store, the exchange state
// with the editor and the host, the per-block bindings and the audio tap.
//
// Threads:
// - owner's thread: init, prepare, reset, shutdown (never during a block);
// - audio thread: process, process64, the input bindings, setAudioWorkgroup,
//   and forEachMidiOut; it never allocates, locks or waits;
// - UI thread: the *FromUi setters, gestures, enqueueEdit/flushPendingEdits,
//   postNoteFromUi, menu requests, MIDI learn and controller mapping;
// - host threads: the *FromHost setters, popEdit (one consumer), menu replies.
// Where an editor lies as the desktop tells: the UI scale of the monitor
// and the monitor's rectangle on the screen, in pixels.
struct EditorDesktop {
    float scale = 1.0f;
    int x = 0, y = 0, width = 0, height = 0;
};

// How a plug-in build opens the framework's editor window inside a host's
// view; the shell that owns the instance supplies it (host's main thread).
// A scale above 0 is the host's own for the editor's content, over the
// desktop's. setScale and desktop may be null: then the content takes the
// desktop's scale, and the desktop's is 1 with no monitor known.
struct EditorWindowOps {
    void* (*create)(void* parentView, int& width, int& height, double scale, void* instance);
    void (*destroy)(void* window);
    int (*setSize)(void* window, int width, int height);
    void (*setScale)(void* window, double scale);
    // Where the open window lies, or (null window) where one would open;
    // false when nobody can tell.
    bool (*desktop)(void* window, EditorDesktop& out);
};

class PluginInstance {
public:
    using ParamMenuRequest = zra::ParamMenuRequest;

    static constexpr unsigned kMaxEvents = 2048;
    static constexpr unsigned kMaxOutEvents = 4096;
    static constexpr unsigned kMaxSidechain = 16;
    static constexpr unsigned kMaxAuxIn = 4;
    static constexpr unsigned kMaxCv = 128;
    static constexpr unsigned kUiHistory = 32;
    static constexpr int64_t kEchoHoldNs = 300'000'000;

    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();

    // Life cycle (owner's thread).
    bool init(const PluginEntry& entry);
    // False, with the instance left as it was, before init, after shutdown and
    // for a 64-bit setup the processor cannot render (it would only give silence).
    bool prepare(const ProcessSetup& setup);
    void reset();
    void shutdown();
    void setAudioWorkgroup(void* workgroup);
    void controlTick();
    // Opens at width x height when both are given (above 0), else at the
    // remembered or the default size; both then tell the size made.
    bool openEditor(void* parentView, int& width, int& height, double scale = 0.0);
    void closeEditor();

    // Parameter exchange: UI thread.
    bool setParamFromUi(unsigned index, float plain);
    void beginGestureFromUi(unsigned index);
    void endGestureFromUi(unsigned index);
    void enqueueEdit(const EditEvent& e);
    void flushPendingEdits();
    void postNoteFromUi(const NoteEvent& e);
    void requestHostParamMenu(const ParamMenuRequest& request);
    bool takeDeclinedParamMenu(ParamMenuRequest& out);
    bool takeParamMenuChoice(unsigned& index, unsigned& itemId);
    void setParamLocked(unsigned index, bool locked);
    int ccForParam(unsigned index) const;
    void setCcForParam(unsigned index, int cc);
    static int64_t uiHoldNowNs();

    // Parameter exchange: host side.
    bool setParamFromHost(unsigned index, float plain);
    bool setParamNormalizedFromHost(unsigned index, float normalized);
    bool popEdit(EditEvent& out); // the single consumer of the edit ring
    bool takeHostParamMenuRequest(ParamMenuRequest& out);
    void declineHostParamMenu(const ParamMenuRequest& request);
    void postParamMenuChoice(unsigned index, unsigned itemId);

    // Audio thread / any thread that changes values.
    void applyMidiCc(int controller, float value);
    bool applyParamLoader(unsigned index, float oldPlain, bool fromUi);

    // Presets and editor state.
    bool applyPresetValues(unsigned short row, bool fromUi);
    bool applyPreset(unsigned short row, bool fromUi);
    bool loadPreset(unsigned short row) { return applyPreset(row, true); }
    bool loadPresetFromHost(unsigned short row) { return applyPreset(row, false); }
    void setEditorState(const unsigned char* data, unsigned long size);
    void editorState(std::vector<unsigned char>& out) const;
    void loadEditorState(const unsigned char* data, unsigned long size);
    unsigned long editorStateSize() const;
    void applyEditorSizeConstraints(int& width, int& height, float scale) const;

    // Block processing (audio thread).
    void processSidechain(const float* const* channels, unsigned short count);
    void processSidechain64(const double* const* channels, unsigned short count);
    void processAuxInput(unsigned short bus, const float* const* pair);
    void processAuxInput64(unsigned short bus, const double* const* pair);
    void processCv(const float* const* in, unsigned short inCount, float* const* out,
                   unsigned short outCount);
    void processCv(const float* const* in, unsigned short inCount, float* const* out, unsigned short outCount,
                   const CvMask& outConnected, const CvMask& inConstant);
    void process(const float* const* inputs, float* const* outputs, unsigned frames,
                 const TransportInfo& transport, const NoteEvent* notes, unsigned noteCount,
                 const MidiMessage* midi, unsigned midiCount);
    void process64(const double* const* inputs, double* const* outputs, unsigned frames,
                   const TransportInfo& transport, const NoteEvent* notes, unsigned noteCount,
                   const MidiMessage* midi, unsigned midiCount);
    void releaseSidechain();
    void releaseAuxInputs();
    void releaseCv();
    bool cvInputsMoved(unsigned frames) const;
    bool transportWakes(const TransportInfo& t) const;

    unsigned numParams() const { return descriptor ? descriptor->numParams : 0; }

    // Exchange state.
    std::atomic<int32_t> ccLearnParam{-1};
    // Written by the UI thread and by MIDI learn on the audio thread.
    std::unique_ptr<std::atomic<uint8_t>[]> ccOfParam;
    std::unique_ptr<uint8_t[]> locked;
    int32_t lockedCount = 0;
    std::atomic<int16_t> paramOfCc[128] = {};

    // Counters.
    int32_t uiEditCount = 0;
    int32_t patchLoadCount = 0;
    int32_t openUiGestures = 0;
    int32_t initialPreset = -2; // -2: the descriptor's default preset; other negatives: none

    const PluginEntry* entry = nullptr;
    const PluginDescriptor* descriptor = nullptr;
    Processor* processor = nullptr;

    // Audio thread bookkeeping.
    void* workgroup = nullptr;
    uint8_t workgroupChanged = 0;
    // Switched by the editor's load meter, which reads the figures while the
    // audio thread writes them.
    std::atomic<uint8_t> measureLoad{0};
    std::atomic<float> averageLoad{0.0f};
    std::atomic<float> loadPeak{0.0f};
    uint8_t lastOutputSilent = 0;
    TransportInfo lastTransport;
    uint32_t lastFrames = 0;
    std::atomic<uint64_t> sleptBlocks{0};
    std::atomic<uint8_t> wake{0};
    uint8_t prepared = 0;

    ParamStore params;

    // UI gesture state, one entry per parameter. Written by the UI thread and
    // read by host threads, hence atomics throughout.
    std::unique_ptr<std::atomic<uint8_t>[]> gestureState;
    std::unique_ptr<std::atomic<float>[]> lastUiValue;
    std::unique_ptr<std::atomic<float>[]> uiHistory; // kUiHistory per parameter
    std::unique_ptr<std::atomic<uint32_t>[]> uiHistoryCount;
    std::unique_ptr<std::atomic<int64_t>[]> holdUntilNs;
    // The echo hold's clock; tests replace it with a controllable one.
    int64_t (*holdClockNs)() = &PluginInstance::uiHoldNowNs;

    std::unique_ptr<ParamSmoothing[]> smoothing;
    std::unique_ptr<float[]> lastSeen;
    std::unique_ptr<float[]> blockValues;
    int32_t bypassParam = -1;
    int32_t editorFixedWidth = 0;
    int32_t editorFixedHeight = 0;
    float editorAspect = 0.0f;
    // Raised (release order) by the editor after it changed the three above;
    // the window that hosts it (the standalone window, a shell's view) takes
    // it with an exchange and fits itself again.
    std::atomic<uint8_t> sizeConstraintsChanged{0};

    ProcessSetup setup;
    ProcessContext context;

    EditRing edits;
    UiNoteRing uiNotes;

    NoteEvent events[kMaxEvents];
    NoteEvent outEvents[kMaxOutEvents];
    std::unique_ptr<MidiBuffer> midiIn;
    std::unique_ptr<MidiBuffer> midiOut;

    // Input bindings; unbound pointers point at the silence buffers.
    const float* sidechain[kMaxSidechain] = {};
    uint8_t sidechainActive = 0;
    const float* auxIn[2 * kMaxAuxIn] = {};
    uint32_t auxActiveMask = 0;
    std::vector<float> silence;
    const double* sidechain64[kMaxSidechain] = {};
    const double* auxIn64[2 * kMaxAuxIn] = {};
    std::vector<double> silence64;
    std::vector<float> tapConversion;
    const float* cvIn[kMaxCv] = {};
    float* cvOut[kMaxCv] = {};
    CvMask cvInConnected;
    CvMask cvOutConnected;
    CvMask cvInConstant;
    std::vector<float> silentCv;
    std::vector<float> cvOutBuffer;
    float lastCv[kMaxCv] = {};

    std::unique_ptr<zr::AudioTap> tap;
    float outputGainDb = 0.0f;
    int32_t presetRow = -1;
    std::atomic<uint8_t> hostMenuAvailable{0};

    // Host parameter menu mailboxes (never touched by the audio thread).
    std::mutex menuMutex;
    ParamMenuRequest menuRequest;
    uint8_t menuRequestPending = 0;
    ParamMenuRequest declinedRequest;
    uint8_t declinedPending = 0;
    uint32_t menuChoiceParam = 0;
    uint32_t menuChoiceItem = 0;
    uint8_t menuChoicePending = 0;

    // The editor's private state, carried in the state blob.
    mutable std::mutex editorMutex;
    std::vector<unsigned char> editorStateBytes;
    std::atomic<int32_t> editorStateLoads{0};

    // The editor a shell opened (host's main thread): its window, the size
    // the user last gave it in the editor's units (0 until resized; pixels
    // over the editor's scale) and the way windows are made.
    const EditorWindowOps* editorOps = nullptr;
    void* editorWindow = nullptr;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    // Changes the host must hear of, bit 0 latency, bit 1 note names, bit 2
    // parameter values (a host-loaded program); set on any thread, taken with
    // an exchange by the shell's timer on the host's main thread.
    static constexpr uint32_t kNotifyLatency = 1, kNotifyNoteNames = 2, kNotifyParamValues = 4;
    std::atomic<uint32_t> hostNotifications{0};

    // Rouses the thread that draws the editor once something it shows
    // changed outside it: values set by the host or MIDI, a program or state
    // the host loaded, a block that took notes or moved values. Null while
    // no editor runs. Called on any thread, the audio thread included, so
    // the function never blocks, locks or allocates.
    std::atomic<void (*)()> uiWake{nullptr};
    void wakeUi() const;

    // Output meter.
    uint8_t meterEnabled = 0;
    float meterPeak = 0.0f;
    float meterRms = 0.0f;
    std::atomic<int32_t> meterBlocks{0};

private:
    bool descriptorWithinLimits() const;
    void initParamArrays();
    void initContext();
    void applyInitialPreset();
    int findInitPreset() const;
    void prepareSmoothing();
    void prepareTap();
    void prepareInputBuffers();
    void prepareCv();
    void reportAllParams();
    void releaseAll();

    void recordUiValue(unsigned index);
    bool hostValueDropped(unsigned index, float normalized);
    void storeDirect(unsigned index, float plain);

    template <typename Sample> friend struct BlockRunner;
    void unbindInputs(unsigned frames);
    void bindInputsToSilence();
    unsigned gatherEvents(unsigned frames, const NoteEvent* notes, unsigned noteCount,
                          const MidiMessage* midi, unsigned midiCount);
    bool updateParams();
    bool mainInputsAudible(const float* const* inputs, unsigned frames) const;
    bool mainInputsAudible(const double* const* inputs, unsigned frames) const;
    bool sideInputsAudible(unsigned frames, bool wide) const;
    void measureLoadEnd(double startSeconds, unsigned frames);
};

// True for a non-null name equal to "init" in any ASCII case.
bool isInitName(const char* name);

// Delivers the block's output notes and MIDI merged by offset (audio thread,
// after process). Note events win ties.
void forEachMidiOut(const PluginInstance& instance,
                    void (*fn)(void* user, unsigned sampleOffset, const unsigned char* bytes, unsigned size),
                    void* user);

} // namespace zra
