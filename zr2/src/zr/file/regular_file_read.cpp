/*
 * Loads a whole file into memory within a size limit, or refuses it with a reason.
 * readRegularFile() judges the record first, then opens the file and checks its size again.
 * setAsideWhenHuge() is for use after a refusal: it moves an oversized file away and returns words
 * to append to the reason.
 */
#include "zr/file/regular_file_read.h"

#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/native_stat.h"
#include "zr/file/set_aside.h"
#include "zr/file/virtual_file_system.h"

namespace zr {

namespace {

bool refuse(std::string reason, std::vector<unsigned char>& out, std::string* into) {
    // Also drops bytes already read, so a partial read never reaches the caller.
    out.clear();
    if (into != nullptr) *into = std::move(reason);
    return false;
}

} // namespace

bool readRegularFile(std::string_view path, uint64_t maxBytes, std::vector<unsigned char>& out,
                     std::string* reason) {
    out.clear();
    if (reason != nullptr) reason->clear();
    FileInfo info = VirtualFileSystem::instance().getFileInfo(path);
    // The file systems count a pipe or a device as absent; the disk's own
    // answer tells those from a missing file.
    if (info.type == FileInfo::None) info = nativeFileInfo(std::string(path).c_str(), false);
    // Nothing is there: the reason stays empty. Other is let through so that it gets a reason
    // below.
    if (!info.exists() && info.type != FileInfo::Other) return false;
    if (info.type == FileInfo::Directory) return refuse("a folder is in its place", out, reason);
    if (info.type != FileInfo::File) return refuse("not a regular file", out, reason);
    if (info.size == 0) return refuse("empty", out, reason);
    if (info.size > maxBytes)
        return refuse("larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(info.size) + ")", out,
                      reason);
    File f;
    if (!f.openRead(FilePath(path))) return refuse("cannot be opened", out, reason);
    // The file may have changed since its record was taken: with a limit of 100, a record of 80
    // bytes and an open file of 150 is refused.
    const uint64_t size = f.size();
    if (size == 0 || size > maxBytes) return refuse("changed while being read", out, reason);
    out.resize(size_t(size));
    if (f.read(out.data(), 1, out.size()) != out.size()) return refuse("could not be read in full", out, reason);
    return true;
}

std::string setAsideWhenHuge(std::string_view path, std::string_view suffix) {
    const FileInfo info = VirtualFileSystem::instance().getFileInfo(path);
    // The bound is the fixed one, not the caller's maxBytes: a file refused under a smaller limit
    // stays, as does one of exactly 64 MiB.
    if (info.type != FileInfo::File || info.size <= kMaxWholeFileBytes) return {};
    std::string aside;
    bool before = false;
    if (!setFileAside(path, suffix, &aside, &before)) return ", and could not be set aside";
    const std::string name(FilePath(aside).getFileNameView());
    return before ? ", set aside before, as " + name : ", set aside as " + name;
}

} // namespace zr
