// Histories of two programs on one preset folder, each choice of a step
// drawn from a byte of the input: saves, saves over, renames, moves into
// other banks, deletes by a program and by another tool, scans, tags and
// favourites, run through two libraries of this process and checked
// against the model of what each program meant (the suite's two-program
// model test, over longer histories). A history that disagrees is shortened
// and printed as an entry for the test's found histories before the run
// stops.
#include "preset_fuzz_setup.h"
#include "two_programs_model.h"

#include "zra/core/data_folders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kLongest = 64;

std::string gFolder;
zra::PluginInstance* gInstance = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzz_presets::Setup& setup = fuzz_presets::setUp("/tmp/orvane-fuzz-programs-XXXXXX");
    gInstance = setup.instance;
    // The libraries find their folder as the instrument's do.
    setenv("XDG_DATA_HOME", (setup.root + "/data").c_str(), 1);
    gFolder = std::string(zra::pluginPresetDir(zra::dataFolderName(zra::pluginDescriptor())).view());
    std::filesystem::create_directories(gFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zra::test;
    ByteChoices choices(data, size);
    const std::vector<Step> history = randomHistory(choices, kLongest, {.moves = true, .outside = true});
    if (history.empty()) return 0;
    const auto run = [](const std::vector<Step>& steps) {
        return runHistory(gFolder, *gInstance, kRandomStart, steps,
                          [](const std::vector<Step>& all) { return runInOneProcess(*gInstance, all); });
    };
    const HistoryRun done = run(history);
    if (!done.failed()) return 0;
    const std::vector<Step> shorter =
        shortened(kRandomStart, history, [&](const std::vector<Step>& fewer) { return run(fewer).failed(); });
    std::fprintf(stderr, "The two programs' edits went astray:%s\nShortened, as a found history:\n%s%s\n",
                 done.story().c_str(), replayable("found by the fuzz target", kRandomStart, shorter).c_str(),
                 run(shorter).story().c_str());
    std::abort();
}
