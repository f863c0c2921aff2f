// Note-on to first sound, orvane-app against amsynth, on one private dummy
// jackd at 64 and 256 frames: the same player client plays the same notes at
// the same offsets of a period into each program's MIDI input and the same
// recorder takes its first output (the end-to-end tests' timing rig; the
// server freewheels, so no period is missed on a loaded machine). Frames
// from the note's own frame to the first sample above -80 dBFS.
// A program that leaves a note sounding ends its probes there; the figures
// are those before it.
// Usage: bench_note_latency [PROBES_PER_OFFSET]
#include "app_process.h"
#include "app_session.h"
#include "note_timing.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvane::e2e;
// The frames from each note's frame to its first sound; empty when a
// program's ports did not appear or a take did not end.
std::vector<long> latencies(zrtest::NoteTiming& timing, const std::string& client, uint32_t period, int probes) {
    std::vector<long> found;
    std::string midiIn, out;
    // One program at a time runs on the server; its MIDI input may be a
    // client of its own whose name starts with the program's.
    const bool ported = zrtest::eventually([&] {
        midiIn = timing.programPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        out = timing.programPort(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        return midiIn.rfind(client, 0) == 0 && out.rfind(client + ":", 0) == 0;
    });
    if (!ported || !timing.join(zrtest::ClientOrder::PlayerFirst, midiIn, out)) {
        std::fprintf(stderr, "bench_note_latency: %s's ports (%s, %s) were not joined\n", client.c_str(),
                     midiIn.c_str(), out.c_str());
        return found;
    }
    for (int round = -1; round < probes; ++round) {
        for (uint32_t offset : zrtest::probeOffsets(period)) {
            const int64_t latency = timing.latency(offset, period / 2, 60);
            if (latency == zrtest::kNoTake) {
                std::printf("%s stayed sounding (a note held) or a take did not end after %zu probes\n",
                            client.c_str(), found.size());
                return found;
            }
            // The first round lets the server take up the joins.
            if (round >= 0 && latency >= 0) found.push_back(long(latency));
        }
    }
    return found;
}

std::unique_ptr<AppProcess> startAmsynth(const std::string& home) {
    const std::string data = home + "/amsynth";
    for (const std::string& dir : {data, data + "/.local", data + "/.local/share", data + "/.config"})
        ::mkdir(dir.c_str(), 0700);
    auto amsynth = std::make_unique<AppProcess>(
        std::vector<std::string>{"amsynth", "-x", "-n", "amsynth-latency", "--jack_autoconnect=false"},
        std::vector<std::string>{"HOME=" + data}, data + "/amsynth.log");
    return amsynth->isRunning() ? std::move(amsynth) : nullptr;
}

void print(const char* who, uint32_t period, std::vector<long> v) {
    std::sort(v.begin(), v.end());
    const long late = std::count_if(v.begin(), v.end(), [&](long l) { return l >= long(period); });
    std::printf("%s at %u frames: %zu probes, note-on to first sound min %ld median %ld max %ld frames, "
                "%ld a period or more late\n",
                who, period, v.size(), v.front(), v[v.size() / 2], v.back(), late);
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int probes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    if (!detached::test::XServer::shared().isRunning()) {
        std::fprintf(stderr, "bench_note_latency: Xvfb did not start\n");
        return 1;
    }
    const std::string name = zra::thisPlugin().descriptor().name;
    for (uint32_t period : {64u, 256u}) {
        AppSession session("notelatency");
        if (!session.server.start(period) || !session.startApp()) {
            std::fprintf(stderr, "bench_note_latency: jackd or orvane-app did not start\n");
            return 1;
        }
        std::vector<long> ours, theirs;
        {
            zrtest::NoteTiming timing;
            ours = latencies(timing, name, period, probes);
            timing.rest();
        }
        session.app->stop();
        std::unique_ptr<AppProcess> amsynth = startAmsynth(session.home.path());
        if (amsynth) {
            zrtest::NoteTiming timing;
            theirs = latencies(timing, "amsynth-latency", period, probes);
            timing.rest();
            amsynth->stop();
        }
        if (ours.empty() || theirs.empty()) {
            std::fprintf(stderr, "bench_note_latency: no figures at %u frames (orvane-app %zu, amsynth %zu)\n", period,
                         ours.size(), theirs.size());
            return 1;
        }
        print("orvane-app", period, ours);
        print("amsynth", period, theirs);
        // amsynth's latency over ours: above 1 means we answer sooner.
        std::printf("ratio note_latency_vs_amsynth_%u = %.2f\n", period,
                    double(std::max(1L, median(theirs))) / double(std::max(1L, median(ours))));
    }
    return 0;
}
