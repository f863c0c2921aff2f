/*
 * Serves files and folder listings out of zip archives held in memory. Mounting opens a ZipReader
 * over the bytes, enters the paths in a map and re-sorts a list of the same entries, which
 * listings walk by index. Opening a file extracts the whole entry into a malloc'd buffer that is
 * shared through a use count, and destroying the file object gives its use back. File objects
 * point into that buffer and call back into their owner, so they must be gone before the file
 * system is.
 */
#include "zr/file/zip_file_system.h"

#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zr {

namespace {

// Compares two paths while ignoring one trailing '/' on either side, so "/a/" equals "/a". The
// size test keeps the root "/" from becoming empty.
bool isSameDirectory(std::string_view entry, std::string_view dir) {
    if (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
    if (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    return entry == dir;
}

} // namespace

ZipItemFile::ZipItemFile(qk::ImmutableString path, uint8_t const* data, int64_t size,
                         qk::ImmutableString cacheKey, ZipFileSystem* owner)
    : MemoryBlockFile(data, size), path_(std::move(path)), cacheKey_(std::move(cacheKey)), owner_(owner) {}

ZipItemFile::~ZipItemFile() {
    if (owner_) owner_->releaseCachedFileData(cacheKey_);
}

size_t ZipItemFile::read(void* buffer, size_t itemSize, size_t count) {
    // This also guarantees that the subtraction below is positive before it is cast to unsigned.
    if (data_ == nullptr || position_ < 0 || position_ >= size_) return 0;
    uint64_t const left = static_cast<uint64_t>(size_ - position_);
    uint64_t wanted = 0;
    // A product beyond 64 bits asks for more than can be left, so it is cut to what is left.
    if (__builtin_mul_overflow(static_cast<uint64_t>(itemSize), static_cast<uint64_t>(count), &wanted))
        wanted = left;
    uint64_t const n = std::min(left, wanted);
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += static_cast<int64_t>(n);
    // With 10 bytes left, 3 items of 4 bytes want 12: 10 are copied, the position moves by 10 and
    // 2 is returned. An itemSize of 0 must not reach the division.
    return itemSize == 0 ? 0 : static_cast<size_t>(n / itemSize);
}

bool ZipItemFile::seek(int64_t offset, SeekOrigin origin) {
    return data_ != nullptr && MemoryBlockFile::seek(offset, origin);
}

ZipFileSystem::~ZipFileSystem() {
    for (ArchiveEntry& archive : archives_)
        std::free(archive.ownedData);
    archives_.clear();
    for (auto& [key, cached] : cache_)
        std::free(cached.data);
    cache_.clear();
    // The sorted list holds plain pointers into the entries that the map owns, so it is emptied
    // first.
    sorted_.clear();
    entries_.clear();
}

bool ZipFileSystem::addZipArchiveFile(std::string_view path, std::string_view mountPath) {
    std::unique_ptr<FileSystemFileI> file(VirtualFileSystem::instance().openRead(path));
    if (!file) return false;
    uint64_t size = file->size();
    if (size == 0 || size > static_cast<uint64_t>(INT64_MAX)) return false;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr) return false;
    // A short read counts as failure, because the zip directory sits at the end of the bytes.
    if (file->read(buffer, 1, size) < size) {
        std::free(buffer);
        return false;
    }
    file.reset();
    // The buffer is passed both as data and as owned; from here on mount frees it on failure, so
    // it must not be freed here too.
    return mount(mountPath, buffer, buffer, size);
}

bool ZipFileSystem::addZipArchiveMem(std::string_view mountPath, uint8_t const* data, uint64_t size) {
    return mount(mountPath, data, nullptr, size);
}

bool ZipFileSystem::addZipArchiveMem(std::string_view mountPath, uint8_t* data, uint64_t size,
                                     bool takeOwnership) {
    return mount(mountPath, data, takeOwnership ? data : nullptr, size);
}

// `owned` is either null or the same block as `data`. Each failing path frees it, which does
// nothing for null; on success the ArchiveEntry keeps it until the destructor.
bool ZipFileSystem::mount(std::string_view mountPath, uint8_t const* data, uint8_t* owned, uint64_t size) {
    FilePath mountPoint(mountPath);
    if (!mountPoint.isAbsolute()) {
        std::free(owned);
        return false;
    }
    auto reader = std::make_unique<ZipReader>();
    if (!reader->open(data, size)) {
        std::free(owned);
        return false;
    }
    // The archive goes in before its entries, because addEntries finds it by index and the entries
    // store that index.
    archives_.push_back(ArchiveEntry{mountPoint, data, owned, size, std::move(reader)});
    addEntries(archives_.size() - 1);
    return true;
}

void ZipFileSystem::addEntries(size_t archiveIndex) {
    ArchiveEntry const& archive = archives_[archiveIndex];
    uint32_t const count = archive.reader->entryCount();
    sorted_.reserve(sorted_.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        ZipReader::EntryStat stat;
        if (!archive.reader->stat(i, stat)) continue;
        FilePath path = archive.mountPoint;
        path.append(FilePath::fromVirtual(stat.name));
        // A name whose ".." components climb out of the mount point (or the
        // mount point's own entry) is not served.
        if (!archive.mountPoint.containsPath(path) || path.view() == archive.mountPoint.view()) continue;
        // The first entry under a path wins, whether it came from this archive or one mounted
        // earlier. A stored folder that follows its own files finds the entry made for it by
        // addFoldersAbove and is skipped.
        if (entries_.count(path.view())) continue;
        addEntry(FileEntry{path, stat.uncompressedSize, i, static_cast<int32_t>(archiveIndex), stat.isDirectory});
        addFoldersAbove(path.view(), archive.mountPoint.view(), archiveIndex);
    }
    // Paths are unique, so one sort gives the order that inserting each at its
    // lower bound would, without the quadratic cost on large archives.
    std::sort(sorted_.begin(), sorted_.end(), [](FileEntry const* a, FileEntry const* b) {
        return pathTextLess(a->path.view(), b->path.view());
    });
}

// The caller must have checked that the path is new: on a duplicate key emplace would not keep the
// entry, and the sorted list would hold a dangling pointer.
void ZipFileSystem::addEntry(FileEntry entry) {
    auto owned = std::make_unique<FileEntry>(std::move(entry));
    FileEntry* raw = owned.get();
    // The key views the path inside the heap object, which stays put when the map rehashes. A view
    // taken before the entry was moved there could dangle.
    entries_.emplace(raw->path.view(), std::move(owned));
    sorted_.push_back(raw);
}

void ZipFileSystem::addFoldersAbove(std::string_view path, std::string_view mountPoint, size_t archiveIndex) {
    if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // The folders between the mount point and the entry, outermost first.
    const size_t first = mountPoint == "/" ? 1 : mountPoint.size() + 1;
    // For mount point "/data" and "/data/a/b.txt" the search starts at 6, finds the slash at 7 and
    // adds "/data/a/".
    for (size_t slash = path.find('/', first); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        FilePath folder(path.substr(0, slash + 1));
        // Going on instead of stopping matters: an outer folder may be known while an inner one is
        // still new.
        if (entries_.count(folder.view())) continue;
        addEntry(FileEntry{folder, 0, 0, static_cast<int32_t>(archiveIndex), true});
    }
}

// Returns a malloc'd buffer that the caller must free, or null when the entry is a directory, too
// large, implausible or damaged.
uint8_t* ZipFileSystem::extract(FileEntry const& entry) {
    if (entry.archiveIndex < 0 || static_cast<size_t>(entry.archiveIndex) >= archives_.size()) return nullptr;
    if (entry.isDirectory || entry.size > kMaxEntrySize) return nullptr;
    ZipReader const& reader = *archives_[entry.archiveIndex].reader;
    // Refuse sizes the stored bytes cannot produce before allocating for them.
    if (!reader.sizeIsPlausible(entry.fileIndex)) return nullptr;
    // malloc(0) may return null, which would make an empty file look like a failed allocation.
    auto* buffer = static_cast<uint8_t*>(std::malloc(entry.size > 0 ? entry.size : 1));
    if (buffer == nullptr) return nullptr;
    if (!reader.extractTo(entry.fileIndex, buffer, entry.size)) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

FileSystemFileI* ZipFileSystem::openRead(std::string_view path) {
    // Nothing mounted (the common case for native paths): no key, no lock.
    if (entries_.empty()) return nullptr;
    qk::ImmutableString storage;
    std::string_view const key = rootedLookupKey(path, storage);
    // Held through the extraction, so two threads opening the same entry cannot both extract it:
    // the second finds the cached bytes. Opening other entries waits as well.
    std::lock_guard<std::mutex> guard(lock_);
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        // This use is given back by the destructor of the file returned next.
        ++cached->second.useCount;
        return new ZipItemFile(qk::ImmutableString(path), cached->second.data,
                               static_cast<int64_t>(cached->second.size), qk::ImmutableString(key), this);
    }
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    FileEntry const& entry = *found->second;
    uint8_t* data = extract(entry);
    if (data == nullptr) return nullptr;
    // The count starts at 1 for the file returned below. That file carries the same key text,
    // which is how its destructor finds this cache entry.
    cache_.emplace(std::string(key), CachedFileData{data, entry.size, 1});
    return new ZipItemFile(qk::ImmutableString(path), data, static_cast<int64_t>(entry.size),
                           qk::ImmutableString(key), this);
}

// Called by closing files. When the last use goes, the bytes are freed, and a later open extracts
// the entry again.
void ZipFileSystem::releaseCachedFileData(qk::ImmutableString const& cacheKey) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = cache_.find(cacheKey.view());
    if (it == cache_.end()) return;
    if (--it->second.useCount > 0) return;
    std::free(it->second.data);
    cache_.erase(it);
}

// The type Other stands for a path that is not in the archives; iteratorGetFileInfo relies on this
// to report failure.
FileInfo ZipFileSystem::getFileInfo(std::string_view path) const {
    FileInfo info;
    if (entries_.empty()) {
        info.type = FileInfo::Other;
        return info;
    }
    qk::ImmutableString storage;
    auto found = entries_.find(rootedLookupKey(path, storage));
    if (found == entries_.end()) {
        info.type = FileInfo::Other;
        return info;
    }
    info.type = found->second->isDirectory ? FileInfo::Directory : FileInfo::File;
    info.size = found->second->size;
    return info;
}

// Index of the first entry not ordered before `text`, or the list size if there is none. It must
// compare with the same pathTextLess that sorted the list.
size_t ZipFileSystem::binSearch(std::string_view text) const {
    auto it =
        std::lower_bound(sorted_.begin(), sorted_.end(), text, [](FileEntry const* e, std::string_view t) {
            return pathTextLess(e->path.view(), t);
        });
    return static_cast<size_t>(it - sorted_.begin());
}

bool ZipFileSystem::iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const {
    size_t p = binSearch(dir.view());
    // Step over the directory's own entry, stored with or without its trailing '/'.
    while (p < sorted_.size() && isSameDirectory(sorted_[p]->path.view(), dir.view()))
        ++p;
    // After the directory itself, the next path in order is either inside it or proves that it has
    // no contents here.
    if (p < sorted_.size() && dir.containsPath(sorted_[p]->path)) {
        *handle = listingHandleAt(p);
        entry = firstLevelBelow(dir, sorted_[p]->path);
        return true;
    }
    *handle = nullptr;
    return false;
}

bool ZipFileSystem::iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const {
    if (listingHandleValue(*handle) == 0) return false;
    // The handle's value is the index to look at first. The walk ends at the first path outside
    // `dir`, so it depends on the sort order keeping a folder's contents together.
    for (size_t i = listingHandleValue(*handle); i < sorted_.size() && dir.containsPath(sorted_[i]->path); ++i) {
        // Deeper entries are passed over; they show up when their own folder is listed, which is
        // why each folder needs an entry even if the archive stores none.
        if (!dir.containsChild(sorted_[i]->path)) continue;
        *handle = listingHandleAt(i);
        entry = sorted_[i]->path;
        return true;
    }
    *handle = nullptr;
    return false;
}

// The handle only carries a position in the list, so there is nothing to free.
bool ZipFileSystem::iteratorCloseHandle(void** handle) const {
    *handle = nullptr;
    return true;
}

bool ZipFileSystem::iteratorGetFileInfo(FileInfo& info, void*, FilePath const& entry) const {
    info = getFileInfo(entry.view());
    return info.type != FileInfo::Other;
}

} // namespace zr
