#include "zra/formats/standalone/held_midi_notes.h"

#include "zra/core/midi_buffer.h"

namespace zr {

void HeldMidiNotes::follow(const uint8_t* bytes, uint32_t length) {
    if (length < 3) return;
    const uint8_t kind = bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return;
    const size_t at = size_t(bytes[0] & 0x0F) * 128 + (bytes[1] & 0x7F);
    held_[at] = kind == 0x90 && bytes[2] != 0;
}

void HeldMidiNotes::endAllInto(zra::MidiBuffer& buffer) {
    for (size_t at = 0; at < held_.size() && held_.any(); ++at) {
        if (!held_[at]) continue;
        const uint8_t off[3] = {uint8_t(0x80 | (at / 128)), uint8_t(at % 128), 0};
        // One that does not fit stays held for the next block.
        if (buffer.count >= zra::MidiBuffer::kMaxMessages || zra::MidiBuffer::kMaxBytes - buffer.bytesUsed < 3) return;
        buffer.append(0, off, 3);
        held_[at] = false;
    }
}

} // namespace zr
