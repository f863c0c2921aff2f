#include "zra/presets/meta_document.h"
#include "zra/presets/meta_text.h"
#include "zra/presets/preset_folder_lock.h"
#include "zra/presets/preset_library.h"

#include "zr/file/regular_file_read.h"
#include "zr/file/set_aside.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace zra {

namespace {

// How long an edit's write waits for another program that holds the
// folder; a retry does not wait.
constexpr auto kLockWait = std::chrono::seconds(3);
// A write refused for the lock is tried again after the first delay,
// then after twice the last one, up to the last delay.
constexpr auto kFirstRetryDelay = std::chrono::milliseconds(50);
constexpr auto kLastRetryDelay = std::chrono::milliseconds(1000);
// Writes that find the file changed between their read and the lock read
// and merge again, so many times at most.
constexpr int kWriteRounds = 4;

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

bool PresetLibrary::readMetaSnapshot(std::string& text, FileStamp& stamp, std::string* why) const {
    const std::string path = metaPath();
    text.clear();
    for (int attempt = 0; attempt < 5; ++attempt) {
        stamp = stampOf(path);
        std::vector<unsigned char> bytes;
        // Never more than a state may be: a huge file is not read at all.
        const bool read = zr::readRegularFile(path, kMaxStateBytes, bytes, why);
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
    const bool read = readMetaSnapshot(text, stamp, &metaReadFailure_);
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
    std::string why;
    const bool read = readMetaSnapshot(text, stamp, &why);
    metaStamp_ = stamp;
    // One too large to read is set aside at the next write, as at the
    // first scan, and said.
    if (!read && metaTooLarge()) noteForeignMeta(why.c_str());
    // A file that went, or cannot be read now, takes nothing away: the
    // next write puts the index back.
    if (!read) return false;
    if (text == metaBaseText_) {
        metaBaseStamp_ = stamp;
        return false;
    }
    int unread = 0;
    MetaDocument theirs = MetaDocument::read(text, &unread);
    if (!beginsAsMetaText(text) || unread > 0) {
        noteForeignMeta("not preset metadata this version reads");
        return false;
    }
    const MetaDocument base = MetaDocument::read(metaBaseText_);
    const MetaDocument merged = mergeMeta(base, MetaDocument::read(index.saveMeta()), theirs, mergeHints());
    followTheirMoves(base, theirs);
    // The next merge's base is their text as this index writes it: a value
    // they restate of a preset's own is no change of theirs.
    for (PresetRec& p : index.presets) p.meta = p.base;
    index.loadMeta(text);
    metaBaseText_ = index.saveMeta();
    metaBaseStamp_ = metaBaseText_ == text ? stamp : FileStamp();
    for (PresetRec& p : index.presets) p.meta = p.base;
    index.loadMeta(merged.text());
    return true;
}

bool PresetLibrary::metaFileHolds(const std::string& text) const {
    // The stamp tells that nothing replaced or changed the file since it
    // held the base; one kept aside at the next write is never left as it is.
    return !metaUnreadable_ && metaBaseStamp_.exists && text == metaBaseText_ &&
           stampOf(metaPath()) == metaBaseStamp_;
}

MetaMergeHints PresetLibrary::mergeHints() const {
    auto byKey = std::make_shared<std::unordered_map<std::string_view, const PresetRec*>>();
    byKey->reserve(index.presets.size());
    for (const PresetRec& p : index.presets) byKey->emplace(p.key, &p);
    auto names = std::make_shared<std::unordered_map<const PresetRec*, std::vector<std::string>>>();
    MetaMergeHints hints;
    hints.baseTags = [this, byKey, names](const std::string& key) -> const std::vector<std::string>* {
        const auto found = byKey->find(key);
        if (found == byKey->end() || found->second->base.tags.empty()) return nullptr;
        auto [at, made] = names->try_emplace(found->second);
        if (made)
            for (uint16_t t : found->second->base.tags)
                if (t < index.tags.size()) at->second.push_back(index.tags[t]);
        return &at->second;
    };
    hints.fileOf = [byKey](const std::string& key) -> FileId {
        const auto found = byKey->find(key);
        return found == byKey->end() ? FileId() : found->second->file;
    };
    return hints;
}

bool PresetLibrary::metaTooLarge() const {
    const zr::FileInfo info = zr::VirtualFileSystem::instance().getFileInfo(metaPath());
    return info.type == zr::FileInfo::File && info.size > kMaxStateBytes;
}

bool PresetLibrary::setAsideUnreadableMeta() const {
    if (!metaUnreadable_) return true;
    auto& vfs = zr::VirtualFileSystem::instance();
    const std::string path = metaPath();
    if (!vfs.fileExists(path)) {
        metaUnreadable_ = false;
        return true;
    }
    // Under the first free ".bak" name, however many are taken; the same
    // bytes set aside before are kept once, under their earlier name.
    std::string aside;
    if (!zr::setFileAside(path, ".bak", &aside)) return false;
    metaAside_ = aside;
    metaUnreadable_ = false;
    metaForeign_ = false;
    return true;
}

const std::string& PresetLibrary::metaAsidePath() const { return metaAside_; }

std::string PresetLibrary::stagePath(const std::string& target) {
    // A save's own file by its name, so that a first scan removes one
    // that a stopped program left.
    static unsigned counter = 0;
    char unique[64];
    std::snprintf(unique, sizeof unique, ".%x-%x-%llx-0.part", unsigned(::getpid()), counter++,
                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return "." + target + unique;
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + unique;
}

bool PresetLibrary::writeMeta(std::string* reason) {
    return writeMetaWaiting(std::chrono::duration_cast<std::chrono::milliseconds>(kLockWait), reason);
}

bool PresetLibrary::writeMetaWaiting(std::chrono::milliseconds wait, std::string* reason) {
    auto fail = [&](std::string why) {
        metaWriteFailure_ = std::move(why);
        if (reason != nullptr) *reason = metaWriteFailure_;
        return false;
    };
    // Without a preset folder the path would be "/.library".
    if (presetDir().empty()) return fail("there is no preset folder");
    const std::string dir = presetDir();
    auto& vfs = zr::VirtualFileSystem::instance();
    for (int round = 0; round < kWriteRounds; ++round) {
        takeInMetaFile();
        const FileStamp read = metaStamp_;
        // The folder changes with the file: when nothing else changed it
        // since the scan, its new stamp is this write's, not another
        // program's.
        const FileStamp folderBefore = stampOf(dir);
        const std::string text = index.saveMeta();
        // Nothing to change (a save over a preset, an edit taken back): the
        // file stays, with whatever another program writes to it meanwhile.
        if (metaFileHolds(text)) {
            metaWriteFailure_.clear();
            metaWriteOwed_ = false;
            return true;
        }
        // Through a link to the file it names, as any save goes, where a
        // save may go.
        std::string target;
        if (const zr::ReplaceFileResult found = zr::resolveSaveTarget(metaPath(), target); !found)
            return fail(found.why());
        // Written and synced beside the file before the lock is asked for:
        // another program waits only for the check and the rename.
        const std::string staged = stagePath(target);
        const zr::ReplaceFileResult saved = saveUserFile(staged, text);
        if (!saved) return fail(saved.why());
        // With the permission bits the file had.
        if (struct stat was {}; ::stat(target.c_str(), &was) == 0) (void)::chmod(staged.c_str(), was.st_mode & 07777);
        bool replaced = false;
        int renameError = EIO;
        {
            const PresetFolderLock lock(dir, lockFileName(), wait);
            if (lock.state() == PresetFolderLock::State::Busy || lock.state() == PresetFolderLock::State::Refused) {
                vfs.deleteFile(staged);
                metaWriteOwed_ = true;
                return fail(lock.state() == PresetFolderLock::State::Busy
                                ? "another program keeps the preset folder locked"
                                : lock.reason());
            }
            // Another program wrote since the read: merged again first.
            if (!(stampOf(metaPath()) == read)) {
                vfs.deleteFile(staged);
                continue;
            }
            if (!setAsideUnreadableMeta()) {
                vfs.deleteFile(staged);
                return fail("the unreadable metadata file could not be set aside");
            }
            if (const zr::ReplaceFileResult still = zr::checkReplaceable(target); !still) {
                vfs.deleteFile(staged);
                return fail(still.why());
            }
            errno = 0;
            replaced = vfs.rename(staged, target, true);
            renameError = errno != 0 ? errno : EIO;
            if (replaced) metaStamp_ = metaBaseStamp_ = stampOf(metaPath());
        }
        if (!replaced) {
            // Taken away by another program's clean-up: staged again.
            if (!vfs.fileExists(staged)) continue;
            vfs.deleteFile(staged);
            return fail(std::strerror(renameError));
        }
        // The rename lasts through a crash once the folder is synced.
        vfs.syncFolder(dir);
        flushUserData();
        for (auto& [folder, stamp] : folderStamps_)
            if (folder == dir && stamp == folderBefore) restamp(dir, stamp);
        metaBaseText_ = text;
        metaWriteFailure_.clear();
        metaWriteOwed_ = false;
        return true;
    }
    metaWriteOwed_ = true;
    return fail("another program kept changing the metadata file");
}

bool PresetLibrary::retryMetaWrite() {
    if (!metaWriteOwed_) {
        // Written since by an edit: the next refusal starts soon again.
        metaRetryDelay_ = {};
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextMetaRetry_) return false;
    // Soon after the refusal, as another program holds the lock only for
    // its rename; less often the longer it lasts.
    metaRetryDelay_ = std::clamp(metaRetryDelay_ * 2, kFirstRetryDelay, kLastRetryDelay);
    nextMetaRetry_ = now + metaRetryDelay_;
    return writeMetaWaiting(std::chrono::milliseconds(0), nullptr);
}

std::string PresetLibrary::settleOwedWrite() {
    if (!metaWriteOwed_) return {};
    std::string why;
    if (writeMeta(&why)) return {};
    metaWriteOwed_ = false;
    const std::string said = "not saved: the preset metadata (tags, favourites, fields) in " + metaPath() + ": " + why;
    std::fprintf(stderr, "%s\n", said.c_str());
    return said;
}

std::string PresetLibrary::lockFileName() const {
    return config.metaFile + ".lock";
}

} // namespace zra
