// orvane-app as a user runs it, measured from outside: the frames from a
// MIDI note-on sent into its port to the first sample of the note at its
// output, and the DSP load the private JACK server reports while the
// program plays the bank render's phrase. The program runs in its own
// process on a private Xvfb and dummy jackd (48 kHz, 256-frame periods, no
// real-time priority), exactly as the end-to-end tests start it; the take
// runs at the server's own pace, not freewheeling. Usage: bench_e2e [TAKES]
#include "app_session.h"
#include "x_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    using namespace orvane::e2e;
    const int takes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!detached::test::XServer::shared().isRunning()) {
        std::fprintf(stderr, "bench_e2e: Xvfb did not start\n");
        return 1;
    }
    AppSession session("bench");
    if (!session.startServer() || !session.startApp() || !session.joinTake()) {
        std::fprintf(stderr, "bench_e2e: jackd or orvane-app did not start\n");
        return 1;
    }
    const std::vector<TimedMidi> phrase = phraseWithProgramChange(3);
    const uint32_t firstNote = phrase[1].frame;
    std::vector<long> latencies;
    std::vector<float> loads;
    for (int t = 0; t < takes; ++t) {
        // A second of silence first, so the last take's tail has died away.
        if (!session.record({}, 48000, false) || !session.record(phrase, 48000 * 8 / 5, false)) {
            std::fprintf(stderr, "bench_e2e: take %d did not end\n", t);
            return 1;
        }
        latencies.push_back(firstSound(session.take->channel(0), 1e-4f) - long(firstNote));
        loads.push_back(session.take->maxDspLoad());
        std::printf("take %d: note-on to first sample %ld frames, peak DSP load %.1f %%, %d overruns\n", t,
                    latencies.back(), loads.back(), session.take->xruns());
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(loads.begin(), loads.end());
    std::printf("latency frames: min %ld median %ld max %ld; peak DSP load %%: min %.1f median %.1f max %.1f\n",
                latencies.front(), latencies[latencies.size() / 2], latencies.back(), loads.front(),
                loads[loads.size() / 2], loads.back());
    return session.app->stop() == 0 ? 0 : 1;
}
