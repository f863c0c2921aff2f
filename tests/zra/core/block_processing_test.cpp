/*
 * Drives a plugin instance block by block and checks what reaches the processor and what comes
 * back to the host. The fixture cases use a probe processor, which writes 0.25 and records what it
 * was given. A test sets up the descriptor, calls start, binds side inputs if it needs them, then
 * runs a block. The block merges notes, MIDI and queued editor input, decides whether the
 * processor may sleep, and drops the bindings afterwards. Later cases repeat blocks under an
 * allocation counter, check the denormal mode, and play the real instrument.
 */
#include "engine/orvane_dsp.h"
#include "support/alloc_counter.h"
#include "test_plugin.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

// start() prepares instances for this many frames, so event offsets run from 0 to 63 and a block
// of 128 counts as longer than prepared.
constexpr unsigned kBlock = 64;

// Output and input buffers for one instance, refilled per block.
struct Buffers {
    // The outputs begin at 9, a value the probe does not write, so an untouched buffer differs
    // both from silence (0) and from processed sound (0.25).
    std::vector<float> left = std::vector<float>(kBlock, 9.0f), right = std::vector<float>(kBlock, 9.0f);
    std::vector<float> inLeft = std::vector<float>(kBlock, 0.0f), inRight = std::vector<float>(kBlock, 0.0f);
    // These pointers aim into this object's own vectors. Copying a Buffers or resizing a vector
    // would leave them pointing at the wrong memory.
    float* out[2] = {left.data(), right.data()};
    const float* in[2] = {inLeft.data(), inRight.data()};
    // Only the outputs are refilled. A test that writes to the inputs has to clear them itself
    // before it expects a quiet block.
    void poison() {
        std::fill(left.begin(), left.end(), 9.0f);
        std::fill(right.begin(), right.end(), 9.0f);
    }
};

// Fields not set here, such as the channel, keep their defaults. The default value of 1 becomes
// velocity 127 when a note is turned into MIDI.
NoteEvent note(uint8_t kind, uint8_t number, uint32_t offset, float value = 1.0f) {
    NoteEvent e;
    e.kind = kind;
    e.number = number;
    e.sampleOffset = offset;
    e.value = value;
    return e;
}

// Changes to plugin.descriptor, plugin.params and plugin.setup belong before start(), which builds
// the instance from them. plugin is declared ahead of instance so that it is destroyed after it.
class BlockProcessing : public testing::Test {
public:
    void start(bool prepare = true) { instance = plugin.makeInstance(prepare, kBlock); }
    // Ask again after a new instance is made: the reference belongs to the processor of the
    // current one.
    ProbeProcessor& probe() { return *plugin.probe(*instance); }
    void run(unsigned frames = kBlock, const TransportInfo& t = TransportInfo{},
             const NoteEvent* notes = nullptr, unsigned noteCount = 0, const MidiMessage* midi = nullptr,
             unsigned midiCount = 0) {
        b.poison();
        instance->process(b.in, b.out, frames, t, notes, noteCount, midi, midiCount);
    }
    TestPlugin plugin;
    std::unique_ptr<PluginInstance> instance;
    Buffers b;
};

TEST_F(BlockProcessing, BeforePrepareOutputsAreLeftAlone) {
    start(false);
    run();
    EXPECT_EQ(b.left[0], 9.0f);
    EXPECT_EQ(probe().processCount, 0);
    instance->shutdown();
    run();
    EXPECT_EQ(b.left[0], 9.0f);
}

TEST_F(BlockProcessing, BlocksBeforePrepareOnlyReleaseTheBindingsAndLeaveUiNotesQueued) {
    plugin.descriptor.sidechainChannels = 1;
    start(false);
    std::vector<float> side(kBlock, 1.0f);
    const float* sideIn[1] = {side.data()};
    // Nothing is prepared yet, but the next block still has to drop this binding, because a
    // binding lasts one block. The editor's note must survive that same block and reach the first
    // prepared one.
    instance->processSidechain(sideIn, 1);
    instance->postNoteFromUi(note(NoteEvent::NoteOn, 64, 0));
    run();
    EXPECT_EQ(instance->sidechainActive, 0);
    EXPECT_EQ(instance->sidechain[0], instance->silence.data());
    EXPECT_EQ(probe().processCount, 0);
    ProcessSetup s = plugin.setup;
    s.maxBlockFrames = kBlock;
    instance->prepare(s);
    run();
    ASSERT_EQ(probe().seenEventCount, 1u);
    EXPECT_EQ(probe().seenEvents[0].number, 64);
}

TEST_F(BlockProcessing, IdleInstrumentIsSkippedUntilSomethingCanChangeItsOutput) {
    plugin.descriptor.mainInputs = 2;
    start();
    // With silence reported, the block that runs now still delivers its 0.25, but the following
    // ones may be skipped and filled with zeros.
    probe().reportSilent = 1;
    run();
    EXPECT_EQ(probe().processCount, 1);
    EXPECT_EQ(b.left[0], 0.25f);
    run();
    run();
    EXPECT_EQ(probe().processCount, 1);
    EXPECT_EQ(instance->sleptBlocks.load(), 2u);
    EXPECT_EQ(b.left[5], 0.0f);
    EXPECT_EQ(b.right[63], 0.0f);

    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer, so each cause gets the fixture,
        // transport and notes as arguments.
        void (*cause)(BlockProcessing&, TransportInfo&, std::vector<NoteEvent>&);
    };
    const Case cases[] = {
        {"a note", [](BlockProcessing&, TransportInfo&,
                      std::vector<NoteEvent>& n) { n.push_back(note(NoteEvent::NoteOn, 60, 3)); }},
        {"a parameter change", [](BlockProcessing& f, TransportInfo&,
                                  std::vector<NoteEvent>&) { f.instance->setParamFromHost(2, 0.9f); }},
        {"a wake request",
         [](BlockProcessing& f, TransportInfo&, std::vector<NoteEvent>&) { f.instance->wake.store(1); }},
        {"transport starts",
         [](BlockProcessing&, TransportInfo& t, std::vector<NoteEvent>&) { t.playing = 1; }},
        {"tempo change", [](BlockProcessing&, TransportInfo& t, std::vector<NoteEvent>&) { t.tempo = 99.0; }},
        {"loop end moves",
         [](BlockProcessing&, TransportInfo& t, std::vector<NoteEvent>&) { t.loopEndPpq = 8.0; }},
        {"input signal",
         [](BlockProcessing& f, TransportInfo&, std::vector<NoteEvent>&) { f.b.inRight[40] = 1e-3f; }},
    };
    // The input signal case sets one sample, frame 40 of the right channel, so the search for
    // signal has to look beyond the first channel and the first sample.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportInfo t;
        std::vector<NoteEvent> notes;
        c.cause(*this, t, notes);
        const int before = probe().processCount;
        run(kBlock, t, notes.data(), unsigned(notes.size()));
        EXPECT_EQ(probe().processCount, before + 1);
        // Back to idle: the cause is gone and the processor still reports silence.
        std::fill(b.inRight.begin(), b.inRight.end(), 0.0f);
        // The same transport again is no change, so the processor stays asleep.
        run(kBlock, t);
        EXPECT_EQ(probe().processCount, before + 1);
        // After the transport cases, going back to the default transport is itself a change. This
        // extra block takes that wake, so the next case begins asleep and from defaults.
        run();
    }
}

TEST_F(BlockProcessing, SteadyTransportDoesNotWakeButAJumpDoes) {
    start();
    probe().reportSilent = 1;
    TransportInfo t;
    t.playing = 1;
    t.timeValid = 1;
    t.tempo = 120.0;
    run(kBlock, t);
    // At 120 beats per minute a beat is 24000 frames, so 64 frames advance the position by
    // 0.002667 beats.
    const double beatsPerBlock = 120.0 * kBlock / (48000.0 * 60.0);
    for (int k = 1; k <= 5; ++k) {
        t.ppqPosition = k * beatsPerBlock;
        run(kBlock, t);
    }
    EXPECT_EQ(probe().processCount, 1);
    EXPECT_FALSE(instance->transportWakes([&] {
        TransportInfo next = t;
        next.ppqPosition += beatsPerBlock;
        return next;
    }()));
    // 2e-7 beats is about 0.005 of a frame. Rounding in a steady timeline has to pass, while even
    // this small step beyond the expected position counts as a jump.
    t.ppqPosition += beatsPerBlock + 2e-7;
    run(kBlock, t);
    EXPECT_EQ(probe().processCount, 2);
}

TEST_F(BlockProcessing, TransportFieldsThatCountAsAChange) {
    start();
    TransportInfo base;
    base.playing = 1;
    base.timeValid = 1;
    base.ppqPosition = 4.0;
    run(kBlock, base);
    const double step = 120.0 * kBlock / (48000.0 * 60.0);
    struct Case {
        const char* name;
        void (*change)(TransportInfo&, double step);
        bool wakes;
    };
    const Case cases[] = {
        {"steady advance", [](TransportInfo& t, double s) { t.ppqPosition += s; }, false},
        {"jump", [](TransportInfo& t, double s) { t.ppqPosition += s + 1e-6; }, true},
        {"playing", [](TransportInfo& t, double) { t.playing = 0; }, true},
        {"time validity", [](TransportInfo& t, double) { t.timeValid = 0; }, true},
        {"tempo", [](TransportInfo& t, double) { t.tempo = 121.0; }, true},
        {"time signature numerator", [](TransportInfo& t, double) { t.timeSigNumerator = 3; }, true},
        {"time signature denominator", [](TransportInfo& t, double) { t.timeSigDenominator = 8; }, true},
        {"looping", [](TransportInfo& t, double) { t.looping = 1; }, true},
        {"loop start", [](TransportInfo& t, double) { t.loopStartPpq = 2.0; }, true},
        {"loop end", [](TransportInfo& t, double) { t.loopEndPpq = 2.0; }, true},
        {"bar start, sample position and recording are not watched",
         [](TransportInfo& t, double s) {
             t.ppqPosition += s;
             t.barStartPpq = 3.0;
             t.samplePosition = 99;
             t.recording = 1;
             t.barValid = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportInfo t = base;
        c.change(t, step);
        // Each case is measured against the block run from base. transportWakes must therefore
        // only compare and not store what it is given, or the last case would be judged from the
        // wrong position.
        EXPECT_EQ(instance->transportWakes(t), c.wakes);
    }
    // Without a playing, valid timeline the position is not followed.
    TransportInfo stopped = base;
    stopped.playing = 0;
    // This block makes the stopped transport the remembered one; otherwise the change of playing
    // alone would count as a wake.
    run(kBlock, stopped);
    stopped.ppqPosition = 100.0;
    EXPECT_FALSE(instance->transportWakes(stopped));
}

TEST_F(BlockProcessing, EventsAreMergedAndSortedWithHostNotesFirstAtEqualOffsets) {
    start();
    // Offsets past the block are pulled back to its last frame: 500 here and 9999 in the MIDI list
    // both become 63.
    const NoteEvent host[] = {note(NoteEvent::NoteOn, 70, 20), note(NoteEvent::NoteOn, 71, 5),
                              note(NoteEvent::NoteOff, 72, 20), note(NoteEvent::NoteOn, 73, 500)};
    const unsigned char on[3] = {0x91, 80, 127};
    const unsigned char off[3] = {0x81, 81, 0};
    const unsigned char late[3] = {0x90, 82, 64};
    const MidiMessage midi[] = {{20, 3, on}, {0, 3, off}, {9999, 3, late}};
    // Notes from the editor are placed at the start of the block, so the 33 is replaced by 0. They
    // come after MIDI at the same offset, which puts 90 behind 81.
    instance->postNoteFromUi(note(NoteEvent::NoteOn, 90, 33));
    run(kBlock, TransportInfo{}, host, 4, midi, 3);
    const std::vector<NoteEvent> seen = probe().events();
    std::vector<std::pair<unsigned, unsigned>> order; // (offset, number)
    for (const NoteEvent& e : seen)
        order.push_back({e.sampleOffset, e.number});
    // At offset 20 the host notes 70 and 72 keep their given order and MIDI note 80 follows, so
    // sorting must not reorder equal offsets.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0, 81},  {0, 90},  {5, 71},  {20, 70},
                                                                 {20, 72}, {20, 80}, {63, 73}, {63, 82}};
    EXPECT_EQ(order, expected);
    // Status 0x91 carries channel 1 in its low four bits, counted from zero.
    EXPECT_EQ(seen[5].channel, 1);
}

TEST_F(BlockProcessing, RawMidiCarriesSysexAndEveryNoteButNoSysexNoteEvent) {
    plugin.descriptor.rawMidi = 1;
    start();
    const unsigned char sysex[] = {0xF0, 0x7E, 0x01, 0x02, 0xF7};
    const unsigned char cc[] = {0xB0, 7, 100};
    const MidiMessage midi[] = {{10, 5, sysex}, {4, 3, cc}};
    const NoteEvent host[] = {note(NoteEvent::NoteOn, 60, 8)};
    instance->postNoteFromUi(note(NoteEvent::NoteOn, 61, 40));
    run(kBlock, TransportInfo{}, host, 1, midi, 2);
    EXPECT_EQ(probe().seenEventCount, 3u); // note, controller, UI note: no event for the SysEx
    // The raw list holds one entry more than the event list, because host and editor notes are
    // turned into MIDI bytes and the SysEx is kept too.
    ASSERT_EQ(probe().seenMidiIn, 4u);
    const auto& m = probe().seenMidi;
    const auto& bytes = probe().seenMidiBytes;
    // By offset: UI note (0), controller (4), host note (8), SysEx (10).
    EXPECT_EQ(m[0].sampleOffset, 0u);
    EXPECT_EQ(bytes[0][1], 61);
    EXPECT_EQ(bytes[1][0], 0xB0);
    EXPECT_EQ(bytes[2][0], 0x90);
    EXPECT_EQ(bytes[2][1], 60);
    ASSERT_EQ(m[3].size, 5u);
    EXPECT_EQ(std::vector<uint8_t>(bytes[3].begin(), bytes[3].begin() + 5),
              std::vector<uint8_t>(sysex, sysex + 5));
}

TEST_F(BlockProcessing, MoreThan2048HostNotesFillTheBlockAndUiNotesWait) {
    start();
    // The block takes 2048 events. Index 2047 (number 2) is the last to fit. Index 2048 (number 3)
    // and the MIDI note are dropped for good, while the editor's note stays queued and arrives
    // alone in the next block.
    std::vector<NoteEvent> host(2050, note(NoteEvent::NoteOn, 1, 0));
    host[2047].number = 2;
    host[2048].number = 3;
    const unsigned char on[3] = {0x90, 50, 100};
    const MidiMessage midi[] = {{0, 3, on}};
    instance->postNoteFromUi(note(NoteEvent::NoteOn, 99, 0));
    run(kBlock, TransportInfo{}, host.data(), 2050, midi, 1);
    ASSERT_EQ(probe().seenEventCount, 2048u);
    EXPECT_EQ(probe().seenEvents[2047].number, 2);
    run();
    ASSERT_EQ(probe().seenEventCount, 1u);
    EXPECT_EQ(probe().seenEvents[0].number, 99);
}

TEST_F(BlockProcessing, ParameterChangesReachTheProcessorOncePerBlock) {
    plugin.params[1].smoothMs = 5.0f;
    start();
    // Clears any changes reported while preparing, so that only the two below are counted.
    probe().paramChangeCount = 0;
    instance->setParamFromHost(1, 0.9f);
    instance->setParamFromHost(3, 0.1f);
    run();
    using Changes = std::vector<std::pair<unsigned, float>>;
    EXPECT_EQ(probe().changes(), (Changes{{1, 0.9f}, {3, 0.1f}}));
    EXPECT_EQ(instance->smoothing[1].target, 0.9f);
    EXPECT_EQ(instance->smoothing[1].current, 0.5f); // smoothed: the processor moves it
    EXPECT_EQ(instance->smoothing[3].current, 0.1f); // unsmoothed: jumps
    EXPECT_EQ(instance->blockValues[1], 0.9f);
    run();
    EXPECT_EQ(probe().changes().size(), 2u);
    // jump overrides the smoothing for the next change: current goes straight to 0.2 instead of
    // waiting for the processor to move it.
    instance->smoothing[1].jump = 1;
    instance->setParamFromHost(1, 0.2f);
    run();
    EXPECT_EQ(instance->smoothing[1].current, 0.2f);
}

// The wake hook is a plain function without an argument, so the count has to live in a global.
std::atomic<int> gBlockWakes{0};
void countBlockWake() {
    gBlockWakes.fetch_add(1);
}

// A block wakes the editor's thread when it changed what the editor shows:
// notes (MIDI, host or the typing keys) or values that moved since the last
// block, whoever moved them. A still block leaves it asleep.
TEST_F(BlockProcessing, BlocksWithNotesOrMovedValuesWakeTheEditorStillOnesDoNot) {
    start();
    // This first block runs before the hook is set, so whatever starting the instance changed is
    // not counted.
    run();
    instance->uiWake.store(&countBlockWake);
    const NoteEvent on = note(NoteEvent::NoteOn, 60, 5);
    static const uint8_t ccBytes[3] = {0xB0, 7, 100};
    const MidiMessage cc{3, 3, ccBytes};
    // Ties controller 7 to parameter 2, so that the controller message above moves a value when it
    // is played.
    instance->setCcForParam(2, 7);
    struct Case {
        const char* what;
        void (*before)(PluginInstance&);
        const NoteEvent* notes;
        const MidiMessage* midi;
        int wakes;
    };
    const Case cases[] = {
        {"a still block", nullptr, nullptr, nullptr, 0},
        {"a host note", nullptr, &on, nullptr, 1},
        {"a MIDI controller that moves a value", nullptr, nullptr, &cc, 1},
        {"a value the editor moved", [](PluginInstance& p) { p.setParamFromUi(1, 0.125f); }, nullptr, nullptr, 1},
        {"a note from the typing keys",
         [](PluginInstance& p) { p.postNoteFromUi(note(NoteEvent::NoteOff, 60, 0)); }, nullptr, nullptr, 1},
        {"another still block", nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        if (c.before != nullptr) c.before(*instance);
        // The counter is cleared after the editor's call, so only wakes from the block itself are
        // counted.
        gBlockWakes.store(0);
        run(kBlock, TransportInfo{}, c.notes, c.notes != nullptr ? 1 : 0, c.midi, c.midi != nullptr ? 1 : 0);
        EXPECT_EQ(gBlockWakes.load(), c.wakes) << c.what;
    }
    instance->uiWake.store(nullptr);
}

TEST_F(BlockProcessing, OutputGainAndMeter) {
    start();
    run();
    EXPECT_EQ(b.left[0], 0.25f); // gain 0 dB and meter off: untouched
    instance->outputGainDb = -6.0f;
    instance->meterEnabled = 1;
    run();
    // -6 dB is a factor of 10^(-6/20) = 0.501, which takes 0.25 to about 0.125. The signal is
    // constant, so peak and RMS agree, and both are measured after the gain.
    const float expected = float(0.25 * std::pow(10.0, -0.3));
    EXPECT_FLOAT_EQ(b.left[10], expected);
    EXPECT_FLOAT_EQ(b.right[63], expected);
    EXPECT_FLOAT_EQ(instance->meterPeak, expected);
    EXPECT_FLOAT_EQ(instance->meterRms, expected);
    EXPECT_EQ(instance->meterBlocks.load(), 1);
}

TEST_F(BlockProcessing, ZeroFrameBlockClampsOffsetsAndForgetsCvValues) {
    plugin.descriptor.numCvInputs = 1;
    start();
    float cv[kBlock];
    std::fill(cv, cv + kBlock, 0.7f);
    const float* cvIn[1] = {cv};
    instance->processCv(cvIn, 1, nullptr, 0);
    run();
    EXPECT_EQ(instance->lastCv[0], 0.7f);
    const unsigned char on[3] = {0x90, 50, 100};
    const MidiMessage midi[] = {{30, 3, on}};
    // The block before dropped the binding, so the voltage is bound again. With no frames there is
    // no sample to remember, and the stored value falls back to 0. The processor still runs, and
    // the note at offset 30 moves to 0.
    instance->processCv(cvIn, 1, nullptr, 0);
    run(0, TransportInfo{}, nullptr, 0, midi, 1);
    ASSERT_EQ(probe().seenEventCount, 1u);
    EXPECT_EQ(probe().seenEvents[0].sampleOffset, 0u);
    EXPECT_EQ(instance->lastCv[0], 0.0f);
}

TEST_F(BlockProcessing, LongerBlocksThanPreparedAreSilencedNotProcessed) {
    start();
    std::vector<float> big(kBlock * 2, 9.0f), big2(kBlock * 2, 9.0f);
    float* out[2] = {big.data(), big2.data()};
    // The outputs are cleared up to the last of the 128 requested frames, not just the 64 prepared
    // ones, and the processor is not called.
    instance->process(nullptr, out, kBlock * 2, TransportInfo{}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(probe().processCount, 0);
    EXPECT_EQ(big[kBlock * 2 - 1], 0.0f);
}

TEST_F(BlockProcessing, BlocksThatAreOnlySilencedStillRememberTheControlVoltages) {
    plugin.descriptor.numCvInputs = 1;
    start();
    probe().reportSilent = 1;
    run();
    // Twice the prepared length, so the buffer also covers the longer block below.
    std::vector<float> cv(2 * kBlock, 0.7f);
    const float* cvIn[1] = {cv.data()};
    CvMask constant;
    constant.bits[0] = 1;
    struct Case {
        const char* name;
        void (*block)(PluginInstance&);
    };
    const Case cases[] = {
        {"wide block for a 32-bit setup",
         [](PluginInstance& p) {
             std::vector<double> l(kBlock), r(kBlock);
             double* out[2] = {l.data(), r.data()};
             p.process64(nullptr, out, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
         }},
        {"block longer than prepared",
         [](PluginInstance& p) {
             std::vector<float> l(2 * kBlock), r(2 * kBlock);
             float* out[2] = {l.data(), r.data()};
             p.process(nullptr, out, 2 * kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 0 proves that the silenced block itself stored 0.7.
        instance->lastCv[0] = 0.0f;
        instance->processCv(cvIn, 1, nullptr, 0, CvMask{}, constant);
        c.block(*instance);
        EXPECT_EQ(instance->lastCv[0], 0.7f);
        EXPECT_EQ(instance->cvIn[0], instance->silentCv.data());
        // The same constant voltage in the next block is no movement.
        const int before = probe().processCount;
        instance->processCv(cvIn, 1, nullptr, 0, CvMask{}, constant);
        run();
        EXPECT_EQ(probe().processCount, before);
    }
}

TEST_F(BlockProcessing, BindingsLastOneBlock) {
    plugin.descriptor.sidechainChannels = 2;
    plugin.descriptor.auxInputBuses = 2;
    plugin.descriptor.numCvInputs = 2;
    plugin.descriptor.numCvOutputs = 1;
    start();
    probe().reportSilent = 1;
    run();
    std::vector<float> side(kBlock, 0.0f), aux(kBlock, 0.0f), cvOutBuf(kBlock, 5.0f);
    // A single sample inside the block must be enough to wake the processor; the first sample is
    // zero.
    side[7] = 0.5f;
    const float* sideIn[1] = {side.data()};
    instance->processSidechain(sideIn, 1);
    EXPECT_EQ(instance->sidechainActive, 1);
    // One of the two declared channels was passed. The other points at silence rather than null,
    // so a processor can read both.
    EXPECT_EQ(instance->sidechain[1], instance->silence.data());
    run();
    EXPECT_EQ(probe().processCount, 2); // the sidechain signal woke it
    EXPECT_EQ(probe().lastContext.sidechainActive, 1);
    EXPECT_EQ(instance->sidechainActive, 0);
    EXPECT_EQ(instance->sidechain[0], instance->silence.data());

    const float* pair[2] = {nullptr, aux.data()};
    // A missing channel inside a bus is allowed. Bus 1 sets bit 1 of the mask, hence the value 2,
    // and a bus index past the two declared ones changes nothing.
    instance->processAuxInput(1, pair);
    instance->processAuxInput(7, pair); // no such bus
    EXPECT_EQ(instance->auxActiveMask, 2u);
    run(); // silent aux input: stays asleep
    EXPECT_EQ(probe().processCount, 2);
    EXPECT_EQ(instance->auxActiveMask, 0u);

    // A constant CV input compares only its first sample.
    std::vector<float> cv(kBlock, 0.0f);
    // Only sample 9 moves. Marked as constant, the input is judged by sample 0, which equals the
    // remembered 0. Without the mark the 1.0 at sample 9 is found and wakes the processor.
    cv[9] = 1.0f;
    const float* cvIn[2] = {cv.data(), nullptr};
    float* cvOut[1] = {cvOutBuf.data()};
    CvMask constant;
    constant.bits[0] = 1;
    CvMask outConnected;
    outConnected.bits[0] = 1;
    instance->processCv(cvIn, 2, cvOut, 1, outConnected, constant);
    EXPECT_EQ(instance->cvInConnected.bits[0], 1u);
    EXPECT_FALSE(instance->cvInputsMoved(kBlock));
    run();
    EXPECT_EQ(probe().processCount, 2);
    EXPECT_EQ(cvOutBuf[0], 0.0f); // a skipped block zeroes the CV outputs
    instance->processCv(cvIn, 2, cvOut, 1);
    EXPECT_TRUE(instance->cvInputsMoved(kBlock));
    run();
    EXPECT_EQ(probe().processCount, 3);
    EXPECT_EQ(instance->cvIn[0], instance->silentCv.data());
    // An unbound CV output points at the instance's own buffer, so a processor still has somewhere
    // to write.
    EXPECT_EQ(instance->cvOut[0], instance->cvOutBuffer.data());
}

TEST_F(BlockProcessing, ReleasingOneKindOfBindingLeavesTheOthers) {
    plugin.descriptor.sidechainChannels = 1;
    plugin.descriptor.auxInputBuses = 1;
    plugin.descriptor.numCvInputs = 1;
    plugin.descriptor.numCvOutputs = 1;
    start();
    std::vector<float> side(kBlock), aux(kBlock), cv(kBlock), cvOutBuf(kBlock);
    const float* sideIn[1] = {side.data()};
    const float* pair[2] = {aux.data(), aux.data()};
    const float* cvIn[1] = {cv.data()};
    float* cvOut[1] = {cvOutBuf.data()};
    PluginInstance& p = *instance;
    auto sideBound = [&] { return p.sidechain[0] == side.data() && p.sidechainActive == 1; };
    auto auxBound = [&] { return p.auxIn[0] == aux.data() && p.auxActiveMask == 1; };
    auto cvBound = [&] {
        return p.cvIn[0] == cv.data() && p.cvOut[0] == cvOutBuf.data() && p.cvInConnected.bits[0] == 1 &&
               p.cvOutConnected.bits[0] == 1;
    };
    struct Case {
        const char* name;
        // Pointers to member functions let one loop try the three releases; the flags say which
        // bindings must survive.
        void (PluginInstance::*release)();
        bool side, aux, cv; // still bound afterwards
    };
    const Case cases[] = {
        {"sidechain", &PluginInstance::releaseSidechain, false, true, true},
        {"auxiliary inputs", &PluginInstance::releaseAuxInputs, true, false, true},
        {"control voltages", &PluginInstance::releaseCv, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is bound again each round, since the block at the end of the previous round
        // dropped it.
        p.processSidechain(sideIn, 1);
        p.processAuxInput(0, pair);
        p.processCv(cvIn, 1, cvOut, 1);
        ASSERT_TRUE(sideBound() && auxBound() && cvBound());
        (p.*c.release)();
        EXPECT_EQ(sideBound(), c.side);
        EXPECT_EQ(auxBound(), c.aux);
        EXPECT_EQ(cvBound(), c.cv);
        if (!c.side) {
            EXPECT_EQ(p.sidechain[0], p.silence.data());
        }
        if (!c.aux) {
            // A bus takes two neighbouring entries of auxIn, so index 1 is the right channel of
            // bus 0.
            EXPECT_EQ(p.auxIn[1], p.silence.data());
        }
        if (!c.cv) {
            EXPECT_EQ(p.cvIn[0], p.silentCv.data());
            EXPECT_EQ(p.cvOut[0], p.cvOutBuffer.data());
            EXPECT_EQ(p.cvOutConnected.bits[0], 0u);
        }
        run(); // the block returns everything to silence
    }
}

TEST_F(BlockProcessing, WideInputBindingsFallBackToWideSilence) {
    plugin.descriptor.sidechainChannels = 2;
    plugin.descriptor.auxInputBuses = 1;
    plugin.setup.doublePrecision = 1;
    start();
    probe().reportSilent = 1;
    std::vector<double> l(kBlock, 9.0), r(kBlock, 9.0);
    double* out[2] = {l.data(), r.data()};
    auto run64 = [&] { instance->process64(nullptr, out, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0); };
    run64();
    run64();
    EXPECT_EQ(probe().doubleCount, 1);
    ASSERT_EQ(instance->silence64.size(), size_t(kBlock));

    std::vector<double> signal(kBlock, 0.0);
    signal[5] = 0.25;
    // The signal is in the left channel here and in the right one of the auxiliary pair below, so
    // a null partner must not hide it in either position.
    const double* sideIn[2] = {signal.data(), nullptr};
    instance->processSidechain64(sideIn, 2);
    EXPECT_EQ(instance->sidechainActive, 1);
    EXPECT_EQ(instance->sidechain64[1], instance->silence64.data());
    run64();
    EXPECT_EQ(probe().doubleCount, 2); // the sidechain signal woke it
    EXPECT_EQ(instance->sidechain64[0], instance->silence64.data());

    const double* pair[2] = {nullptr, signal.data()};
    instance->processAuxInput64(0, pair);
    EXPECT_EQ(instance->auxActiveMask, 1u);
    EXPECT_EQ(instance->auxIn64[0], instance->silence64.data());
    run64();
    EXPECT_EQ(probe().doubleCount, 3);
    EXPECT_EQ(instance->auxActiveMask, 0u);
    EXPECT_EQ(instance->auxIn64[1], instance->silence64.data());
    // Nothing is bound any more, so this block sleeps and its zeros replace the sound of the block
    // before.
    run64();
    EXPECT_EQ(probe().doubleCount, 3);
    EXPECT_EQ(l[0], 0.0);
}

TEST_F(BlockProcessing, LoadIsMeasuredOnlyWhenAskedAndForBlocksWithFrames) {
    start();
    run();
    EXPECT_EQ(instance->averageLoad, 0.0f);
    EXPECT_EQ(instance->loadPeak, 0.0f);
    instance->measureLoad = 1;
    // Without frames there is no block duration to relate the time to, so nothing is measured.
    run(0);
    EXPECT_EQ(instance->averageLoad, 0.0f);
    EXPECT_EQ(instance->loadPeak, 0.0f);
    run();
    // The first measured block moves the average by a twentieth of its load.
    EXPECT_GE(instance->loadPeak, 0.0f);
    // The average starts at 0 and moves by 0.05 of the difference: a first load of 0.2 would give
    // an average of 0.01 and a peak of 0.2.
    EXPECT_EQ(instance->averageLoad, instance->loadPeak * 0.05f);
    const float peak = instance->loadPeak;
    run();
    EXPECT_GE(instance->loadPeak, peak);
    EXPECT_LE(instance->averageLoad, instance->loadPeak);
}

struct MidiOutRecord {
    // Bytes are copied during the callback, so the record does not depend on how long the pointers
    // stay valid.
    std::vector<std::pair<unsigned, std::vector<unsigned char>>> calls;
    static void collect(void* user, unsigned offset, const unsigned char* bytes, unsigned size) {
        static_cast<MidiOutRecord*>(user)->calls.push_back({offset, {bytes, bytes + size}});
    }
};

TEST_F(BlockProcessing, OutputMidiMergesNotesAndMessagesByOffsetWithNotesFirst) {
    plugin.descriptor.rawMidi = 1;
    plugin.descriptor.emitsNoteEvents = 1;
    start();
    static const unsigned char clock[1] = {0xF8};
    static const unsigned char cc[3] = {0xB0, 1, 2};
    // The notes are emitted out of order. The pitch event at offset 10 yields no MIDI message, so
    // it is missing from the expected calls.
    probe().emit = {note(NoteEvent::NoteOn, 60, 30), note(NoteEvent::NoteOff, 61, 10),
                    note(NoteEvent::NotePitch, 62, 10)};
    probe().emitMidi = {{30, 3, cc}, {5, 1, clock}};
    run();
    MidiOutRecord r;
    forEachMidiOut(*instance, &MidiOutRecord::collect, &r);
    using Calls = std::vector<std::pair<unsigned, std::vector<unsigned char>>>;
    // At offset 30 the note comes before the controller. The note-off keeps its value of 1 as
    // velocity 127.
    const Calls expected = {{5, {0xF8}}, {10, {0x80, 61, 127}}, {30, {0x90, 60, 127}}, {30, {0xB0, 1, 2}}};
    EXPECT_EQ(r.calls, expected);
    run(); // the next block starts with empty output lists
    probe().emit.clear();
    probe().emitMidi.clear();
    run();
    MidiOutRecord empty;
    forEachMidiOut(*instance, &MidiOutRecord::collect, &empty);
    EXPECT_TRUE(empty.calls.empty());
}

TEST_F(BlockProcessing, DoublePrecisionPath) {
    start();
    std::vector<double> l(kBlock, 9.0), r(kBlock, 9.0);
    double* out[2] = {l.data(), r.data()};
    instance->process64(nullptr, out, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(l[3], 0.0); // prepared for 32-bit samples: silence
    EXPECT_EQ(probe().doubleCount, 0);

    // The sample width is fixed when an instance is prepared, so the test builds a new one; its
    // probe starts with zero counts.
    plugin.setup.doublePrecision = 1;
    instance = plugin.makeInstance(true, kBlock);
    instance->outputGainDb = 6.0f;
    instance->process64(nullptr, out, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(probe().doubleCount, 1);
    EXPECT_EQ(probe().processCount, 0);
    // In a 64-bit block the 32-bit output pointer is null, so a processor must use the one for its
    // width.
    EXPECT_EQ(probe().lastContext.outputs, nullptr);
    // +6 dB is a factor of 10^0.3 = 1.995, so 0.25 becomes about 0.499.
    EXPECT_DOUBLE_EQ(l[3], 0.25 * std::pow(10.0, 0.3));
}

TEST_F(BlockProcessing, TapCarriesInputsUnlessPlaybackPlayed) {
    plugin.descriptor.mainInputs = 1;
    plugin.descriptor.tapSource = 1;
    start();
    for (unsigned k = 0; k < kBlock; ++k)
        b.inLeft[k] = float(k);
    run();
    EXPECT_EQ(instance->tap->putIndex(), 0u); // no reader: nothing fed
    // The first block fed nothing, so the ring's frame 0 is the first sample of the next block and
    // inLeft[k] sits at frame k.
    instance->tap->addReader();
    run();
    EXPECT_EQ(instance->tap->putIndex(), uint64_t(kBlock));
    EXPECT_EQ(instance->tap->numChannels, 1u);
    float got[4];
    instance->tap->read(1, got, 60, 4); // mono source lands in both rings
    EXPECT_EQ(got[0], 60.0f);
    EXPECT_EQ(got[3], 63.0f);
    instance->tap->read(0, got, 62, 4); // past the put index: zeros
    EXPECT_EQ(got[1], 63.0f);
    EXPECT_EQ(got[2], 0.0f);
}

TEST(BlockProcessingAllocation, ProcessNeverAllocatesWithTheInstrument) {
    TestPlugin probePlugin;
    // These options switch on raw MIDI, note output, the tap, the meter and the gain, so the count
    // covers those steps as well as the plain path.
    probePlugin.descriptor.rawMidi = 1;
    probePlugin.descriptor.emitsNoteEvents = 1;
    probePlugin.descriptor.tapSource = 2;
    auto probeInstance = probePlugin.makeInstance(true, kBlock);
    probeInstance->tap->addReader();
    probeInstance->meterEnabled = 1;
    probeInstance->outputGainDb = -3.0f;

    // static keeps the entry alive for the whole run, longer than the instance made from it.
    static PluginEntry orvaneEntry;
    orvaneEntry.descriptor = &pluginDescriptor;
    orvaneEntry.createProcessor = []() -> Processor* { return new orvane::OrvaneDSP; };
    PluginInstance orvaneInstance;
    ASSERT_TRUE(orvaneInstance.init(orvaneEntry));
    ProcessSetup s;
    s.sampleRate = 48000.0;
    s.maxBlockFrames = kBlock;
    s.mainOutputs = 2;
    orvaneInstance.prepare(s);

    Buffers b;
    const unsigned char on[3] = {0x90, 60, 100};
    const unsigned char sysex[4] = {0xF0, 1, 2, 0xF7};
    const MidiMessage midi[] = {{3, 3, on}, {9, 4, sysex}};
    const NoteEvent notes[] = {note(NoteEvent::NoteOn, 64, 40), note(NoteEvent::ControlChange, 1, 2, 0.5f)};
    {
        // The counter must see an allocation for its zero to mean anything.
        zr::test::AllocCounter counter;
        auto probeAlloc = std::make_unique<std::vector<int>>(8);
        EXPECT_GT(counter.count(), 0u);
    }
    float peak = 0.0f;
    for (PluginInstance* p : {probeInstance.get(), &orvaneInstance}) {
        SCOPED_TRACE(p == &orvaneInstance ? "instrument" : "probe");
        for (int block = 0; block < 50; ++block) {
            // The note and the parameter change are queued before the counter starts, since only
            // process is measured; handling them inside the block is included.
            p->postNoteFromUi(note(NoteEvent::NoteOn, 67, 0));
            p->setParamFromUi(unsigned(block % 3), float(block % 7) / 7.0f);
            zr::test::AllocCounter counter;
            p->process(b.in, b.out, kBlock, TransportInfo{}, notes, 2, midi, 2);
            EXPECT_EQ(counter.count(), 0u);
            for (float x : b.left)
                peak = std::max(peak, std::fabs(x));
        }
    }
    EXPECT_GT(peak, 0.0f);
}

// Stays empty because MidiOutRecord::collect grows vectors and would add its own allocations to
// the count.
void ignoreMidiOut(void*, unsigned, const unsigned char*, unsigned) {}

TEST(BlockProcessingAllocation, BindingsAndBothSampleWidthsNeverAllocate) {
    TestPlugin plugin;
    plugin.descriptor.mainInputs = 2;
    plugin.descriptor.rawMidi = 1;
    plugin.descriptor.emitsNoteEvents = 1;
    plugin.descriptor.tapSource = 1;
    plugin.descriptor.sidechainChannels = 2;
    plugin.descriptor.auxInputBuses = 1;
    plugin.descriptor.numCvInputs = 2;
    plugin.descriptor.numCvOutputs = 1;
    plugin.setup.doublePrecision = 1;
    auto instance = plugin.makeInstance(true, kBlock);
    ASSERT_TRUE(instance);
    instance->tap->addReader();
    instance->measureLoad = 1;
    instance->meterEnabled = 1;
    instance->outputGainDb = -3.0f;
    static const unsigned char cc[3] = {0xB0, 1, 2};
    plugin.probe(*instance)->emit = {note(NoteEvent::NoteOn, 60, 3)};
    plugin.probe(*instance)->emitMidi = {{1, 3, cc}};

    Buffers b;
    std::vector<double> wideIn(kBlock, 0.5), wideOutL(kBlock), wideOutR(kBlock);
    const double* wideInputs[2] = {wideIn.data(), wideIn.data()};
    double* wideOutputs[2] = {wideOutL.data(), wideOutR.data()};
    std::vector<float> cv(kBlock, 0.1f), cvOutBuf(kBlock);
    const float* cvIn[2] = {cv.data(), nullptr};
    float* cvOut[1] = {cvOutBuf.data()};
    const unsigned char on[3] = {0x90, 60, 100};
    const MidiMessage midi[] = {{3, 3, on}};
    for (int block = 0; block < 20; ++block) {
        // Odd blocks are 64-bit and even ones 32-bit, both on an instance prepared for 64-bit
        // samples. That makes 10 of the 20 blocks wide, which is the doubleCount checked at the
        // end.
        const bool wide = block % 2 == 1;
        SCOPED_TRACE(block);
        instance->postNoteFromUi(note(NoteEvent::NoteOn, 67, 0));
        instance->setParamFromUi(unsigned(block % 3), float(block % 7) / 7.0f);
        zr::test::AllocCounter counter;
        if (wide) {
            // The counter is already running here, so binding the inputs must not allocate either.
            instance->processSidechain64(wideInputs, 2);
            instance->processAuxInput64(0, wideInputs);
        } else {
            instance->processSidechain(b.in, 2);
            instance->processAuxInput(0, b.in);
        }
        instance->processCv(cvIn, 2, cvOut, 1);
        if (wide) {
            instance->process64(wideInputs, wideOutputs, kBlock, TransportInfo{}, nullptr, 0, midi, 1);
        } else {
            instance->process(b.in, b.out, kBlock, TransportInfo{}, nullptr, 0, midi, 1);
        }
        forEachMidiOut(*instance, &ignoreMidiOut, nullptr);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(plugin.probe(*instance)->doubleCount, 10);
}

// Processors see denormals as zero during a block; the caller's mode is back
// afterwards.
bool denormalsFlushed() {
    // volatile forces the multiplication to happen at run time under the thread's current mode.
    // 1e-40 lies below the smallest normal float (about 1.18e-38) and so does 2e-40, so the
    // product is non-zero only if denormals are kept.
    volatile float tiny = 1e-40f;
    volatile float two = 2.0f;
    return tiny * two == 0.0f;
}

// Notes the mode before handing on to the probe, in both sample widths, so the flag tells what a
// processor sees during its block.
class DenormalProbe : public ProbeProcessor {
public:
    void process(ProcessContext& c) override {
        flushedInside = denormalsFlushed();
        ProbeProcessor::process(c);
    }
    void processDouble(ProcessContext& c) override {
        flushedInside = denormalsFlushed();
        ProbeProcessor::processDouble(c);
    }
    bool flushedInside = false;
};

TEST(BlockProcessingDenormals, FlushedForTheBlockOnly) {
    // The thread must start with denormals kept; otherwise neither the change inside the block nor
    // the return afterwards could be seen.
    ASSERT_FALSE(denormalsFlushed());
    for (uint8_t wide : {0, 1}) {
        SCOPED_TRACE(int(wide));
        TestPlugin plugin;
        static PluginEntry entry;
        entry = plugin.entry();
        entry.createProcessor = []() -> Processor* { return new DenormalProbe; };
        PluginInstance instance;
        ASSERT_TRUE(instance.init(entry));
        ProcessSetup s = plugin.setup;
        s.maxBlockFrames = kBlock;
        s.doublePrecision = wide;
        instance.prepare(s);
        Buffers b;
        std::vector<double> l(kBlock), r(kBlock);
        double* out64[2] = {l.data(), r.data()};
        if (wide) {
            instance.process64(nullptr, out64, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
        } else {
            instance.process(b.in, b.out, kBlock, TransportInfo{}, nullptr, 0, nullptr, 0);
        }
        EXPECT_TRUE(static_cast<DenormalProbe*>(instance.processor)->flushedInside);
        EXPECT_FALSE(denormalsFlushed());
    }
}

TEST(BlockProcessingInstrument, TheInstrumentPlaysANoteInsideAnInstance) {
    static PluginEntry orvaneEntry;
    orvaneEntry.descriptor = &pluginDescriptor;
    orvaneEntry.createProcessor = []() -> Processor* { return new orvane::OrvaneDSP; };
    PluginInstance instance;
    ASSERT_TRUE(instance.init(orvaneEntry));
    // This number has to follow the instrument's parameter list when that changes.
    EXPECT_EQ(instance.numParams(), 43u);
    ProcessSetup s;
    s.sampleRate = 48000.0;
    s.maxBlockFrames = 256;
    s.mainOutputs = 2;
    instance.prepare(s);
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    const NoteEvent on = note(NoteEvent::NoteOn, 60, 0);
    double energy = 0.0;
    // 40 blocks of 256 frames are 10240 frames, about 0.21 s at 48 kHz. The note-on goes only into
    // the first one and no note-off follows.
    for (int block = 0; block < 40; ++block) {
        instance.process(nullptr, out, 256, TransportInfo{}, block == 0 ? &on : nullptr, block == 0 ? 1 : 0,
                         nullptr, 0);
        // Squares cannot cancel each other, so the sum rises above 0 once the left channel carries
        // sound.
        for (float x : l)
            energy += double(x) * x;
    }
    EXPECT_GT(energy, 0.0);
}

} // namespace
} // namespace zra::test
