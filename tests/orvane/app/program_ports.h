#pragma once

#include "driver_files.h"
#include "jack_server.h"

#include <string>
#include <vector>

namespace orvane::e2e {

// The test's own JACK clients go to this server from here on.
void clientsTo(const zrtest::JackServer& server);

// Waits (bounded) until a client of the test sees a program's stereo output
// and MIDI input on the server; the client is closed again, so no client of
// the test outlives its server.
bool programPortsOn(const zrtest::JackServer& server, int seconds);

// The variables that preload the test library holding libjack's calls. In
// a sanitized tree it comes before the sanitizer's runtime, which is told
// so; every check stays on.
std::vector<std::string> jackHoldPreload();

// The environment of a program on `server` with the test library that holds
// libjack's calls preloaded: the automation driver's files, then `holds`
// (the variables that point the library at the test's hold files).
std::vector<std::string> preloadedJackEnv(const DriverFiles& driver, const zrtest::JackServer& server,
                                          const std::vector<std::string>& holds);

} // namespace orvane::e2e
