/*
 * Starts a private D-Bus session bus for tests, with its configuration and socket in the given
 * folder, and learns its address from the daemon's output.
 */
#include "session_bus.h"

#include <fstream>

namespace detached::test {

SessionBus::SessionBus(const std::string& folder) {
    std::string config = folder + "/bus.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << folder
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                             "</policy></busconfig>\n";
    daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"},
        std::string(), true);
    // Without a running daemon the address is not set here.
    if (daemon->isRunning())
        busAddress = daemon->readLine();
}

} // namespace detached::test
