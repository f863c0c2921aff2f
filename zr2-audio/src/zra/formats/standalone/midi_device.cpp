#include "zra/formats/standalone/midi_device.h"

#include "zra/core/midi_buffer.h"
#include "zra/core/plugin_instance.h"

namespace zr {

MidiDevice::MidiDevice() : input(new zra::MidiByteRing), output(new zra::MidiByteRing) {}

MidiDevice::~MidiDevice() { close(); }

bool MidiDevice::open(const char* name, bool wantInput, bool wantOutput, MidiDriver* given) {
    close();
    lastName = name && *name ? name : "MIDI";
    wantedInput = wantInput;
    wantedOutput = wantOutput;
    return openDriver(given);
}

bool MidiDevice::reopen(MidiDriver* given) {
    closeDriver();
    return openDriver(given);
}

// Only the thread that opens and closes swaps the driver, so it reads it
// here without the lock.
bool MidiDevice::restart(MidiDriver* given) {
    const std::vector<MidiLink> joined = driver ? driver->links() : std::vector<MidiLink>{};
    closeDriver();
    // Before the new client can bring a note, so that only the old one's end.
    endHeldNotes.store(true, std::memory_order_release);
    if (!openDriver(given)) return false;
    driver->setLinks(joined);
    return true;
}

void MidiDevice::releaseIfFailed() {
    if (hasFailed()) closeDriver();
}

bool MidiDevice::hasFailed() const {
    std::lock_guard lock(driverMutex);
    return driver && driver->hasFailed();
}

bool MidiDevice::needsReopen() const {
    if (!wantedInput && !wantedOutput) return false;
    return hasFailed() || (!inputOpen && !isOutputOpen());
}

bool MidiDevice::openDriver(MidiDriver* given) {
    std::unique_ptr<MidiDriver> fresh(given ? given : createMidiDriver(cycleHost));
    const bool in = wantedInput && fresh->openInput(lastName.c_str(), this);
    const bool out = wantedOutput && fresh->openOutput(lastName.c_str(), this);
    if (!in && !out) {
        fresh->close();
        return false;
    }
    {
        std::lock_guard lock(driverMutex);
        driver = std::move(fresh);
    }
    inputOpen.store(in, std::memory_order_release);
    outputOpen.store(out, std::memory_order_release);
    return true;
}

void MidiDevice::close() {
    closeDriver();
    wantedInput = wantedOutput = false;
}

void MidiDevice::closeDriver() {
    outputOpen.store(false, std::memory_order_release);
    inputOpen.store(false, std::memory_order_release);
    std::unique_ptr<MidiDriver> old;
    {
        std::lock_guard lock(driverMutex);
        old = std::move(driver);
    }
    if (old) old->close();
}

uint32_t MidiDevice::pollInput(zra::MidiBuffer& buffer) {
    buffer.clear();
    polls.fetch_add(1, std::memory_order_relaxed);
    if (endHeldNotes.exchange(false, std::memory_order_acq_rel)) ending = true;
    if (ending) {
        held.endAllInto(buffer);
        ending = held.any();
    }
    noteLostInput();
    if (endAtStart) endAtStart = !held.endReleasedInto(buffer, playerKeys, 0);
    const uint32_t first = buffer.count;
    input->drainInto(buffer);
    uint32_t floor = 0;
    for (uint32_t i = first; i < buffer.count; ++i) {
        zra::MidiMessage& message = buffer.messages[i];
        if (message.sampleOffset < floor) message.sampleOffset = floor; // came in a later period
        floor = message.sampleOffset;
        held.follow(message.data, message.size);
    }
    if (endAfterQueued && input->taken() >= lostBefore)
        endAfterQueued = !held.endReleasedInto(buffer, playerKeys, floor);
    return buffer.count;
}

void MidiDevice::sendOutput(const zra::PluginInstance& instance) {
    if (outputOpen.load(std::memory_order_acquire)) zra::forEachMidiOut(instance, &enqueueOut, output.get());
}

// Lost input may have held the note-off of a sounding note. Input no block
// took is older than the next block's, so the notes let go meanwhile end at
// that block's start. A full queue drops what comes after what it holds,
// so those end once the blocks have taken what it held, after the last.
void MidiDevice::noteLostInput() {
    if (inputUnheard.exchange(false, std::memory_order_acquire)) endAtStart = true;
    const uint64_t dropped = input->droppedCount();
    if (dropped == droppedSeen) return;
    droppedSeen = dropped;
    lostBefore = input->written();
    endAfterQueued = true;
}

// The player's keys first, so that a message the queue has no room for
// still counts for them.
void MidiDevice::put(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length) {
    playerKeys.follow(bytes, length);
    input->write(sampleOffset, bytes, length);
}

void MidiDevice::onIncoming(const uint8_t* bytes, uint32_t length) { put(0, bytes, length); }

void MidiDevice::countInputCycle() {
    pollsAtCycleBefore.store(pollsAtCycle.load(std::memory_order_relaxed), std::memory_order_relaxed);
    pollsAtCycle.store(polls.load(std::memory_order_relaxed), std::memory_order_relaxed);
    inputCycleCount.fetch_add(1, std::memory_order_relaxed);
}

// The thread is the stream's own here, so taking from the queue is the
// consumer's right.
void MidiDevice::inputCycleEnds() {
    const uint32_t atCycle = pollsAtCycle.load(std::memory_order_relaxed);
    const bool noBlock = polls.load(std::memory_order_relaxed) == atCycle;
    if (!noBlock || atCycle != pollsAtCycleBefore.load(std::memory_order_relaxed)) return;
    if (input->empty()) return;
    input->drain([](uint32_t, const uint8_t*, uint32_t) { return true; });
    inputUnheard.store(true, std::memory_order_release);
}

void enqueueOut(void* ring, unsigned sampleOffset, const unsigned char* bytes, unsigned length) {
    static_cast<zra::MidiByteRing*>(ring)->write(sampleOffset, bytes, length);
}

} // namespace zr
