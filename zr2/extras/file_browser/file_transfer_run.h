#pragma once

#include "file_browser/file_tree_ops.h"
#include "zr/file/file_path.h"
#include "zr/file/folder_handle.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zr {

// How the user hears of a transfer's entries that were not done.
enum class TransferNotice : uint8_t {
    StatusLine, // the browser's status line, entry by entry (a paste, a move of rows)
    InWindow,   // a note in the window when the transfer ends (a drop from another program)
};

// What a transfer did, as its browser hears when it ends.
struct FileTransferRunReport {
    FilePath target;
    bool move = false;
    TransferNotice notice = TransferNotice::StatusLine;
    size_t entries = 0; // given to it
    size_t done = 0;    // copied or moved whole
    size_t failed = 0;  // not, each with its reason
    // The first of those, as each was reported.
    std::vector<FileTransferResult> failures;
};

// One transfer the browser started, a drop or a paste: its entries copied
// or moved one after another into one folder, on a worker. The folder is
// the one the transfer was given, held open from then on, so that the rest
// goes there even when its path leads elsewhere meanwhile; each copy takes
// the first of its copy names that is free when it is made.
//
// It belongs to the browser that started it: a browser that goes stops it
// (stop, UI thread), before the next entry or within a file, whose copy
// under way is removed. A stopped transfer says on standard error what it
// copied and what not, since no window is left to show it: when it ends,
// or, when it does not (a disk that stopped answering holds it inside a
// system call), when the program leaves it behind (tellStopped).
class FileTransferRun {
public:
    // One entry: where it goes, and whether its row leaves the tree once it went.
    struct Item {
        FilePath source;
        FilePath destination;
        bool removeSourceNode = false;
    };
    // The first failures a report keeps by name.
    static constexpr size_t kNamedFailures = 8;

    // UI thread. `folder` is the target held open, or none where the
    // target is no folder on the disk (its entries then go by path).
    FileTransferRun(FilePath target, FolderHandle folder, std::vector<Item> items, bool move, bool overwrite,
                    TransferNotice notice);

    // Any thread.
    void stop() { stopped_.store(true, std::memory_order_release); }
    bool isStopped() const { return stopped_.load(std::memory_order_acquire); }

    // Worker: the entries in turn; `done` hears each one's result until the
    // transfer is stopped.
    void run(const std::function<void(FileTransferResult&& result, const Item& item)>& done);
    // Once run has returned.
    FileTransferRunReport report() const;
    // Says once, on standard error, what a stopped transfer copied and what
    // not; `underWay` when it is left inside the entry under way. Any thread.
    void tellStopped(bool underWay);

private:
    FileTransferResult transferOne(const Item& item) const;
    void note(const FileTransferResult& result);
    std::string stoppedText(bool underWay) const;

    const FilePath target_;
    const FolderHandle folder_;
    const std::vector<Item> items_;
    const bool move_;
    const bool overwrite_;
    const TransferNotice notice_;
    std::atomic<bool> stopped_{false};

    // The progress, read by whoever tells of a stop.
    mutable std::mutex mutex_;
    size_t ended_ = 0;
    size_t done_ = 0;
    size_t failed_ = 0;
    std::vector<FileTransferResult> failures_;
    bool told_ = false;
};

} // namespace zr
