#pragma once

#include <string>

namespace zr {

// Where libjack looks for the request socket of the server it would talk
// to: "/dev/shm/jack_<server>_<user>_0", the server named by
// JACK_DEFAULT_SERVER or "default", the user the effective user id, or 0
// for a promiscuous server (JACK_PROMISCUOUS_SERVER set). Read from the
// environment at each call. Only jackd listens there: a server that
// serves libjack some other way (PipeWire's) has no such file, so the path
// may hurry a retry but never stands in for asking libjack.
std::string jackServerSocketPath();

} // namespace zr
