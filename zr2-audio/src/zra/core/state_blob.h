#pragma once

namespace zra {

class PluginInstance;

// The whole persistent state of an instance as one little-endian byte block
// ("ZRAS", version 1): parameter values by id, the processor's extra state,
// the output gain, the MIDI controller mappings, the last factory preset and
// the editor's private state. Runs on the thread the host or the UI uses for
// state, never concurrently with prepare or shutdown.

constexpr unsigned kStateMagic = 0x5A524153; // "ZRAS"
constexpr unsigned kStateFormatVersion = 1;

unsigned long stateSize(const PluginInstance& instance);
// Bytes written; 0 when the buffer is smaller than stateSize or the
// processor writes more than it was offered.
unsigned long saveState(PluginInstance& instance, unsigned char* buffer, unsigned long capacity);
// False, with nothing changed, for a short header, a wrong magic or version
// or an entry count that cannot fit; false after applying the parameter
// entries when the extra state overruns the data; else the processor's
// answer to its extra state.
bool loadState(PluginInstance& instance, const unsigned char* data, unsigned long size);

} // namespace zra
