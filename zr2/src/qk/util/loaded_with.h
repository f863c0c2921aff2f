#pragma once

#include <string_view>

namespace qk {

// Whether the shared library whose file name starts with `fileName` (as
// "libfontconfig.so") came into the process after the module that holds
// `address`: loaded as one of that module's own dependencies, so that it
// leaves again with the module unless something later took it too. False
// when either is not found. The dynamic linker keeps its objects in load
// order; this walks that list.
bool loadedAfterModule(const void* address, std::string_view fileName);

// Keeps a loaded shared library (by its file name, as "libjack.so.0") in the
// process until it ends, however often the modules that brought it are
// closed. Nothing when it is not loaded.
void keepLoaded(const char* fileName);

// The same for every loaded shared library whose file name (without its
// folder) `matches` answers true for: libraries a module opened by their
// path, which their file name alone does not find.
void keepLoadedWhere(bool (*matches)(std::string_view fileName));

} // namespace qk
