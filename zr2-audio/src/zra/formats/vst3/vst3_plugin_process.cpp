// The audio-thread side of the VST 3 plug-in object: nothing here allocates,
// locks or waits.

#include "zra/core/midi_conversion.h"
#include "zra/core/param_loader.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstring>

namespace zra {

using namespace vst3;

namespace {

// Host offsets are signed, and a negative one would become a huge position when cast. It is moved
// to the start of the block, so -5 gives 0; there is no upper limit here.
uint32_t offsetOf(int32_t sampleOffset) {
    return sampleOffset > 0 ? static_cast<uint32_t>(sampleOffset) : 0;
}

// Masks number to 7 bits and channel to 4, so every event stays in MIDI range whatever the host
// sent: channel 17 becomes 1. The value is passed on as it is.
NoteEvent makeEvent(uint32_t offset, uint8_t kind, int number, int channel, float value) {
    NoteEvent e;
    e.sampleOffset = offset;
    e.kind = kind;
    e.number = static_cast<uint8_t>(number & 0x7F);
    e.channel = static_cast<uint8_t>(channel & 0x0F);
    e.value = value;
    return e;
}

} // namespace

// Uses only the last point of each queue, so a ramp with points at 0, 64 and 128 counts as one
// change at 128. Controllers become events, the program id loads a preset and other ids set
// parameters directly. Returns how many events were written, counted from index 0.
unsigned Vst3Plugin::takeParameterChanges(IParameterChanges& changes, IParameterChanges* out) {
    unsigned count = 0;
    const int32_t queues = changes.getParameterCount();
    for (int32_t q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes.getParameterData(q);
        if (!queue) continue;
        const int32_t points = queue->getPointCount();
        int32_t offset = 0;
        ParamValue v = 0.0;
        // The test for an empty queue must come first, or getPoint would be asked for point -1.
        if (points <= 0 || queue->getPoint(points - 1, offset, v) != result::kOk) continue;
        const ParamID id = queue->getParameterId();
        if (id >= kControllerBase && id < kControllerBase + kNumControllers) {
            const unsigned n = id - kControllerBase;
            // Stored before the check for a full list, so the latest value is kept even when its
            // event is dropped. Relaxed order is enough because each value stands alone.
            controllerValues[n].store(static_cast<float>(v), std::memory_order_relaxed);
            if (count >= kMaxEvents) continue;
            const uint32_t at = offsetOf(offset);
            // Index 128 is channel pressure and 129 pitch bend. Bend is spread from 0..1 to -1..1,
            // so a host value of 0.5 becomes 0, the centre; the others keep their 0..1 range.
            if (n == 128)
                events[count++] = makeEvent(at, NoteEvent::ChannelPressure, 0, 0, static_cast<float>(v));
            else if (n == 129)
                events[count++] =
                    makeEvent(at, NoteEvent::PitchBend, 0, 0, static_cast<float>(2.0 * v - 1.0));
            else
                events[count++] =
                    makeEvent(at, NoteEvent::ControlChange, static_cast<int>(n), 0, static_cast<float>(v));
        } else if (isProgramId(id)) {
            const unsigned p = programFromNormalized(v);
            // A host may repeat the program it has already set. Loading only on a change keeps
            // such a repeat from starting the load again.
            if (instance.presetRow != static_cast<int>(p))
                instance.loadPresetFromHost(static_cast<unsigned short>(p));
        } else {
            const int index = paramIndexFromId(id);
            // The order of the tests matters: the parameter is set for any valid index, and only
            // then does its result, together with a non-null out, decide whether dependent values
            // are published.
            if (index >= 0 &&
                instance.setParamNormalizedFromHost(static_cast<unsigned>(index), static_cast<float>(v)) &&
                out)
                publishLoadedParams(*out, offset);
        }
    }
    return count;
}

// A loader moved other parameters: tell the host their new values.
void Vst3Plugin::publishLoadedParams(IParameterChanges& out, int32_t offset) {
    const ParamLoader* loader = desc().paramLoader;
    // A plug-in without a loader parameter, or with an empty target list, has nothing to report.
    if (!loader || loader->count == 0 || !loader->targets) return;
    for (uint32_t k = 0; k < loader->count; ++k) {
        const uint32_t index = loader->targets[k];
        // Targets outside the parameter table are skipped, since the index is used on the table
        // just below.
        if (index >= desc().numParams) continue;
        int32_t slot = 0;
        // The host may refuse a queue by returning null, and then that one value goes unreported.
        // The id comes from the table because hosts address parameters by id, not by index.
        IParamValueQueue* queue = out.addParameterData(desc().params[index].id, slot);
        if (queue) queue->addPoint(offset, instance.params.normalizedValue(index), slot);
    }
}

// Copies one SysEx message into the block's MIDI buffer and completes its frame. Data of another
// type, a null pointer and an empty message are ignored, which also makes the reads of the first
// and last byte valid.
void Vst3Plugin::takeSysEx(const Event& e) {
    if (e.data.type != DataEvent::kMidiSysEx || !e.data.bytes || e.data.size == 0) return;
    const uint8_t* b = e.data.bytes;
    const uint32_t n = e.data.size;
    // Some hosts leave out the start or end byte, so each is added only when missing: 01 02 is
    // stored as F0 01 02 F7, four bytes, while a message already framed keeps its size.
    const bool head = b[0] != 0xF0;
    const bool tail = b[n - 1] != 0xF7;
    // Summed in 64 bits, because a size near the top of 32 bits would wrap and pass the check for
    // room.
    const uint64_t length = uint64_t{n} + head + tail;
    // Compares with the room left instead of adding to bytesUsed. That is valid as long as
    // bytesUsed never passes kMaxBytes, which this very check ensures. A message that does not fit
    // is dropped whole and counted, never cut short.
    if (midi->count >= MidiBuffer::kMaxMessages || length > MidiBuffer::kMaxBytes - midi->bytesUsed) {
        ++midi->dropped;
        return;
    }
    uint8_t* dst = midi->bytes + midi->bytesUsed;
    uint32_t k = 0;
    if (head) dst[k++] = 0xF0;
    std::memcpy(dst + k, b, n);
    k += n;
    if (tail) dst[k++] = 0xF7;
    // The message refers to the copy, not to the host's memory, and k now includes the added frame
    // bytes. Moving bytesUsed by k makes the next message start right behind this one.
    midi->messages[midi->count++] = MidiMessage{offsetOf(e.sampleOffset), k, dst};
    midi->bytesUsed += k;
}

void Vst3Plugin::takeNoteOn(const Event& e, unsigned& count) {
    const NoteOnEvent& on = e.noteOn;
    const uint32_t at = offsetOf(e.sampleOffset);
    // Uses the slot that takeEvents has checked. The tuning event below needs a second one and so
    // checks for itself.
    events[count++] = makeEvent(at, NoteEvent::NoteOn, on.pitch, on.channel, on.velocity);
    if (!hasNoteExpression()) return;
    // Recorded at once, so that a per-note change later in the same list can already find the
    // note.
    noteIds.add(on.noteId, static_cast<uint8_t>(on.pitch), static_cast<uint8_t>(on.channel));
    // The start tuning arrives in cents; the instance counts semitones.
    if (on.tuning != 0.0f && count < kMaxEvents)
        events[count++] = makeEvent(at, NoteEvent::NotePitch, on.pitch, on.channel, on.tuning * 0.01f);
}

// A per-note change for a note the host started by id, at that note's pitch.
void Vst3Plugin::takeNoteExpression(const Event& e, unsigned& count) {
    if (!hasNoteExpression()) return;
    const NoteExpressionValueEvent& x = e.noteExpressionValue;
    // An id that is not on record has no pitch or channel to address, so its change is dropped.
    const vst3ne::NoteIds::Slot* note = noteIds.find(x.noteId);
    if (!note) return;
    uint8_t kind = 0;
    double value = x.value;
    // The host sends each of these as 0..1, and every type is converted to the range the instance
    // uses.
    switch (x.typeId) {
    case noteexpr::kVolume:
        kind = NoteEvent::NoteVolume;
        // The VST 3 volume scale reaches four times full level, so 0.25 becomes a gain of 1 and
        // 1.0 a gain of 4.
        value = 4.0 * x.value;
        break;
    case noteexpr::kPan:
        kind = NoteEvent::NotePan;
        // Centre is 0.5 for the host and 0 here; 0 becomes -1 and 1 stays 1.
        value = 2.0 * x.value - 1.0;
        break;
    case noteexpr::kTuning:
        kind = NoteEvent::NotePitch;
        // The range is 120 semitones either way around 0.5: 0.55 gives 0.05 * 240 = 12, one octave
        // up.
        value = (x.value - 0.5) * 240.0;
        break;
    case noteexpr::kBrightness:
        // Brightness keeps its 0..1 value, which was set before the switch.
        kind = NoteEvent::NoteTimbre;
        break;
    default:
        // Returns before an event is written, so an unsupported type takes no slot.
        return;
    }
    events[count++] =
        makeEvent(offsetOf(e.sampleOffset), kind, note->pitch, note->channel, static_cast<float>(value));
}

// Adds the host's events to those already in the list. An event that cannot be read is skipped and
// the rest are still taken.
void Vst3Plugin::takeEvents(IEventList& list, unsigned& count) {
    const int32_t total = list.getEventCount();
    for (int32_t i = 0; i < total; ++i) {
        Event e;
        // Clears the whole event, payload included, so a field the host leaves unset reads as
        // zero.
        std::memset(&e, 0, sizeof(e));
        if (list.getEvent(i, e) != result::kOk) continue;
        // Handled before the check for a full list, because SysEx goes to the MIDI buffer and
        // needs no slot in events.
        if (e.type == Event::kDataEvent) {
            takeSysEx(e);
            continue;
        }
        // Ensures one free slot for every case below. The loop goes on rather than stopping, so
        // that SysEx later in the list still arrives.
        if (count >= kMaxEvents) continue;
        const uint32_t at = offsetOf(e.sampleOffset);
        switch (e.type) {
        case Event::kNoteOnEvent:
            takeNoteOn(e, count);
            break;
        case Event::kNoteOffEvent:
            events[count++] =
                makeEvent(at, NoteEvent::NoteOff, e.noteOff.pitch, e.noteOff.channel, e.noteOff.velocity);
            if (hasNoteExpression())
                noteIds.noteOff(e.noteOff.noteId, static_cast<uint8_t>(e.noteOff.pitch),
                                static_cast<uint8_t>(e.noteOff.channel));
            break;
        case Event::kPolyPressureEvent:
            events[count++] = makeEvent(at, NoteEvent::PolyPressure, e.polyPressure.pitch,
                                        e.polyPressure.channel, e.polyPressure.pressure);
            break;
        case Event::kNoteExpressionValueEvent:
            takeNoteExpression(e, count);
            break;
        default:
            break;
        }
    }
}

// Starts from defaults and copies a musical field only if the host flags it as valid. A missing
// tempo, for example, leaves the default tempo in place.
void Vst3Plugin::fillTransport(const vst3::ProcessContext* c, TransportInfo& t) const {
    t = TransportInfo{};
    if (!c) return;
    t.transportValid = 1;
    t.playing = (c->state & vst3::ProcessContext::kPlaying) ? 1 : 0;
    t.recording = (c->state & vst3::ProcessContext::kRecording) ? 1 : 0;
    // Taken without a flag, as the VST 3 context always carries the project's sample position.
    t.samplePosition = c->projectTimeSamples;
    t.timeValid = 1;
    if (c->state & vst3::ProcessContext::kTempoValid) t.tempo = c->tempo;
    if (c->state & vst3::ProcessContext::kProjectTimeMusicValid) t.ppqPosition = c->projectTimeMusic;
    if (c->state & vst3::ProcessContext::kBarPositionValid) {
        t.barStartPpq = c->barPositionMusic;
        t.barValid = 1;
    }
    // Whether the loop is switched on is reported only together with valid loop points, so looping
    // is never set without a range.
    if (c->state & vst3::ProcessContext::kCycleValid) {
        t.loopStartPpq = c->cycleStartMusic;
        t.loopEndPpq = c->cycleEndMusic;
        t.loopValid = 1;
        t.looping = (c->state & vst3::ProcessContext::kCycleActive) ? 1 : 0;
    }
    // Both parts must be positive as well as flagged: a zero denominator would break later
    // divisions, and a negative value would turn huge in the unsigned cast.
    if ((c->state & vst3::ProcessContext::kTimeSigValid) && c->timeSigNumerator > 0 &&
        c->timeSigDenominator > 0) {
        t.timeSigNumerator = static_cast<uint32_t>(c->timeSigNumerator);
        t.timeSigDenominator = static_cast<uint32_t>(c->timeSigDenominator);
    }
}

namespace {

// Picks the bus's pointer table for sample type T. T must match the block's symbolicSampleSize,
// which process sees to by choosing the template from it.
template <typename T> T** channelsOf(AudioBusBuffers& bus);
template <> float** channelsOf<float>(AudioBusBuffers& bus) {
    return bus.channelBuffers32;
}
template <> double** channelsOf<double>(AudioBusBuffers& bus) {
    return bus.channelBuffers64;
}

// A bit for each of the bus's first 64 channels whose block holds only zeros.
template <typename T> uint64_t silentChannels(AudioBusBuffers& bus, int32_t frames) {
    T** ch = channelsOf<T>(bus);
    // With no buffers nothing can be said about the channels, so none is reported as silent. A
    // single null channel is treated the same way below.
    if (!ch) return 0;
    uint64_t bits = 0;
    for (int32_t c = 0; c < bus.numChannels && c < 64; ++c) {
        const T* samples = ch[c];
        if (!samples) continue;
        int32_t i = 0;
        // Stops at the first sample that is not zero, so only silent channels cost a full scan.
        // Negative zero compares equal and counts as silence.
        while (i < frames && samples[i] == T(0))
            ++i;
        if (i == frames) bits |= uint64_t{1} << c;
    }
    return bits;
}

// Clears every output channel for which the host gave a buffer. Null tables and null channels are
// passed over.
template <typename T> void silenceOutputs(ProcessData& data) {
    if (!data.outputs) return;
    for (int32_t b = 0; b < data.numOutputs; ++b) {
        T** ch = channelsOf<T>(data.outputs[b]);
        if (!ch) continue;
        for (int32_t c = 0; c < data.outputs[b].numChannels; ++c)
            if (ch[c]) std::memset(ch[c], 0, sizeof(T) * static_cast<size_t>(data.numSamples));
    }
}

} // namespace

// Runs the instance on the host's buffers and returns true only if it did so. The side-chain and
// the auxiliary inputs are handed over first, because the final process call takes only the main
// channels.
template <typename T>
bool Vst3Plugin::processAudio(ProcessData& data, const TransportInfo& transport, unsigned count) {
    const PluginDescriptor& d = *instance.descriptor;
    // A block longer than the one prepared for would overrun buffers sized for maxBlockFrames, so
    // the outputs are silenced instead. The cast is sound because process has already turned away
    // counts of zero and below.
    if (!instance.prepared || static_cast<uint32_t>(data.numSamples) > instance.setup.maxBlockFrames) {
        silenceOutputs<T>(data);
        return false;
    }
    const unsigned frames = static_cast<unsigned>(data.numSamples);
    const unsigned ins = instance.setup.mainInputs;
    const unsigned outs = instance.setup.mainOutputs;
    // Room for the main channels plus 64 stereo auxiliary buses, 128 channels more than the main
    // row.
    constexpr unsigned kMaxChannels = vst3layout::kMaxRow + 2 * 64;
    const T* inList[vst3layout::kMaxRow] = {};
    T* outList[kMaxChannels] = {};
    if (ins > 0) {
        // The map can name any channel of the main bus, so the bus must have at least as many
        // channels as the layout before its table is read.
        if (!data.inputs || data.numInputs < 1 || data.inputs[0].numChannels < static_cast<int32_t>(ins))
            return false;
        T** ch = channelsOf<T>(data.inputs[0]);
        if (!ch) return false;
        for (unsigned i = 0; i < ins && i < vst3layout::kMaxRow; ++i)
            inList[i] = ch[inputMap[i]];
    }
    unsigned outCount = 0;
    if (outs > 0) {
        if (!data.outputs || data.numOutputs < 1 || data.outputs[0].numChannels < static_cast<int32_t>(outs))
            return false;
        T** ch = channelsOf<T>(data.outputs[0]);
        if (!ch) return false;
        for (unsigned i = 0; i < outs && i < vst3layout::kMaxRow; ++i)
            outList[outCount++] = ch[outputMap[i]];
        // Every auxiliary bus takes two entries, connected or not, so the positions stay fixed:
        // after two main outputs, bus j starts at entry 2 + 2 * j. The bound keeps a pair from
        // being half written at the end of the list.
        for (unsigned j = 0; j < d.auxOutputBuses && outCount + 2 <= kMaxChannels; ++j) {
            // The host's output bus 0 is the main one, so auxiliary output 0 is bus 1.
            const int32_t bus = static_cast<int32_t>(j) + 1;
            T** aux = bus < data.numOutputs && data.outputs[bus].numChannels >= 2
                          ? channelsOf<T>(data.outputs[bus])
                          : nullptr;
            if (aux && aux[0] && aux[1]) {
                outList[outCount++] = aux[0];
                outList[outCount++] = aux[1];
            } else {
                // All unconnected buses share this one pair, which works because nobody reads it.
                // The right channel starts frames samples in, at spare + 256 for a block of 256.
                T* spare = reinterpret_cast<T*>(auxSpare.get());
                outList[outCount++] = spare;
                outList[outCount++] = spare + frames;
            }
        }
    }
    if (d.sidechainChannels > 0) {
        const int32_t bus = sidechainBusIndex();
        // Inactive, absent or too narrow a bus gives null. The call below is made all the same, so
        // the instance does not go on using the pointers of an earlier block.
        T** ch = sidechainActive && data.inputs && bus < data.numInputs &&
                         data.inputs[bus].numChannels >= static_cast<int32_t>(d.sidechainChannels)
                     ? channelsOf<T>(data.inputs[bus])
                     : nullptr;
        // The choice has to be made at compile time, since ch is float** or double** and the other
        // call would not compile.
        if constexpr (sizeof(T) == 4)
            instance.processSidechain(ch, d.sidechainChannels);
        else
            instance.processSidechain64(ch, d.sidechainChannels);
    }
    // Read once, so all auxiliary buses of this block follow the same state even if the main
    // thread changes a bit meanwhile.
    const uint32_t mask = auxInputsActive.load(std::memory_order_relaxed);
    for (unsigned k = 0; k < d.auxInputBuses; ++k) {
        const int32_t bus = firstAuxInputBus() + static_cast<int32_t>(k);
        // A bus counts only with its bit set, its buffers present and at least two channels;
        // otherwise null is passed for index k.
        T** ch = (mask & (1u << k)) && data.inputs && bus < data.numInputs && data.inputs[bus].numChannels > 1
                     ? channelsOf<T>(data.inputs[bus])
                     : nullptr;
        if constexpr (sizeof(T) == 4)
            instance.processAuxInput(static_cast<unsigned short>(k), ch);
        else
            instance.processAuxInput64(static_cast<unsigned short>(k), ch);
    }
    // A side without channels is passed as null, not as a list of null pointers. Both lists hold
    // the host's own pointers, so the instance reads and writes the host's memory directly.
    if constexpr (sizeof(T) == 4)
        instance.process(ins ? inList : nullptr, outs ? outList : nullptr, frames, transport, events, count,
                         midi->messages, midi->count);
    else
        instance.process64(ins ? inList : nullptr, outs ? outList : nullptr, frames, transport, events, count,
                           midi->messages, midi->count);
    return true;
}

namespace {

// Values must already be 0 to 127, as they are narrowed to signed bytes here. Only pitch bend
// needs value2, for its upper seven bits; the others send 0.
void addControllerEvent(IEventList& out, uint32_t offset, uint8_t controller, int channel, int value,
                        int value2) {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = static_cast<int32_t>(offset);
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = controller;
    e.midiCCOut.channel = static_cast<int8_t>(channel & 0x0F);
    e.midiCCOut.value = static_cast<int8_t>(value);
    e.midiCCOut.value2 = static_cast<int8_t>(value2);
    out.addEvent(e);
}

// Rounds to the nearest step and then clamps: 0.5 gives 63.5 + 0.5 = 64, and 1.2 gives 152, which
// becomes 127.
int toSeven(float v) {
    const int x = static_cast<int>(v * 127.0f + 0.5f);
    return x < 0 ? 0 : x > 127 ? 127 : x;
}

// Notes go out with id -1, the VST 3 mark for no id, so the host has to match a note-off to its
// note-on by pitch and channel.
void sendNote(IEventList& out, const NoteEvent& n) {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = static_cast<int32_t>(n.sampleOffset);
    switch (n.kind) {
    case NoteEvent::NoteOn:
        e.type = Event::kNoteOnEvent;
        e.noteOn = NoteOnEvent{n.channel, n.number, 0.0f, n.value, 0, -1};
        out.addEvent(e);
        return;
    case NoteEvent::NoteOff:
        e.type = Event::kNoteOffEvent;
        e.noteOff = NoteOffEvent{n.channel, n.number, n.value, -1, 0.0f};
        out.addEvent(e);
        return;
    case NoteEvent::PolyPressure:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = PolyPressureEvent{n.channel, n.number, n.value, -1};
        out.addEvent(e);
        return;
    case NoteEvent::ControlChange:
        addControllerEvent(out, n.sampleOffset, n.number, n.channel, toSeven(n.value), 0);
        return;
    case NoteEvent::ChannelPressure:
        addControllerEvent(out, n.sampleOffset, cc::kAfterTouch, n.channel, toSeven(n.value), 0);
        return;
    case NoteEvent::ProgramChange:
        addControllerEvent(out, n.sampleOffset, cc::kProgramChange, n.channel, n.number & 0x7F, 0);
        return;
    // Every remaining kind is sent as pitch bend. The -1..1 value becomes 14 bits, low seven
    // first: 0 gives 8192, sent as 0 and 64, and 1 gives 16383, sent as 127 and 127.
    default: {
        int w = static_cast<int>((n.value * 0.5f + 0.5f) * 16383.0f + 0.5f);
        w = w < 0 ? 0 : w > 16383 ? 16383 : w;
        addControllerEvent(out, n.sampleOffset, cc::kPitchBend, n.channel, w & 0x7F, (w >> 7) & 0x7F);
        return;
    }
    }
}

void sendMessage(IEventList& out, const MidiMessage& m) {
    if (m.size == 0 || !m.data) return;
    // SysEx is passed by pointer without a copy, so the instance's bytes must stay unchanged while
    // the host may still read the event.
    if (m.data[0] == 0xF0) {
        Event e;
        std::memset(&e, 0, sizeof(e));
        e.sampleOffset = static_cast<int32_t>(m.sampleOffset);
        e.type = Event::kDataEvent;
        e.data = DataEvent{m.size, DataEvent::kMidiSysEx, m.data};
        out.addEvent(e);
        return;
    }
    // A program change is built straight from its bytes: C3 05 is program 5 on channel 3. The size
    // test ensures that the second byte exists.
    if (m.size > 1 && (m.data[0] & 0xF0) == 0xC0) {
        addControllerEvent(out, m.sampleOffset, cc::kProgramChange, m.data[0] & 0x0F, m.data[1] & 0x7F, 0);
        return;
    }
    NoteEvent n;
    // A message with no matching note event is left out. The offset is set afterwards, because the
    // conversion is given only the bytes.
    if (!midiMessageToNoteEvent(m.data, m.size, n)) return;
    n.sampleOffset = m.sampleOffset;
    sendNote(out, n);
}

} // namespace

// Merges the instance's note events and its raw MIDI into one stream. The result is in time order
// only if each list already is, since just the two front entries are compared.
void Vst3Plugin::sendEventsOut(IEventList& out) {
    const NoteEvent* notes = instance.context.outEvents;
    const unsigned noteCount = notes ? instance.context.numOutEvents : 0;
    const MidiBuffer* raw = instance.midiOut.get();
    const unsigned rawCount = raw ? raw->count : 0;
    unsigned a = 0;
    unsigned b = 0;
    while (a < noteCount || b < rawCount) {
        // Testing b first keeps messages[b] from being read past its end. On equal offsets the
        // note goes first: notes at 10 and 30 with raw messages at 10 and 20 come out as note 10,
        // raw 10, raw 20, note 30.
        if (b >= rawCount || (a < noteCount && notes[a].sampleOffset <= raw->messages[b].sampleOffset))
            sendNote(out, notes[a++]);
        else
            sendMessage(out, raw->messages[b++]);
    }
}

void Vst3Plugin::setSilenceFlags(ProcessData& data, bool processed) const {
    // A processor that says its block is silent is taken at its word;
    // otherwise every channel left all zeros is flagged, so that the host
    // can skip it.
    const bool said = processed && (instance.lastOutputSilent & 1) != 0;
    const bool wide = data.symbolicSampleSize == kSample64;
    // Relies on the caller having checked data.outputs for null.
    for (int32_t b = 0; b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        const int32_t n = bus.numChannels;
        // Sets one bit per channel, so two channels give (1 << 2) - 1 = 3. From 64 channels up all
        // bits are set directly, because shifting a 64-bit value by 64 is undefined.
        if (said)
            bus.silenceFlags = n <= 0 ? 0 : n > 63 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
        else
            bus.silenceFlags = wide ? silentChannels<double>(bus, data.numSamples)
                                    : silentChannels<float>(bus, data.numSamples);
    }
}

// The order is fixed: parameters fill the list from the start, events are added behind them, and
// only then does the audio run. Whatever happens to the audio, the host is told kOk.
tresult Vst3Plugin::process(ProcessData& data) {
    if (!initialised) return result::kOk;
    unsigned count = data.inputParameterChanges
                         ? takeParameterChanges(*data.inputParameterChanges, data.outputParameterChanges)
                         : 0;
    // Must come before takeEvents, which appends SysEx to what the buffer holds; otherwise
    // messages from the last block would be played again.
    midi->clear();
    if (data.inputEvents) takeEvents(*data.inputEvents, count);
    // Hosts may call with no samples just to deliver parameter changes. Those have been applied by
    // now, so the return has to stay below them.
    if (data.numSamples <= 0) return result::kOk;
    TransportInfo transport;
    fillTransport(data.processContext, transport);
    const bool done = data.symbolicSampleSize == kSample64 ? processAudio<double>(data, transport, count)
                                                           : processAudio<float>(data, transport, count);
    // Skipped if the instance did not run, since its output lists would then not belong to this
    // block.
    if (done && data.outputEvents && desc().emitsNoteEvents) sendEventsOut(*data.outputEvents);
    // Comes last because it scans the finished output. It also runs after a failed block, where it
    // goes by the samples alone.
    if (data.outputs) setSilenceFlags(data, done);
    return result::kOk;
}

} // namespace zra
