// CPU per 256-frame period of our JACK path (JACK driver and audio device with
// a silent callback, playing to "system") against jackd2's jack_thru on the
// same private dummy server. CPU time comes from the kernel's per-thread
// run-time counters (/proc/PID/task/*/schedstat, nanoseconds), summed over
// all threads of the measured process. Usage: bench_device [SECONDS]
#include "common/ratio.h"
#include "jack_server.h"
#include "zradevice/jack_audio_driver.h"
#include "zraudio/device/audio_device.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

uint64_t cpuNs(pid_t pid) {
    uint64_t total = 0;
    std::error_code ec;
    for (auto const& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        uint64_t ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

// Runs our path in this process until killed.
int runOurs() {
    zr::AudioDevice device;
    device.initialize(zr::audio_api_select::kDefaultOutput, zr::createJackAudioDriver("bench_ours"));
    device.setAudioCallback([](zr::BufferView<float const> const&, zr::BufferView<float>&, double,
                               zr::AudioStreamStatus) {});
    if (!device.start()) return 1;
    // Only the audio path is measured: no UI frames pump the device here.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

pid_t spawn(char const* file, char* const* argv) {
    pid_t const pid = fork();
    if (pid == 0) {
        execvp(file, argv);
        _exit(127);
    }
    return pid;
}

// CPU nanoseconds per period of `pid` over `seconds`, after a warm-up.
double perPeriod(pid_t pid, double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    uint64_t const start = cpuNs(pid);
    auto const t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double const periods = elapsed * 48000.0 / 256.0;
    return double(cpuNs(pid) - start) / periods;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--ours") == 0) return runOurs();
    double const seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    zrtest::JackServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_device: could not start jackd\n");
        return 1;
    }
    char self[] = "/proc/self/exe";
    char flag[] = "--ours";
    char* oursArgv[] = {self, flag, nullptr};
    double best = 1e30, bestPeer = 1e30;
    for (int run = 0; run < 3; ++run) {
        pid_t const ours = spawn("/proc/self/exe", oursArgv);
        best = std::min(best, perPeriod(ours, seconds));
        end(ours);
        char thru[] = "jack_thru";
        char* thruArgv[] = {thru, nullptr};
        pid_t const peer = spawn("jack_thru", thruArgv);
        bestPeer = std::min(bestPeer, perPeriod(peer, seconds));
        end(peer);
    }
    std::printf("CPU per 256-frame period: ours %.1f us, jack_thru %.1f us\n", best / 1e3, bestPeer / 1e3);
    bench::printRatio("jack_path_period", bestPeer / best);
    return 0;
}
