// A JACK client for the end-to-end tests that stops and starts its engine
// when told, as a DAW does when it restarts its audio:
//   jack_peer NAME midi-out|audio-in [CHURN [MIN-MAX]]
// registers "out" (a MIDI output) or "in_1" and "in_2" (audio inputs) on a
// client NAME. SIGUSR1 calls jack_deactivate, SIGUSR2 jack_activate, SIGHUP
// jack_client_close (SIGUSR2 then opens it again), SIGTERM ends it. Each
// step is said on standard output with its count ("stopped 1", "running 2",
// "closed 1"). With CHURN, the client first opens and closes that many
// times in a row, then stays; with MIN-MAX (milliseconds) each open stays
// for a while between the two, and so does each close: a source that
// flickers.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Peer {
    std::string name;
    bool midi = true;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Peer*>(arg);
        if (self->midi)
            for (jack_port_t* port : self->ports) jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
        return 0;
    }

    // A busy server may turn an open down: tried a few times.
    bool open() {
        for (int attempt = 0; attempt < 20 && client == nullptr; ++attempt)
            client = jack_client_open(name.c_str(), JackOptions(JackNoStartServer | JackUseExactName), nullptr);
        if (client == nullptr) return false;
        ports.clear();
        std::vector<const char*> names = midi ? std::vector<const char*>{"out"} : std::vector<const char*>{"in_1", "in_2"};
        for (const char* port : names)
            ports.push_back(jack_port_register(client, port, midi ? JACK_DEFAULT_MIDI_TYPE : JACK_DEFAULT_AUDIO_TYPE,
                                               midi ? JackPortIsOutput : JackPortIsInput, 0));
        jack_set_process_callback(client, &Peer::process, this);
        return jack_activate(client) == 0;
    }

    void close() {
        if (client != nullptr) jack_client_close(client);
        client = nullptr;
    }
};

// A pause between `least` and `most` milliseconds.
void pause(std::minstd_rand& random, int least, int most) {
    if (most <= 0) return;
    std::uniform_int_distribution<int> span(least, most);
    std::this_thread::sleep_for(std::chrono::milliseconds(span(random)));
}

void say(const char* what, int count) {
    std::printf("%s %d\n", what, count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: jack_peer NAME midi-out|audio-in [CHURN]\n");
        return 2;
    }
    Peer peer;
    peer.name = argv[1];
    peer.midi = std::strcmp(argv[2], "midi-out") == 0;
    int const churn = argc > 3 ? std::atoi(argv[3]) : 0;
    int least = 0, most = 0;
    if (argc > 4) std::sscanf(argv[4], "%d-%d", &least, &most);
    std::minstd_rand random(std::random_device{}());
    sigset_t told;
    sigemptyset(&told);
    for (int s : {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM, SIGINT}) sigaddset(&told, s);
    sigprocmask(SIG_BLOCK, &told, nullptr);
    for (int i = 0; i < churn; ++i) {
        peer.open(); // a churn turned down now and then is churn all the same
        pause(random, least, most);
        peer.close();
        pause(random, least, most);
    }
    if (!peer.open()) return 1;
    say("ready", 1);
    int stops = 0, runs = 0, closes = 0;
    for (;;) {
        int signal = 0;
        if (sigwait(&told, &signal) != 0) continue;
        if (signal == SIGUSR1 && peer.client != nullptr) {
            jack_deactivate(peer.client);
            say("stopped", ++stops);
        } else if (signal == SIGUSR2) {
            bool const up = peer.client == nullptr ? peer.open() : jack_activate(peer.client) == 0;
            if (!up) return 1;
            say("running", ++runs);
        } else if (signal == SIGHUP) {
            peer.close();
            say("closed", ++closes);
        } else if (signal == SIGTERM || signal == SIGINT) {
            peer.close();
            return 0;
        }
    }
}
