// A host program that loads and unloads the bundle again and again
// (bundle_cycle.h has what a cycle does). It links nothing of the bundle's
// own libraries, so what the bundle loads comes and goes with it; only the
// GL driver stays, as a host that draws with GL itself keeps it (none with
// --no-gl, as in a host that does not draw with GL). After each
// cycle it prints one line: the cycle, the process's memory mappings, those
// of fontconfig's caches, those of the bundle itself, the resident set in kB
// and the bytes in use in the malloc heap (without the blocks the host
// keeps for itself, below). What went wrong comes as a line "error: ..." on
// standard output too.
// Usage: zra_vst3_cycle_host CYCLES [--no-exit] [--no-gl] (DISPLAY names
// the X server); --no-exit opens and closes the bundle without calling its
// entry and exit, as some hosts do.
#include "bundle_cycle.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace zra::test;

struct Reading {
    int maps = 0;
    int fontCaches = 0;
    int bundle = 0;
    long residentKb = 0;
    size_t heapBytes = 0; // in use in the malloc heap, the host's own blocks aside
};

// Blocks the host makes for itself while the bundle is loaded and keeps, as
// a host's own heap grows: what the bundle makes next lands elsewhere than
// what it freed last time.
class HostBlocks {
public:
    explicit HostBlocks(int cycles) { blocks.reserve(size_t(cycles) * kPerCycle); }
    ~HostBlocks() {
        for (void* b : blocks)
            std::free(b);
    }
    void grow() {
        for (size_t i = 0; i < kPerCycle; ++i) {
            blocks.push_back(std::malloc(16 + 96 * i));
            // A block's chunk: what it holds and the size word before it.
            bytes += malloc_usable_size(blocks.back()) + sizeof(size_t);
        }
    }
    size_t heldBytes() const { return bytes; }

private:
    static constexpr size_t kPerCycle = 43; // 16 B to 4 kB
    std::vector<void*> blocks;
    size_t bytes = 0;
};

Reading read() {
    Reading r;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        ++r.maps;
        if (line.find("/fontconfig/") != std::string::npos && line.find(".cache-") != std::string::npos)
            ++r.fontCaches;
        if (line.find("KQ-Orvane") != std::string::npos) ++r.bundle;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) r.residentKb = std::atol(line.c_str() + 6);
    r.heapBytes = mallinfo2().uordblks;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1;
    bool callExit = true, withGl = true;
    for (int i = 2; i < argc; ++i) {
        callExit = callExit && std::string(argv[i]) != "--no-exit";
        withGl = withGl && std::string(argv[i]) != "--no-gl";
    }
    CycleWindow host;
    if (!host.open(withGl)) return 2;
    int status = 0;
    HostBlocks blocks(cycles);
    for (int c = 0; c < cycles; ++c) {
        if (!cycleBundle(host, callExit, [&] { blocks.grow(); })) {
            status = 1;
            break;
        }
        Reading r = read();
        // A sanitizer's allocator leaves the heap's figures empty.
        r.heapBytes = r.heapBytes > blocks.heldBytes() ? r.heapBytes - blocks.heldBytes() : 0;
        std::printf("cycle %d maps %d font-caches %d bundle %d resident-kb %ld heap-bytes %zu\n", c, r.maps,
                    r.fontCaches, r.bundle, r.residentKb, r.heapBytes);
        std::fflush(stdout);
    }
    return status;
}
