#pragma once

#include "zr/file/file_path.h"

#include <cstdint>
#include <string_view>

namespace zr {

class VirtualFileSystem;

// A resource table compiled into a module; tables form one process-wide list.
struct EmbeddedResourceTable {
    struct Entry {
        char const* path;
        uint8_t const* data;
        uint64_t size;
    };
    Entry const* entries = nullptr;
    uint64_t count = 0;
    EmbeddedResourceTable* next = nullptr;
};

// Finds the "zr2res" folder next to the module that holds this code: beside
// the module's file as "<module>.zr2res", in its folder, or in the bundle's
// "Resources" folder one level up.
bool findModuleResourceDir(FilePath& out);
// The same search for a module at `modulePath`, an already resolved file name.
bool findResourceDirForModule(std::string_view modulePath, FilePath& out);
// Mounts every subfolder of `dir` (names not beginning with '.') at "/" plus
// its name; returns how many were registered.
uint32_t mountResourceDir(VirtualFileSystem& vfs, std::string_view dir);
// Adds the embedded tables to the memory file system, then mounts the
// resource folder when one is found.
uint32_t mountModuleResources(VirtualFileSystem& vfs);
// The table and its bytes must stay valid while the file systems are in use.
// A table already in the list stays where it is.
void registerEmbeddedResources(EmbeddedResourceTable& table);
EmbeddedResourceTable* embeddedResourceTables();

} // namespace zr
