// Imports arbitrary bytes as a bank file into a temporary preset folder.
// The import must not crash and must write nothing outside the new bank's
// folder besides the metadata file; the folder is cleared after each run.
#include "preset_fuzz_setup.h"

#include "zra/presets/preset_library.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string gRoot;
zra::PluginInstance* gInstance = nullptr;

// A failed removal is ignored, but create_directories is called without an error code and throws
// when the folder can't be made.
void clearFolder(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
}

} // namespace

// libFuzzer calls this once before the first input, so all runs share one root folder and one
// plug-in instance.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzz_presets::Setup& setup = fuzz_presets::setUp("/tmp/orvane-fuzz-bank-XXXXXX");
    gRoot = setup.root;
    gInstance = setup.instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string presets = gRoot + "/presets";
    clearFolder(presets);
    const std::string file = gRoot + "/Fuzz.orvanebank";
    // The temporary stream is closed at the end of this statement, so the whole input is on disk
    // before the import opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    zra::PresetLibrary library;
    library.config.folder = presets;
    library.config.presetExt = ".orvanepreset";
    library.config.bankExt = ".orvanebank";
    library.instance = gInstance;
    library.rescan();
    std::string err;
    const int made = library.importAny(file, err);
    // A result of zero or more indexes the new bank, whose folder must take its name from the
    // file, Fuzz, whatever the data says. A negative one means refusal and must come with a
    // message.
    if (made >= 0 && library.index.banks[made].dir != presets + "/Fuzz") std::abort();
    if (made < 0 && err.empty()) std::abort();

    for (const auto& entry : std::filesystem::directory_iterator(presets)) {
        const std::string name = entry.path().filename().string();
        if (name != "Fuzz" && name != ".library" && name != ".library.lock") std::abort();
    }
    // A path in the data that climbs one level, such as ../x, would land here beside the presets
    // folder.
    for (const auto& entry : std::filesystem::directory_iterator(gRoot)) {
        const std::string name = entry.path().filename().string();
        if (name != "presets" && name != "Fuzz.orvanebank") std::abort();
    }
    // A refused import may leave no bank folder, and iterating a missing one would throw. A
    // subfolder inside it also aborts, as it is no regular file.
    if (std::filesystem::exists(presets + "/Fuzz")) {
        for (const auto& entry : std::filesystem::directory_iterator(presets + "/Fuzz"))
            if (!entry.is_regular_file() || entry.path().extension() != ".orvanepreset") std::abort();
    }
    return 0;
}
