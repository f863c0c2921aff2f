/*
 * Runs one audio block for a plug-in instance, in 32-bit or 64-bit samples, and skips the
 * processor while nothing needs it. The caller first binds sidechain, auxiliary and CV buffers,
 * then calls process or process64. That call merges notes, MIDI and UI events, updates parameters,
 * decides whether to run, then handles the tap, gain and metering. Bindings last for one block:
 * they return to silent buffers at the end, so they must be made again before the next one.
 * Outgoing events can be read afterwards with forEachMidiOut.
 */
#include "zra/core/midi_conversion.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"
#include "zra/core/scoped_flush_denormals.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zra {

namespace {

// The index splits into a 64-bit word and a bit within it: channel 70 is bit 6 of word 1. With two
// words, the index must stay below 128.
bool maskHas(const CvMask& m, unsigned i) {
    return (m.bits[i >> 6] >> (i & 63)) & 1;
}

void maskSet(CvMask& m, unsigned i) {
    m.bits[i >> 6] |= uint64_t(1) << (i & 63);
}

bool maskEmpty(const CvMask& m) {
    return m.bits[0] == 0 && m.bits[1] == 0;
}

// Stable and linear for the already ordered lists hosts deliver.
void sortEventsByOffset(NoteEvent* events, unsigned count) {
    for (unsigned i = 1; i < count; ++i) {
        const NoteEvent e = events[i];
        unsigned k = i;
        // The strict comparison is what keeps equal offsets in arrival order: 8, 3a, 3b becomes
        // 3a, 3b, 8. With >= the two events at 3 would swap.
        while (k > 0 && events[k - 1].sampleOffset > e.sampleOffset) {
            events[k] = events[k - 1];
            --k;
        }
        events[k] = e;
    }
}

double steadySeconds() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so differences between two
    // readings are usable as durations.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Stops at the first sample that is not zero, so only true silence costs a full scan. Negative
// zero counts as silence, while NaN and the smallest denormal do not. Null channels are skipped.
template <typename Sample> bool anyNonZero(const Sample* const* channels, unsigned count, unsigned frames) {
    if (channels == nullptr) return false;
    for (unsigned c = 0; c < count; ++c) {
        const Sample* ch = channels[c];
        if (ch == nullptr) continue;
        for (unsigned k = 0; k < frames; ++k) {
            if (ch[k] != Sample(0)) return true;
        }
    }
    return false;
}

template <typename Sample> void zeroChannels(Sample* const* channels, unsigned count, unsigned frames) {
    if (channels == nullptr) return;
    for (unsigned c = 0; c < count; ++c) {
        if (channels[c]) std::fill(channels[c], channels[c] + frames, Sample(0));
    }
}

} // namespace

// Resets the whole fixed-size arrays, not just the buses the descriptor declares, so no host
// pointer outlives its block. Slots stay null while the silent buffers are unallocated.
void PluginInstance::bindInputsToSilence() {
    const float* quiet = silence.empty() ? nullptr : silence.data();
    const double* quiet64 = silence64.empty() ? nullptr : silence64.data();
    for (unsigned i = 0; i < kMaxSidechain; ++i) {
        sidechain[i] = quiet;
        sidechain64[i] = quiet64;
    }
    for (unsigned i = 0; i < 2 * kMaxAuxIn; ++i) {
        auxIn[i] = quiet;
        auxIn64[i] = quiet64;
    }
    sidechainActive = 0;
    auxActiveMask = 0;
    // CV outputs share one buffer at a stride of the prepared block length: with 512 frames,
    // output 2 starts at sample 1024. The minimum of 1 keeps the stride nonzero before a length is
    // set.
    const size_t block = std::max<size_t>(setup.maxBlockFrames, 1);
    for (unsigned i = 0; i < kMaxCv; ++i) {
        cvIn[i] = silentCv.empty() ? nullptr : silentCv.data();
        cvOut[i] = i < context.numCvOut && !cvOutBuffer.empty() ? cvOutBuffer.data() + i * block : nullptr;
    }
    cvInConnected = cvOutConnected = cvInConstant = CvMask{};
}

// Keeps the final sample of each connected CV input for cvInputsMoved to compare with in the next
// block. This has to come before the rebinding, which drops the host pointers and clears the
// connection mask. Unconnected inputs and empty blocks record 0.
void PluginInstance::unbindInputs(unsigned frames) {
    for (unsigned i = 0; i < context.numCvIn; ++i) {
        lastCv[i] = frames > 0 && maskHas(cvInConnected, i) && cvIn[i] ? cvIn[i][frames - 1] : 0.0f;
    }
    bindInputsToSilence();
}

// Resets only the sidechain part of bindInputsToSilence, leaving auxiliary and CV bindings as they
// are.
void PluginInstance::releaseSidechain() {
    const float* quiet = silence.empty() ? nullptr : silence.data();
    const double* quiet64 = silence64.empty() ? nullptr : silence64.data();
    for (unsigned i = 0; i < kMaxSidechain; ++i) {
        sidechain[i] = quiet;
        sidechain64[i] = quiet64;
    }
    sidechainActive = 0;
}

void PluginInstance::releaseAuxInputs() {
    const float* quiet = silence.empty() ? nullptr : silence.data();
    const double* quiet64 = silence64.empty() ? nullptr : silence64.data();
    for (unsigned i = 0; i < 2 * kMaxAuxIn; ++i) {
        auxIn[i] = quiet;
        auxIn64[i] = quiet64;
    }
    auxActiveMask = 0;
}

void PluginInstance::releaseCv() {
    const size_t block = std::max<size_t>(setup.maxBlockFrames, 1);
    for (unsigned i = 0; i < kMaxCv; ++i) {
        cvIn[i] = silentCv.empty() ? nullptr : silentCv.data();
        cvOut[i] = i < context.numCvOut && !cvOutBuffer.empty() ? cvOutBuffer.data() + i * block : nullptr;
    }
    cvInConnected = cvOutConnected = cvInConstant = CvMask{};
}

// Call before process for the same block, since the end of the block undoes the binding. Channels
// the host leaves out read silence, and a single real channel is enough to mark the sidechain
// active.
void PluginInstance::processSidechain(const float* const* channels, unsigned short count) {
    sidechainActive = 0;
    if (descriptor == nullptr) return;
    for (unsigned i = 0; i < descriptor->sidechainChannels; ++i) {
        const bool real = channels && i < count && channels[i];
        sidechain[i] = real ? channels[i] : silence.data();
        if (real) sidechainActive = 1;
    }
}

void PluginInstance::processSidechain64(const double* const* channels, unsigned short count) {
    sidechainActive = 0;
    if (descriptor == nullptr) return;
    for (unsigned i = 0; i < descriptor->sidechainChannels; ++i) {
        const bool real = channels && i < count && channels[i];
        sidechain64[i] = real ? channels[i] : silence64.data();
        if (real) sidechainActive = 1;
    }
}

// Each bus owns two neighbouring slots and one mask bit: bus 1 uses slots 2 and 3 and mask value
// 2. If only one side is supplied, the other reads silence and the bus still counts as active.
// Other buses keep their bits, so buses can be bound in any order.
void PluginInstance::processAuxInput(unsigned short bus, const float* const* pair) {
    if (descriptor == nullptr || bus >= descriptor->auxInputBuses) return;
    const float* left = pair && pair[0] ? pair[0] : nullptr;
    const float* right = pair && pair[1] ? pair[1] : nullptr;
    auxIn[2 * bus] = left ? left : silence.data();
    auxIn[2 * bus + 1] = right ? right : silence.data();
    if (left || right) {
        auxActiveMask |= 1u << bus;
    } else {
        auxActiveMask &= ~(1u << bus);
    }
}

void PluginInstance::processAuxInput64(unsigned short bus, const double* const* pair) {
    if (descriptor == nullptr || bus >= descriptor->auxInputBuses) return;
    const double* left = pair && pair[0] ? pair[0] : nullptr;
    const double* right = pair && pair[1] ? pair[1] : nullptr;
    auxIn64[2 * bus] = left ? left : silence64.data();
    auxIn64[2 * bus + 1] = right ? right : silence64.data();
    if (left || right) {
        auxActiveMask |= 1u << bus;
    } else {
        auxActiveMask &= ~(1u << bus);
    }
}

// Input connections are derived from the pointers, while output connections are taken from the
// caller as given. An output without a host buffer is pointed at the instance's own storage, so
// the processor still has somewhere to write.
void PluginInstance::processCv(const float* const* in, unsigned short inCount, float* const* out,
                               unsigned short outCount, const CvMask& outConnected,
                               const CvMask& inConstant) {
    CvMask connected;
    const size_t block = std::max<size_t>(setup.maxBlockFrames, 1);
    for (unsigned i = 0; i < context.numCvIn; ++i) {
        const bool real = in && i < inCount && in[i];
        cvIn[i] = real ? in[i] : silentCv.data();
        if (real) maskSet(connected, i);
    }
    cvInConnected = connected;
    cvOutConnected = outConnected;
    // A constant flag only counts for a connected input: connected 0101 and constant 0110 leave
    // 0100.
    cvInConstant.bits[0] = connected.bits[0] & inConstant.bits[0];
    cvInConstant.bits[1] = connected.bits[1] & inConstant.bits[1];
    for (unsigned i = 0; i < context.numCvOut; ++i) {
        const bool real = out && i < outCount && out[i];
        cvOut[i] = real ? out[i] : cvOutBuffer.data() + i * block;
    }
}

// For callers without connection masks: a non-null output pointer counts as connected. No input is
// reported constant, so cvInputsMoved may have to scan whole blocks.
void PluginInstance::processCv(const float* const* in, unsigned short inCount, float* const* out,
                               unsigned short outCount) {
    CvMask outConnected;
    const unsigned n = std::min<unsigned>(outCount, kMaxCv);
    for (unsigned i = 0; out && i < n; ++i) {
        if (out[i]) maskSet(outConnected, i);
    }
    processCv(in, inCount, out, outCount, outConnected, CvMask{});
}

// Compares with the last sample of the previous block, so a held voltage lets the processor sleep
// whatever its level. An input flagged constant needs only its first sample checked.
bool PluginInstance::cvInputsMoved(unsigned frames) const {
    if (frames == 0) return false;
    for (unsigned i = 0; i < context.numCvIn; ++i) {
        if (!maskHas(cvInConnected, i) || cvIn[i] == nullptr) continue;
        const unsigned checked = maskHas(cvInConstant, i) ? 1 : frames;
        for (unsigned k = 0; k < checked; ++k) {
            if (cvIn[i][k] != lastCv[i]) return true;
        }
    }
    return false;
}

// Must be called while lastTransport and lastFrames still describe the previous block. Changes in
// play state, tempo, time signature or loop wake the processor at once, and position is checked
// only during playback.
bool PluginInstance::transportWakes(const TransportInfo& t) const {
    const TransportInfo& last = lastTransport;
    if (t.timeValid != last.timeValid || t.playing != last.playing) return true;
    if (t.tempo != last.tempo || t.timeSigNumerator != last.timeSigNumerator ||
        t.timeSigDenominator != last.timeSigDenominator || t.looping != last.looping ||
        t.loopStartPpq != last.loopStartPpq || t.loopEndPpq != last.loopEndPpq)
        return true;
    if (t.playing && t.timeValid && setup.sampleRate > 0.0) {
        // Predicts where steady playback should be by now. At 120 beats per minute, 480 frames at
        // 48000 Hz advance 120 x 480 / (48000 x 60) = 0.02 beats. A larger difference than the
        // small rounding tolerance means a seek or a loop jump.
        const double expected = last.ppqPosition + last.tempo * lastFrames / (setup.sampleRate * 60.0);
        if (std::fabs(t.ppqPosition - expected) > 1e-7) return true;
    }
    return false;
}

// Fills the event list in three groups, host notes, converted MIDI and UI notes, up to kMaxEvents
// in total. The result is not yet ordered by time, so run sorts it afterwards. When a MIDI input
// buffer exists, it receives the same material as messages.
unsigned PluginInstance::gatherEvents(unsigned frames, const NoteEvent* notes, unsigned noteCount,
                                      const MidiMessage* midi, unsigned midiCount) {
    // An empty block has no last frame, so offsets become 0 instead of wrapping around. In a block
    // of 64 frames an offset of 100 becomes 63.
    const uint32_t lastFrame = frames > 0 ? frames - 1 : 0;
    unsigned n = notes ? std::min(noteCount, kMaxEvents) : 0;
    for (unsigned k = 0; k < n; ++k) {
        events[k] = notes[k];
        // A host offset past the block would send the processor outside its buffers.
        events[k].sampleOffset = std::min(events[k].sampleOffset, lastFrame);
    }
    const unsigned hostEnd = n;
    if (noteCount < kMaxEvents && midi) {
        for (unsigned m = 0; m < midiCount && n < kMaxEvents; ++m) {
            NoteEvent e;
            // Messages with no event form are left out of the list but still reach midiIn in raw
            // form below.
            if (!midiMessageToNoteEvent(midi[m].data, midi[m].size, e)) continue;
            e.sampleOffset = std::min(midi[m].sampleOffset, lastFrame);
            events[n++] = e;
        }
    }
    const unsigned midiEnd = n;
    NoteEvent e;
    // Room is tested before popping, so UI notes that do not fit stay queued for a later block
    // instead of being lost.
    while (n < kMaxEvents && uiNotes.pop(e)) {
        e.sampleOffset = 0;
        events[n++] = e;
    }
    if (midiIn) {
        midiIn->clear();
        for (unsigned k = 0; k < n; ++k) {
            if (k >= hostEnd && k < midiEnd) continue; // already present as raw MIDI below
            unsigned char bytes[3];
            const unsigned length = noteEventToMidiMessage(events[k], bytes);
            if (length > 0) midiIn->append(events[k].sampleOffset, bytes, length);
        }
        for (unsigned m = 0; midi && m < midiCount; ++m) {
            if (midi[m].data && midi[m].size > 0)
                midiIn->append(std::min(midi[m].sampleOffset, lastFrame), midi[m].data, midi[m].size);
        }
        // The converted events and the raw messages were appended one group after the other, so
        // their offsets need merging into one order.
        midiIn->sortByOffset();
    }
    return n;
}

// Finds changes by comparing the store with the values last passed on, so several writes between
// blocks reach the processor as one call with the latest value. The caller must have checked that
// a processor exists.
bool PluginInstance::updateParams() {
    bool changed = false;
    for (unsigned i = 0; i < numParams(); ++i) {
        const float v = params.plainValue(i);
        if (v == lastSeen[i]) continue;
        lastSeen[i] = blockValues[i] = v;
        smoothing[i].target = v;
        // Without a smoothing rate, or when a jump is requested, the current value lands on the
        // target at once. Otherwise it stays behind and only the target moves.
        if (smoothing[i].rate == 0.0f || smoothing[i].jump) smoothing[i].current = v;
        processor->paramChanged(i, v);
        changed = true;
    }
    return changed;
}

// The active flags only say that a buffer was bound, so the samples themselves are scanned here. A
// connected but silent bus does not keep the processor awake.
bool PluginInstance::sideInputsAudible(unsigned frames, bool wide) const {
    const unsigned sideCount = descriptor->sidechainChannels;
    const unsigned auxCount = 2u * descriptor->auxInputBuses;
    if (sidechainActive) {
        if (wide ? anyNonZero(sidechain64, sideCount, frames) : anyNonZero(sidechain, sideCount, frames))
            return true;
    }
    if (auxActiveMask != 0) {
        if (wide ? anyNonZero(auxIn64, auxCount, frames) : anyNonZero(auxIn, auxCount, frames)) return true;
    }
    return false;
}

// Load is the time spent divided by the time the block lasts. 480 frames at 48000 Hz last 10 ms,
// so 2.5 ms of work is a load of 0.25. The average moves 5% of the way each block, from 0 to
// 0.0125 here, while the peak only rises.
void PluginInstance::measureLoadEnd(double startSeconds, unsigned frames) {
    const double elapsed = std::max(0.0, steadySeconds() - startSeconds);
    const double duration = frames / setup.sampleRate;
    const float load = duration > 0.0 ? float(elapsed / duration) : 0.0f;
    const float average = averageLoad.load(std::memory_order_relaxed);
    averageLoad.store(average + (load - average) * 0.05f, std::memory_order_relaxed);
    if (load > loadPeak.load(std::memory_order_relaxed)) loadPeak.store(load, std::memory_order_relaxed);
}

// The block routine for either sample width; only the processor call, the
// tap (which carries floats) and the buffers' type differ.
template <typename Sample> struct BlockRunner {
    static constexpr bool kWide = sizeof(Sample) == sizeof(double);

    // Clears the pair of the other width so that no pointer from an earlier call remains. The
    // compile-time branch is required because float and double pointers do not convert to each
    // other.
    static void setChannels(ProcessContext& c, const Sample* const* in, Sample* const* out) {
        if constexpr (kWide) {
            c.inputs = nullptr;
            c.outputs = nullptr;
            c.inputs64 = in;
            c.outputs64 = out;
        } else {
            c.inputs = in;
            c.outputs = out;
            c.inputs64 = nullptr;
            c.outputs64 = nullptr;
        }
    }

    static void callProcessor(PluginInstance& p) {
        if constexpr (kWide) {
            p.processor->processDouble(p.context);
        } else {
            p.processor->process(p.context);
        }
    }

    // Main channels come first, then two per auxiliary bus: 2 main channels and 3 buses make 8.
    // The host's output array must hold that many pointers, though single ones may be null when
    // zeroing.
    static unsigned outputChannels(const PluginInstance& p) {
        return p.descriptor->mainOutputs + 2u * p.descriptor->auxOutputBuses;
    }

    // Cheap checks come first and buffer scans later, so a busy block seldom pays for scanning.
    static bool shouldRun(PluginInstance& p, const Sample* const* in, unsigned frames, unsigned eventCount,
                          unsigned midiCount, bool paramsChanged, bool woken, const TransportInfo& t) {
        if (eventCount > 0 || midiCount > 0 || paramsChanged || woken) return true;
        if (p.transportWakes(t)) return true;
        if (frames > 0 && anyNonZero(in, p.descriptor->mainInputs, frames)) return true;
        if (p.sideInputsAudible(frames, kWide)) return true;
        if ((!maskEmpty(p.cvInConnected) || !maskEmpty(p.cvInConstant)) && p.cvInputsMoved(frames))
            return true;
        // With no input left, the processor keeps running until it reports silent output, which
        // lets tails such as reverb ring out.
        return p.lastOutputSilent == 0;
    }

    // Returns true when the tap has replaced the main output, which later makes feedTap pass on
    // that output. The tap plays floats, so the 64-bit path plays into conversion buffers and
    // copies from there, skipping null host channels.
    static bool playTap(PluginInstance& p, Sample* const* out, unsigned frames) {
        zr::AudioTap* tap = p.tap.get();
        const unsigned channels = p.descriptor->mainOutputs;
        if (!tap || frames == 0 || channels == 0 || out == nullptr || !tap->hasPlayback()) return false;
        if constexpr (!kWide) {
            return tap->play(out, channels, frames);
        } else {
            float* floats[16];
            for (unsigned c = 0; c < channels; ++c)
                floats[c] = p.tapConversion.data() + c * p.setup.maxBlockFrames;
            if (!tap->play(floats, channels, frames)) return false;
            for (unsigned c = 0; c < channels; ++c) {
                if (out[c]) std::copy(floats[c], floats[c] + frames, out[c]);
            }
            return true;
        }
    }

    // Applies to the main outputs only, and the meter measures after the gain. The factor is
    // 10^(dB / 20), so -6 dB gives about 0.501.
    static void gainAndMeter(PluginInstance& p, Sample* const* out, unsigned frames) {
        if (p.outputGainDb == 0.0f && !p.meterEnabled) return;
        const Sample gain =
            p.outputGainDb == 0.0f ? Sample(1) : Sample(std::pow(10.0, p.outputGainDb * 0.05));
        double peak = 0.0, squares = 0.0;
        uint64_t samples = 0;
        for (unsigned c = 0; out && frames > 0 && c < p.descriptor->mainOutputs; ++c) {
            Sample* ch = out[c];
            if (ch == nullptr) continue;
            for (unsigned k = 0; k < frames; ++k) {
                if (gain != Sample(1)) ch[k] *= gain;
                const double x = std::fabs(double(ch[k]));
                peak = std::max(peak, x);
                squares += x * x;
            }
            samples += frames;
        }
        if (!p.meterEnabled) return;
        // The peak is held across blocks until something else resets it, while RMS is replaced by
        // this block's value, taken over the samples of all non-null channels together.
        p.meterPeak = std::max(p.meterPeak, float(peak));
        p.meterRms = samples > 0 ? float(std::sqrt(squares / double(samples))) : 0.0f;
        p.meterBlocks.fetch_add(1, std::memory_order_relaxed);
    }

    static void feedTap(PluginInstance& p, const Sample* const* in, Sample* const* out, unsigned frames,
                        bool played) {
        zr::AudioTap* tap = p.tap.get();
        if (!tap) return;
        // With no reader and no recorder the copy is skipped, unless the tap itself played this
        // block.
        if (!played && tap->readers.load(std::memory_order_relaxed) < 1 && !tap->hasRecorder()) return;
        const bool fromInputs = p.descriptor->tapSource == 1 && !played;
        const Sample* const* source = fromInputs ? in : out;
        const unsigned count = fromInputs ? p.descriptor->mainInputs : p.descriptor->mainOutputs;
        if (frames == 0 || count == 0 || source == nullptr) return;
        const unsigned used = std::min(count, 2u);
        // At most the first two channels are passed on, and one missing channel drops the whole
        // block, so the tap does not receive a partial pair.
        for (unsigned c = 0; c < used; ++c) {
            if (source[c] == nullptr) return;
        }
        const float* channels[2];
        if constexpr (kWide) {
            for (unsigned c = 0; c < used; ++c) {
                // The conversion buffer may be reused here because playTap has already copied its
                // contents to the output.
                float* f = p.tapConversion.data() + c * p.setup.maxBlockFrames;
                for (unsigned k = 0; k < frames; ++k)
                    f[k] = float(source[c][k]);
                channels[c] = f;
            }
        } else {
            for (unsigned c = 0; c < used; ++c)
                channels[c] = source[c];
        }
        tap->write(channels, used, frames);
        if (tap->hasRecorder()) tap->record(channels, used, frames);
    }

    // The order of steps matters throughout, as later ones read what earlier ones left. Each way
    // out calls unbindInputs, so host buffers bound for this block are not used in the next.
    static void run(PluginInstance& p, const Sample* const* in, Sample* const* out, unsigned frames,
                    const TransportInfo& transport, const NoteEvent* notes, unsigned noteCount,
                    const MidiMessage* midi, unsigned midiCount) {
        ScopedFlushDenormals flush;
        if (!p.prepared || p.processor == nullptr) {
            p.unbindInputs(frames);
            return;
        }
        if (frames > p.setup.maxBlockFrames) {
            // Longer than prepared: no buffer of ours or the processor's is that long.
            zeroChannels(out, outputChannels(p), frames);
            p.unbindInputs(frames);
            return;
        }
        if (p.workgroupChanged) {
            p.workgroupChanged = 0;
            p.processor->audioWorkgroupChanged(p.workgroup);
        }
        const unsigned eventCount = p.gatherEvents(frames, notes, noteCount, midi, midiCount);
        // Cleared even if the processor then sleeps, as forEachMidiOut would otherwise deliver the
        // previous block's messages again.
        if (p.midiOut) p.midiOut->clear();
        // Sorting comes before the controller loop so that, of several values for one controller,
        // the latest in time is applied last. Parameters are compared after that loop, so values
        // set by controllers count in this block.
        sortEventsByOffset(p.events, eventCount);
        for (unsigned k = 0; k < eventCount; ++k) {
            if (p.events[k].kind == NoteEvent::ControlChange)
                p.applyMidiCc(p.events[k].number, p.events[k].value);
        }
        const bool paramsChanged = p.updateParams();

        ProcessContext& c = p.context;
        c.sidechainActive = p.sidechainActive;
        c.auxActiveMask = p.auxActiveMask;
        c.cvInConnected = p.cvInConnected;
        c.cvOutConnected = p.cvOutConnected;
        c.cvInConstant = p.cvInConstant;
        setChannels(c, in, out);
        c.numFrames = frames;
        c.transport = transport;
        c.events = p.events;
        c.numEvents = eventCount;
        c.midiIn = p.midiIn.get();
        c.numMidiIn = p.midiIn ? p.midiIn->count : 0;
        c.numOutEvents = 0;

        // The sample rate check keeps the later division valid. Timing starts before shouldRun, so
        // the cost of scanning for silence is included.
        const bool measuring = frames > 0 && p.measureLoad.load(std::memory_order_relaxed) && p.setup.sampleRate > 0.0;
        const double start = measuring ? steadySeconds() : 0.0;
        // Taking the wake flag before processing means a request that arrives during the processor
        // call stays set for the next block.
        const bool woken = p.wake.exchange(0, std::memory_order_acq_rel) != 0;
        const bool runs = shouldRun(p, in, frames, eventCount, midiCount, paramsChanged, woken, transport);
        // Stored only after shouldRun, which compares the new transport with the previous one.
        p.lastTransport = transport;
        p.lastFrames = frames;
        if (runs) {
            // Reset each time, so the processor must report silence anew in every block it runs.
            // One that never does is never put to sleep.
            c.outputSilent = 0;
            callProcessor(p);
            p.lastOutputSilent = c.outputSilent;
        } else {
            // The processor normally writes these buffers, so while it sleeps they are cleared
            // here, CV outputs included.
            zeroChannels(out, outputChannels(p), frames);
            zeroChannels(p.cvOut, c.numCvOut, frames);
            p.sleptBlocks.fetch_add(1, std::memory_order_relaxed);
        }
        // Tap playback also works while the processor sleeps. It comes before the gain, so played
        // material is scaled and metered like any other output.
        const bool played = playTap(p, out, frames);
        if (measuring) p.measureLoadEnd(start, frames);
        // Limits the count to the array's capacity in case the processor counted events it had no
        // room for. The sorts that follow are what forEachMidiOut relies on.
        c.numOutEvents = std::min(c.numOutEvents, c.outEventCapacity);
        if (c.outEvents && c.numOutEvents > 1) sortEventsByOffset(c.outEvents, c.numOutEvents);
        if (p.midiOut && p.midiOut->count > 1) p.midiOut->sortByOffset();
        gainAndMeter(p, out, frames);
        feedTap(p, in, out, frames, played);
        p.unbindInputs(frames);
        // Notes change what the editor lights, and values may have come
        // from MIDI or the host within the block.
        if (eventCount > 0 || paramsChanged) p.wakeUi();
    }
};

void PluginInstance::process(const float* const* inputs, float* const* outputs, unsigned frames,
                             const TransportInfo& transport, const NoteEvent* notes, unsigned noteCount,
                             const MidiMessage* midi, unsigned midiCount) {
    BlockRunner<float>::run(*this, inputs, outputs, frames, transport, notes, noteCount, midi, midiCount);
}

void PluginInstance::process64(const double* const* inputs, double* const* outputs, unsigned frames,
                               const TransportInfo& transport, const NoteEvent* notes, unsigned noteCount,
                               const MidiMessage* midi, unsigned midiCount) {
    // Without a 64-bit setup the processor is not called. The outputs are silenced and the
    // bindings still released.
    if (setup.doublePrecision != 1) {
        if (descriptor) zeroChannels(outputs, BlockRunner<double>::outputChannels(*this), frames);
        unbindInputs(frames);
        return;
    }
    BlockRunner<double>::run(*this, inputs, outputs, frames, transport, notes, noteCount, midi, midiCount);
}

// Merges two lists that run has already sorted, valid until the next block. At equal offsets the
// event goes before the raw message: events at 0 and 10 with a message at 10 come out as event,
// event, message.
void forEachMidiOut(const PluginInstance& p,
                    void (*fn)(void* user, unsigned sampleOffset, const unsigned char* bytes, unsigned size),
                    void* user) {
    const NoteEvent* events = p.context.outEvents;
    const unsigned eventCount = events ? p.context.numOutEvents : 0;
    const MidiBuffer* midi = p.midiOut.get();
    const unsigned messageCount = midi ? midi->count : 0;
    unsigned e = 0, m = 0;
    while (e < eventCount || m < messageCount) {
        if (e < eventCount &&
            (m >= messageCount || midi->messages[m].sampleOffset >= events[e].sampleOffset)) {
            unsigned char bytes[3];
            const unsigned length = noteEventToMidiMessage(events[e], bytes);
            // Events with no MIDI form are skipped. The bytes live on the stack, so the callback
            // must copy them if it needs them later.
            if (length > 0) fn(user, events[e].sampleOffset, bytes, length);
            ++e;
        } else {
            const MidiMessage& msg = midi->messages[m++];
            fn(user, msg.sampleOffset, msg.data, msg.size);
        }
    }
}

} // namespace zra
