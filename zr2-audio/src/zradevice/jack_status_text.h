#pragma once

#include <jack/jack.h>

#include <string>

namespace zr {

// libjack's status word in words, each bit set in turn, then the word
// itself: "failed, could not connect to a server; status 0x11".
std::string jackStatusText(jack_status_t status);

} // namespace zr
