/*
 * Points the test process at a JACK server, polls that server for a program's ports, and builds
 * the environment for a program run with the preloaded library.
 */
#include "program_ports.h"

#include "take_client.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvane::e2e {

void clientsTo(const zrtest::JackServer& server) {
    ::setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
}

bool programPortsOn(const zrtest::JackServer& server, int seconds) {
    // Comes before the probe because libjack reads the variable when a client opens; it stays set
    // after the return.
    clientsTo(server);
    TakeClient probe;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (probe.isOpen() && std::chrono::steady_clock::now() < until) {
        // Exactly one match of each kind counts, so two programs with such ports keep the wait
        // going until it returns false.
        if (probe.foreignPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, ":out_2").size() == 1 &&
            probe.foreignPorts(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, ":midi_in").size() == 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> jackHoldPreload() {
    return {"LD_PRELOAD=" ZRTEST_JACK_CLOSE_HOLD_LIB, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0"};
}

std::vector<std::string> preloadedJackEnv(const DriverFiles& driver, const zrtest::JackServer& server,
                                          const std::vector<std::string>& holds) {
    std::vector<std::string> env = driver.env();
    env.push_back("JACK_DEFAULT_SERVER=" + server.name());
    env.insert(env.end(), holds.begin(), holds.end());
    // The loop keeps the returned temporary vector alive, so its strings can be moved out.
    for (std::string& variable : jackHoldPreload()) env.push_back(std::move(variable));
    return env;
}

} // namespace orvane::e2e
