/*
 * Serves files from byte blocks registered in memory. Each added entry goes into a hash table, for
 * direct lookup, and into a vector sorted by path text, which settles hash collisions and drives
 * the directory listings. Additions and lookups build their key with the same function, so
 * different spellings of a path can meet in one entry. Listings keep no state of their own beyond
 * a position in the sorted vector and the entry last returned.
 */
#include "zr/file/memory_file_system.h"
#include "zr/file/zr_id.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zr {

uintptr_t listingHandleValue(void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// The position is an index into the sorted table, so adding a file during a listing can shift what
// the handle stands for.
void* listingHandleAt(size_t position) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(position + 1));
}

bool pathTextLess(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    // With no common bytes memcmp is skipped, since an empty view may hold a null pointer.
    int order = common ? std::memcmp(a.data(), b.data(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}

FilePath firstLevelBelow(FilePath const& dir, FilePath const& path) {
    std::vector<qk::ImmutableString> components = path.burst();
    // Keeps one component more than the directory has: for dir "/a" and path "/a/b/c" the result
    // is "/a/b".
    size_t keep = dir.burst().size() + 1;
    if (components.size() > keep) components.resize(keep);
    FilePath out;
    out.setFromComponents(components);
    return out;
}

// The returned view points into either `path` or `storage`, so both must stay alive and unchanged
// while the key is in use.
std::string_view rootedLookupKey(std::string_view path, qk::ImmutableString& storage) {
    if (FilePath::isNormalizedAbsolute(path)) return path;
    FilePath key("/");
    key.append(FilePath::fromVirtual(path));
    storage = key.text();
    return storage.view();
}

MemoryFile::MemoryFile(FilePath path, uint8_t const* data, uint64_t size)
    : MemoryBlockFile(data, static_cast<int64_t>(size)), path_(std::move(path)) {}

MemoryFileSystem::~MemoryFileSystem() {
    // The bytes are freed while the entries that point at them still exist. Borrowed entries have
    // a null ownedData, which free ignores.
    for (FileEntry* entry : sorted_)
        std::free(entry->ownedData);
    sorted_.clear();
    byHash_.deleteAll();
}

uint32_t MemoryFileSystem::hashPath(std::string_view text) {
    return makeZRID(text);
}

void MemoryFileSystem::addFile(std::string_view path, uint8_t const* data, uint64_t size) {
    add(path, data, nullptr, size);
}

void MemoryFileSystem::addFile(std::string_view path, uint8_t* data, uint64_t size, bool takeOwnership) {
    add(path, data, takeOwnership ? data : nullptr, size);
}

void MemoryFileSystem::add(std::string_view path, uint8_t const* data, uint8_t* owned, uint64_t size) {
    // Stored under the same rooted, normal key that lookups build.
    qk::ImmutableString storage;
    auto* entry = new FileEntry{FilePath(rootedLookupKey(path, storage)), data, owned, size, 0};
    entry->hash = hashPath(entry->path.view());
    byHash_.add(entry->hash, entry);
    // binSearch gives the first position whose text is not less, so a path added again lands
    // before its older entry. The collision branch of find relies on that order.
    sorted_.insert(sorted_.begin() + static_cast<long>(binSearch(entry->path.view())), entry);
}

size_t MemoryFileSystem::binSearch(std::string_view text) const {
    auto it =
        std::lower_bound(sorted_.begin(), sorted_.end(), text, [](FileEntry const* e, std::string_view t) {
            return pathTextLess(e->path.view(), t);
        });
    return static_cast<size_t>(it - sorted_.begin());
}

MemoryFileSystem::FileEntry const* MemoryFileSystem::find(std::string_view key) const {
    FileEntry const* entry = byHash_.get(hashPath(key));
    if (entry == nullptr || entry->path.view() == key) return entry;
    // Another path with the same 32-bit hash: it must not answer for this
    // one. The sorted table holds the newest entry of a text first.
    size_t const p = binSearch(key);
    return p < sorted_.size() && sorted_[p]->path.view() == key ? sorted_[p] : nullptr;
}

FileSystemFileI* MemoryFileSystem::openRead(std::string_view path) {
    qk::ImmutableString storage;
    FileEntry const* entry = find(rootedLookupKey(path, storage));
    // The new file copies the path but borrows the bytes, so it must not be read once the file
    // system has freed the ones it owns.
    return entry ? new MemoryFile(entry->path, entry->data, entry->size) : nullptr;
}

FileInfo MemoryFileSystem::getFileInfo(std::string_view path) const {
    FileInfo info;
    qk::ImmutableString storage;
    std::string_view const key = rootedLookupKey(path, storage);
    if (FileEntry const* entry = find(key)) {
        info.type = FileInfo::File;
        info.size = entry->size;
        return info;
    }
    size_t p = binSearch(key);
    FilePath const keyPath(key);
    info.type =
        p < sorted_.size() && keyPath.containsPath(sorted_[p]->path) ? FileInfo::Directory : FileInfo::Other;
    return info;
}

// Hands out the first entry along with the handle, so a caller uses this entry before asking
// iteratorNext for another.
bool MemoryFileSystem::iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const {
    for (size_t i = 0; i < sorted_.size(); ++i) {
        if (!dir.containsPath(sorted_[i]->path)) continue;
        *handle = listingHandleAt(i);
        entry = firstLevelBelow(dir, sorted_[i]->path);
        return true;
    }
    *handle = nullptr;
    return false;
}

bool MemoryFileSystem::iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const {
    if (listingHandleValue(*handle) == 0) return false;
    // The entry comes in as the level last returned; a caller must pass it back unchanged, or
    // repeats are not recognised.
    FilePath const previous = entry;
    // The handle holds the last position plus one, which is already the index to look at next.
    for (size_t i = listingHandleValue(*handle); i < sorted_.size() && dir.containsPath(sorted_[i]->path); ++i) {
        FilePath level = firstLevelBelow(dir, sorted_[i]->path);
        *handle = listingHandleAt(i);
        // Several files can share one level. With "/a/b/x", "/a/b/y" and "/a/c" listed under "/a",
        // "/a/b/y" is skipped after "/a/b" was returned, and "/a/c" comes next.
        if (level.containsPath(previous)) continue;
        entry = level;
        return true;
    }
    *handle = nullptr;
    return false;
}

// A handle is only a number, so there is nothing to release.
bool MemoryFileSystem::iteratorCloseHandle(void** handle) const {
    *handle = nullptr;
    return true;
}

// Returns true even when nothing is found; the caller has to look at info.type.
bool MemoryFileSystem::iteratorGetFileInfo(FileInfo& info, void*, FilePath const& entry) const {
    info = getFileInfo(entry.view());
    return true;
}

} // namespace zr
