/*
 * Records what other programs play through the system's playback ports. A JACK client with two
 * input ports is linked to the sources that follow picks, and its process callback pushes both
 * channels into the tap. The callbacks reach the backend through a gate, and the tap's running
 * flag decides whether they push. start opens and links the client, follow brings the links up to
 * date as programs come and go, and stop closes the client before it frees the backend.
 */
#include "zradevice/jack_audio_driver.h"
#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_thread_name.h"
#include "zradevice/system_audio_tap.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zr {

struct SystemAudioTapBackend {
    jack_client_t* client = nullptr;
    JackCallbackGate* gate = nullptr; // the callbacks' way to the backend
    jack_port_t* ports[2] = {};
    SystemAudioTap* tap = nullptr;

    // Runs on libjack's process thread. The parameter hides the member of the same name; without
    // an owner, or while the tap is not running, the cycle's frames are dropped.
    static int process(jack_nframes_t frames, void* gate) {
        nameJackProcessThread(kJackTapThreadName);
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<SystemAudioTapBackend>();
        if (!self || !self->tap->isRunning()) return 0;
        auto const* left = static_cast<float const*>(jack_port_get_buffer(self->ports[0], frames));
        auto const* right = static_cast<float const*>(jack_port_get_buffer(self->ports[1], frames));
        self->tap->pushPlanar(left, right, frames);
        return 0;
    }

    static void shutdown(void* gate) {
        JackCallbackGate::ShutdownPass pass(gate);
        auto* self = pass.owner<SystemAudioTapBackend>();
        if (!self) return;
        noteJackServerGone();
        // Only the flag falls here: the client and the backend stay until stop, which startHere
        // also calls first.
        self->tap->running.store(false);
    }

    // Names of the ports feeding playback channel `channel`, other than ours
    // and the ignored client's; `ignoredFeeds` tells whether that client
    // plays there.
    std::vector<std::string> feeding(unsigned channel, char const* ignored, bool& ignoredFeeds) const {
        std::vector<std::string> out;
        JackCallName named("jack_get_ports");
        char const** playback = jack_get_ports(client, "^system:playback_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        for (unsigned i = 0; playback && playback[i]; ++i) {
            // A channel is a place in the list the server returns, not the number in the port's
            // name.
            if (i != channel) continue;
            jack_port_t* port = jack_port_by_name(client, playback[i]);
            char const** feeds = port ? jack_port_get_all_connections(client, port) : nullptr;
            for (unsigned k = 0; feeds && feeds[k]; ++k) {
                std::string const name = feeds[k];
                // The client's name is what stands before the first colon: "player:out_1" belongs
                // to "player".
                std::string const owner = name.substr(0, name.find(':'));
                if (owner == ignored)
                    ignoredFeeds = true;
                else if (owner != jack_get_client_name(client))
                    out.push_back(name);
            }
            // The server's list is freed here; the names kept in out are copies.
            if (feeds) jack_free(feeds);
        }
        if (playback) jack_free(playback);
        return out;
    }

    // The monitor port of a playback channel carries everything played there;
    // it is used only while our own stream does not play there, so that we
    // never capture ourselves.
    std::vector<std::string> sources(unsigned channel, char const* ignored) const {
        bool ignoredFeeds = false;
        std::vector<std::string> feeds = feeding(channel, ignored, ignoredFeeds);
        // The monitor would carry the ignored client's sound too, so the other programs' ports are
        // tapped one by one. With "zr2" ignored and "zr2:out_1" and "player:out_1" on the channel,
        // only "player:out_1" is returned.
        if (ignoredFeeds) return feeds;
        std::vector<std::string> out;
        JackCallName named("jack_get_ports");
        char const** monitors = jack_get_ports(client, "^system:monitor_", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        for (unsigned i = 0; monitors && monitors[i]; ++i)
            if (i == channel) out.push_back(monitors[i]);
        if (monitors) jack_free(monitors);
        // Where the server offers no monitor port for this channel, the feeding ports are used
        // instead.
        return out.empty() ? feeds : out;
    }

    // Connects exactly the wanted sources to each of our ports.
    void follow(char const* ignored) {
        // Links that are already right are left alone, so their sound goes on unbroken. Any other
        // link to our ports is undone, one the user made by hand included.
        for (unsigned c = 0; c < 2; ++c) {
            std::vector<std::string> const wanted = sources(c, ignored);
            char const** have = jack_port_get_all_connections(client, ports[c]);
            JackCallName disconnecting("jack_disconnect");
            for (unsigned k = 0; have && have[k]; ++k)
                if (std::find(wanted.begin(), wanted.end(), have[k]) == wanted.end())
                    jack_disconnect(client, have[k], jack_port_name(ports[c]));
            JackCallName connecting("jack_connect");
            for (std::string const& src : wanted)
                if (!jack_port_connected_to(ports[c], src.c_str()))
                    jack_connect(client, src.c_str(), jack_port_name(ports[c]));
            if (have) jack_free(have);
        }
    }
};

SystemAudioTap::~SystemAudioTap() { stop(); }

// Each call into libjack runs on the JACK call thread.
bool SystemAudioTap::start(uint32_t rate) {
    bool started = false;
    runJackCall([&] { started = startHere(rate); });
    return started;
}

// The rate asked for is not used: the tap runs at the server's rate, read into sampleRate below.
bool SystemAudioTap::startHere(uint32_t) {
    stop();
    auto* b = new SystemAudioTapBackend;
    b->tap = this;
    std::string const name = std::string(ignored[0] ? ignored : "zr2") + " loopback";
    b->client = openJackClient(name.c_str());
    if (!b->client) {
        delete b;
        return false;
    }
    // Set before the first step that can fail from here on, so that stop finds the client and the
    // backend and releases both.
    backend = b;
    // Read back from the client, since the server may have given it another name than the one
    // asked for.
    std::snprintf(ownName, sizeof ownName, "%s", jack_get_client_name(b->client));
    for (int c = 0; c < 2; ++c) {
        JackCallName named("jack_port_register");
        b->ports[c] = jack_port_register(b->client, c ? "in_2" : "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!b->ports[c]) {
            stop();
            return false;
        }
    }
    b->gate = new JackCallbackGate(b);
    jack_set_process_callback(b->client, &SystemAudioTapBackend::process, b->gate);
    jack_on_shutdown(b->client, &SystemAudioTapBackend::shutdown, b->gate);
    jack_set_thread_init_callback(b->client, &nameJackThread, nullptr);
    written.store(0);
    readCount.store(0);
    sampleRate = jack_get_sample_rate(b->client);
    channels = 2;
    // Raised before jack_activate, because process may run before that call returns and would drop
    // its frames. The counters are cleared earlier still, so that no pushed frame is lost from
    // them.
    running.store(true, std::memory_order_release);
    if (JackCallName named("jack_activate"); jack_activate(b->client) != 0) {
        stop();
        return false;
    }
    // Links come after jack_activate: JACK connects only the ports of active clients.
    b->follow(ignored);
    return true;
}

void SystemAudioTap::follow() {
    // Does nothing once the shutdown callback has lowered running or the server is known to be
    // gone.
    if (auto* b = static_cast<SystemAudioTapBackend*>(backend); b && running.load() && !jackServerGone())
        runJackCall([&] { b->follow(ignored); });
}

void SystemAudioTap::stop() {
    // Lowered before the client closes, so that cycles still arriving push nothing more. A second
    // stop finds no backend and only clears the fields again.
    running.store(false);
    auto* b = static_cast<SystemAudioTapBackend*>(backend);
    if (b) {
        closeJackClient(b->client, b->gate); // no callback reaches b after this
        delete b;
        backend = nullptr;
    }
    sampleRate = 0;
    channels = 0;
    ownName[0] = 0;
}

} // namespace zr
