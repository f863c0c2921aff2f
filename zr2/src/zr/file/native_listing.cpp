/*
 * Walks a real folder with opendir and readdir, yielding one entry per call as a full path.
 * Opening goes straight on to the first entry, and each later step overwrites the kind and number
 * held in the handle, so the two queries answer for the latest entry alone.
 */
#include "zr/file/native_listing.h"

#include <dirent.h>

namespace zr {

namespace {

// The listing's handle: the stream and what it said of its latest entry.
struct NativeListing {
    DIR* stream = nullptr;
    unsigned char kind = DT_UNKNOWN;
    uint64_t number = 0;
};

bool isDotOrDotDot(char const* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool openNativeListing(char const* realDirectory, void** handle, FilePath const& dir, FilePath& entry) {
    DIR* stream = opendir(realDirectory);
    *handle = nullptr;
    if (stream == nullptr) return false;
    *handle = new NativeListing{stream};
    // With nothing but "." and ".." in the folder, this call closes the stream, nulls the handle
    // again and returns false, so the caller has nothing to close.
    return nextNativeListingEntry(handle, dir, entry);
}

bool nextNativeListingEntry(void** handle, FilePath const& dir, FilePath& entry) {
    if (*handle == nullptr) return false;
    auto* listing = static_cast<NativeListing*>(*handle);
    while (dirent* next = readdir(listing->stream)) {
        if (isDotOrDotDot(next->d_name)) continue;
        // Copied out because the dirent belongs to the stream: the next readdir may overwrite it
        // and closedir frees it.
        listing->kind = next->d_type;
        listing->number = uint64_t(next->d_ino);
        entry = dir;
        entry.append(next->d_name);
        return true;
    }
    closeNativeListing(handle);
    return false;
}

uint32_t nativeListingEntryType(void* handle) {
    // Takes the handle itself, not its address; it is null once the listing has run out.
    if (handle == nullptr) return FileInfo::None;
    switch (static_cast<NativeListing*>(handle)->kind) {
    case DT_REG: return FileInfo::File;
    case DT_DIR: return FileInfo::Directory;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK: return FileInfo::Other;
    default: return FileInfo::None;  // a link, or a file system that does not say
    }
}

uint64_t nativeListingEntryNumber(void* handle) {
    return handle != nullptr ? static_cast<NativeListing*>(handle)->number : 0;
}

bool closeNativeListing(void** handle) {
    if (*handle == nullptr) return false;
    auto* listing = static_cast<NativeListing*>(*handle);
    closedir(listing->stream);
    delete listing;
    *handle = nullptr;
    return true;
}

} // namespace zr
