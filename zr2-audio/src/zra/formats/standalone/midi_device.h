#pragma once

#include "zra/core/midi_byte_ring.h"
#include "zra/formats/standalone/held_midi_notes.h"
#include "zra/formats/standalone/midi_message_sink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zra {
struct MidiBuffer;
class PluginInstance;
} // namespace zra

namespace zr {

class JackCycleHost;
class MidiDevice;

// A connection of one of the driver's ports: that port's own short name
// ("midi_in") and the full name of the port at the other end.
struct MidiLink {
    std::string port, peer;
};

// The system side of the MIDI device. On JACK both directions run in a
// process callback, the audio client's or the driver's own: it queues
// incoming messages with their frame offsets and plays the output ring, so
// no sender thread is needed.
class MidiDriver {
public:
    virtual ~MidiDriver() = default;
    virtual bool openInput(const char* name, MidiDevice* device) = 0;
    virtual bool openOutput(const char* name, MidiDevice* device) = 0;
    virtual void close() = 0;
    // True once the system side went away (the JACK server stopped); the
    // device must be opened again.
    virtual bool hasFailed() const = 0;
    // The connections of the driver's ports now.
    virtual std::vector<MidiLink> links() { return {}; }
    // Joins the driver's ports to these peers and to no others.
    virtual void setLinks(const std::vector<MidiLink>& links) { (void)links; }
};

// The JACK MIDI driver (ports "midi_in" and "midi_out"): on the client of
// `host` when given, else of a client named at the open; owned by the
// caller.
MidiDriver* createMidiDriver(JackCycleHost* host = nullptr);

// MIDI in and out of the standalone program. Input is queued by the driver's
// thread and moved into the instance's MIDI buffer by the audio callback;
// the instance's output is queued by the audio callback for the driver.
// Given the audio's JACK client (setCycleHost), the driver's ports are that
// client's and its thread is the audio callback's: a block then takes the
// notes of its own period. Otherwise a block takes what came since the last
// one, which may be two periods of another client's.
// One thread at a time opens, reopens and closes it (each may wait on the
// sound system); the queries may come from any thread meanwhile.
// Input that no block takes may hold the note-off of a sounding note: input
// a period old that a shared client's cycles had no block for is dropped (a
// stream that starts plays nothing of the time before it), and so is a
// message that finds the queue full. Either way the next blocks end the
// held notes the player has let go meanwhile, so no key hangs.
class MidiDevice final : public MidiMessageSink {
public:
    MidiDevice();
    ~MidiDevice();
    MidiDevice(const MidiDevice&) = delete;
    MidiDevice& operator=(const MidiDevice&) = delete;

    // True when either side opened. `driver` replaces the platform driver
    // (tests); it is owned from here on, even on failure.
    bool open(const char* name, bool wantInput, bool wantOutput, MidiDriver* driver = nullptr);
    void close();
    // The audio client that the drivers made from now on put their ports
    // on (null: a client of their own); it must outlive the device's driver.
    void setCycleHost(JackCycleHost* host) { cycleHost = host; }
    bool isInputOpen() const { return inputOpen.load(std::memory_order_acquire); }
    bool isOutputOpen() const { return outputOpen.load(std::memory_order_acquire); }
    // The owner reopens a failed device (at most as often as it retries audio).
    bool hasFailed() const;
    // True when the last open asked for a side and the device is failed or
    // has nothing open (no server then); false after close().
    bool needsReopen() const;
    // Opens again with the last open's name and wishes; queued messages stay.
    bool reopen(MidiDriver* driver = nullptr);
    // Opens again as reopen does, the new ports joined as the old ones were:
    // for a driver whose client the server no longer runs. The notes the old
    // client started are ended, since their note-offs went with it.
    bool restart(MidiDriver* driver = nullptr);
    // Lets go of a failed system side at once, keeping the wishes: JACK must
    // see a dead server's client closed before this process opens one on
    // the next server.
    void releaseIfFailed();

    // Audio thread. The offsets never go back within the block, so a host
    // that orders the block by offset keeps what came in order: a note-off
    // that came after its note-on, in a later period, stays after it.
    uint32_t pollInput(zra::MidiBuffer& buffer);
    void sendOutput(const zra::PluginInstance& instance);

    // The driver's thread: queues one complete message of the input.
    void put(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length) override;
    // Queues one message with sample offset 0 (a direct entry point).
    void onIncoming(const uint8_t* bytes, uint32_t length);

    // The driver's thread counts each cycle it runs, before it reads the
    // input; any thread reads them.
    void countInputCycle();
    uint32_t inputCycles() const { return inputCycleCount.load(std::memory_order_relaxed); }
    // The process thread of a client shared with the stream, once the
    // stream's block has had its turn: after two cycles in a row without a
    // block, no stream runs to play the input, which is dropped. A block
    // skipped now and then (its callback busy) leaves it for the next.
    void inputCycleEnds();

    zra::MidiByteRing& outputRing() { return *output; }

private:
    bool openDriver(MidiDriver* given);
    void closeDriver();
    void noteLostInput();

    std::unique_ptr<zra::MidiByteRing> input;
    std::unique_ptr<zra::MidiByteRing> output;
    // Swapped under the lock, opened and closed outside it.
    std::unique_ptr<MidiDriver> driver;
    mutable std::mutex driverMutex;
    std::atomic<bool> inputOpen{false};
    std::atomic<bool> outputOpen{false}; // read by the audio thread
    std::atomic<uint32_t> inputCycleCount{0};
    MidiKeysDown playerKeys; // the driver's thread
    // Blocks polled, and how many when the driver's cycle and the one
    // before it began.
    std::atomic<uint32_t> polls{0};
    std::atomic<uint32_t> pollsAtCycle{0};
    std::atomic<uint32_t> pollsAtCycleBefore{0};
    std::atomic<bool> inputUnheard{false}; // set when input was dropped
    // Audio thread: the notes let go while input was lost are still to be
    // ended, at the next block's start for input no block took, and for a
    // full queue once the blocks have taken what it held (up to
    // `lostBefore`) when the loss was seen.
    bool endAtStart = false;
    bool endAfterQueued = false;
    uint64_t lostBefore = 0;
    uint64_t droppedSeen = 0;
    // Set by restart(); the audio thread then ends the held notes.
    std::atomic<bool> endHeldNotes{false};
    HeldMidiNotes held;   // audio thread
    bool ending = false;  // audio thread: notes left to end
    std::string lastName;
    JackCycleHost* cycleHost = nullptr;
    bool wantedInput = false;
    bool wantedOutput = false;
};

// Writes one record into `ring` (the callback handed to zra::forEachMidiOut).
void enqueueOut(void* ring, unsigned sampleOffset, const unsigned char* bytes, unsigned length);

} // namespace zr
