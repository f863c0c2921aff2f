/*
 * Gives a library test a preset folder under a temporary root, an instance of the instrument, and
 * a faulty file system in place of the registered ones. SetUp redirects the XDG variables before
 * it asks for the folder, then swaps the file systems, then makes the instance; TearDown undoes
 * this in reverse. The helpers that write and read files go straight to the disk, past fs, while
 * the lookups read the index as the library last left it.
 */
#include "library_fixture.h"

#include "zr/file/virtual_file_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace zra::test {

BankLayout digitLayout(int32_t slots) {
    BankLayout layout;
    layout.id = "digits";
    layout.slots = slots;
    layout.slotLabel = [](int32_t slot) { return "A" + std::to_string(slot + 1); };
    layout.parseName = [](const std::string& stem, std::string& name) {
        // One digit, a blank, then the name: "3 Bass" gives slot 3 (labelled "A4") and "Bass",
        // while "12 Bass" gives -1 because its second character is no blank. Slots 0 to 9 are the
        // ones this form can hold.
        if (stem.size() < 2 || stem[0] < '0' || stem[0] > '9' || stem[1] != ' ') return -1;
        name = stem.substr(2);
        return stem[0] - '0';
    };
    layout.fileStem = [](int32_t slot, const std::string& name) { return std::to_string(slot) + " " + name; };
    return layout;
}

void LibraryTest::SetUp() {
    char pattern[] = "/tmp/orvane-library-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The records of renames in steps, too, stay in the test's folder.
    for (const auto& [name, at] : {std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_STATE_HOME", "/state"}}) {
        const char* old = std::getenv(name);
        // Copied into a string at once, since setenv may invalidate the pointer getenv gave. An
        // unset variable is kept as nullopt, apart from one set to empty text.
        oldXdg_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, (root + at).c_str(), 1);
    }
    folder = std::string(pluginPresetDir(dataFolderName(pluginDescriptor())).view());
    // A starts-with check: if the folder did not follow the variables set above, the test would
    // end here, before it writes among the user's own presets.
    ASSERT_EQ(folder.rfind(root + "/data/", 0), 0u);
    std::filesystem::create_directories(folder);

    auto& vfs = zr::VirtualFileSystem::instance();
    // Taken before the list is cleared, so that TearDown can register the same objects again under
    // their ids.
    saved_ = vfs.getFileSystems();
    vfs.unregisterAllFileSystems();
    fs = new zr::test::FaultyFileSystem;
    vfs.registerFileSystem(fs, zr::VirtualFileSystem::kPlatformId);

    instance = std::make_unique<PluginInstance>();
    ASSERT_TRUE(instance->init(instrumentEntry()));
}

void LibraryTest::TearDown() {
    // The instance goes while the file system it was made under is still registered.
    instance.reset();
    auto& vfs = zr::VirtualFileSystem::instance();
    // Unregistered before the delete, so that no pointer to a freed object stays registered.
    vfs.unregisterFileSystem(fs);
    delete fs;
    for (const auto& entry : saved_)
        vfs.registerFileSystem(entry.fileSystem, entry.id);
    for (const auto& [name, old] : oldXdg_) {
        if (old) setenv(name, old->c_str(), 1);
        else unsetenv(name);
    }
    oldXdg_.clear();
    std::filesystem::remove_all(root);
}

void LibraryTest::configureInstrument(PresetLibrary& lib) {
    std::string err;
    ASSERT_TRUE(configureAsInstrument(lib, instance.get(), err)) << err;
    // Set before the scan, so that a change the scan reports is counted too. Libraries configured
    // through here share the one counter.
    lib.onChanged = [this] { ++changes; };
    lib.rescan();
}

void LibraryTest::put(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path path = folder + "/" + rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string LibraryTest::stateBlob() const {
    return stateBlobOf(*instance);
}

void LibraryTest::putStranger(const std::string& rel, Stranger kind) const {
    const std::string path = folder + "/" + rel;
    // Needed for the kinds that do not go through put, such as the links and the pipe.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (kind) {
    case Stranger::Empty: put(rel, ""); break;
    case Stranger::Truncated: put(rel, stateBlob().substr(0, stateBlob().size() / 2)); break;
    case Stranger::Foreign: put(rel, "\x89PNG\r\n\x1a\n" + std::string(300, 'x')); break;
    case Stranger::Huge:
        put(rel, stateBlob());
        // The valid blob stays at the start; only the size grows, to 100 * 1048576 bytes.
        std::filesystem::resize_file(path, 100u << 20);
        break;
    case Stranger::Folder: std::filesystem::create_directories(path); break;
    case Stranger::DanglingLink: std::filesystem::create_symlink(root + "/nowhere", path); break;
    case Stranger::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Stranger::DeviceLink: std::filesystem::create_symlink("/dev/zero", path); break;
    }
}

std::string LibraryTest::presetBytes(int n) {
    return presetBytesOf(*instance, n);
}

std::string LibraryTest::metaText(const std::string& body) {
    return "# preset metadata: tags and fields, by the preset's path under the preset folder\n" + body;
}

std::string LibraryTest::read(const std::string& rel) const {
    // A missing file reads as empty text, just as an empty one does; exists tells them apart.
    std::ifstream in(folder + "/" + rel, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool LibraryTest::exists(const std::string& rel) const {
    // symlink_status looks at the link itself, so a link to nothing counts as there.
    return std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + rel));
}

std::vector<std::string> LibraryTest::listing(const std::string& rel) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(rel.empty() ? folder : folder + "/" + rel))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so tests could not compare the list without this.
    std::sort(names.begin(), names.end());
    return names;
}

int LibraryTest::bank(const std::string& path) const {
    for (size_t i = 0; i < library.index.banks.size(); ++i)
        if (library.index.banks[i].path == path) return int(i);
    return -1;
}

// Looks only in the given bank and takes the first match; -1 stands for an unknown bank as well as
// an unknown name.
int LibraryTest::preset(const std::string& bankPath, const std::string& name) const {
    const int b = bank(bankPath);
    if (b < 0) return -1;
    for (int n : library.index.banks[b].presets)
        if (library.index.presets[n].name == name) return n;
    return -1;
}

int LibraryTest::presetNamed(const PresetLibrary& lib, const std::string& name) {
    // Runs on after a match, so that of several presets with the name the last one wins, whatever
    // bank it is in.
    int found = -1;
    for (size_t n = 0; n < lib.index.presets.size(); ++n)
        if (lib.index.presets[n].name == name) found = int(n);
    return found;
}

std::vector<std::string> LibraryTest::namesIn(const std::string& bankPath) const {
    std::vector<std::string> names;
    const int b = bank(bankPath);
    if (b < 0) return names;
    for (int n : library.index.banks[b].presets)
        names.push_back(library.index.presets[n].name);
    return names;
}

std::vector<std::string> LibraryTest::bankPaths() const {
    std::vector<std::string> paths;
    for (const BankRec& b : library.index.banks)
        paths.push_back(b.path);
    return paths;
}

} // namespace zra::test
