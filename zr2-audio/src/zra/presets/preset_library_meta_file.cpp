#include "zra/presets/meta_document.h"
#include "zra/presets/meta_text.h"
#include "zra/presets/preset_library.h"

#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zra {

namespace {

// How long a write waits for another program that holds the folder.
constexpr auto kLockWait = std::chrono::seconds(3);

// An exclusive lock on a folder (flock on the folder itself, so nothing is
// added to it) for as long as the object lives. Another program's library
// takes the same lock around its read of the metadata file and the rename
// that replaces it.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // A file system that keeps no locks leaves the write unguarded.
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (std::chrono::steady_clock::now() >= until) {
                busy_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        held_ = true;
    }
    ~FolderLock() {
        if (held_) ::flock(fd_, LOCK_UN);
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

} // namespace

PresetLibrary::FileStamp PresetLibrary::stampOf(const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

bool PresetLibrary::readMetaSnapshot(std::string& text, FileStamp& stamp) const {
    const std::string path = metaPath();
    text.clear();
    for (int attempt = 0; attempt < 5; ++attempt) {
        stamp = stampOf(path);
        std::vector<unsigned char> bytes;
        const bool read = loadBlobFile(path, bytes);
        // Replaced while it was read: the bytes may be of either file.
        if (!(stampOf(path) == stamp)) continue;
        if (read) text.assign(bytes.begin(), bytes.end());
        return read;
    }
    return false;
}

std::string PresetLibrary::readMetaFile() const {
    metaUnreadable_ = false;
    metaForeign_ = false;
    if (instance == nullptr) return {};
    std::string text;
    FileStamp stamp;
    const bool read = readMetaSnapshot(text, stamp);
    // The base that later takes of the file start from.
    metaStamp_ = stamp;
    if (!read) {
        // A file that is there but cannot be read may still hold the user's
        // metadata: it is kept aside rather than overwritten by the next write.
        const zr::FileInfo info = zr::VirtualFileSystem::instance().getFileInfo(metaPath());
        metaUnreadable_ = info.type == zr::FileInfo::File && info.size > 0;
        return {};
    }
    if (beginsAsMetaText(text)) return text;
    // Not what this program writes: nothing of it is taken, and it is kept aside.
    metaUnreadable_ = true;
    metaForeign_ = true;
    return {};
}

bool PresetLibrary::takeInMetaFile() {
    if (presetDir().empty()) return false;
    if (stampOf(metaPath()) == metaStamp_) return false;
    std::string text;
    FileStamp stamp;
    const bool read = readMetaSnapshot(text, stamp);
    metaStamp_ = stamp;
    // A file that went, or cannot be read now, takes nothing away: the
    // next write puts the index back.
    if (!read || text == metaBaseText_) return false;
    int unread = 0;
    MetaDocument theirs = MetaDocument::read(text, &unread);
    if (!beginsAsMetaText(text) || unread > 0) {
        noteForeignMeta("not preset metadata this version reads");
        return false;
    }
    const MetaDocument merged =
        mergeMeta(MetaDocument::read(metaBaseText_), MetaDocument::read(index.saveMeta()), theirs);
    for (PresetRec& p : index.presets) p.meta = p.base;
    index.loadMeta(merged.text());
    metaBaseText_ = std::move(text);
    return true;
}

bool PresetLibrary::setAsideUnreadableMeta() const {
    if (!metaUnreadable_) return true;
    auto& vfs = zr::VirtualFileSystem::instance();
    const std::string path = metaPath();
    if (!vfs.fileExists(path)) {
        metaUnreadable_ = false;
        return true;
    }
    std::string aside = path + ".bak";
    for (int n = 2; vfs.fileExists(aside) && n < 1000; ++n)
        aside = path + ".bak" + std::to_string(n);
    if (!vfs.rename(path, aside, false)) return false;
    metaUnreadable_ = false;
    metaForeign_ = false;
    return true;
}

bool PresetLibrary::writeMeta(std::string* reason) {
    auto fail = [&](std::string why) {
        metaWriteFailure_ = std::move(why);
        if (reason != nullptr) *reason = metaWriteFailure_;
        return false;
    };
    // Without a preset folder the path would be "/.library".
    if (presetDir().empty()) return fail("there is no preset folder");
    const std::string dir = presetDir();
    const FolderLock lock(dir);
    if (lock.busy()) return fail("another program keeps the preset folder locked");
    takeInMetaFile();
    // The preset folder changes with the file: when nothing else changed it
    // since the scan, its new stamp is this write's, not another program's.
    const FileStamp folderBefore = stampOf(dir);
    if (!setAsideUnreadableMeta()) return fail("the unreadable metadata file could not be set aside");
    const std::string text = index.saveMeta();
    const zr::ReplaceFileResult saved = saveUserFile(metaPath(), text);
    flushUserData();
    for (auto& [folder, stamp] : folderStamps_)
        if (folder == dir && stamp == folderBefore) stamp = stampOf(dir);
    if (!saved) return fail(std::strerror(saved.error));
    metaBaseText_ = text;
    metaStamp_ = stampOf(metaPath());
    metaWriteFailure_.clear();
    return true;
}

} // namespace zra
