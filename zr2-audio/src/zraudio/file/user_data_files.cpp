#include "zraudio/file/user_data_files.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unistd.h>

namespace zr {

namespace {

// A name beside the target that no other save uses at the same time.
std::string temporarySiblingOf(std::string_view path) {
    static std::atomic<unsigned> counter{0};
    return std::string(path) + "." + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           ".saving";
}

} // namespace

bool saveBlobFile(std::string_view path, const void* data, unsigned long size) {
    if (data == nullptr || size == 0) return false;
    const FilePath file(path);
    const std::string_view parent = file.getDirectory();
    if (!parent.empty()) makeDirTree(FilePath(parent));
    // Written beside the target and renamed over it only once complete, so an
    // interrupted save leaves the old file as it was, never a cut-off one.
    const std::string temporary = temporarySiblingOf(file.view());
    File f;
    if (!f.openWrite(FilePath(temporary))) return false;
    // On the device before the rename, so that the name never points at
    // bytes a crash can still lose; a failed write-back fails the save.
    const bool complete = f.write(data, 1, size) == size && f.commit();
    f.close();
    auto& vfs = VirtualFileSystem::instance();
    // The rename itself lasts only once the folder is synced too.
    if (complete && vfs.rename(temporary, file.view(), true)) return vfs.syncFolder(parent.empty() ? "." : parent);
    vfs.deleteFile(temporary);
    return false;
}

bool loadBlobFile(std::string_view path, std::vector<unsigned char>& out) {
    out.clear();
    File f;
    if (!f.openRead(FilePath(path))) return false;
    const uint64_t size = f.size();
    if (size == 0 || size > out.max_size()) return false;
    out.resize(size);
    if (f.read(out.data(), 1, size) != size) {
        out.clear();
        return false;
    }
    return true;
}

unsigned listPatchFiles(std::string_view folder, std::string_view extension,
                        std::vector<qk::ImmutableString>& out) {
    const size_t first = out.size();
    for (DirectoryIterator it{FilePath(folder)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        // A folder, a pipe or a device under such a name is no patch.
        if (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension &&
            it.getFileInfo().type == FileInfo::File)
            out.push_back(it->text());
    }
    std::sort(out.begin() + first, out.end(),
              [](const qk::ImmutableString& a, const qk::ImmutableString& b) { return a.view() < b.view(); });
    return unsigned(out.size() - first);
}

bool deletePatchFile(std::string_view path) {
    return VirtualFileSystem::instance().deleteFile(path);
}

void flushUserData() {}

} // namespace zr
