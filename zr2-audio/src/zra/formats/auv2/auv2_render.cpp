/*
 * Runs the audio unit's render call from argument checks to finished buffers. render wraps
 * renderBody in the notify callbacks; renderBody chooses where output goes and calls processBlock,
 * which pulls the inputs, reads the host transport, drains queued MIDI, runs the instance and then
 * sends MIDI out. With auxiliary outputs, one pass fills outScratch for all buses, and later calls
 * for the same sample time copy from there. The MIDI entry points only write to midiRing, so their
 * events wait for the next processing pass.
 */
#include "zra/formats/auv2/auv2_plugin.h"

#include "zra/core/midi_conversion.h"
#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_midi_packets.h"

#include <algorithm>
#include <cstring>

namespace zra {

using namespace au;

namespace {

// Append position while a packet list is being filled; any stays false until a packet has really
// been added, so that an empty list is not sent.
struct PacketCursor {
    MidiPacketList* list;
    MidiPacket* current;
    bool any;
};

void addPacket(void* context, unsigned sampleOffset, const unsigned char* bytes, unsigned length) {
    auto* c = static_cast<PacketCursor*>(context);
    // midiPacketListInit supplies the first position; when that is null, all messages are dropped.
    if (!c->current) return;
    MidiPacket* next =
        midiPacketListAdd(c->list, Auv2Plugin::kMidiOutBytes, c->current, sampleOffset, length, bytes);
    if (!next) return; // a full list: later, shorter messages may still fit
    c->current = next;
    c->any = true;
}

bool sampleTimeValid(const AudioTimeStamp* t) {
    return t && (t->flags & kTimeStampSampleTimeValid);
}

} // namespace

// Notifies run before and after the body, and the later ones also run when the body fails. Nothing
// returns between setting and clearing rendering; an early exit there would make every later call
// fail with kCannotDoInCurrentContext.
OSStatus Auv2Plugin::render(uint32_t* flags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                            AudioBufferList* buffers) {
    if (!initialized) return err::kUninitialized;
    if (frames > maxFramesPerSlice) return err::kTooManyFramesToProcess;
    // Bus 0 is the main output and auxiliary buses count from 1, so a bus equal to auxOutputBuses
    // is still valid.
    if (bus > desc().auxOutputBuses) return err::kInvalidElement;
    const uint32_t needed = bus > 0 ? 2u : outChannels;
    if (!timeStamp || !buffers || buffers->numberBuffers < needed) return err::kParam;
    // Catches a callback that renders this same unit again from inside its own render, which would
    // overwrite the shared scratch and input buffers.
    if (rendering) return err::kCannotDoInCurrentContext;
    rendering = true;
    const uint32_t callerFlags = flags ? *flags : 0;
    for (uint32_t i = 0; i < renderNotifyCount; ++i) {
        // Each callback gets its own copy of the flags, so what one writes reaches neither the
        // next callback nor the body.
        uint32_t f = callerFlags | kRenderPreRender;
        renderNotifies[i].procedure(renderNotifies[i].refCon, &f, timeStamp, bus, frames, buffers);
    }
    const OSStatus status = renderBody(flags, timeStamp, bus, frames, buffers);
    for (uint32_t i = 0; i < renderNotifyCount; ++i) {
        // The flags are read again here, so the callbacks see a silence flag that processBlock has
        // set.
        uint32_t f = (flags ? *flags : 0) | kRenderPostRender;
        renderNotifies[i].procedure(renderNotifies[i].refCon, &f, timeStamp, bus, frames, buffers);
    }
    rendering = false;
    return status;
}

// Without auxiliary outputs the instance writes straight into the host's buffers. With them it
// renders all buses into outScratch, and each call hands over the part for its bus.
OSStatus Auv2Plugin::renderBody(uint32_t* flags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                                AudioBufferList* buffers) {
    const unsigned aux = desc().auxOutputBuses;
    float* outputs[16 + 2 * 16] = {};
    if (aux == 0) {
        for (unsigned i = 0; i < outChannels; ++i) {
            AudioBuffer& b = buffers->buffers[i];
            // The host may leave a data pointer null to get memory from the unit. Each channel
            // owns maxFramesPerSlice floats: with 512, channel 1 starts at float 512. This must
            // come before the mapping below reads the pointers.
            if (!b.data) b.data = outScratch.get() + size_t(i) * maxFramesPerSlice;
            b.dataByteSize = frames * 4;
        }
        // The map goes from instance channel to host buffer: with the map {1, 0}, instance channel
        // 0 writes to host buffer 1.
        for (unsigned c = 0; c < outChannels && c < 16; ++c)
            outputs[c] = static_cast<float*>(buffers->buffers[outChannelMap[c]].data);
        return processBlock(flags, timeStamp, frames, outputs);
    }
    const bool valid = sampleTimeValid(timeStamp);
    // Bus 0 at sample time 1024 runs a pass, and bus 1 at 1024 then reuses it. Processing again
    // would advance the instance twice for one slice. Without a valid sample time, bus 0 starts a
    // new pass and the other buses share the last one.
    const bool cached =
        outputCached && ((valid && timeStamp->sampleTime == cachedSampleTime) || (!valid && bus != 0));
    if (!cached) {
        for (unsigned k = 0; k < outChannels + 2u * aux && k < 48; ++k)
            outputs[k] = outScratch.get() + size_t(k) * maxFramesPerSlice;
        const OSStatus status = processBlock(flags, timeStamp, frames, outputs);
        if (status != err::kOk) return status;
        // Reached only after success. processBlock reports errors only before the instance runs,
        // so a failed pass leaves the earlier cache and its time matching.
        cachedSampleTime = timeStamp->sampleTime;
        outputCached = true;
    }
    auto feed = [&](AudioBuffer& b, unsigned channel) {
        float* source = outScratch.get() + size_t(channel) * maxFramesPerSlice;
        // A null pointer is aimed at the scratch without copying. A host may also pass back the
        // scratch pointer it got before, and then the copy is skipped because memcpy must not work
        // on overlapping memory.
        if (!b.data)
            b.data = source;
        else if (b.data != source)
            std::memcpy(b.data, source, frames * 4);
        b.dataByteSize = frames * 4;
    };
    if (bus == 0) {
        for (unsigned i = 0; i < outChannels; ++i) {
            // Inverts the channel map, since the scratch is in instance order: with {1, 0}, host
            // buffer 0 is fed from instance channel 1. A buffer that the map does not name keeps
            // its own index.
            unsigned channel = i;
            for (unsigned c = 0; c < outChannels && c < 16; ++c)
                if (outChannelMap[c] == i) channel = c;
            feed(buffers->buffers[i], channel);
        }
    } else {
        // Auxiliary pairs follow the main channels in the scratch: with two main channels, bus 2
        // reads channels 4 and 5.
        feed(buffers->buffers[0], outChannels + 2 * (bus - 1));
        feed(buffers->buffers[1], outChannels + 2 * (bus - 1) + 1);
    }
    return err::kOk;
}

// Fills one input element from its callback or, failing that, its connected unit. The source may
// swap the data pointers in the list, so callers read them from the list afterwards and not from
// buffer.
OSStatus Auv2Plugin::pullInput(Element element, BufferList& list, float* buffer, unsigned channels,
                               const AudioTimeStamp* timeStamp, uint32_t frames, bool& silent) {
    AudioBufferList* l = list.list;
    l->numberBuffers = channels;
    for (unsigned k = 0; k < channels; ++k) {
        // Rebuilt for every pull, because the previous source may have changed pointers or sizes.
        // Each buffer holds one channel.
        l->buffers[k] = {1, frames * 4, buffer + size_t(k) * maxFramesPerSlice};
    }
    uint32_t actionFlags = 0;
    OSStatus status;
    if (element < kMaxInputs && inputCallbacks[element].procedure) {
        status = inputCallbacks[element].procedure(inputCallbacks[element].refCon, &actionFlags, timeStamp,
                                                   element, frames, l);
    } else if (element < kMaxInputs && connections[element].sourceAudioUnit) {
        status = call::render(connections[element].sourceAudioUnit, &actionFlags, timeStamp,
                              connections[element].sourceOutputNumber, frames, l);
    } else {
        // An unconnected element yields zeros together with kNoConnection. The main input plays on
        // with those zeros, while side-chain and auxiliary inputs count as absent.
        for (unsigned k = 0; k < channels; ++k) std::fill(buffer + size_t(k) * maxFramesPerSlice,
                                                         buffer + size_t(k) * maxFramesPerSlice + frames, 0.0f);
        status = err::kNoConnection;
    }
    silent = (actionFlags & kRenderOutputIsSilence) != 0;
    return status;
}

// Starts from defaults and lets each host callback that exists and succeeds fill in its own part,
// so a host may offer any subset of them.
void Auv2Plugin::readTransport(TransportInfo& t) const {
    t = TransportInfo{};
    const HostCallbackInfo& h = hostCallbacks;
    if (h.beatAndTempo) {
        double beat = 0.0, tempo = 0.0;
        // A tempo of zero or less discards the beat position as well.
        if (h.beatAndTempo(h.hostUserData, &beat, &tempo) == err::kOk && tempo > 0.0) {
            t.tempo = tempo;
            t.ppqPosition = beat;
            t.transportValid = 1;
        }
    }
    if (h.musicalTimeLocation) {
        uint32_t toNextBeat = 0, denominator = 4;
        float numerator = 4.0f;
        double downBeat = 0.0;
        if (h.musicalTimeLocation(h.hostUserData, &toNextBeat, &numerator, &denominator, &downBeat) == err::kOk) {
            t.timeSigNumerator = uint32_t(numerator);
            t.timeSigDenominator = denominator;
            t.barStartPpq = downBeat;
            t.barValid = 1;
        }
    }
    if (h.transportState) {
        uint8_t playing = 0, changed = 0, cycling = 0;
        double sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
        if (h.transportState(h.hostUserData, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd) ==
            err::kOk) {
            // Either this callback or the tempo one is enough to mark the transport valid.
            t.transportValid = 1;
            t.playing = playing ? 1 : 0;
            t.timeValid = 1;
            t.looping = cycling ? 1 : 0;
            t.loopStartPpq = cycleStart;
            t.loopEndPpq = cycleEnd;
            t.samplePosition = int64_t(sample);
            t.loopValid = cycling ? 1 : 0;
        }
    }
}

OSStatus Auv2Plugin::processBlock(uint32_t* flags, const AudioTimeStamp* timeStamp, uint32_t frames,
                                  float* const* outputs) {
    const float* inputs[16] = {};
    bool silent = false;
    if (inChannels > 0) {
        const OSStatus status = pullInput(0, mainInList, mainInBuffer.get(), inChannels, timeStamp, frames, silent);
        // A missing connection is not an error for the main input; any other failure ends the pass
        // before queued MIDI is drained, so those events remain for the next one.
        if (status != err::kOk && status != err::kNoConnection) return status;
        for (unsigned c = 0; c < inChannels && c < 16; ++c)
            inputs[c] = static_cast<const float*>(mainInList.list->buffers[inChannelMap[c]].data);
    }
    const bool hasMain = desc().mainInputs > 0;
    const bool hasSide = desc().sidechainChannels > 0;
    if (hasSide) {
        const unsigned n = desc().sidechainChannels;
        const OSStatus status =
            pullInput(hasMain ? 1 : 0, sidechainList, sidechainBuffer.get(), n, timeStamp, frames, silent);
        const float* side[16] = {};
        // The instance gets null in place of channels when the pull failed, found no source or was
        // flagged silent.
        const bool use = status == err::kOk && !silent;
        for (unsigned k = 0; use && k < n && k < 16; ++k)
            side[k] = static_cast<const float*>(sidechainList.list->buffers[k].data);
        instance.processSidechain(use ? side : nullptr, uint16_t(n));
    }
    for (unsigned i = 0; i < desc().auxInputBuses && i < PluginInstance::kMaxAuxIn; ++i) {
        // Elements are numbered main, side-chain, auxiliary, without gaps: auxiliary input 0 is
        // element 2 when both others exist, 1 with only one of them and 0 with neither.
        const Element e = i + (hasMain ? 1 : 0) + (hasSide ? 1 : 0);
        const OSStatus status = pullInput(e, auxInLists[i], auxInBuffers[i].get(), 2, timeStamp, frames, silent);
        const float* pair[2] = {static_cast<const float*>(auxInLists[i].list->buffers[0].data),
                                static_cast<const float*>(auxInLists[i].list->buffers[1].data)};
        instance.processAuxInput(uint16_t(i), status == err::kOk && !silent ? pair : nullptr);
    }
    TransportInfo transport;
    readTransport(transport);
    // Clearing first keeps the events of the last pass from being played again.
    midiBuffer->clear();
    midiRing->drainInto(*midiBuffer);
    instance.process(inputs, outputs, frames, transport, nullptr, 0, midiBuffer->messages, midiBuffer->count);
    processPasses += 1;
    if (flags && instance.lastOutputSilent) *flags |= kRenderOutputIsSilence;
    sendMidiOut(timeStamp);
    return err::kOk;
}

void Auv2Plugin::sendMidiOut(const AudioTimeStamp* timeStamp) {
    if (!midiOutCallback.procedure) return;
    const bool events = instance.context.outEvents && instance.context.numOutEvents > 0;
    const bool raw = instance.midiOut && instance.midiOut->count > 0;
    if (!events && !raw) return;
    auto* list = reinterpret_cast<MidiPacketList*>(midiOutPackets.get());
    PacketCursor cursor{list, midiPacketListInit(list), false};
    forEachMidiOut(instance, &addPacket, &cursor);
    // Sent with the time stamp of the render call; the packets carry sample offsets relative to
    // it.
    if (cursor.any) midiOutCallback.procedure(midiOutCallback.userData, timeStamp, 0, list);
}

void Auv2Plugin::addRenderNotify(RenderCallback procedure, void* refCon) {
    // Once kMaxRenderNotifies entries are held, further ones are dropped without a report.
    if (renderNotifyCount < kMaxRenderNotifies) renderNotifies[renderNotifyCount++] = {procedure, refCon};
}

void Auv2Plugin::removeRenderNotify(RenderCallback procedure, void* refCon) {
    for (uint32_t i = 0; i < renderNotifyCount; ++i) {
        if (renderNotifies[i].procedure != procedure || renderNotifies[i].refCon != refCon) continue;
        // The last entry fills the gap, so the call order can change: removing A from A, B, C
        // leaves C, B. A pair added twice has to be removed twice.
        renderNotifies[i] = renderNotifies[--renderNotifyCount];
        return;
    }
}

void Auv2Plugin::reset() {
    // Forces a new pass even if the next render repeats the cached sample time.
    outputCached = false;
    instance.reset();
}

// MIDI input.

void Auv2Plugin::queueMidi(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length) {
    midiRing->write(sampleOffset, bytes, length); // a full ring counts the drop
}

void Auv2Plugin::midiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t sampleOffset) {
    const unsigned n = midiMessageLength(uint8_t(status));
    // Values above 0xFF are refused because the cast would turn 0x190 into a valid looking 0x90.
    if (n == 0 || status > 0xFF) return;
    const uint8_t bytes[3] = {uint8_t(status), uint8_t(data1), uint8_t(data2)};
    queueMidi(sampleOffset, bytes, n);
}

void Auv2Plugin::sysEx(const uint8_t* bytes, uint32_t length) {
    if (!bytes || length == 0) return;
    queueMidi(0, bytes, length);
}

OSStatus Auv2Plugin::startNote(uint32_t group, uint32_t* noteIdOut, uint32_t sampleOffset,
                               const MusicDeviceNoteParams* params) {
    if (!params) return err::kParam;
    const float pitch = params->pitch;
    // Converting a float outside the int range is undefined, so such pitches, and NaN, become note
    // 0. Fractions are cut off: 60.7 plays note 60.
    const int note = pitch > -2e9f && pitch < 2e9f ? int(pitch) : 0;
    const float v = params->velocity + 0.5f;
    // Rounds to the nearest step, so 99.6 gives 100. The lower bound is 1 because a note-on with
    // velocity 0 means note-off in MIDI.
    const int velocity = v >= 127.0f ? 127 : v >= 1.0f ? int(v) : 1; // NaN gives 1
    const uint8_t bytes[3] = {uint8_t(0x90 | (group & 15)), uint8_t(note & 127), uint8_t(velocity)};
    queueMidi(sampleOffset, bytes, 3);
    // The note number serves as the id, so stopNote must be given the same group to reach the
    // right channel: group 2 and note 60 start with 0x92 and stop with 0x82.
    if (noteIdOut) *noteIdOut = uint32_t(note);
    return err::kOk;
}

void Auv2Plugin::stopNote(uint32_t group, uint32_t noteId, uint32_t sampleOffset) {
    const uint8_t bytes[3] = {uint8_t(0x80 | (group & 15)), uint8_t(noteId & 127), 0};
    queueMidi(sampleOffset, bytes, 3);
}

} // namespace zra
