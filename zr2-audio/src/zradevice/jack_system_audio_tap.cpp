#include "zradevice/jack_audio_driver.h"
#include "zradevice/system_audio_tap.h"

#include <jack/jack.h>

#include <cstring>
#include <string>
#include <vector>

namespace zr {

struct SystemAudioTapBackend {
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    SystemAudioTap* tap = nullptr;

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SystemAudioTapBackend*>(arg);
        if (!self->tap->isRunning()) return 0;
        auto const* left = static_cast<float const*>(jack_port_get_buffer(self->ports[0], frames));
        auto const* right = static_cast<float const*>(jack_port_get_buffer(self->ports[1], frames));
        self->tap->pushPlanar(left, right, frames);
        return 0;
    }

    static void shutdown(void* arg) { static_cast<SystemAudioTapBackend*>(arg)->tap->running.store(false); }

    // Full names of ports to tap for playback channel `channel` (0 or 1).
    std::vector<std::string> sources(unsigned channel, char const* ignored) const {
        std::vector<std::string> out;
        char const** monitors = jack_get_ports(client, "^system:monitor_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (monitors) {
            for (unsigned i = 0; monitors[i]; ++i)
                if (i == channel) out.push_back(monitors[i]);
            jack_free(monitors);
            if (!out.empty()) return out;
        }
        char const** playback = jack_get_ports(client, "^system:playback_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        if (!playback) return out;
        for (unsigned i = 0; playback[i]; ++i) {
            if (i != channel) continue;
            jack_port_t* port = jack_port_by_name(client, playback[i]);
            char const** feeding = port ? jack_port_get_all_connections(client, port) : nullptr;
            for (unsigned k = 0; feeding && feeding[k]; ++k) {
                std::string const name = feeding[k];
                std::string const owner = name.substr(0, name.find(':'));
                if (owner != ignored && owner != jack_get_client_name(client)) out.push_back(name);
            }
            if (feeding) jack_free(feeding);
        }
        jack_free(playback);
        return out;
    }
};

SystemAudioTap::~SystemAudioTap() { stop(); }

bool SystemAudioTap::start(uint32_t) {
    stop();
    auto* b = new SystemAudioTapBackend;
    b->tap = this;
    jack_status_t st{};
    std::string const name = std::string(ignored[0] ? ignored : "zr2") + " loopback";
    b->client = jack_client_open(name.c_str(), JackNoStartServer, &st);
    if (!b->client) {
        delete b;
        return false;
    }
    backend = b;
    for (int c = 0; c < 2; ++c) {
        b->ports[c] = jack_port_register(b->client, c ? "in_2" : "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!b->ports[c]) {
            stop();
            return false;
        }
    }
    jack_set_process_callback(b->client, &SystemAudioTapBackend::process, b);
    jack_on_shutdown(b->client, &SystemAudioTapBackend::shutdown, b);
    written.store(0);
    readCount.store(0);
    sampleRate = jack_get_sample_rate(b->client);
    channels = 2;
    running.store(true, std::memory_order_release);
    if (jack_activate(b->client) != 0) {
        stop();
        return false;
    }
    for (unsigned c = 0; c < 2; ++c)
        for (std::string const& src : b->sources(c, ignored))
            jack_connect(b->client, src.c_str(), jack_port_name(b->ports[c]));
    return true;
}

void SystemAudioTap::stop() {
    running.store(false);
    auto* b = static_cast<SystemAudioTapBackend*>(backend);
    if (b) {
        jack_client_close(b->client); // waits for its process callback to finish
        delete b;
        backend = nullptr;
    }
    sampleRate = 0;
    channels = 0;
}

} // namespace zr
