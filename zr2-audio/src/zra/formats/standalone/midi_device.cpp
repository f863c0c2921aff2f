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

void MidiDevice::releaseIfFailed() {
    if (hasFailed()) closeDriver();
}

bool MidiDevice::needsReopen() const {
    if (!wantedInput && !wantedOutput) return false;
    return hasFailed() || (!inputOpen && !isOutputOpen());
}

bool MidiDevice::openDriver(MidiDriver* given) {
    driver.reset(given ? given : createMidiDriver());
    if (wantedInput) inputOpen = driver->openInput(lastName.c_str(), this);
    if (wantedOutput) outputOpen.store(driver->openOutput(lastName.c_str(), this), std::memory_order_release);
    if (inputOpen || isOutputOpen()) return true;
    closeDriver();
    return false;
}

void MidiDevice::close() {
    closeDriver();
    wantedInput = wantedOutput = false;
}

void MidiDevice::closeDriver() {
    outputOpen.store(false, std::memory_order_release);
    inputOpen = false;
    if (driver) driver->close();
    driver.reset();
}

uint32_t MidiDevice::pollInput(zra::MidiBuffer& buffer) {
    buffer.clear();
    return input->drainInto(buffer);
}

void MidiDevice::sendOutput(const zra::PluginInstance& instance) {
    if (outputOpen.load(std::memory_order_acquire)) zra::forEachMidiOut(instance, &enqueueOut, output.get());
}

void MidiDevice::onIncoming(const uint8_t* bytes, uint32_t length) { input->write(0, bytes, length); }

void enqueueOut(void* ring, unsigned sampleOffset, const unsigned char* bytes, unsigned length) {
    static_cast<zra::MidiByteRing*>(ring)->write(sampleOffset, bytes, length);
}

} // namespace zr
