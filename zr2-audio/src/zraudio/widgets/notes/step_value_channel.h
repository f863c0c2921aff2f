#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zraudio/seq/step_edit_model.h"

#include <cstdint>

namespace zr {

// One value of the step cells as a value lane shows and paints it: its
// range, an optional "off" value (-1) and how it is read and written.
struct StepValueChannel {
    qk::ImmutableString name;
    int minValue = 0;
    int maxValue = 127;
    bool hasOff = false;
    qk::Function<int(const seq::EditStep&)> get;
    qk::Function<void(seq::StepEditModel&, int, int, int)> set;
    // When set and false for the shown row, the lane shows and paints nothing.
    qk::Function<bool(int)> rowFilter;
    // The text of a value while it is painted; buffers hold 48 bytes.
    qk::Function<void(int, char*, int)> format;

    static StepValueChannel velocity();
    static StepValueChannel ratchet();
    // Aux byte index; a byte equal to off, or outside min..max, reads as off
    // when off >= 0.
    static StepValueChannel aux(const char* name, int index, int min, int max, int off);
};

} // namespace zr
