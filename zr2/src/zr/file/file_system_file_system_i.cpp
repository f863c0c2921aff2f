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

} // namespace zr
