/*
 * Supplies the answers for operations a file system does not override. Most of them refuse with
 * false or null, while syncFolder() reports success because there is nothing to flush. The rest
 * call sibling virtual methods, so an override there takes effect here as well: getEntryStatus()
 * builds on getFileInfo(), iteratorGetFileType() on iteratorGetFileInfo(), and the private
 * variants on openWriteNew() and makeDir().
 */
#include "zr/file/file_system_file_system_i.h"

namespace zr {

bool FileSystemFileSystemI::rename(std::string_view, std::string_view) {
    return false;
}

bool FileSystemFileSystemI::renameNoReplace(std::string_view, std::string_view) {
    return false;
}

bool FileSystemFileSystemI::saveFile(std::string_view, std::string_view, SaveMode, ReplaceFileResult&) {
    return false;
}

FileSystemFileI* FileSystemFileSystemI::openWriteNew(std::string_view) {
    return nullptr;
}

bool FileSystemFileSystemI::syncFolder(std::string_view) {
    return true;
}

bool FileSystemFileSystemI::isLink(std::string_view) const {
    return false;
}

bool FileSystemFileSystemI::getFileIdentity(std::string_view, FileIdentity&) const {
    return false;
}

bool FileSystemFileSystemI::getEntryStatus(std::string_view path, bool, EntryStatus& out) const {
    const FileInfo info = getFileInfo(path);
    // On failure out keeps whatever the caller had in it.
    if (!info.isPresent()) return false;
    // The reset leaves the identity zero, so unchangedSince() has only kind, size and times to go
    // by.
    out = EntryStatus();
    out.kind = info.type == FileInfo::Directory ? EntryStatus::Folder
               : info.type == FileInfo::File    ? EntryStatus::File
                                                : EntryStatus::Other;
    out.size = info.size;
    // Seconds become nanoseconds, 5 giving 5000000000; the status change time below is the same
    // value, as FileInfo has none.
    out.modifiedNs = info.modified * 1000000000;
    out.changedNs = out.modifiedNs;
    return true;
}

bool FileSystemFileSystemI::readLink(std::string_view, std::string&) const {
    return false;
}

bool FileSystemFileSystemI::makeLink(std::string_view, std::string_view) {
    return false;
}

bool FileSystemFileSystemI::makeFifo(std::string_view, uint32_t) {
    return false;
}

FileSystemFileI* FileSystemFileSystemI::openWriteNewPrivate(std::string_view path) {
    return openWriteNew(path);
}

bool FileSystemFileSystemI::makeDirPrivate(std::string_view path) {
    return makeDir(path);
}

bool FileSystemFileSystemI::setPermissions(std::string_view, uint32_t) {
    return false;
}

bool FileSystemFileSystemI::setTimes(std::string_view, int64_t, int64_t) {
    return false;
}

uint64_t FileSystemFileSystemI::iteratorGetFileNumber(void*) const {
    return 0;
}

uint32_t FileSystemFileSystemI::iteratorGetFileType(void* handle, FilePath const& entry) const {
    FileInfo info;
    return iteratorGetFileInfo(info, handle, entry) ? info.type : uint32_t(FileInfo::None);
}

} // namespace zr
