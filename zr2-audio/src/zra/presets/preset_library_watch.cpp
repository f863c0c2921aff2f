#include "zra/presets/preset_library.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_path.h"
#include "zr/file/file_system_watcher.h"
#include "zra/core/patch_file.h"

#include <cerrno>
#include <csignal>
#include <span>

namespace zra {

namespace {

bool processGone(long pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Whether a save's own file was left by a save that no longer runs: a save
// of this version locks its file while it writes; an earlier version's
// (or one on a file system without locks) is judged by its process.
bool saveIsOver(const std::string& path, std::string_view name, long pid) {
    long unused = 0;
    const zr::ScratchUse use = zr::scratchFileUse(path.c_str());
    if (use == zr::ScratchUse::Held) return false;
    if (use == zr::ScratchUse::Free && zr::isScratchFileName(name, unused)) return true;
    return processGone(pid);
}

} // namespace

struct PresetLibrary::Watch {
    zr::FileSystemWatcher* watcher = nullptr;
    std::string dir;
    uint32_t listener = 0;

    static void onDirs(void* self, std::span<const qk::ImmutableString> dirs) {
        auto* library = static_cast<PresetLibrary*>(self);
        for (const qk::ImmutableString& dir : dirs) {
            if (dir.view() != library->watch_->dir) continue;
            library->takeInDiskChanges();
            return;
        }
    }
};

PresetLibrary::PresetLibrary() = default;

PresetLibrary::~PresetLibrary() {
    watch(nullptr);
}

void PresetLibrary::watch(zr::FileSystemWatcher* watcher) {
    if (watch_) {
        watch_->watcher->removeListener(watch_->listener);
        watch_->watcher->removeDir(watch_->dir, true);
        watch_.reset();
    }
    // The instance may be gone by the time the library is: nothing is asked
    // of it on the way out.
    if (watcher == nullptr) return;
    const std::string dir(zr::FileSystemWatcher::normalizeDir(presetDir()));
    if (dir.empty()) return;
    watch_ = std::make_unique<Watch>();
    watch_->watcher = watcher;
    watch_->dir = dir;
    watch_->listener = watcher->addListener(&Watch::onDirs, this);
    watcher->addDir(dir, true);
}

bool PresetLibrary::folderChangedSince() const {
    if (folderStamps_.empty()) return false;
    if (!(stampOf(metaPath()) == metaStamp_)) return true;
    for (const auto& [folder, stamp] : folderStamps_)
        if (!(stampOf(folder) == stamp)) return true;
    return false;
}

bool PresetLibrary::takeInDiskChanges() {
    if (!folderChangedSince()) return false;
    std::vector<std::string> before;
    before.reserve(index.presets.size());
    for (const PresetRec& p : index.presets) before.push_back(p.path);
    const std::string metaBefore = index.saveMeta();
    rescan();
    bool same = before.size() == index.presets.size() && metaBefore == index.saveMeta();
    for (size_t i = 0; same && i < before.size(); ++i) same = before[i] == index.presets[i].path;
    if (same) return false;
    if (onDiskChanged) onDiskChanged();
    return true;
}

void PresetLibrary::removeLeftoverSaves() {
    for (auto& [folder, stamp] : folderStamps_) {
        std::vector<std::string> leftovers;
        for (zr::DirectoryIterator it{zr::FilePath(folder)}; it; ++it) {
            long pid = 0;
            // Only a save that is over: another program's save may be
            // running into this folder right now.
            if (zr::isLeftoverSaveName(it->getFileNameView(), pid) &&
                saveIsOver(std::string(it->view()), it->getFileNameView(), pid))
                leftovers.emplace_back(it->view());
        }
        for (const std::string& path : leftovers) deleteInside(path);
        if (!leftovers.empty()) restamp(folder, stamp);
    }
}

} // namespace zra
