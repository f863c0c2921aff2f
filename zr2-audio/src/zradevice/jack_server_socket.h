#pragma once

#include <string>

namespace zr {

// Where libjack looks for the request socket of the server it would talk
// to: "/dev/shm/jack_<server>_<user>_0", the server named by
// JACK_DEFAULT_SERVER or "default", the user the effective user id, or 0
// for a promiscuous server (JACK_PROMISCUOUS_SERVER set). Read from the
// environment at each call.
std::string jackServerSocketPath();

// Whether a socket sits at that path: a cheap test before any libjack call,
// which would otherwise try (and complain) when no server runs.
bool jackServerSocketExists();

} // namespace zr
