#include "zra/formats/standalone/midi_input_watch.h"

namespace zr {

bool MidiInputWatch::onBlock(uint32_t frames, uint32_t sampleRate, uint32_t inputCycles, bool inputOpen) {
    // A closed input and one that ran since the last block start afresh.
    if (!inputOpen || inputCycles != lastCycles || sampleRate == 0) {
        lastCycles = inputCycles;
        framesWithout = 0;
        told = false;
        return false;
    }
    framesWithout += frames;
    if (told || framesWithout < uint64_t(kStallSeconds) * sampleRate) return false;
    told = true;
    return true;
}

} // namespace zr
