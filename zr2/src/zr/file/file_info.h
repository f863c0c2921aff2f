#pragma once

#include <cstdint>

namespace zr {

// Answer to "what is at this path?". File systems fill in a
// default-constructed (all zero) record. The virtual file system treats
// None, Error, NotFound and Other as "not here" (see isPresent) and moves on
// to the next file system.
struct FileInfo {
    enum Type : uint8_t {
        None = 0,     // nobody answered
        Error = 1,    // the query failed for another reason than absence
        NotFound = 2, // the native layer said nothing exists there
        File = 3,
        Directory = 4,
        Other = 5, // neither file nor directory; also "not held here"
    };

    // The type and three flags share the first 32-bit word.
    uint32_t type : 8 = None;
    uint32_t reserved : 8 = 0;
    uint32_t isSymlink : 1 = 0;
    uint32_t isHidden : 1 = 0;
    uint32_t skipInBrowser : 1 = 0; // set by no file system here; the file browser honours it
    uint32_t spare : 13 = 0;
    uint64_t size = 0;
    int64_t modified = 0; // whole seconds since 1970-01-01 UTC
    int64_t created = 0;

    bool exists() const { return type == File || type == Directory || type > Other; }
    // The virtual file system's test for "this file system holds the path".
    bool isPresent() const { return type > NotFound && type != Other; }
};

// The object a path reaches on its device: two paths with equal identities
// are one file or folder, whatever links or mounts lie between them.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// What stands at a path itself (a link is a link, not what it names), with
// what tells whether it changed between two looks: the object, its size and
// the times of its last content change and last status change, to the
// nanosecond. File systems that cannot tell an object apart leave the
// identity zero.
struct EntryStatus {
    enum Kind : uint8_t { Missing, File, Folder, Link, Fifo, Socket, Device, Other };

    Kind kind = Missing;
    uint32_t permissions = 0; // the mode's 07777 bits
    uint32_t owner = 0, group = 0; // user and group ids, on the real disk
    FileIdentity identity;
    uint64_t size = 0;
    int64_t accessedNs = 0; // nanoseconds since 1970-01-01 UTC
    int64_t modifiedNs = 0;
    int64_t changedNs = 0; // status change: any write, rename, chmod or link count change

    // The same object, untouched since `before` was taken. Reads leave it so.
    bool unchangedSince(const EntryStatus& before) const {
        return kind == before.kind && identity == before.identity && size == before.size &&
               modifiedNs == before.modifiedNs && changedNs == before.changedNs;
    }
};

enum class FileMode : uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

// Kind of an open file, as answered by getVirtualFileType.
enum VirtualFileType : int { Native = 0, ZipEntry = 1, Memory = 2, Mapped = 3 };

} // namespace zr
