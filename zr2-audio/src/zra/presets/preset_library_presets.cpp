#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"

#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"

#include <algorithm>
#include <cerrno>

namespace zra {

int PresetLibrary::saveInstance(int bank, int slot, const std::string& name, bool overwrite, std::string& err) {
    if (instance == nullptr) return -1;
    if (!checkTargetBank(bank, err)) return -1;
    const BankRec& target = index.banks[bank];
    const std::string safe = fileSafeName(name);
    const bool slotMode = target.slotted();
    if (slotMode) {
        if (slot < 0) {
            std::vector<bool> used(target.layout->slots, false);
            for (int n : target.presets)
                if (index.presets[n].slot >= 0 && index.presets[n].slot < target.layout->slots)
                    used[index.presets[n].slot] = true;
            auto it = std::find(used.begin(), used.end(), false);
            if (it == used.end()) {
                err = "the bank is full";
                return -1;
            }
            slot = int(it - used.begin());
        }
    } else if (safe.empty()) {
        err = "a preset needs a name";
        return -1;
    }
    const std::string stem = slotMode ? target.layout->fileStem(slot, safe) : safe;
    const std::string path = target.dir + "/" + stem + config.presetExt;

    int existing = -1;
    if (slotMode) {
        for (int n : target.presets)
            if (index.presets[n].slot == slot && existing < 0) existing = n;
    } else {
        existing = fileIndexOf(path);
    }
    auto& vfs = zr::VirtualFileSystem::instance();
    // A preset deleted since the scan is no longer there to be replaced.
    if (existing >= 0 && !vfs.fileExists(index.presets[size_t(existing)].path)) existing = -1;
    // The test is made on the file system too: a file the index does not
    // know yet, or one whose name differs only in case on a file system
    // that ignores case, is not replaced without leave either.
    const bool taken = existing >= 0 || vfs.fileExists(path);
    if (!overwrite && taken) {
        err = "occupied";
        return -1;
    }
    if (!taken) dropWaitingMeta(path);
    PresetMeta carried;
    std::string replacedPath;
    if (existing >= 0) {
        carried = index.presets[existing].meta;
        replacedPath = index.presets[existing].path;
    }
    // The new file is written first: a failed write keeps the slot's old
    // preset. Without leave to replace, the name is taken only while it is
    // free, so that of two saves of one new name the second is told.
    const zr::SaveMode mode = overwrite ? zr::SaveMode::Replace : zr::SaveMode::NewName;
    const zr::ReplaceFileResult saved =
        writeInside(path, [&](const std::string& at) { return savePatchFile(*instance, at, mode); });
    if (!saved) {
        err = saved.error == EEXIST && !overwrite ? "occupied" : "could not write " + path + ": " + reasonOf(saved);
        return -1;
    }
    if (!replacedPath.empty() && replacedPath != path) deleteInside(replacedPath);
    return finishWrite(path, existing >= 0 ? &carried : nullptr);
}

void PresetLibrary::dropWaitingMeta(const std::string& path) {
    // Taken in first: what another program left under the name would
    // otherwise come back with the next merge.
    takeInMetaFile();
    forgetName(path);
}

void PresetLibrary::forgetName(const std::string& path) {
    const std::string key = relKey(path);
    index.pending.erase(key);
    std::erase_if(metaMoves_, [&](const MetaMove& move) { return move.from == key; });
    if (const int n = fileIndexOf(path); n >= 0) index.presets[size_t(n)].meta = index.presets[size_t(n)].base;
}

void PresetLibrary::noteMove(const std::string& from, const std::string& to) {
    // Kept for the session, the oldest going first past a bound.
    constexpr size_t kKeptMoves = 100000;
    if (metaMoves_.size() >= kKeptMoves) metaMoves_.erase(metaMoves_.begin());
    metaMoves_.push_back({from, to, false});
}

void PresetLibrary::settleMoves(size_t count) {
    for (size_t i = metaMoves_.size() - std::min(count, metaMoves_.size()); i < metaMoves_.size(); ++i)
        metaMoves_[i].done = true;
}

void PresetLibrary::forgetDeleted(const std::string& path) {
    if (zr::VirtualFileSystem::instance().fileExists(path)) return;
    dropWaitingMeta(path);
    changed();
}

int PresetLibrary::finishWrite(const std::string& path, const PresetMeta* meta) {
    if (meta != nullptr && !meta->empty()) {
        PresetMeta& slot = index.pending[relKey(path)];
        slot.tags = meta->tags;
        slot.fields = meta->fields;
    }
    changed();
    return fileIndexOf(path);
}

bool PresetLibrary::rename(int n, const std::string& name, std::string& err, int* newIndex) {
    if (newIndex != nullptr) *newIndex = n;
    const PresetRec p = index.presets[n];
    if (!checkTargetBank(p.bank, err)) return false;
    const BankRec& bank = index.banks[p.bank];
    if (!p.isFile()) {
        err = "a factory program cannot be renamed";
        return false;
    }
    const std::string safe = fileSafeName(name);
    const bool slotMode = bank.slotted() && p.slot >= 0;
    if (!slotMode && safe.empty()) {
        err = "a preset needs a name";
        return false;
    }
    const std::string stem = slotMode ? bank.layout->fileStem(p.slot, safe) : safe;
    const std::string path = bank.dir + "/" + stem + config.presetExt;
    if (path == p.path) return true;
    if (zr::VirtualFileSystem::instance().fileExists(path)) {
        err = "a preset of that name is there already";
        return false;
    }
    // The metadata holds under both names before the file moves, so that a
    // stop in between loses none of it.
    const std::string key = relKey(path);
    noteMove(p.key, key);
    if (!p.meta.empty()) {
        index.pending[key] = p.meta;
        std::string why;
        if (!writeMeta(&why)) {
            index.pending.erase(key);
            metaMoves_.pop_back();
            err = "could not rename: the metadata could not be saved: " + why;
            return false;
        }
    }
    std::string why;
    if (!moveFile(p.path, path, &why)) {
        // The next write takes the new name's metadata out of the file again.
        index.pending.erase(key);
        metaMoves_.pop_back();
        err = !why.empty() ? "could not rename: " + why
              : zr::VirtualFileSystem::instance().fileExists(path) ? "a preset of that name is there already"
                                                                   : "could not rename";
        return false;
    }
    index.presets[n].key = key;
    settleMoves(1);
    if (onMoved) onMoved(p.path, path);
    changed();
    if (newIndex != nullptr) *newIndex = fileIndexOf(path);
    return true;
}

int PresetLibrary::remove(const std::vector<int>& presets, std::string* why) {
    int count = 0;
    for (int n : presets) {
        PresetRec& p = index.presets[n];
        if (!p.isFile()) continue;
        if (p.bank >= 0 && index.banks[p.bank].factory) continue;
        if (!deleteInside(p.path, why)) continue;
        p.meta = PresetMeta();
        ++count;
    }
    if (count > 0) changed();
    return count;
}

} // namespace zra
