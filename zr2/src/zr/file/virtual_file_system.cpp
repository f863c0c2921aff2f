/*
 * Routes each path call through one list of file systems, held in a state struct that the object
 * only refers to. The list grows at its end and is walked from the end, so a later registration
 * hides an earlier one that holds the same path. Opening calls stop at the first file system that
 * succeeds, while deletes, renames and folder syncs first look for the one that holds the path and
 * then act on that one alone. initialize() must come before the zip and memory forwarders are
 * used, and shutdown() deletes what is registered along with the built-ins. Larger operations such
 * as copyFile are built from these same routed calls, so source and destination may lie in
 * different file systems.
 */
#include "zr/file/virtual_file_system.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_system_file_system_i.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/module_resources.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/zip_file_system.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace zr {

namespace {

constexpr size_t kCopyChunkBytes = 0x4000;

// Asks the file systems newest first until one answers true. The native one
// comes last, so a call that fails everywhere leaves its errno.
template <typename Call>
bool firstThat(const std::vector<VirtualFileSystem::FileSystemEntry>& list, Call&& call) {
    // The walk stops at the first true, so a call that changes something takes effect in one file
    // system at most, provided those that answer false changed nothing.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (call(*it->fileSystem)) return true;
    return false;
}

} // namespace

VirtualFileSystem::VirtualFileSystem(VirtualFileSystemPrivate& state) : state_(state) {}

// Deletes no file system: that happens in shutdown() or deleteAllFileSystems(), which have to be
// called explicitly.
VirtualFileSystem::~VirtualFileSystem() = default;

VirtualFileSystem& VirtualFileSystem::instance() {
    // Until the process environment owns it, the instance lives here for the
    // whole process; its file systems go at shutdown().
    static VirtualFileSystemPrivate state;
    // Built after the state it refers to, and so destroyed before it.
    static VirtualFileSystem vfs(state);
    return vfs;
}

uint32_t VirtualFileSystem::initialize() {
    // The order here sets the precedence. The native file system is registered first and therefore
    // asked last: with just these three in the list, a lookup goes zip, memory, platform.
    state_.platform = new PlatformFileSystem("./");
    registerFileSystem(state_.platform, kPlatformId);
    state_.memory = new MemoryFileSystem();
    registerFileSystem(state_.memory, kMemoryId);
    state_.zip = new ZipFileSystem();
    registerFileSystem(state_.zip, kZipId);
    // Runs last, when the built-in file systems are already registered and their pointers set.
    return mountModuleResources(*this);
}

void VirtualFileSystem::registerFileSystem(FileSystemFileSystemI* fileSystem, ZRID id) {
    state_.fileSystems.push_back({fileSystem, id});
}

// Takes the entry out without deleting the file system. For one that is not built in, deleting it
// is then up to the caller; the built-in pointers stay set, so shutdown() still deletes a built-in
// one. An unknown pointer changes nothing.
void VirtualFileSystem::unregisterFileSystem(FileSystemFileSystemI* fileSystem) {
    auto& list = state_.fileSystems;
    auto it =
        std::find_if(list.begin(), list.end(), [&](auto const& e) { return e.fileSystem == fileSystem; });
    if (it != list.end()) list.erase(it);
}

void VirtualFileSystem::unregisterAllFileSystems() {
    // Deletes nothing. After this, shutdown() reaches the built-in file systems only through their
    // own pointers.
    state_.fileSystems.clear();
}

void VirtualFileSystem::deleteAllFileSystems() {
    for (auto const& entry : state_.fileSystems) {
        // The built-in pointers are second references to objects in the list. Each is cleared as
        // its object goes, or shutdown() would delete the same object again.
        if (entry.fileSystem == state_.platform) state_.platform = nullptr;
        if (entry.fileSystem == state_.memory) state_.memory = nullptr;
        if (entry.fileSystem == state_.zip) state_.zip = nullptr;
        delete entry.fileSystem;
    }
    state_.fileSystems.clear();
}

void VirtualFileSystem::shutdown() {
    deleteAllFileSystems();
    // Still set only for a built-in that was unregistered earlier; the others were cleared by the
    // call above, and deleting null does nothing.
    delete state_.platform;
    delete state_.memory;
    delete state_.zip;
    state_.platform = nullptr;
    state_.memory = nullptr;
    state_.zip = nullptr;
}

std::vector<VirtualFileSystem::FileSystemEntry> const& VirtualFileSystem::getFileSystems() const {
    // This is the live list, not a copy: registering or unregistering while a caller iterates over
    // it invalidates the iterators.
    return state_.fileSystems;
}

FileSystemFileI* VirtualFileSystem::openRead(std::string_view path) {
    // Success in opening decides, not presence: if a newer file system has the path but cannot
    // open it, the older ones are still tried. The caller owns the returned file, as copyFile
    // shows by putting it in a unique_ptr.
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (FileSystemFileI* file = it->fileSystem->openRead(path)) return file;
    return nullptr;
}

FileSystemFileI* VirtualFileSystem::openWrite(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (FileSystemFileI* file = it->fileSystem->openWrite(path)) return file;
    return nullptr;
}

FileSystemFileI* VirtualFileSystem::openWriteNew(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (FileSystemFileI* file = it->fileSystem->openWriteNew(path)) return file;
    return nullptr;
}
FileSystemFileI* VirtualFileSystem::openWriteNewPrivate(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (FileSystemFileI* file = it->fileSystem->openWriteNewPrivate(path)) return file;
    return nullptr;
}

FileSystemFileI* VirtualFileSystem::openReadWrite(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (FileSystemFileI* file = it->fileSystem->openReadWrite(path)) return file;
    return nullptr;
}

ReplaceFileResult VirtualFileSystem::saveFile(std::string_view path, std::string_view bytes, SaveMode mode) {
    ReplaceFileResult result;
    // The bool only says whether to stop looking. Once a file system answers true, its result is
    // returned as it stands, whether it reports success or a failed step.
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->saveFile(path, bytes, mode, result)) return result;
    return ReplaceFileResult{ReplaceFileStep::Create, EROFS};
}

FileSystemFileSystemI* VirtualFileSystem::findPresent(std::string_view path) const {
    // Returns the holder rather than the information, so that callers can run their next operation
    // on that same file system.
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->getFileInfo(path).isPresent()) return it->fileSystem;
    return nullptr;
}

FileInfo VirtualFileSystem::getFileInfo(std::string_view path) const {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it) {
        FileInfo info = it->fileSystem->getFileInfo(path);
        if (info.isPresent()) return info;
    }
    return FileInfo();
}

bool VirtualFileSystem::fileExists(std::string_view path) const {
    return findPresent(path) != nullptr;
}

bool VirtualFileSystem::deleteFile(std::string_view path) {
    FileSystemFileSystemI* fs = findPresent(path);
    // A link that points nowhere, a pipe or a socket is no file to the
    // lookup above, yet it is there and goes like one.
    if (fs == nullptr) fs = findEntry(path);
    // A path found nowhere counts as deleted. Only the newest holder loses its entry, so an older
    // file system with the same path shows through afterwards.
    return fs == nullptr || fs->deleteFile(path);
}

FileSystemFileSystemI* VirtualFileSystem::findEntry(std::string_view path) const {
    EntryStatus status;
    // Links are not followed, so a link counts as an entry whatever it points to. The status
    // itself is dropped; only the holder matters here.
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->getEntryStatus(path, false, status)) return it->fileSystem;
    return nullptr;
}

bool VirtualFileSystem::getEntryStatus(std::string_view path, bool followLinks, EntryStatus& out) const {
    if (firstThat(state_.fileSystems, [&](auto& fs) { return fs.getEntryStatus(path, followLinks, out); }))
        return true;
    // Each file system that was asked received the same object, so it is reset: on failure the
    // caller gets a default status, not something left by one of them.
    out = EntryStatus();
    return false;
}

bool VirtualFileSystem::readLink(std::string_view path, std::string& target) const {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.readLink(path, target); });
}

bool VirtualFileSystem::makeLink(std::string_view path, std::string_view target) {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.makeLink(path, target); });
}

bool VirtualFileSystem::makeFifo(std::string_view path, uint32_t permissions) {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.makeFifo(path, permissions); });
}

bool VirtualFileSystem::makeDirPrivate(std::string_view path) {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.makeDirPrivate(path); });
}

bool VirtualFileSystem::setPermissions(std::string_view path, uint32_t permissions) {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.setPermissions(path, permissions); });
}

bool VirtualFileSystem::setTimes(std::string_view path, int64_t accessedNs, int64_t modifiedNs) {
    return firstThat(state_.fileSystems, [&](auto& fs) { return fs.setTimes(path, accessedNs, modifiedNs); });
}

FileSystemFileSystemI* VirtualFileSystem::findLink(std::string_view path) const {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->isLink(path)) return it->fileSystem;
    return nullptr;
}

bool VirtualFileSystem::isLink(std::string_view path) const {
    return findLink(path) != nullptr;
}

bool VirtualFileSystem::getFileIdentity(std::string_view path, FileIdentity& out) const {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->getFileIdentity(path, out)) return true;
    return false;
}

bool VirtualFileSystem::deleteDir(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it)
        if (it->fileSystem->getFileInfo(path).type == FileInfo::Directory)
            return it->fileSystem->deleteDir(path);
    // No file system has such a directory, so there is nothing to remove and the call succeeds, as
    // deleteFile does for a missing path.
    return true;
}

bool VirtualFileSystem::makeDir(std::string_view path) {
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it) {
        // Both questions are put to one file system before the next is asked. A newer one that can
        // make the folder therefore does so even when an older one already has it.
        if (it->fileSystem->getFileInfo(path).type == FileInfo::Directory) return true;
        if (it->fileSystem->makeDir(path)) return true;
    }
    return false;
}

bool VirtualFileSystem::rename(std::string_view from, std::string_view to, bool overwrite) {
    // Looks in every file system, so a target name present in a newer one also blocks a rename
    // that would take place in an older one.
    if (!overwrite && fileExists(to)) return false;
    // The source's holder gets both names, so a rename stays within one file system and is never
    // turned into a copy to another.
    FileSystemFileSystemI* fs = findPresent(from);
    if (fs == nullptr) return false;
    // The check above is only a shortcut: a target that appears after it
    // must still not be replaced.
    return overwrite ? fs->rename(from, to) : fs->renameNoReplace(from, to);
}

bool VirtualFileSystem::syncFolder(std::string_view path) {
    FileSystemFileSystemI* fs = findPresent(path);
    return fs != nullptr && fs->syncFolder(path);
}

bool VirtualFileSystem::copyFile(std::string_view from, std::string_view to, bool overwrite) {
    if (from == to) return true;
    if (!overwrite && fileExists(to)) {
        errno = EEXIST;
        return false;
    }
    EntryStatus status;
    // Read before any data is copied, with links followed, so the bits are those of the file a
    // link leads to and not of the link.
    const bool modeKnown = getEntryStatus(from, true, status) && status.kind == EntryStatus::File;
    std::unique_ptr<FileSystemFileI> source(openRead(from));
    if (!source) return false;
    std::unique_ptr<FileSystemFileI> destination(overwrite ? openWrite(to) : openWriteNewPrivate(to));
    if (!destination) return false;
    char buffer[kCopyChunkBytes];
    bool result = false;
    int error = 0;
    for (;;) {
        size_t got = source->read(buffer, 1, sizeof buffer);
        // A read of nothing means either the end or an error, and atEnd() tells them apart. With
        // full reads, a 40000-byte file comes as 16384, 16384 and 7232 bytes, then 0 at the end.
        if (got == 0) {
            result = source->atEnd();
            if (!result) error = errno != 0 ? errno : EIO;
            break;
        }
        if (destination->write(buffer, 1, got) < got) {
            error = errno != 0 ? errno : EIO;
            result = false;
            break;
        }
    }
    source.reset();
    // The tail of the copy may still sit in a buffer: a full disk often
    // refuses it only now, and a copy is whole only once it is on the device.
    errno = 0;
    // commit() runs even after a failed copy, but its error is taken only if all went well before,
    // so the first cause is the one reported. Clearing errno above keeps an old value from being
    // blamed for it.
    if (!destination->commit() && result) {
        error = errno != 0 ? errno : EIO;
        result = false;
    }
    // The destination is let go before its path is deleted or given new permission bits.
    destination.reset();
    if (!result) {
        // What a failed copy wrote is not the file: it goes, so that nobody
        // takes it for one.
        deleteFile(to);
        // Set after the delete, which may change errno itself, so the caller sees why the copy
        // failed.
        errno = error;
        return false;
    }
    // Where the bits cannot be set the copy stays private, which hides
    // nothing the source showed.
    if (modeKnown) setPermissions(to, status.permissions);
    return true;
}

DirectoryIterator VirtualFileSystem::dirIterator(std::string_view path) const {
    return DirectoryIterator(FilePath(path));
}

FilePath VirtualFileSystem::getSpecialDirectory(SpecialDirectory which) const {
    if (which == SpecialDirectory::None) return FilePath();
    for (auto it = state_.fileSystems.rbegin(); it != state_.fileSystems.rend(); ++it) {
        FilePath answer = it->fileSystem->getSpecialDirectory(which);
        // An empty path means this file system has no answer, and the next older one is asked.
        if (!answer.empty()) return answer;
    }
    return FilePath();
}

bool VirtualFileSystem::addZipArchiveFile(std::string_view path, std::string_view mountPath) {
    // The forwarders from here on skip the list and use the built-in pointer directly, so
    // initialize() must have run. They reach a built-in even after it was unregistered, though
    // path lookups then no longer see what is added.
    return state_.zip->addZipArchiveFile(path, mountPath);
}

bool VirtualFileSystem::addZipArchiveMem(std::string_view mountPath, uint8_t const* data, uint64_t size) {
    return state_.zip->addZipArchiveMem(mountPath, data, size);
}

bool VirtualFileSystem::addZipArchiveMem(std::string_view mountPath, uint8_t* data, uint64_t size,
                                         bool takeOwnership) {
    return state_.zip->addZipArchiveMem(mountPath, data, size, takeOwnership);
}

void VirtualFileSystem::addMemoryFile(std::string_view path, uint8_t const* data, uint64_t size) {
    state_.memory->addFile(path, data, size);
}

void VirtualFileSystem::addMemoryFile(std::string_view path, uint8_t* data, uint64_t size,
                                      bool takeOwnership) {
    state_.memory->addFile(path, data, size, takeOwnership);
}

PlatformFileSystem* VirtualFileSystem::platformFileSystem() const {
    return state_.platform;
}
MemoryFileSystem* VirtualFileSystem::memoryFileSystem() const {
    return state_.memory;
}
ZipFileSystem* VirtualFileSystem::zipFileSystem() const {
    return state_.zip;
}

} // namespace zr
