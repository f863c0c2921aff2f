#pragma once

#include "zr/file/file_system_file_system_i.h"

namespace zr {

// What every read-only file system answers alike: nothing can be written,
// made or removed, there are no special directories and entries show their
// file names. It adds no type of its own, so type queries on a derived file
// system answer as before.
class ReadOnlyFileSystem : public FileSystemFileSystemI {
public:
    FileSystemFileI* openWrite(std::string_view) override { return nullptr; }
    FileSystemFileI* openReadWrite(std::string_view) override { return nullptr; }
    bool deleteFile(std::string_view) override { return false; }
    bool deleteDir(std::string_view) override { return false; }
    bool makeDir(std::string_view) override { return false; }
    FilePath getSpecialDirectory(SpecialDirectory) const override { return FilePath(); }
    bool iteratorGetDisplayName(qk::ImmutableString&, void*) const override { return false; }
};

} // namespace zr
