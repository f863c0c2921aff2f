#pragma once

#include "zradevice/audio_driver.h"

namespace zr {

// The JACK driver under a given client name. Clients are always opened
// without starting a server; without one, enumeration finds nothing and
// opening fails with "No JACK server is running".
AudioDriver* createJackAudioDriver(char const* clientName);

// Whether a port name is a monitor port (a copy of what a playback port
// plays); device lists leave those out.
bool isJackMonitorPort(char const* portName);

} // namespace zr
