/*
 * Walks one directory through a fixed list of file systems, one after the other, and creates
 * directory trees. The list is copied at construction; openFrom looks for the next file system
 * that can open the directory, and nextEntry steps inside that listing until it ends, then hands
 * over to openFrom again. handle_ and index_ form a pair: the handle belongs to
 * fileSystems_[index_] and is closed through it, so neither may change alone while a listing is
 * open.
 */
#include "zr/file/directory_iterator.h"

#include "zr/file/file_system_file_system_i.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>

namespace zr {

namespace {

// The same disk reached through two native file systems with one root is listed once.
std::vector<FileSystemFileSystemI*> snapshotFileSystems() {
    // Holds plain pointers, so the file systems must outlive the iterator; one registered later is
    // not seen by it.
    std::vector<FileSystemFileSystemI*> out;
    std::vector<qk::ImmutableString> nativeRoots;
    for (auto const& entry : VirtualFileSystem::instance().getFileSystems()) {
        // Only native file systems are compared by root. With two of them at "/data", the one
        // registered first is kept and the second is skipped.
        if (auto* native = typedCast<PlatformFileSystem>(entry.fileSystem)) {
            qk::ImmutableString const& root = native->root();
            if (std::find(nativeRoots.begin(), nativeRoots.end(), root) != nativeRoots.end()) continue;
            nativeRoots.push_back(root);
        }
        out.push_back(entry.fileSystem);
    }
    return out;
}

} // namespace

DirectoryIterator::DirectoryIterator(FilePath const& directory)
    : fileSystems_(snapshotFileSystems()), directory_(directory) {
    openHandle();
}

DirectoryIterator::DirectoryIterator(DirectoryIterator&& other) noexcept
    : fileSystems_(std::move(other.fileSystems_)), directory_(std::move(other.directory_)),
      current_(std::move(other.current_)), handle_(other.handle_), index_(other.index_) {
    // The emptied source has no handle and no index, so its destructor closes nothing and getFS
    // answers null.
    other.fileSystems_.clear();
    other.handle_ = nullptr;
    other.index_ = -1;
}

DirectoryIterator& DirectoryIterator::operator=(DirectoryIterator&& other) noexcept {
    if (this == &other) return *this;
    // Must come before fileSystems_ is replaced: closeHandle finds the owner of the handle through
    // index_ in the old list.
    closeHandle();
    fileSystems_ = std::move(other.fileSystems_);
    directory_ = std::move(other.directory_);
    current_ = std::move(other.current_);
    handle_ = other.handle_;
    index_ = other.index_;
    other.fileSystems_.clear();
    other.handle_ = nullptr;
    other.index_ = -1;
    return *this;
}

DirectoryIterator::~DirectoryIterator() {
    closeHandle();
}

DirectoryIterator& DirectoryIterator::operator=(FilePath const& directory) {
    // The argument may be this iterator's own current entry, which closing clears.
    FilePath const target = directory;
    closeHandle();
    directory_ = target;
    openHandle();
    return *this;
}

// Overwrites handle_ without closing it, so a caller with an open listing calls closeHandle first.
void DirectoryIterator::openHandle() {
    openFrom(0);
}

// Tries the file systems from index upwards and stops at the first that opens the directory. If
// only the third of three has it, openFrom(0) ends with index_ 2; if none has it, index_ is -1,
// handle_ is null and the iterator tests false.
void DirectoryIterator::openFrom(int index) {
    index_ = -1;
    for (int i = index; i < static_cast<int>(fileSystems_.size()); ++i) {
        index_ = i;
        current_.clear();
        handle_ = nullptr;
        if (fileSystems_[i]->iteratorOpenHandle(&handle_, directory_, current_)) return;
        handle_ = nullptr;
    }
    index_ = -1;
}

// Leaves index_ as it was; the null handle_ is what makes a second call do nothing.
void DirectoryIterator::closeHandle() {
    if (handle_ != nullptr && index_ >= 0 && index_ < static_cast<int>(fileSystems_.size()))
        fileSystems_[index_]->iteratorCloseHandle(&handle_);
    handle_ = nullptr;
    current_.clear();
}

void DirectoryIterator::nextEntry() {
    FileSystemFileSystemI* fs = getFS();
    if (fs == nullptr) return;
    // After a false answer the handle is dropped here without iteratorCloseHandle, so iteratorNext
    // has to release it itself at the end of its listing.
    if (fs->iteratorNext(&handle_, directory_, current_)) return;
    handle_ = nullptr;
    openFrom(index_ + 1);
}

FileSystemFileSystemI* DirectoryIterator::getFS() const {
    if (index_ < 0 || index_ >= static_cast<int>(fileSystems_.size())) return nullptr;
    return fileSystems_[index_];
}

// The file system that lists the entry is asked first, then the whole snapshot in order; the first
// that reports an existing entry wins. The others get the same handle_, though they did not open
// it.
FileInfo DirectoryIterator::getFileInfo() const {
    FileInfo info;
    FileSystemFileSystemI* fs = getFS();
    if (fs != nullptr && fs->iteratorGetFileInfo(info, handle_, current_) && info.exists()) return info;
    for (FileSystemFileSystemI* other : fileSystems_) {
        // Cleared for each try, so values from a failed one do not leak into the next answer.
        info = FileInfo();
        if (other->iteratorGetFileInfo(info, handle_, current_) && info.exists()) return info;
    }
    return FileInfo();
}

uint32_t DirectoryIterator::getFileType() const {
    FileSystemFileSystemI* fs = getFS();
    const uint32_t type = fs != nullptr ? fs->iteratorGetFileType(handle_, current_) : uint32_t(FileInfo::None);
    // Anything else is asked across the file systems, as getFileInfo does.
    if (type == FileInfo::File || type == FileInfo::Directory) return type;
    return getFileInfo().type;
}

uint64_t DirectoryIterator::getFileNumber() const {
    FileSystemFileSystemI* fs = getFS();
    return fs != nullptr && handle_ != nullptr ? fs->iteratorGetFileNumber(handle_) : 0;
}

bool DirectoryIterator::getDisplayName(qk::ImmutableString& name) const {
    FileSystemFileSystemI* fs = getFS();
    if (fs == nullptr || handle_ == nullptr) {
        name = qk::ImmutableString();
        return false;
    }
    // A file system without a display name of its own still counts as success, with the file name
    // of the entry used instead. False means only that there is no open listing.
    if (!fs->iteratorGetDisplayName(name, handle_)) name = qk::ImmutableString(current_.getFileNameView());
    return true;
}

bool makeDirTree(FilePath const& path) {
    std::string_view text = path.view();
    if (text.empty()) return false;
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // Starts at 1 so that a leading slash does not ask for an empty path: "/a/b" makes "/a", then
    // "/a/b". Results for the parents are ignored, and the last call decides the answer.
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '/' || text[i] == '\\') vfs.makeDir(text.substr(0, i));
    }
    return vfs.makeDir(text);
}

} // namespace zr
