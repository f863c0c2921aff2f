#pragma once

// What the preset library's fuzz targets run in: a temporary folder, the
// platform file system and a plug-in instance of the instrument, made once
// a process and gone at its exit.
#include "engine/orvane_dsp.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_presets {

struct Setup {
    std::string root;
    zra::PluginInstance* instance = nullptr;
};

// Makes the folder from `pattern` ("/tmp/name-XXXXXX"), once.
inline Setup& setUp(const char* pattern) {
    static Setup setup;
    static zr::PlatformFileSystem* disk = nullptr;
    if (setup.instance != nullptr) return setup;
    std::string made = pattern;
    if (mkdtemp(made.data()) == nullptr) std::abort();
    setup.root = made;
    disk = new zr::PlatformFileSystem("./");
    zr::VirtualFileSystem::instance().registerFileSystem(disk, zr::VirtualFileSystem::kPlatformId);
    static zra::PluginEntry entry{&zra::pluginDescriptor, []() -> zra::Processor* { return new orvane::OrvaneDSP; }};
    setup.instance = new zra::PluginInstance;
    if (!setup.instance->init(entry)) std::abort();
    // Registered after the virtual file system's own state exists, so it runs
    // while that state is still there.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(setup.root, ignored);
        delete setup.instance;
        zr::VirtualFileSystem::instance().unregisterFileSystem(disk);
        delete disk;
    });
    return setup;
}

} // namespace fuzz_presets
