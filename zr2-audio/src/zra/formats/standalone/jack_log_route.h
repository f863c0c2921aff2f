#pragma once

namespace zr {
class Logger;
}

namespace zra {

// Sends libjack's messages and the JACK clients' word on reaching the
// server to logger (which must outlive the route), instead of the standard
// error stream; null puts them back there.
void routeJackMessagesTo(zr::Logger* logger);

} // namespace zra
