/*
 * Asks the dynamic linker which objects are loaded, and in what order, to compare a library's
 * place with a module's or to pin libraries in the process. dl_iterate_phdr calls visit or collect
 * once per object, and results come back through the struct passed as data.
 */
#include "qk/util/loaded_with.h"

#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace qk {

namespace {

struct Search {
    uintptr_t address;
    std::string_view fileName;
    // Position of the object being visited; module and library keep the first position that
    // matched, or -1.
    int index = 0;
    int module = -1;
    int library = -1;
};

bool holds(const dl_phdr_info* info, uintptr_t address) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        // Segment addresses are relative to the object's load base, so dlpi_addr is added before
        // comparing.
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (address >= start && address < start + segment.p_memsz) return true;
    }
    return false;
}

std::string_view baseName(const char* path) {
    const std::string_view p = path != nullptr ? path : "";
    const size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

int visit(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    if (search->module < 0 && holds(info, search->address)) search->module = search->index;
    if (search->library < 0 &&
        baseName(info->dlpi_name).substr(0, search->fileName.size()) == search->fileName)
        search->library = search->index;
    ++search->index;
    // A non-zero result would end the walk early.
    return 0;
}

struct Matching {
    bool (*matches)(std::string_view fileName);
    std::vector<std::string> paths;
};

int collect(dl_phdr_info* info, size_t, void* data) {
    auto* found = static_cast<Matching*>(data);
    if (info->dlpi_name != nullptr && *info->dlpi_name != '\0' && found->matches(baseName(info->dlpi_name)))
        found->paths.emplace_back(info->dlpi_name);
    return 0;
}

} // namespace

bool loadedAfterModule(const void* address, std::string_view fileName) {
    Search search{reinterpret_cast<uintptr_t>(address), fileName};
    dl_iterate_phdr(&visit, &search);
    // The first test matters: with no module found, a library at 0 would still compare greater
    // than -1.
    return search.module >= 0 && search.library > search.module;
}

void keepLoaded(const char* fileName) {
    // The handle is never closed, and the flag keeps the library whatever
    // closes it later.
    dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void keepLoadedWhere(bool (*matches)(std::string_view fileName)) {
    // Opened once the walk is over: the walk holds the linker's list.
    Matching found{matches, {}};
    dl_iterate_phdr(&collect, &found);
    // A library unloaded since the walk is not brought back, because RTLD_NOLOAD just looks up
    // what is already loaded.
    for (const std::string& path : found.paths)
        keepLoaded(path.c_str());
}

} // namespace qk
