#pragma once

namespace zra {

class PluginInstance;

// Save and restore everything an instance persists, as one little-endian
// blob tagged "ZRAS" / format 1. Layout: header, (param id, plain value)
// pairs, the processor's own chunk, then output gain, CC mappings, factory
// preset row and editor state; a reader accepts blobs that stop after the
// processor chunk. Call from the host's or UI's state thread, never during
// prepare or shutdown.

constexpr unsigned kStateMagic = 0x5A524153; // "ZRAS"
constexpr unsigned kStateFormatVersion = 1;

unsigned long stateSize(const PluginInstance& instance);
// Returns the blob length, or 0 if capacity < stateSize() or the processor
// claims to have written more than the room it was given.
unsigned long saveState(PluginInstance& instance, unsigned char* buffer, unsigned long capacity);
// The whole blob is validated before anything is applied: a truncated
// header, unknown magic or format, a parameter count or processor chunk size
// that runs past `size` all return false and leave the instance untouched.
// Otherwise everything is applied and the result is what the processor's
// loadExtraState returned.
bool loadState(PluginInstance& instance, const unsigned char* data, unsigned long size);

} // namespace zra
