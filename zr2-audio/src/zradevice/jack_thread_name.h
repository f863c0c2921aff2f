#pragma once

namespace zr {

// libjack starts a client's threads from the thread that opens or activates
// the client, the JACK call thread, and they take its name. Ours are named
// for what they do instead; names are literals of at most 15 bytes, and
// naming allocates and locks nothing.

// A client's thread init callback (jack_set_thread_init_callback): each
// thread libjack starts for the client (its notices, its process thread)
// takes kJackLibThreadName.
void nameJackThread(void* unused);

// Called from a process callback: the thread takes `name` at its first
// cycle, and keeps the first it took (PipeWire's libjack runs the process
// callbacks of a program's clients on one thread).
void nameJackProcessThread(char const* name);

constexpr char const* kJackLibThreadName = "zr-jack-lib";
constexpr char const* kJackAudioThreadName = "zr-jack-audio";
constexpr char const* kJackMidiThreadName = "zr-jack-midi";
constexpr char const* kJackTapThreadName = "zr-jack-tap";

} // namespace zr
