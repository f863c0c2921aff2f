#pragma once

namespace zr {

// A client's thread init callback (jack_set_thread_init_callback) that
// names the thread libjack starts for the client's callbacks: its process
// thread, which would otherwise take the name of the JACK call thread that
// activated the client. `name` is a literal of at most 15 bytes. Nothing
// is allocated or locked.
void nameJackThread(void* name);

// The names our clients' process threads bear.
constexpr char const* kJackAudioThreadName = "zr-jack-audio";
constexpr char const* kJackMidiThreadName = "zr-jack-midi";
constexpr char const* kJackTapThreadName = "zr-jack-tap";

} // namespace zr
