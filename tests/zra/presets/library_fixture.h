#pragma once

#include "instrument_library.h"
#include "support/faulty_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_library.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zra::test {

// A slot layout whose file stems begin with the slot digit and a space
// ("3 Bass"), labelled "A1", "A2", ...
BankLayout digitLayout(int32_t slots);

// A temporary preset folder ($XDG_DATA_HOME points into it), the real
// instrument's instance and a library configured the way its editor does.
// The virtual file system holds only a FaultyFileSystem while a test runs.
class LibraryTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Configures `library` as the instrument does and rescans.
    void configureInstrument(PresetLibrary& lib);
    std::string dir() const { return folder; }
    // Writes bytes to a path below the preset folder, making its folders.
    void put(const std::string& rel, const std::string& bytes) const;
    // A state blob of the instance as it stands.
    std::string stateBlob() const;
    // What may lie in a bank under a preset's name without being a preset
    // that loads: an empty file, a blob cut in half, another program's
    // file, a blob grown to 100 MB (sparse), a folder, a link to nothing,
    // a named pipe, a link to /dev/zero. `rel` must not exist yet.
    enum class Stranger { Empty, Truncated, Foreign, Huge, Folder, DanglingLink, Fifo, DeviceLink };
    void putStranger(const std::string& rel, Stranger kind) const;
    // A preset file's bytes that load, told apart by n (the instance's
    // first parameter, which stays set to it).
    std::string presetBytes(int n);
    // The metadata file's text: the header line, then `body`.
    static std::string metaText(const std::string& body);
    std::string read(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    // Sorted names in a folder below the preset folder ("" for the folder itself).
    std::vector<std::string> listing(const std::string& rel) const;
    int bank(const std::string& path) const;
    int preset(const std::string& bankPath, const std::string& name) const;
    // The last preset of that name in another library, or -1.
    static int presetNamed(const PresetLibrary& lib, const std::string& name);
    std::vector<std::string> namesIn(const std::string& bankPath) const;
    std::vector<std::string> bankPaths() const;

    std::string root;
    std::string folder;
    zr::test::FaultyFileSystem* fs = nullptr;
    std::unique_ptr<PluginInstance> instance;
    PresetLibrary library;
    int changes = 0;

private:
    std::vector<zr::VirtualFileSystem::FileSystemEntry> saved_;
    // The data and state folders' variables as they were, to be put back.
    std::vector<std::pair<const char*, std::optional<std::string>>> oldXdg_;
};

} // namespace zra::test
