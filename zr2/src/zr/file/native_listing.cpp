#include "zr/file/native_listing.h"

#include <dirent.h>

namespace zr {

namespace {

bool isDotOrDotDot(char const* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool openNativeListing(char const* realDirectory, void** handle, FilePath const& dir, FilePath& entry) {
    DIR* stream = opendir(realDirectory);
    *handle = stream;
    if (stream == nullptr) return false;
    return nextNativeListingEntry(handle, dir, entry);
}

bool nextNativeListingEntry(void** handle, FilePath const& dir, FilePath& entry) {
    if (*handle == nullptr) return false;
    while (dirent* next = readdir(static_cast<DIR*>(*handle))) {
        if (isDotOrDotDot(next->d_name)) continue;
        entry = dir;
        entry.append(next->d_name);
        return true;
    }
    closeNativeListing(handle);
    return false;
}

bool closeNativeListing(void** handle) {
    if (*handle == nullptr) return false;
    closedir(static_cast<DIR*>(*handle));
    *handle = nullptr;
    return true;
}

} // namespace zr
