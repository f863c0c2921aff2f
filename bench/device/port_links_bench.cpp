// Cost of the port links' follow() on a private jackd while another
// program's port comes and goes, with our MIDI input linked by the user to
// few or many of that program's ports (jackd holds a few thousand ports at
// most). Per come-and-go, the CPU time follow() took to read the words of
// it; the waits for the server's word are not counted.
// Usage: bench_port_links [ROUNDS]
#include "jack_server.h"
#include "zradevice/jack_port_links.h"

#include <jack/midiport.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Program {
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    zr::JackPortLinks links;
    double followUs = 0;

    bool open() {
        client = zrtest::openTestClient("bench_prog");
        if (!client) return false;
        input = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_port_connect_callback(
            client, [](jack_port_id_t a, jack_port_id_t b, int made, void* self) {
                static_cast<Program*>(self)->links.heardLink(a, b, made != 0);
            },
            this);
        jack_set_port_registration_callback(
            client, [](jack_port_id_t id, int registered, void* self) {
                static_cast<Program*>(self)->links.heardPort(id, registered != 0);
            },
            this);
        links.attach(client);
        return input && jack_activate(client) == 0;
    }
    // Reads what the server said for `ms`, counting only follow()'s time.
    void followFor(int ms) {
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            double const start = threadCpuUs();
            links.follow();
            followUs += threadCpuUs() - start;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// `count` MIDI outputs of other programs, each linked to our input by a
// patchbay, as a user would; the ports made so far when the server holds
// no more.
int linkSources(Program& program, jack_client_t* patchbay, int count, std::vector<jack_client_t*>& sources) {
    constexpr int kPortsPerClient = 500;
    std::string const input = jack_port_name(program.input);
    int made = 0;
    while (made < count) {
        jack_client_t* source = zrtest::openTestClient("bench_src");
        if (!source) break;
        sources.push_back(source);
        jack_activate(source);
        for (int i = 0; i < kPortsPerClient && made < count; ++i, ++made) {
            jack_port_t* port =
                jack_port_register(source, ("out" + std::to_string(i)).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            if (!port || jack_connect(patchbay, jack_port_name(port), input.c_str()) != 0) return made;
        }
        program.followFor(50);
    }
    return made;
}

double usPerComeAndGo(Program& program, int rounds) {
    jack_client_t* comer = zrtest::openTestClient("bench_comer");
    if (!comer || jack_activate(comer) != 0) return -1;
    program.followFor(200);
    program.followUs = 0;
    for (int r = 0; r < rounds; ++r) {
        jack_port_t* port = jack_port_register(comer, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        program.followFor(5);
        if (port) jack_port_unregister(comer, port);
        program.followFor(5);
    }
    zrtest::closeTestClient(comer);
    return program.followUs / rounds;
}

} // namespace

int main(int argc, char** argv) {
    int const rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    std::printf("%-28s %10s %14s\n", "links to our input", "linked", "us per port");
    for (int wanted : {100, 1500}) {
        zrtest::JackServer server;
        if (!server.start(256, 0)) {
            std::fprintf(stderr, "bench_port_links: jackd did not start\n");
            return 1;
        }
        Program program;
        jack_client_t* patchbay = zrtest::openTestClient("bench_patchbay");
        if (!program.open() || !patchbay || jack_activate(patchbay) != 0) {
            std::fprintf(stderr, "bench_port_links: the clients did not open\n");
            return 1;
        }
        std::vector<jack_client_t*> sources;
        int const linked = linkSources(program, patchbay, wanted, sources);
        program.followFor(500);
        double const us = usPerComeAndGo(program, rounds);
        std::printf("%-28d %10d %14.1f\n", wanted, linked, us);
        for (jack_client_t* source : sources) zrtest::closeTestClient(source);
        zrtest::closeTestClient(patchbay);
        program.links.detach();
        zrtest::closeTestClient(program.client);
    }
    return 0;
}
