/*
 * Serves a real folder's files under a mount point, for reading and listing. Opening, file info
 * and the start of a listing first turn the virtual path into a real one through toRealPath, and
 * fail or report NotFound when it refuses. A file's bytes are then reached through a private
 * read-only memory mapping that lives as long as its MappedFile.
 */
#include "zr/file/mapped_file_system.h"

#include "zr/file/native_listing.h"
#include "zr/file/native_stat.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

FilePath withoutTrailingSlash(std::string_view text) {
    FilePath path(text);
    path.removeTrailingSlash();
    return path;
}

} // namespace

MappedFile* MappedFile::open(FilePath const& realPath) {
    int fd = ::open(realPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Opening a directory with O_RDONLY succeeds, so the type has to be checked here, on the
    // descriptor itself.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // mmap fails for a length of zero, so an empty file gets a null pointer and size 0, which the
    // destructor does not unmap.
    if (st.st_size == 0) {
        ::close(fd);
        return new MappedFile(nullptr, 0);
    }
    // The mapping stays valid after its descriptor is closed.
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return nullptr;
    return new MappedFile(static_cast<uint8_t const*>(map), st.st_size);
}

MappedFile::~MappedFile() {
    if (data_ && size_ > 0) munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
}

MappedFileSystem::MappedFileSystem(std::string_view mountPoint, std::string_view realDirectory)
    : mountPoint_(mountPoint.empty() ? FilePath("/") : withoutTrailingSlash(mountPoint)),
      realDirectory_(withoutTrailingSlash(realDirectory)) {}

bool MappedFileSystem::toRealPath(std::string_view path, FilePath& out) const {
    std::string_view rest = path;
    std::string_view const mount = mountPoint_.view();
    if (mount != "/") {
        if (path.size() < mount.size() || path.substr(0, mount.size()) != mount) return false;
        // The match must end at a name boundary: with mount "/data", "/data/a.txt" leaves
        // "/a.txt", while "/database" has 'b' at index 5 and is refused.
        if (path.size() > mount.size() && path[mount.size()] != '/') return false;
        rest = path.substr(mount.size());
    }
    while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\'))
        rest.remove_prefix(1);
    if (rest.empty()) {
        out = realDirectory_;
        return true;
    }
    FilePath real = realDirectory_;
    real.append(rest);
    // ".." in the rest must not reach outside the mapped folder.
    if (!realDirectory_.containsPath(real)) return false;
    out = real;
    return true;
}

FileSystemFileI* MappedFileSystem::openRead(std::string_view path) {
    FilePath real;
    return toRealPath(path, real) ? MappedFile::open(real) : nullptr;
}

FileInfo MappedFileSystem::getFileInfo(std::string_view path) const {
    FilePath real;
    if (!toRealPath(path, real)) {
        FileInfo info;
        info.type = FileInfo::NotFound;
        return info;
    }
    return nativeFileInfo(real.c_str(), false);
}

bool MappedFileSystem::iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const {
    *handle = nullptr;
    FilePath real;
    if (!toRealPath(dir.view(), real)) return false;
    // The listing reads the real folder but is also given the virtual `dir`, as
    // iteratorGetFileInfo maps each entry through toRealPath again.
    return openNativeListing(real.c_str(), handle, dir, entry);
}

bool MappedFileSystem::iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const {
    return nextNativeListingEntry(handle, dir, entry);
}

bool MappedFileSystem::iteratorCloseHandle(void** handle) const {
    return closeNativeListing(handle);
}

bool MappedFileSystem::iteratorGetFileInfo(FileInfo& info, void*, FilePath const& entry) const {
    info = getFileInfo(entry.view());
    // True even for an entry that cannot be mapped; info.type is then NotFound.
    return true;
}

} // namespace zr
