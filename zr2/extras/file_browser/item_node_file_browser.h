#pragma once

#include "qk/container/list_backend.h"
#include "qk/string/immutable_string.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// Which entries listings keep. Copied into background work by value.
struct FileVisibility {
    uint8_t showFiles = 0;
    uint8_t showDirectories = 1;
    uint8_t showHidden = 1;
};

// One file or folder of a file browser's tree. A node owns its children;
// rows under a folder are its folders first, then its files.
//
// Nodes are made on worker threads (listings) and freed on the UI thread,
// from a pool of their own.
class ItemNodeFileBrowser final {
public:
    enum State : uint32_t {
        kNotLoaded = 0x1,
        kLoadedEmpty = 0x2,
        kLoading = 0x4,
        kHasFiles = 0x8,
        kHasDirs = 0x10,
        kReconcilePending = 0x20,
        kReconcileAgain = 0x40,
        kPeekPending = 0x80,
        kPeekEmpty = 0x100,
        kPeekHasChildren = 0x200,
        kPeekAgain = 0x400,
    };
    static constexpr uint32_t kPeekBits = kPeekPending | kPeekEmpty | kPeekHasChildren | kPeekAgain;

    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    bool isDir() const { return info.type == FileInfo::Directory; }
    qk::ListAutoDeleteOf<ItemNodeFileBrowser>& listFor(bool folder) { return folder ? dirs : files; }
    int32_t childCount() const { return dirs.getCount() + files.getCount(); }
    // Child `row` in row order, or null.
    ItemNodeFileBrowser* childAt(int32_t row) const;
    // Row of a direct child, or -1.
    int32_t rowOf(const ItemNodeFileBrowser* child) const;

    qk::ListAutoDeleteOf<ItemNodeFileBrowser> dirs;
    ItemNodeFileBrowser* parent = nullptr;
    qk::ListAutoDeleteOf<ItemNodeFileBrowser> files;
    qk::ImmutableString name;
    qk::ImmutableString displayName;
    FilePath path;
    FileInfo info;
    uint32_t state = 0;
    // The array-list source base reads `children`; this tree keeps its rows
    // in dirs and files, so it stays empty.
    qk::ListAutoDeleteOf<ItemNodeFileBrowser> children;
};

} // namespace zr
