/*
 * Stores, finds, loads and deletes user files by passing the work to the virtual file system and
 * the regular-file reader. Both save functions end in saveUserFile, which makes the parent folders
 * before the file is written. Nothing is cached between calls.
 */
#include "zraudio/file/user_data_files.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/regular_file_read.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zr {

ReplaceFileResult saveUserFile(std::string_view path, std::string_view bytes, SaveMode mode) {
    const FilePath file(path);
    const std::string_view parent = file.getDirectory();
    if (!parent.empty()) makeDirTree(FilePath(parent));
    return VirtualFileSystem::instance().saveFile(path, bytes, mode);
}

// The size travels with the pointer, so zero bytes inside the data are kept.
bool saveBlobFile(std::string_view path, const void* data, unsigned long size) {
    if (data == nullptr || size == 0) return false;
    return saveUserFile(path, std::string_view(static_cast<const char*>(data), size)).ok();
}

bool isLeftoverSaveName(std::string_view name, long& pid) {
    if (isScratchFileName(name, pid) || isPendingScratchName(name, pid)) return true;
    constexpr std::string_view kOldEnd = ".saving";
    if (!name.ends_with(kOldEnd)) return false;
    name.remove_suffix(kOldEnd.size());
    const size_t dot = name.rfind('.');
    const size_t dash = name.rfind('-');
    // For "my-pad.v2.4123-7.saving" the last dot and last dash enclose 4123, which becomes pid, so
    // earlier dots and dashes in the name do no harm. The npos tests come first because dot + 2
    // would wrap around. A missing process number or counter is refused.
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot + 2 || dash + 1 == name.size())
        return false;
    const std::string_view digits = name.substr(dot + 1);
    if (digits.find_first_not_of("0123456789-") != std::string_view::npos) return false;
    pid = std::strtol(std::string(name.substr(dot + 1, dash - dot - 1)).c_str(), nullptr, 10);
    return true;
}

bool loadBlobFile(std::string_view path, std::vector<unsigned char>& out) {
    return readRegularFile(path, kMaxWholeFileBytes, out);
}

unsigned listPatchFiles(std::string_view folder, std::string_view extension,
                        std::vector<qk::ImmutableString>& out) {
    // An index and not an iterator, since push_back may move the elements. Entries the caller
    // already had stay in front, unsorted and uncounted.
    const size_t first = out.size();
    for (DirectoryIterator it{FilePath(folder)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        // A folder, a pipe or a device under such a name is no patch.
        if (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension &&
            it.getFileType() == FileInfo::File)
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
