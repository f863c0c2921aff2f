#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/replace_file.h"
#include "zr/object/typed_object.h"

#include <string_view>

namespace zr {

// One file system of the virtual file system. Paths arrive as views that may
// be relative or not normalised; each file system says how it reads them.
// Listing handles are opaque to callers, start as null and are closed by the
// file system when a listing ends.
class FileSystemFileSystemI : public TypedObject {
    ZR_TYPED_OBJECT(FileSystemFileSystemI, TypedObject)

public:
    // Open files are owned by the caller; null when this file system cannot serve the path.
    virtual FileSystemFileI* openRead(std::string_view path) = 0;
    virtual FileSystemFileI* openWrite(std::string_view path) = 0;
    virtual FileSystemFileI* openReadWrite(std::string_view path) = 0;
    virtual bool deleteFile(std::string_view path) = 0;
    virtual bool deleteDir(std::string_view path) = 0;
    virtual bool makeDir(std::string_view path) = 0;
    virtual bool rename(std::string_view from, std::string_view to);
    // Like rename, but fails when the target exists, even one that appears
    // while the call runs; kinds that cannot promise that refuse.
    virtual bool renameNoReplace(std::string_view from, std::string_view to);
    // Saves a whole file as zr::saveFile does (see replace_file.h); false
    // when this kind saves no files, so that the next one is asked.
    virtual bool saveFile(std::string_view path, std::string_view bytes, SaveMode mode, ReplaceFileResult& out);
    // Creates a file for writing; null when the path exists already.
    virtual FileSystemFileI* openWriteNew(std::string_view path);
    // Makes the folder's entries (a rename into it) last through a crash;
    // kinds that keep nothing on a device answer true.
    virtual bool syncFolder(std::string_view path);
    virtual FileInfo getFileInfo(std::string_view path) const = 0;
    // True when the path itself is a symbolic link, also one that points
    // nowhere (getFileInfo follows links and answers such a one as absent).
    virtual bool isLink(std::string_view path) const;
    // Which object the path reaches, links followed; false when this file
    // system cannot tell.
    virtual bool getFileIdentity(std::string_view path, FileIdentity& out) const;
    virtual FilePath getSpecialDirectory(SpecialDirectory which) const = 0;
    virtual bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const = 0;
    virtual bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const = 0;
    virtual bool iteratorCloseHandle(void** handle) const = 0;
    virtual bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const = 0;
    // False tells the caller to show the entry's file name.
    virtual bool iteratorGetDisplayName(qk::ImmutableString& name, void* handle) const = 0;
};

} // namespace zr
