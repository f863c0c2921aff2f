// The bundle loaded and unloaded again and again, as a host does that lets
// go of the modules it no longer uses: a host of its own process (which
// links none of the bundle's libraries, so they come and go with it) runs
// cycles of load, instance, editor open until its panel has drawn and
// close, a note, destroy and unload on the tests' Xvfb. What the bundle made
// while loaded must leave with it: fontconfig's cache mappings and the
// process's mappings stay flat, the bundle is unmapped each time, the bytes
// in use in the heap stay flat, and in the AddressSanitizer build
// LeakSanitizer finds nothing when the host ends (the framework's process
// queues, once left behind, were 176 bytes in 2 blocks a reload). In a host
// without GL of its own the bundle brings Mesa's driver, which must stay
// once it came (loaded again with every reload, it kept about 180 bytes of
// heap each time).
#include "added_options.h"
#include "child_process.h"
#include "x_server.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zra::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

struct CycleReading {
    int maps = 0;
    int fontCaches = 0;
    int bundle = 0;
    size_t heapBytes = 0; // in use in the host's malloc heap
};

struct HostRun {
    std::vector<CycleReading> cycles;
    std::vector<std::string> errors;
    int exitCode = -1;
    std::string leakReport;
};

// A folder of its own for LeakSanitizer's report, removed afterwards.
struct ReportFolder {
    std::string path;
    ReportFolder() {
        char name[] = "/tmp/vst3-cycles-XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~ReportFolder() {
        for (const std::string& f : files())
            std::remove(f.c_str());
        if (!path.empty()) rmdir(path.c_str());
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        DIR* dir = path.empty() ? nullptr : opendir(path.c_str());
        if (dir == nullptr) return out;
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') out.push_back(path + "/" + e->d_name);
        closedir(dir);
        return out;
    }
};

HostRun runHost(int cycles, const std::vector<std::string>& extra) {
    HostRun run;
    ReportFolder reports;
    // The sanitizer's options of the test run, with the report sent to a file.
    std::optional<AddedOptions> sanitizer;
    if (kLeakChecked) sanitizer.emplace("ASAN_OPTIONS", "detect_leaks=1:log_path=" + reports.path + "/lsan");
    // One heap and no per-thread caches of freed blocks: the bytes in use
    // are those of the blocks that live.
    const AddedOptions tunables("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.arena_max=1");
    std::vector<std::string> args{ZRA_VST3_CYCLE_HOST, std::to_string(cycles)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::istringstream lines(
        detached::test::ChildProcess::capture(args, &run.exitCode, std::chrono::seconds(240)));
    for (std::string line; std::getline(lines, line);) {
        CycleReading r;
        int index = 0;
        long residentKb = 0;
        if (std::sscanf(line.c_str(),
                        "cycle %d maps %d font-caches %d bundle %d resident-kb %ld heap-bytes %zu", &index,
                        &r.maps, &r.fontCaches, &r.bundle, &residentKb, &r.heapBytes) == 6)
            run.cycles.push_back(r);
        else if (line.rfind("error: ", 0) == 0)
            run.errors.push_back(line);
    }
    for (const std::string& f : reports.files()) {
        std::ifstream in(f);
        run.leakReport += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return run;
}

TEST(Vst3BundleUnload, RepeatedLoadsLeaveNoMappingAndNoLeakBehind) {
    if (!detached::test::XServer::shared().isRunning()) GTEST_SKIP() << "no Xvfb";
    struct Case {
        const char* how;
        int cycles;
        std::vector<std::string> args;
    };
    // A host that calls the bundle's entry and exit, one that only opens
    // and closes the library, and one that draws nothing with GL itself, so
    // that the bundle brings the GL driver each time. A cycle takes five
    // times as long under the sanitizer, whose report shows a single
    // cycle's leak.
    const int cycles = kLeakChecked ? 12 : 50;
    const Case cases[] = {{"entry and exit called", cycles, {}},
                          {"library closed alone", 10, {"--no-exit"}},
                          {"a host without GL", cycles, {"--no-gl"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const HostRun run = runHost(c.cycles, c.args);
        for (const std::string& e : run.errors)
            ADD_FAILURE() << e;
        ASSERT_EQ(run.cycles.size(), size_t(c.cycles));
        const CycleReading& first = run.cycles.front();
        const CycleReading& last = run.cycles.back();
        // Threads that meet in malloc for the first time may each still add
        // an arena (two mappings) later; the fault added eight every cycle.
        const CycleReading& settled = run.cycles[4];
        constexpr int kArenaSlack = 4;
        int mapped = 0;
        for (const CycleReading& r : run.cycles)
            mapped += r.bundle > 0 ? 1 : 0;
        EXPECT_EQ(mapped, 0) << "cycles after which the bundle stayed mapped";
        EXPECT_EQ(last.fontCaches, first.fontCaches)
            << "fontconfig's cache mappings after the first and the last cycle";
        // Under the sanitizer its own allocator and thread records add mappings.
        if (!kLeakChecked) {
            EXPECT_LE(last.maps, settled.maps + kArenaSlack) << "mappings after the fifth and the last cycle";
        }
        // What stays in the heap of a load: the fault kept about 1.7 kB a
        // cycle (EGL's record of each X connection).
        if (!kLeakChecked && c.cycles >= 20) {
            const CycleReading& warm = run.cycles[9];
            constexpr size_t kHeapSlack = 4096;
            EXPECT_LE(last.heapBytes, warm.heapBytes + kHeapSlack)
                << "bytes in use in the heap after the tenth and after the last of " << c.cycles << " cycles";
        }
        EXPECT_EQ(run.exitCode, 0);
        // The report's summary line and its first leaks.
        const size_t summary = run.leakReport.find("SUMMARY");
        EXPECT_TRUE(run.leakReport.empty())
            << (summary != std::string::npos
                    ? run.leakReport.substr(summary, run.leakReport.find('\n', summary) - summary)
                    : std::string())
            << "\n"
            << run.leakReport.substr(0, 1500);
    }
}

} // namespace
} // namespace zra::test
