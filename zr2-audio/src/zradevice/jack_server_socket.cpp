/*
 * Builds the path from two environment variables and the effective user id: with neither set, user
 * 1000 gets /dev/shm/jack_default_1000_0.
 */
#include "zradevice/jack_server_socket.h"

#include <cstdlib>
#include <unistd.h>

namespace zr {

std::string jackServerSocketPath() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    const unsigned user = std::getenv("JACK_PROMISCUOUS_SERVER") ? 0u : static_cast<unsigned>(geteuid());
    return std::string("/dev/shm/jack_") + (name ? name : "default") + "_" + std::to_string(user) + "_0";
}

} // namespace zr
