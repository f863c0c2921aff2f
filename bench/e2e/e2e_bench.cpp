// orvane-app as a user runs it, measured from outside: the frames from a
// MIDI note-on sent into its port to the first sample of the note at its
// output, the DSP load the private JACK server reports while the program
// plays the bank render's phrase, and the CPU the program uses while it sits
// idle with its window shown from its start (and again after the takes),
// against amsynth's from its start on the same server and display; what it
// uses thread by thread while one note is held, with its window shown and
// with it unmapped; and while the pointer hovers across the fader caps and
// drags a fader, thread by thread, beside the window's size, and the same
// hand moves on amsynth's knobs. Then the
// instrument's own blocks holding one note: the instance's process call
// timed inside a JACK callback of this process (the audio device and driver
// the program uses) while the program idles beside it, and the same blocks
// offline with each graph node's share. The program runs in its own process
// on a private Xvfb and
// dummy jackd (48 kHz, 256-frame periods, no real-time priority), exactly as
// the end-to-end tests start it; the takes run at the server's own pace, not
// freewheeling.
// Usage: bench_e2e [TAKES [IDLE_SECONDS [HOLD_SECONDS [pointer [ROUNDS]]]]];
// with "pointer", only the pointer's figures, IDLE_SECONDS after the start;
// ROUNDS pairs of pointer takes (five by default).
#include "app_session.h"
#include "block_times.h"
#include "process_cpu.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace orvane::e2e;

constexpr uint8_t kHeldNote = 69;
constexpr int kOfflineRuns = 5;
// The idle figures' slices, in seconds.
constexpr double kIdleSlice = 5.0;
// The engine holds still five seconds after the last sound or control move.
constexpr double kEngineQuietSeconds = 6.0;
// Pairs of pointer takes, orvane-app's and amsynth's, whose ratios' median
// is the pointer figure.
constexpr int kPointerRounds = 5;

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A process's CPU over `seconds` of doing nothing, printed whole and per
// thread name; the whole share in percent of one core, or -1.
double idleCpu(const char* label, pid_t pid, double seconds) {
    const std::map<std::string, double> before = cpuSecondsByThread(pid);
    sleepSeconds(seconds);
    const std::map<std::string, double> after = cpuSecondsByThread(pid);
    if (before.empty() || after.empty()) return -1;
    const std::map<std::string, double> share = percentOfACore(before, after, seconds);
    std::printf("idle %s over %.0f s: %.2f %% of a core;", label, seconds, share.at(""));
    for (const auto& [name, percent] : share)
        if (!name.empty() && percent >= 0.05) std::printf(" %s %.2f %%", name.c_str(), percent);
    std::printf("\n");
    return share.at("");
}

// A process's CPU from its start (`start`, taken when it was spawned) over
// `seconds`, printed slice by slice with each slice's busy threads: what an
// idle program costs while it settles. The whole share in percent of one
// core, or -1.
double idleFromStart(const char* label, pid_t pid, std::chrono::steady_clock::time_point start, double seconds,
                     double slice) {
    std::map<std::string, double> last; // nothing used before the start
    double lastAt = 0;
    for (double at = slice; at <= seconds + 1e-9; at += slice) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(at)));
        const std::map<std::string, double> now = cpuSecondsByThread(pid);
        if (now.empty()) return -1;
        const std::map<std::string, double> share = percentOfACore(last, now, at - lastAt);
        std::printf("idle %s from its start, %2.0f-%2.0f s: %.2f %% of a core;", label, lastAt, at, share.at(""));
        for (const auto& [name, percent] : share)
            if (!name.empty() && percent >= 0.5) std::printf(" %s %.2f %%", name.c_str(), percent);
        std::printf("\n");
        last = now;
        lastAt = at;
    }
    if (last.empty()) return -1;
    const double whole = last.at("") / lastAt * 100.0;
    std::printf("idle %s over its first %.0f s: %.2f %% of a core\n", label, lastAt, whole);
    return whole;
}

// The program's CPU while the take client holds one note (full velocity)
// for `seconds` at the server's own pace, whole and thread by thread (a
// name shared by threads numbers the later ones); false when the take did
// not end.
bool heldNoteCpu(const char* label, AppSession& session, double seconds) {
    const pid_t pid = session.app->processId();
    const auto frames = uint32_t(seconds * 48000);
    std::vector<TimedMidi> note{{0, {0x90, kHeldNote, 0x7F}}, {frames - 256, {0x80, kHeldNote, 0}}};
    const std::map<std::string, double> before = cpuSecondsPerThread(pid);
    const auto start = std::chrono::steady_clock::now();
    if (!session.record(std::move(note), frames, false)) return false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::map<std::string, double> after = cpuSecondsPerThread(pid);
    if (before.empty() || after.empty()) return false;
    const std::map<std::string, double> share = percentOfACore(before, after, elapsed);
    std::printf("held note, %s, over %.1f s: %.2f %% of a core;", label, elapsed, share.at(""));
    for (const auto& [name, percent] : share)
        if (!name.empty() && percent >= 0.05) std::printf(" %s %.2f %%", name.c_str(), percent);
    std::printf("\n");
    return true;
}

// The program's CPU, whole and thread by thread, while the pointer moves as
// a hand does (`to(k)` the k-th point on the screen, one every 10 ms) for
// `seconds`; the whole share in percent of one core, or -1 when the program
// is gone.
double pointerCpu(const char* label, pid_t pid, double seconds, WindowProbe& probe,
                  const std::function<void(int, int&, int&)>& to) {
    const std::map<std::string, double> before = cpuSecondsPerThread(pid);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
    int moves = 0;
    for (auto next = start; next < end; next += std::chrono::milliseconds(10)) {
        std::this_thread::sleep_until(next);
        int x = 0, y = 0;
        to(moves++, x, y);
        probe.movePointer(x, y);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::map<std::string, double> after = cpuSecondsPerThread(pid);
    if (before.empty() || after.empty()) return -1;
    const std::map<std::string, double> share = percentOfACore(before, after, elapsed);
    std::printf("%s, %d moves over %.1f s: %.2f %% of a core;", label, moves, elapsed, share.at(""));
    for (const auto& [name, percent] : share)
        if (!name.empty() && percent >= 0.05) std::printf(" %s %.2f %%", name.c_str(), percent);
    std::printf("\n");
    return share.at("");
}

// Where the same hand moves go in either program's window (screen pixels):
// the control dragged and the row the pointer sweeps along.
struct PointerPath {
    int grabX = 0, grabY = 0;
    int rowLeft = 0, rowWidth = 0, rowY = 0;
};

// Whole-process shares in percent of a core, -1 where not measured.
struct PointerFigures {
    double drag = -1;
    double hover = -1;
};

// The pointer swept without a button along the row, edge to edge and back
// in two seconds; then a control grabbed and dragged up 30 pixels, down 60
// and back, a pixel a move (so it moves in either half wherever it starts),
// and released. The sweep comes first, after the engine's quiet spell: a
// moved control wakes the engine, which runs on for five seconds.
PointerFigures pointerPath(const char* who, pid_t pid, WindowProbe& probe, double seconds, const PointerPath& path) {
    PointerFigures figures;
    probe.movePointer(path.rowLeft, path.rowY);
    sleepSeconds(kEngineQuietSeconds);
    const std::string hover = std::string(who) + ": hover across the controls";
    figures.hover = pointerCpu(hover.c_str(), pid, seconds, probe, [&](int k, int& px, int& py) {
        const int phase = k % 200;
        px = path.rowLeft + (phase < 100 ? phase : 200 - phase) * path.rowWidth / 100;
        py = path.rowY;
    });
    if (figures.hover < 0) return figures;
    const int x = path.grabX, y = path.grabY;
    probe.pressAndMove(x, y, x, y);
    const std::string drag = std::string(who) + ": control drag";
    figures.drag = pointerCpu(drag.c_str(), pid, seconds, probe, [&](int k, int& px, int& py) {
        const int phase = (k + 30) % 120;
        px = x;
        py = y + (phase < 60 ? phase : 120 - phase) - 30;
    });
    probe.release();
    return figures;
}

// orvane-app's filter range fader, and the row of the caps through it, in
// the window at its size now; nothing measured when the editor is not found.
PointerFigures pointerMoves(AppSession& session, WindowProbe& probe, double seconds) {
    const std::string name = zra::thisPlugin().descriptor().name;
    WindowProbe::Shot shot;
    int capX = 0, capY = 0;
    if (!waitForEditor(probe, name, shot, capX, capY)) return {};
    std::printf("window %d x %d pixels (%.2f M)\n", shot.windowWidth, shot.windowHeight,
                double(shot.windowWidth) * shot.windowHeight * 1e-6);
    PointerPath path;
    path.grabX = shot.x + capX;
    path.grabY = shot.y + capY;
    path.rowLeft = shot.x + 10;
    path.rowWidth = shot.windowWidth - 20;
    path.rowY = path.grabY;
    return pointerPath("orvane-app", session.app->processId(), probe, seconds, path);
}

// amsynth with its window on the same display and server and a home of its
// own, as a user starts it.
std::unique_ptr<AppProcess> startAmsynth(const std::string& home) {
    const std::string data = home + "/amsynth";
    for (const std::string& dir : {data, data + "/.local", data + "/.local/share", data + "/.config"})
        ::mkdir(dir.c_str(), 0700);
    auto amsynth = std::make_unique<AppProcess>(std::vector<std::string>{"amsynth", "-n", "amsynth-bench"},
                                                std::vector<std::string>{"HOME=" + data, "LP_NUM_THREADS=2"},
                                                data + "/amsynth.log");
    if (!amsynth->isRunning()) {
        std::fprintf(stderr, "bench_e2e: amsynth did not run: %s\n", amsynth->log().c_str());
        return nullptr;
    }
    return amsynth;
}

// The same hand moves on amsynth: its filter cutoff knob dragged, the
// pointer swept along the row of the filter's knobs. Its editor is the
// skin's 600 x 400 background at the bottom of the window, under the menu
// and preset bars; the knob's centre is at (344, 134) of it.
PointerFigures amsynthPointerMoves(const std::string& home, WindowProbe& probe, double seconds) {
    std::unique_ptr<AppProcess> amsynth = startAmsynth(home);
    if (amsynth == nullptr) return {};
    WindowProbe::Shot shot;
    const bool shown = zrtest::eventually([&] {
        shot = probe.capture("amsynth");
        return shot.windowWidth >= 600 && shot.windowHeight > 400 && shot.height == shot.windowHeight;
    });
    if (!shown) {
        std::fprintf(stderr, "bench_e2e: amsynth's window was not found\n");
        return {};
    }
    // Past its start-up, as orvane-app is measured past its own.
    sleepSeconds(5);
    const int editorTop = shot.y + shot.windowHeight - 400;
    PointerPath path;
    path.grabX = shot.x + 344;
    path.grabY = editorTop + 134;
    path.rowLeft = shot.x + 10;
    path.rowWidth = shot.windowWidth - 20;
    path.rowY = path.grabY;
    const PointerFigures figures = pointerPath("amsynth", amsynth->processId(), probe, seconds, path);
    amsynth->stop();
    return figures;
}

// The CPU each program used for the same hand moves, and the ratio line:
// amsynth's CPU over ours (the same work for less CPU is above 1). Ours
// over amsynth's, or -1 where either was not measured.
double printRatio(const char* what, const char* name, double ours, double theirs) {
    if (ours <= 0 || theirs <= 0) return -1;
    std::printf("%s: orvane-app %.2f %%, amsynth %.2f %%, %.2f times amsynth's\n", what, ours, theirs, ours / theirs);
    std::printf("ratio %s = %.2f\n", name, theirs / ours);
    return ours / theirs;
}

bool latencyTakes(AppSession& session, int takes) {
    const std::vector<TimedMidi> phrase = phraseWithProgramChange(3);
    const uint32_t firstNote = phrase[1].frame;
    std::vector<long> latencies;
    std::vector<float> loads;
    for (int t = 0; t < takes; ++t) {
        // A second of silence first, so the last take's tail has died away.
        if (!session.record({}, 48000, false) || !session.record(phrase, 48000 * 8 / 5, false)) {
            std::fprintf(stderr, "bench_e2e: take %d did not end\n", t);
            return false;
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
    return true;
}

// amsynth's CPU from its start, as orvane-app's is measured.
double amsynthIdleCpu(const std::string& home, double seconds, double slice) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<AppProcess> amsynth = startAmsynth(home);
    if (amsynth == nullptr) return -1;
    const double percent = idleFromStart("amsynth", amsynth->processId(), start, seconds, slice);
    amsynth->stop();
    return percent;
}

void printBlocks(const char* label, const std::vector<BlockTime>& blocks, bool cpu) {
    const BlockSummary s = summarize(blocks, cpu);
    size_t over = 0, overPreempted = 0;
    for (const BlockTime& b : blocks) {
        if (double(cpu ? b.cpuNs : b.wallNs) * 1e-3 <= 1.5 * s.meanUs) continue;
        ++over;
        if (b.preempted > 0) ++overPreempted;
    }
    const BlockTime& w = blocks[s.worst];
    std::printf("%s: %zu blocks of %u frames: mean %.1f us, p99 %.1f us, max %.1f us (%.2f x mean); "
                "%zu over 1.5 x mean (%zu preempted); longest: block %zu, wall %.1f us, cpu %.1f us, "
                "%ld preemptions\n",
                label, blocks.size(), blocks.front().frames, s.meanUs, s.p99Us, s.maxUs,
                s.meanUs > 0 ? s.maxUs / s.meanUs : 0.0, over, overPreempted, s.worst, double(w.wallNs) * 1e-3,
                double(w.cpuNs) * 1e-3, w.preempted);
}

// The longest block (by CPU time) beside the mean block, node by node, and
// the next longest blocks, to tell a one-off from a pattern.
void printNodes(const std::vector<BlockTime>& blocks, const NodeTimes& nodes) {
    const BlockSummary s = summarize(blocks, true);
    for (size_t i = 0; i < nodes.names.size(); ++i) {
        double sum = 0;
        for (const std::vector<int64_t>& block : nodes.ns) sum += double(block[i]);
        std::printf("  node %-5s mean %6.1f us, in block %zu %6.1f us\n", nodes.names[i].c_str(),
                    sum / double(nodes.ns.size()) * 1e-3, s.worst, double(nodes.ns[s.worst][i]) * 1e-3);
    }
    std::vector<size_t> order(blocks.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return blocks[a].cpuNs > blocks[b].cpuNs; });
    std::printf("  longest blocks (index, cpu, solver rescues):");
    for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k)
        std::printf(" #%zu %.1f us %lld", order[k], double(blocks[order[k]].cpuNs) * 1e-3,
                    (long long)blocks[order[k]].solverRescues);
    std::printf("\n");
}

// The median of a few ratios (rounds with a figure missing, -1, left out),
// or -1.
double medianOf(std::vector<double> values) {
    std::erase_if(values, [](double v) { return v <= 0; });
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

// The pointer's figures in `rounds` rounds, each orvane-app at its first
// size and then amsynth with the same moves, so that the two takes of a
// ratio are seconds apart rather than minutes (a shared machine's speed
// moves more than that between runs); each round's ratios and their
// medians. Then orvane-app once more at half its size (the private screen
// has no room for a larger one). False when a window or control is not
// found.
bool pointerComparison(AppSession& session, double seconds, int rounds) {
    WindowProbe probe;
    const std::string name = zra::thisPlugin().descriptor().name;
    int width = 0, height = 0;
    probe.windowSize(name, width, height);
    std::vector<double> drags, hovers;
    for (int round = 1; round <= rounds; ++round) {
        sleepSeconds(1);
        const PointerFigures ours = pointerMoves(session, probe, seconds);
        if (ours.drag < 0) {
            std::fprintf(stderr, "bench_e2e: the editor's fader was not found\n");
            return false;
        }
        // amsynth's window goes where orvane-app's was, on the same screen.
        const PointerFigures theirs = amsynthPointerMoves(session.home.path(), probe, seconds);
        if (theirs.drag < 0) return false;
        std::printf("round %d of %d:\n", round, rounds);
        drags.push_back(
            printRatio("control drag at the first size", "pointer_drag_cpu_vs_amsynth_round", ours.drag, theirs.drag));
        hovers.push_back(printRatio("hover across the controls at the first size", "pointer_hover_cpu_vs_amsynth_round",
                                    ours.hover, theirs.hover));
    }
    probe.resize(name, width / 2, height / 2);
    sleepSeconds(1);
    if (pointerMoves(session, probe, seconds).drag < 0) {
        std::fprintf(stderr, "bench_e2e: the editor's fader was not found at half size\n");
        return false;
    }
    probe.resize(name, width, height);
    const double drag = medianOf(drags), hover = medianOf(hovers);
    std::printf("control drag at the first size, median of %d rounds: %.2f times amsynth's\n", rounds, drag);
    std::printf("ratio pointer_drag_cpu_vs_amsynth = %.2f\n", drag > 0 ? 1 / drag : -1);
    std::printf("hover across the controls at the first size, median of %d rounds: %.2f times amsynth's\n", rounds,
                hover);
    std::printf("ratio pointer_hover_cpu_vs_amsynth = %.2f\n", hover > 0 ? 1 / hover : -1);
    return true;
}

int main(int argc, char** argv) {
    const int takes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double idleSeconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20.0;
    const double holdSeconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10.0;
    // "pointer" as the fourth argument: only the pointer's figures.
    const bool pointerOnly = argc > 4 && std::string(argv[4]) == "pointer";
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : kPointerRounds;
    if (!detached::test::XServer::shared().isRunning()) {
        std::fprintf(stderr, "bench_e2e: Xvfb did not start\n");
        return 1;
    }
    AppSession session("bench");
    if (!session.startServer()) {
        std::fprintf(stderr, "bench_e2e: jackd did not start\n");
        return 1;
    }
    // The idle figure starts with the program: its start-up and the seconds
    // it takes to settle count, as a user who opens it and waits sees them.
    const auto start = std::chrono::steady_clock::now();
    if (!session.startApp() || !session.joinTake()) {
        std::fprintf(stderr, "bench_e2e: orvane-app did not start\n");
        return 1;
    }
    if (pointerOnly) {
        // Past the start-up's busy seconds.
        sleepSeconds(idleSeconds);
        const bool measured = pointerComparison(session, holdSeconds, rounds);
        return session.app->stop() == 0 && measured ? 0 : 1;
    }
    const double ours = idleFromStart("orvane-app", session.app->processId(), start, idleSeconds, kIdleSlice);
    const double theirs = amsynthIdleCpu(session.home.path(), idleSeconds, kIdleSlice);
    if (ours >= 0 && theirs > 0)
        std::printf("idle CPU from the start: orvane-app %.2f %%, amsynth %.2f %%\n", ours, theirs);

    if (!latencyTakes(session, takes)) return 1;
    // The engine holds still five seconds after the last sound.
    sleepSeconds(7);
    idleCpu("orvane-app after the takes", session.app->processId(), idleSeconds);

    // A user holding a note with the editor in view, and with it minimised.
    WindowProbe window;
    if (!heldNoteCpu("window shown", session, holdSeconds)) return 1;
    if (!window.unmap(zra::thisPlugin().descriptor().name)) {
        std::fprintf(stderr, "bench_e2e: the program's window was not found\n");
        return 1;
    }
    sleepSeconds(1);
    if (!heldNoteCpu("window unmapped", session, holdSeconds)) return 1;
    window.mapAgain();
    if (!pointerComparison(session, holdSeconds, rounds)) return 1;

    // The program still runs idle beside the timed client, its window shown,
    // as a user's machine has it.
    NodeTimes jackNodes, offlineNodes;
    const std::vector<BlockTime> jack = timeBlocksInJackCallback(kHeldNote, holdSeconds, jackNodes);
    const int stopped = session.app->stop();
    if (jack.empty()) {
        std::fprintf(stderr, "bench_e2e: no stream for the block timer\n");
        return 1;
    }
    printBlocks("held note, JACK callback, wall", jack, false);
    printBlocks("held note, JACK callback, cpu", jack, true);
    printNodes(jack, jackNodes);
    const std::vector<BlockTime> offline = timeBlocksOffline(kHeldNote, holdSeconds, jack.front().frames, offlineNodes);
    if (offline.empty()) return 1;
    printBlocks("held note, offline, cpu", offline, true);
    printNodes(offline, offlineNodes);
    // The engine does the same work in every run: each block's fastest of a
    // few runs is its own cost, with what the shared machine added taken out.
    std::vector<BlockTime> best = offline;
    NodeTimes bestNodes = offlineNodes;
    for (int run = 1; run < kOfflineRuns; ++run) {
        NodeTimes nodes;
        const std::vector<BlockTime> again = timeBlocksOffline(kHeldNote, holdSeconds, jack.front().frames, nodes);
        for (size_t k = 0; k < std::min(again.size(), best.size()); ++k) {
            if (again[k].cpuNs >= best[k].cpuNs) continue;
            best[k] = again[k];
            bestNodes.ns[k] = nodes.ns[k];
        }
    }
    printBlocks("held note, offline, fastest of each block's runs, cpu", best, true);
    printNodes(best, bestNodes);
    return stopped == 0 ? 0 : 1;
}
