#pragma once

#include "zra/formats/standalone/midi_device.h"

namespace zr {

// The JACK MIDI driver under a client name of its own. Input joins the first
// MIDI output of another program; offsets are frames within the period.
MidiDriver* createJackMidiDriver();

} // namespace zr
