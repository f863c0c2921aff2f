/*
 * Finds the resources that belong to this module and puts them into a virtual file system.
 * Embedded tables, chained into one global list, are added as memory files; then a resource folder
 * is looked for near the module's own file and its subfolders are mounted as mapped file systems.
 * Tables registered after mountModuleResources has run are not seen by that call. The list has no
 * lock, so registering must not overlap with walking it.
 */
#include "zr/file/module_resources.h"

#include "zr/file/mapped_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace zr {

namespace {

constexpr char kResourceFolderName[] = "zr2res";

// Initialised to a constant, so it is already null before any static constructor runs and tables
// can be registered from one.
EmbeddedResourceTable* g_embeddedTables = nullptr;

bool isDirectory(std::string const& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Drops the last '/' and what follows it. Returns false, leaving the text
// alone, when there is no '/' or the only one is the root.
bool cutAtLastSlash(std::string& text) {
    size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    text.resize(slash);
    return true;
}

} // namespace

bool findModuleResourceDir(FilePath& out) {
    Dl_info info;
    // Asks the dynamic loader which loaded file contains this function's own address.
    if (dladdr(reinterpret_cast<void*>(&findModuleResourceDir), &info) == 0 || info.dli_fname == nullptr)
        return false;
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return false;
    return findResourceDirForModule(resolved, out);
}

// For "/x/App/bin/tool" it tries "/x/App/bin/tool.zr2res", then "/x/App/bin/zr2res", then
// "/x/App/Resources/zr2res"; the first that is a directory wins, and `out` is untouched if none
// is.
bool findResourceDirForModule(std::string_view modulePath, FilePath& out) {
    std::string module(modulePath);
    std::string candidate = module + "." + kResourceFolderName;
    if (isDirectory(candidate)) {
        out = FilePath(candidate);
        return true;
    }
    if (!cutAtLastSlash(module)) return false;
    candidate = module + "/" + kResourceFolderName;
    if (isDirectory(candidate)) {
        out = FilePath(candidate);
        return true;
    }
    // A module directly inside a top-level folder, such as "/lib/tool", ends here: "/lib" has only
    // the root slash left to cut.
    if (!cutAtLastSlash(module)) return false;
    candidate = module + "/Resources/" + kResourceFolderName;
    if (isDirectory(candidate)) {
        out = FilePath(candidate);
        return true;
    }
    return false;
}

uint32_t mountResourceDir(VirtualFileSystem& vfs, std::string_view dir) {
    if (dir.empty()) return 0;
    FilePath const folder(dir);
    DIR* stream = opendir(folder.c_str());
    if (stream == nullptr) return 0;
    uint32_t count = 0;
    while (dirent* item = readdir(stream)) {
        // This also passes over "." and "..", which would otherwise be mounted as folders.
        if (item->d_name[0] == '.') continue;
        FilePath full = folder;
        full.append(item->d_name);
        if (!isDirectory(std::string(full.view()))) continue;
        std::string mountPoint = std::string("/") + item->d_name;
        vfs.registerFileSystem(new MappedFileSystem(mountPoint, full.view()), VirtualFileSystem::kMappedId);
        ++count;
    }
    closedir(stream);
    return count;
}

uint32_t mountModuleResources(VirtualFileSystem& vfs) {
    for (EmbeddedResourceTable* table = g_embeddedTables; table; table = table->next)
        for (uint64_t i = 0; i < table->count; ++i)
            vfs.addMemoryFile(table->entries[i].path, table->entries[i].data, table->entries[i].size);
    FilePath dir;
    // The result counts mounted folders only, so 0 does not mean that no embedded files were
    // added.
    return findModuleResourceDir(dir) ? mountResourceDir(vfs, dir.view()) : 0;
}

void registerEmbeddedResources(EmbeddedResourceTable& table) {
    // A table registered twice would point at itself and the walk over the
    // list would never end.
    for (EmbeddedResourceTable* known = g_embeddedTables; known; known = known->next)
        if (known == &table) return;
    // New tables go to the front, so mountModuleResources walks them from the newest to the
    // oldest.
    table.next = g_embeddedTables;
    g_embeddedTables = &table;
}

EmbeddedResourceTable* embeddedResourceTables() {
    return g_embeddedTables;
}

} // namespace zr
