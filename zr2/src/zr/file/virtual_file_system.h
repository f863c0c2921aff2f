#pragma once

#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/replace_file.h"
#include "zr/file/zr_id.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

class DirectoryIterator;
class FileSystemFileSystemI;
class MemoryFileSystem;
class PlatformFileSystem;
class ZipFileSystem;
struct VirtualFileSystemPrivate;

// Front door for all file access. Each call tries the registered file
// systems newest first and uses the first that holds the path. Registered
// file systems are owned (deleted) by this object.
//
// Threads: the list is read without locking. Register and unregister only
// while no other thread can be using the VFS (start-up, shutdown); in
// between, any thread may query it.
class VirtualFileSystem {
public:
    struct FileSystemEntry {
        FileSystemFileSystemI* fileSystem;
        ZRID id;
    };

    static constexpr ZRID kPlatformId = 0x2a4a32b2; // "platform"
    static constexpr ZRID kMemoryId = 0x84e9f1ae;   // "memory"
    static constexpr ZRID kZipId = 0xab8273b4;      // "zip"
    static constexpr ZRID kMappedId = 0xb0690593;   // "modres"

    explicit VirtualFileSystem(VirtualFileSystemPrivate& state);
    ~VirtualFileSystem();
    VirtualFileSystem(VirtualFileSystem const&) = delete;
    VirtualFileSystem& operator=(VirtualFileSystem const&) = delete;

    // The process-wide instance.
    static VirtualFileSystem& instance();

    // Registers the native, memory and zip file systems, then the module's
    // resource folders; returns the number of resource folders mounted.
    uint32_t initialize();
    void shutdown();

    void registerFileSystem(FileSystemFileSystemI* fileSystem, ZRID id);
    void unregisterFileSystem(FileSystemFileSystemI* fileSystem);
    void unregisterAllFileSystems();
    void deleteAllFileSystems();
    std::vector<FileSystemEntry> const& getFileSystems() const;

    FileSystemFileI* openRead(std::string_view path);
    FileSystemFileI* openWrite(std::string_view path);
    // Null when the path exists already (in the file system that would create it).
    FileSystemFileI* openWriteNew(std::string_view path);
    // See FileSystemFileSystemI::openWriteNewPrivate.
    FileSystemFileI* openWriteNewPrivate(std::string_view path);
    FileSystemFileI* openReadWrite(std::string_view path);
    // Saves a whole file through the newest file system that saves files
    // (see replace_file.h); a read-only-file-system failure when none does.
    ReplaceFileResult saveFile(std::string_view path, std::string_view bytes, SaveMode mode);
    FileInfo getFileInfo(std::string_view path) const;
    bool fileExists(std::string_view path) const;
    // Also removes a link whose target is missing (the link, never its target).
    bool deleteFile(std::string_view path);
    // See FileSystemFileSystemI::isLink and getFileIdentity.
    bool isLink(std::string_view path) const;
    bool getFileIdentity(std::string_view path, FileIdentity& out) const;
    // See FileSystemFileSystemI for these; each goes to the newest file
    // system that answers or manages it.
    bool getEntryStatus(std::string_view path, bool followLinks, EntryStatus& out) const;
    bool readLink(std::string_view path, std::string& target) const;
    bool makeLink(std::string_view path, std::string_view target);
    bool makeFifo(std::string_view path, uint32_t permissions);
    bool makeDirPrivate(std::string_view path);
    bool setPermissions(std::string_view path, uint32_t permissions);
    bool setTimes(std::string_view path, int64_t accessedNs, int64_t modifiedNs);
    bool deleteDir(std::string_view path);
    bool makeDir(std::string_view path);
    bool rename(std::string_view from, std::string_view to, bool overwrite);
    // See FileSystemFileSystemI::syncFolder; false when no file system holds the folder.
    bool syncFolder(std::string_view path);
    // True only once every byte is on the destination's device (checked
    // flush, sync and close). On failure the partial copy is removed and
    // errno tells why. A new copy is open to this user only until it is
    // whole; then it takes the source's permission bits.
    bool copyFile(std::string_view from, std::string_view to, bool overwrite);
    DirectoryIterator dirIterator(std::string_view path) const;
    FilePath getSpecialDirectory(SpecialDirectory which) const;

    // Forwarders to the built-in zip and memory file systems; a usage error
    // after shutdown.
    bool addZipArchiveFile(std::string_view path, std::string_view mountPath);
    bool addZipArchiveMem(std::string_view mountPath, uint8_t const* data, uint64_t size);
    bool addZipArchiveMem(std::string_view mountPath, uint8_t* data, uint64_t size, bool takeOwnership);
    void addMemoryFile(std::string_view path, uint8_t const* data, uint64_t size);
    void addMemoryFile(std::string_view path, uint8_t* data, uint64_t size, bool takeOwnership);

    PlatformFileSystem* platformFileSystem() const;
    MemoryFileSystem* memoryFileSystem() const;
    ZipFileSystem* zipFileSystem() const;

private:
    FileSystemFileSystemI* findPresent(std::string_view path) const;
    FileSystemFileSystemI* findLink(std::string_view path) const;
    FileSystemFileSystemI* findEntry(std::string_view path) const;

    VirtualFileSystemPrivate& state_;
};

struct VirtualFileSystemPrivate {
    std::vector<VirtualFileSystem::FileSystemEntry> fileSystems; // oldest first
    PlatformFileSystem* platform = nullptr;
    MemoryFileSystem* memory = nullptr;
    ZipFileSystem* zip = nullptr;
};

} // namespace zr
