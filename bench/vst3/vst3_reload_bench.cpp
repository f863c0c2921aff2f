// The memory a host keeps for every load and unload of the instrument's
// VST 3 bundle: a host of its own process (linking none of the bundle's
// libraries) runs the unload tests' cycle again and again on a private Xvfb
// (load, instance, editor open until its panel has drawn and closed, a note,
// unload), and its resident set is read after each cycle. After a warm-up,
// the growth of each hundred cycles is printed in MB, with the C library's
// default malloc arenas (one per thread, up to eight per core) and with one
// arena for the whole process; the goal is under 0.5 MB per 100 cycles.
// Two hosts: one that draws with GL itself and so keeps the GL driver
// loaded, and one that uses no GL (the bundle brings the driver).
//
// Usage: bench_vst3_reload [cycles]                  (300 by default)
//        bench_vst3_reload --host cycles [--no-gl]   (the host itself; DISPLAY names the server)

#include "bundle_cycle.h"
#include "x_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWarmCycles = 20;
constexpr int kPerStep = 100;

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int runHost(int cycles, bool withGl) {
    zra::test::CycleWindow host;
    if (!host.open(withGl)) return 2;
    for (int c = 0; c < cycles; ++c) {
        if (!zra::test::cycleBundle(host, true)) return 1;
        std::printf("cycle %d resident-kb %ld\n", c, residentKb());
        std::fflush(stdout);
    }
    return 0;
}

// The resident set after each cycle of a host run with `tunables` for the
// C library (none when empty); fewer readings than cycles when it failed.
std::vector<long> hostReadings(int cycles, bool withGl, const char* tunables) {
    if (*tunables != '\0')
        setenv("GLIBC_TUNABLES", tunables, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return {};
    const std::string command =
        std::string(self) + " --host " + std::to_string(cycles) + (withGl ? "" : " --no-gl");
    std::vector<long> readings;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return readings;
    char line[256];
    while (std::fgets(line, sizeof(line), out) != nullptr) {
        int index = 0;
        long kb = 0;
        if (std::sscanf(line, "cycle %d resident-kb %ld", &index, &kb) == 2)
            readings.push_back(kb);
        else
            std::fputs(line, stdout);
    }
    pclose(out);
    return readings;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--host") == 0)
        return runHost(std::atoi(argv[2]), !(argc > 3 && std::strcmp(argv[3], "--no-gl") == 0));
    const int measured = argc > 1 ? std::max(kPerStep, std::atoi(argv[1]) / kPerStep * kPerStep) : 3 * kPerStep;
    detached::test::XServer& server = detached::test::XServer::shared();
    if (!server.isRunning()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display(), 1);
    struct Config {
        const char* name;
        bool withGl;
        const char* tunables;
    };
    const Config configs[] = {{"GL host, default arenas", true, ""},
                              {"GL host, one arena", true, "glibc.malloc.arena_max=1"},
                              {"no-GL host, default arenas", false, ""},
                              {"no-GL host, one arena", false, "glibc.malloc.arena_max=1"}};
    std::printf("RSS growth per %d load/unload cycles of the instrument's bundle, MB (after %d cycles of "
                "warm-up; goal < 0.5)\n",
                kPerStep, kWarmCycles);
    int status = 0;
    for (const Config& c : configs) {
        const std::vector<long> r = hostReadings(kWarmCycles + measured, c.withGl, c.tunables);
        if (r.size() < size_t(kWarmCycles + measured)) {
            std::printf("%-27s the host stopped after %zu cycles\n", c.name, r.size());
            status = 1;
            continue;
        }
        std::printf("%-27s warm %.1f MB;", c.name, double(r[kWarmCycles - 1]) / 1024.0);
        double sum = 0;
        for (int from = kWarmCycles - 1; from + kPerStep < int(r.size()); from += kPerStep) {
            const double grown = double(r[size_t(from + kPerStep)] - r[size_t(from)]) / 1024.0;
            sum += grown;
            std::printf(" %+.2f", grown);
        }
        std::printf("; mean %+.2f\n", sum / (measured / kPerStep));
    }
    return status;
}
