#pragma once

#include "zr/file/regular_file_read.h"

namespace zra {

class PluginInstance;

// Save and restore everything an instance persists, as one little-endian
// blob tagged "ZRAS" / format 1. Layout: header, (param id, plain value)
// pairs, the processor's own chunk, then output gain, CC mappings, factory
// preset row and editor state. Call from the host's or UI's state thread, never during
// prepare or shutdown.

constexpr unsigned kStateMagic = 0x5A524153; // "ZRAS"
constexpr unsigned kStateFormatVersion = 1;
// The output gains a blob may carry.
constexpr float kMinOutputGainDb = -120.0f;
constexpr float kMaxOutputGainDb = 24.0f;
// The largest blob taken from a file or from a host: anything larger is no
// state of this program and is not read.
constexpr unsigned long kMaxStateBytes = zr::kMaxWholeFileBytes;

unsigned long stateSize(const PluginInstance& instance);
// Returns the blob length, or 0 if capacity < stateSize() or the processor
// claims to have written more than the room it was given.
unsigned long saveState(PluginInstance& instance, unsigned char* buffer, unsigned long capacity);
// Restores everything the blob holds, or returns false with nothing changed:
// for a wrong magic or version, for sections whose lengths do not add up to
// exactly `size` (a cut-off blob, a changed count), for a value out of its
// range (a non-finite parameter value, an output gain outside
// kMinOutputGainDb..kMaxOutputGainDb, a controller above 127, a preset row
// below -1) and when the processor's loadExtraState
// refuses its chunk. Finite parameter values are clamped to their range.
bool loadState(PluginInstance& instance, const unsigned char* data, unsigned long size);

} // namespace zra
