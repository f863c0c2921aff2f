/*
 * Builds the channels through which a value lane reads and writes one number of a step cell. Each
 * factory sets a range and a matching get and set pair, with -1 standing for off.
 */
#include "zraudio/widgets/notes/step_value_channel.h"

#include <algorithm>

namespace zr {

StepValueChannel StepValueChannel::velocity() {
    StepValueChannel c;
    c.name = qk::ImmutableString("Velocity");
    c.minValue = 1;
    c.maxValue = 127;
    c.get = [](const seq::EditStep& cell) { return int(cell.velocity); };
    c.set = [](seq::StepEditModel& model, int step, int row, int value) {
        // Values below 1, the off value -1 among them, never reach the model.
        if (value >= 1) model.setVelocityAt(step, row, value);
    };
    return c;
}

StepValueChannel StepValueChannel::ratchet() {
    StepValueChannel c;
    c.name = qk::ImmutableString("Ratchet");
    c.minValue = 1;
    c.maxValue = 8;
    // A stored ratchet of 0 reads as 1, the range's minimum.
    c.get = [](const seq::EditStep& cell) { return std::max(1, int(cell.ratchet)); };
    c.set = [](seq::StepEditModel& model, int step, int row, int value) {
        if (value >= 1) model.setRatchetAt(step, row, value);
    };
    return c;
}

StepValueChannel StepValueChannel::aux(const char* name, int index, int min, int max, int off) {
    StepValueChannel c;
    c.name = qk::ImmutableString(name != nullptr ? name : "");
    c.minValue = min;
    c.maxValue = max;
    c.hasOff = off >= 0;
    c.get = [index, min, max, off](const seq::EditStep& cell) {
        const int v = index >= 0 && index <= 7 ? cell.aux[index] : 0;
        // With min 0, max 100 and off 255, bytes 255 and 120 both read as -1. With a negative off
        // the byte is returned as it is.
        return off >= 0 && (v == off || v < min || v > max) ? -1 : v;
    };
    c.set = [index, off](seq::StepEditModel& model, int step, int row, int value) {
        // Off is written as its byte, or ignored when the channel has none.
        if (value < 0) {
            if (off < 0) return;
            value = off;
        }
        model.setAuxAt(step, row, index, uint8_t(value));
    };
    return c;
}

} // namespace zr
