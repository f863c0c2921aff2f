#pragma once

#include "zra/formats/standalone/midi_device.h"

namespace zr {

// The JACK MIDI driver. With `host` its ports are the audio client's and run
// in that client's cycle; without, under a client of its own named at the
// open. On the host's client the input joins the sources the user joined
// it to before (the host remembers them), else, as on a client of its own,
// the first MIDI output of another program that is not Midi Through;
// offsets are frames within the period.
MidiDriver* createJackMidiDriver(JackCycleHost* host = nullptr);

} // namespace zr
