// orvane-app's resident memory while the desktop's scale changes under it:
// Xft.dpi set back and forth between 96 and 192 (each change awaited until
// the window has its size at the new scale), against the same number of
// changes of the server's resources that keep the scale. The program runs
// in its own process on a private Xvfb without a JACK server, as the
// end-to-end tests start it; its VmRSS is read from /proc.
// Usage: bench_scale_memory [CHANGES [STEP]] (1000 and 100 by default).
#include "app_process.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvane::e2e;

constexpr const char* kScreen = "3200x2000x24";
// Large enough that the window is never fitted: at 192 it is twice as wide.
constexpr int kWidthAt96 = 1400, kWidthAt192 = 2800;

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Waits (bounded, 20 s) until the window is `width` wide, then until its
// pixels hold still: the change has been drawn.
bool settledAt(WindowProbe& probe, const std::string& name, int width) {
    for (int i = 0; i < 2000; ++i) {
        int w = 0, h = 0;
        probe.windowSize(name, w, h);
        if (w == width) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WindowProbe::Shot last = probe.capture(name);
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WindowProbe::Shot now = probe.capture(name);
        if (now.windowWidth == width && now.pixels == last.pixels) return true;
        last = std::move(now);
    }
    return false;
}

void setResources(const char* display, const std::string& text) {
    const std::string command = "printf '" + text + "' | DISPLAY=" + display + " xrdb -load";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xrdb failed\n");
}

// Runs `changes` resource changes on a fresh program, printing its resident
// set every `step`; with `rescale`, every change flips the scale. The growth
// over the second half in kB a change; none when the program failed.
std::optional<double> run(bool rescale, int changes, int step) {
    detached::test::XServer server(kScreen);
    if (!server.isRunning()) return std::nullopt;
    ScratchFolder home(rescale ? "scale-mem" : "scale-mem-same");
    useHomeFolders(home.path());
    WindowProbe probe(server.display());
    const std::string name = zra::thisPlugin().descriptor().name;
    setResources(server.display(), "Xft.dpi: 96\\n");
    AppProcess app(home.path(), server.display());
    if (!probe.waitForTitle(name, name) || !settledAt(probe, name, kWidthAt96)) return std::nullopt;
    std::vector<long> samples{residentKb(app.processId())};
    std::printf("%s: start %ld kB\n", rescale ? "scale flips" : "scale kept", samples.back());
    for (int c = 1; c <= changes; ++c) {
        const bool at192 = rescale && c % 2 == 1;
        // A change that keeps the scale still changes the resources.
        setResources(server.display(), at192 ? "Xft.dpi: 192\\n" : rescale ? "Xft.dpi: 96\\n"
                                                             : (c % 2 ? "Xft.dpi: 96\\nXft.hinting: 1\\n"
                                                                      : "Xft.dpi: 96\\n"));
        if (!settledAt(probe, name, at192 ? kWidthAt192 : kWidthAt96)) return std::nullopt;
        if (c % step != 0) continue;
        samples.push_back(residentKb(app.processId()));
        std::printf("  after %d changes: %ld kB\n", c, samples.back());
        std::fflush(stdout);
    }
    probe.close();
    app.stop();
    const size_t half = samples.size() / 2;
    return double(samples.back() - samples[half]) / double((samples.size() - 1 - half) * size_t(step));
}

} // namespace

int main(int argc, char** argv) {
    const int changes = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int step = argc > 2 ? std::atoi(argv[2]) : 100;
    if (changes < 2 * step || step < 1) return 2;
    const std::optional<double> flips = run(true, changes, step);
    const std::optional<double> kept = run(false, changes / 2, step);
    if (!flips || !kept) {
        std::fprintf(stderr, "the program did not follow the changes\n");
        return 1;
    }
    std::printf("RSS growth over the second half, kB a change: scale flips %.1f, scale kept %.1f\n", *flips, *kept);
    return 0;
}
