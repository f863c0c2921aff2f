#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/replace_file.h"
#include "zr/object/typed_object.h"

#include <string>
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
    // The entry at the path, links followed or not; false when this file
    // system holds nothing there. The default answers from getFileInfo
    // (files and folders only, times in whole seconds, no identity).
    virtual bool getEntryStatus(std::string_view path, bool followLinks, EntryStatus& out) const;
    // The text a symbolic link holds; false when the path is none.
    virtual bool readLink(std::string_view path, std::string& target) const;
    // Makes a symbolic link at path holding target; fails when path exists.
    virtual bool makeLink(std::string_view path, std::string_view target);
    // Makes a named pipe; fails when path exists.
    virtual bool makeFifo(std::string_view path, uint32_t permissions);
    // Like openWriteNew and makeDir, but what they make is open to this user
    // only, so that nothing of a copy shows before its permission bits are set.
    // The defaults fall back to openWriteNew and makeDir (kinds without
    // permissions).
    virtual FileSystemFileI* openWriteNewPrivate(std::string_view path);
    virtual bool makeDirPrivate(std::string_view path);
    // Sets the mode's 07777 bits of a file or folder (links followed).
    virtual bool setPermissions(std::string_view path, uint32_t permissions);
    // Sets the access and modification times of the entry itself (a link's
    // own times, not its target's).
    virtual bool setTimes(std::string_view path, int64_t accessedNs, int64_t modifiedNs);
    virtual FilePath getSpecialDirectory(SpecialDirectory which) const = 0;
    virtual bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const = 0;
    virtual bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const = 0;
    virtual bool iteratorCloseHandle(void** handle) const = 0;
    virtual bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const = 0;
    // The entry's FileInfo type alone, links followed, as cheaply as the
    // listing allows; the default asks iteratorGetFileInfo.
    virtual uint32_t iteratorGetFileType(void* handle, FilePath const& entry) const;
    // The entry's inode number as the listing gives it, without asking the
    // entry; 0 where the file system has none. The default has none.
    virtual uint64_t iteratorGetFileNumber(void* handle) const;
    // False tells the caller to show the entry's file name.
    virtual bool iteratorGetDisplayName(qk::ImmutableString& name, void* handle) const = 0;
};

} // namespace zr
