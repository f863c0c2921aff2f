#pragma once

#include <jack/jack.h>

#include <string>
#include <vector>

namespace zr {

// Whether a port of these names (full name first, then aliases) is the
// system's MIDI loop-back ("Midi Through"), as jackd's ALSA bridge,
// a2jmidid ("a2j:Midi Through [14] (capture): Midi Through Port-0") and
// PipeWire name it: it plays nothing a player sends to anything else.
bool isMidiThrough(std::vector<std::string> const& names);

// Whether clients of these names are instances of one program: they agree
// once the suffix a server gives a second client of a name ("-01", "-2")
// and that of the MIDI client of its own (" MIDI") are taken off.
bool isSameProgram(std::string const& client, std::string const& other);

// JACK call thread. The full name of the first MIDI output of another
// program that is neither Midi Through nor another instance of ours, or
// empty when there is none.
std::string firstForeignMidiSource(jack_client_t* client);

} // namespace zr
