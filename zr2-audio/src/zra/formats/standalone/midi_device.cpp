#include "zra/formats/standalone/midi_device.h"

#include "zra/core/midi_buffer.h"
#include "zra/core/plugin_instance.h"

namespace zr {

MidiDevice::MidiDevice() : input(new zra::MidiByteRing), output(new zra::MidiByteRing) {}

MidiDevice::~MidiDevice() { close(); }

bool MidiDevice::open(const char* name, bool wantInput, bool wantOutput, MidiDriver* given) {
    close();
    driver.reset(given ? given : createMidiDriver());
    const char* n = name && *name ? name : "MIDI";
    if (wantInput) inputOpen = driver->openInput(n, this);
    if (wantOutput) outputOpen = driver->openOutput(n, this);
    if (inputOpen || outputOpen) return true;
    close();
    return false;
}

void MidiDevice::close() {
    if (driver) driver->close();
    driver.reset();
    inputOpen = outputOpen = false;
}

uint32_t MidiDevice::pollInput(zra::MidiBuffer& buffer) {
    buffer.clear();
    return input->drainInto(buffer);
}

void MidiDevice::sendOutput(const zra::PluginInstance& instance) {
    if (outputOpen) zra::forEachMidiOut(instance, &enqueueOut, output.get());
}

void MidiDevice::onIncoming(const uint8_t* bytes, uint32_t length) { input->write(0, bytes, length); }

void enqueueOut(void* ring, unsigned sampleOffset, const unsigned char* bytes, unsigned length) {
    static_cast<zra::MidiByteRing*>(ring)->write(sampleOffset, bytes, length);
}

} // namespace zr
