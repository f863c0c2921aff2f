#include "file_browser/file_transfer_run.h"

#include "file_browser/file_transfer_plan.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/virtual_file_system.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace zr {

namespace {

std::string quoted(const FilePath& path) {
    std::string text(1, '\'');
    text += barePathOf(path).view();
    text += '\'';
    return text;
}

std::string entries(size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

} // namespace

FileTransferRun::FileTransferRun(FilePath target, FolderHandle folder, std::vector<Item> items, bool move,
                                 bool overwrite, TransferNotice notice)
    : target_(std::move(target)), folder_(std::move(folder)), items_(std::move(items)), move_(move),
      overwrite_(overwrite), notice_(notice) {}

FileTransferResult FileTransferRun::transferOne(const Item& item) const {
    if (!folder_.isOpen()) return transferPath(item.source, item.destination, move_, overwrite_);
    FolderTransferOptions options;
    options.move = move_;
    options.overwrite = overwrite_;
    // Only a move that may replace keeps the name it was given; anything
    // else takes the first free one of the source's copy names when it is
    // made, so that another transfer into the folder that made the name
    // meanwhile takes nothing from this one.
    options.freeName = !overwrite_;
    options.stop = &stopped_;
    const std::string_view name =
        options.freeName ? barePathOf(item.source).getFileNameView() : item.destination.getFileNameView();
    return transferIntoFolder(folder_, target_, item.source, name, options);
}

void FileTransferRun::note(const FileTransferResult& result) {
    std::lock_guard lock(mutex_);
    ++ended_;
    if (result.ok) {
        ++done_;
    } else if (!result.stopped) {
        ++failed_;
        if (failures_.size() < kNamedFailures) failures_.push_back(result);
    }
}

void FileTransferRun::run(const std::function<void(FileTransferResult&& result, const Item& item)>& done) {
    for (const Item& item : items_) {
        if (isStopped()) return;
        FileTransferResult result = transferOne(item);
        // Read here, so that the UI thread never waits on the disk.
        if (result.ok) result.destinationInfo = VirtualFileSystem::instance().getFileInfo(result.destination.view());
        note(result);
        if (result.stopped || isStopped()) return;
        done(std::move(result), item);
    }
}

FileTransferRunReport FileTransferRun::report() const {
    std::lock_guard lock(mutex_);
    FileTransferRunReport out;
    out.target = target_;
    out.move = move_;
    out.notice = notice_;
    out.entries = items_.size();
    out.done = done_;
    out.failed = failed_;
    out.failures = failures_;
    return out;
}

// The caller holds the mutex.
std::string FileTransferRun::stoppedText(bool underWay) const {
    std::string text = std::string(move_ ? "Moving" : "Copying") + " into " + quoted(target_) +
                       " stopped when its window closed";
    // The entry under way is the first one not ended; an entry the stop
    // cut short ended without being done or failing.
    const size_t cutShort = ended_ - done_ - failed_;
    const size_t firstNotDone = underWay ? ended_ : ended_ - cutShort;
    if (underWay && ended_ < items_.size())
        text += ", with " + quoted(items_[ended_].source) + " under way on a disk that does not answer";
    text += ": " + std::to_string(done_) + " of " + entries(items_.size()) + (move_ ? " moved" : " copied");
    if (failed_ > 0)
        text += ", " + std::to_string(failed_) + " failed, such as " + quoted(failures_.front().source) + ": " +
                failures_.front().reason;
    const size_t notReached = items_.size() - done_ - failed_;
    if (notReached > 0 && firstNotDone < items_.size())
        text += ", " + std::to_string(notReached) + " not " + (move_ ? "moved" : "copied") + ", from " +
                quoted(items_[firstNotDone].source) + " on";
    return text + ".";
}

void FileTransferRun::tellStopped(bool underWay) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (told_) return;
        told_ = true;
        text = stoppedText(underWay);
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace zr
