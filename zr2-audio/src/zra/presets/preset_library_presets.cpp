#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/same_name.h"

#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"

#include <algorithm>
#include <cerrno>

namespace zra {

int PresetLibrary::saveInstance(int bank, int slot, const std::string& name, bool overwrite, std::string& err,
                                std::string_view replacing) {
    if (instance == nullptr) return -1;
    // Into the bank's folder where it is now: another program may have renamed it.
    takeInMetaFile();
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
    std::string path = target.dir + "/" + stem + config.presetExt;

    // Of two records there, the one another program's move brought in is
    // the preset, not the one whose file another program deleted (which
    // keeps no key).
    int existing = -1;
    const auto consider = [&](int n) {
        if (existing < 0 || (index.presets[size_t(existing)].key.empty() && !index.presets[size_t(n)].key.empty()))
            existing = n;
    };
    if (slotMode) {
        for (int n : target.presets)
            if (index.presets[n].slot == slot) consider(n);
    } else {
        std::vector<int> twins;
        existing = replacedBy(path, replacing.empty() ? -1 : fileIndexOf(replacing), &twins);
        if (!twins.empty()) {
            err = "several presets have that name: " + quotedNames(twins);
            return -1;
        }
        // One that another program wrote since the scan, told of by its name.
        if (existing < 0 && overwrite && !replacing.empty() && isSameNamedEntry(path, replacing) &&
            zr::VirtualFileSystem::instance().fileExists(std::string(replacing)))
            path = replacing;
        if (existing >= 0 && index.presets[size_t(existing)].key.empty()) {
            const std::string found = index.presets[size_t(existing)].path;
            for (size_t n = 0; n < index.presets.size(); ++n)
                if (index.presets[n].isFile() && index.presets[n].path == found) consider(int(n));
        }
    }
    auto& vfs = zr::VirtualFileSystem::instance();
    // A preset deleted since the scan is no longer there to be replaced,
    // nor is one that another program deleted (a file there now is another).
    if (existing >= 0 &&
        (index.presets[size_t(existing)].key.empty() || !vfs.fileExists(index.presets[size_t(existing)].path)))
        existing = -1;
    // The name typed in another normal form or case is that preset's: it is
    // saved over in its own file, whose name keeps its bytes.
    if (existing >= 0 && !slotMode) path = index.presets[size_t(existing)].path;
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
    const FileStamp folderBefore = stampOf(target.dir);
    // The files the save replaces, under its name and (a slot's preset of
    // another name) in the slot, for the edits made on them.
    const FileId replacedHere = fileIdOf(path);
    const FileId replacedInSlot =
        replacedPath.empty() || replacedPath == path ? FileId() : fileIdOf(replacedPath);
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
    // Another program may still know the preset by the file the save
    // replaced; a file under a free name is none that had the name before.
    const std::string key = relKey(path);
    const FileId written = fileIdOf(path);
    if (!taken) noteNameTaken(path, written);
    if (existing >= 0 && replacedPath == path && index.presets[size_t(existing)].key == key) {
        // Over a file another tool put there: the save's file took the
        // name from it, and what was known of the one before goes.
        if (noteReplacedOutside(key, index.presets[size_t(existing)].file, replacedHere))
            index.moves.push_back(newMetaMove(key, key, written, {replacedHere}));
        noteSavedOver(key, replacedHere);
        index.presets[size_t(existing)].file = written;
        return finishReplace(existing, target.dir, folderBefore);
    }
    if (existing < 0) {
        // Over a file this list has not listed yet, where there is one.
        noteSavedOver(key, replacedHere);
        return finishNew(bank, path, written, folderBefore);
    }
    // A slot's preset saved under another name is the same preset moved.
    if (!replacedPath.empty() && replacedPath != path && deleteInside(replacedPath))
        noteMove(relKey(replacedPath), relKey(path), replacedInSlot);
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
    // A preset the index still has there is one whose file went; so is a
    // second one (another program moved a preset there before another tool
    // deleted it).
    if (fileIndexOf(path) < 0) return;
    for (PresetRec& p : index.presets) {
        if (!p.isFile() || p.path != path) continue;
        p.meta = p.base;
        if (p.key == key) p.key.clear();
    }
}

std::string PresetLibrary::goneReason(const PresetRec& p) const {
    if (!p.key.empty() && zr::VirtualFileSystem::instance().fileExists(p.path)) return {};
    // By the name the list shows, which it may have followed since.
    return p.name + " is no longer there";
}

void PresetLibrary::forgetDeleted(const std::string& path) {
    if (zr::VirtualFileSystem::instance().fileExists(path)) return;
    const int n = fileIndexOf(path);
    const FileId file = n >= 0 ? index.presets[size_t(n)].file : FileId();
    dropWaitingMeta(path);
    noteGone(relKey(path), file);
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

int PresetLibrary::finishReplace(int n, const std::string& dir, const FileStamp& folderBefore) {
    keepFolderStamp(dir, folderBefore);
    flushUserData();
    writeMeta();
    if (onChanged) onChanged();
    return n;
}

int PresetLibrary::finishNew(int bank, const std::string& path, const FileId& written, const FileStamp& folderBefore) {
    PresetRec rec;
    rec.bank = bank;
    std::string stem = leafOf(path);
    stem.resize(stem.size() - config.presetExt.size());
    rec.slot = slotOf(bank, stem, rec.name);
    rec.key = relKey(path);
    rec.path = path;
    rec.file = written;
    // What waits under the name (the metadata of a file this list had not
    // listed, saved over) is the preset's, as a scan would give it.
    if (const auto waiting = index.pending.find(rec.key); waiting != index.pending.end()) {
        rec.meta = std::move(waiting->second);
        index.pending.erase(waiting);
    }
    // A record of a file that was at the path before (another program
    // deleted it) gives its place to the new one.
    int n = fileIndexOf(path);
    if (n >= 0) {
        const int was = index.presets[size_t(n)].bank;
        if (was >= 0 && was != bank) std::erase(index.banks[size_t(was)].presets, n);
        index.presets[size_t(n)] = std::move(rec);
    } else {
        n = int(index.presets.size());
        index.presets.push_back(std::move(rec));
    }
    std::vector<int32_t>& list = index.banks[size_t(bank)].presets;
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
    index.sortBank(bank);
    index.rebuildHay(n);
    keepFolderStamp(index.banks[size_t(bank)].dir, folderBefore);
    flushUserData();
    writeMeta();
    if (onChanged) onChanged();
    return fileIndexOf(path);
}

void PresetLibrary::keepFolderStamp(const std::string& dir, const FileStamp& before) {
    // Changed by this program's edit alone: no news when the watcher tells it.
    for (auto& [folder, stamp] : folderStamps_)
        if (folder == dir && stamp == before) restamp(dir, stamp);
}

void PresetLibrary::dropPresets(const std::vector<int>& gone) {
    std::vector<int> renumbered(index.presets.size(), 0);
    for (int n : gone) renumbered[size_t(n)] = -1;
    size_t kept = 0;
    for (size_t n = 0; n < index.presets.size(); ++n) {
        if (renumbered[n] < 0) continue;
        renumbered[n] = int(kept);
        if (kept != n) index.presets[kept] = std::move(index.presets[n]);
        ++kept;
    }
    index.presets.resize(kept);
    // The order of those left stays as it was.
    for (BankRec& b : index.banks) {
        std::erase_if(b.presets, [&](int32_t n) { return renumbered[size_t(n)] < 0; });
        for (int32_t& n : b.presets) n = renumbered[size_t(n)];
    }
    byPathFor_ = nullptr;
}

bool PresetLibrary::rename(int n, const std::string& name, std::string& err, int* newIndex) {
    if (newIndex != nullptr) *newIndex = n;
    // From where the preset is now: another program may have renamed it.
    takeInMetaFile();
    const PresetRec p = index.presets[n];
    if (!checkTargetBank(p.bank, err)) return false;
    const BankRec& bank = index.banks[p.bank];
    if (!p.isFile()) {
        err = "a factory program cannot be renamed";
        return false;
    }
    if (const std::string gone = goneReason(p); !gone.empty()) {
        err = gone;
        return false;
    }
    const std::string safe = fileSafeName(name);
    const bool slotMode = bank.slotted() && p.slot >= 0;
    if (!slotMode && safe.empty()) {
        err = "a preset needs a name";
        return false;
    }
    const std::string stem = slotMode ? bank.layout->fileStem(p.slot, safe) : safe;
    // Beside the file, also where another program moved it to a bank this
    // list has not scanned yet.
    const std::string path = p.path.substr(0, p.path.rfind('/') + 1) + stem + config.presetExt;
    if (path == p.path) return true;
    auto& vfs = zr::VirtualFileSystem::instance();
    // Another preset's name typed in another normal form or case is taken
    // too; the preset's own may change its case.
    const int twin = sameNamedFile(path, n);
    if (vfs.fileExists(path) || (twin >= 0 && vfs.fileExists(index.presets[size_t(twin)].path))) {
        err = "a preset of that name is there already";
        return false;
    }
    // What waits under the new name is of no file there.
    forgetName(path);
    // The metadata holds under both names before the file moves, so that a
    // stop in between loses none of it.
    const std::string key = relKey(path);
    if (!p.meta.empty()) {
        index.pending[key] = p.meta;
        std::string why;
        if (!writeMeta(&why)) {
            index.pending.erase(key);
            err = "could not rename: the metadata could not be saved: " + why;
            return false;
        }
    }
    std::string why;
    // As it is before it moves: a file system that copies a file as it
    // renames it (an overlay's lower layer) gives it another birth time.
    const FileId moving = fileIdOf(p.path);
    if (!moveFile(p.path, path, &why)) {
        // The copy written under the new name is of no file.
        index.pending.erase(key);
        if (!p.meta.empty()) writeMeta();
        err = !why.empty() ? "could not rename: " + why
              : vfs.fileExists(path) ? "a preset of that name is there already"
                                     : "could not rename";
        return false;
    }
    noteNameTaken(path, p.file);
    // The preset itself holds its metadata, with what another program gave
    // it meanwhile; the copy under the new name goes.
    index.pending.erase(key);
    index.presets[n].key = key;
    index.presets[n].path = path;
    noteReplacedOutside(p.key, p.file, moving);
    noteMove(p.key, key, moving);
    index.presets[n].file = index.moves.back().file;
    if (onMoved) onMoved(p.path, path);
    changed();
    if (newIndex != nullptr) *newIndex = fileIndexOf(path);
    return true;
}

int PresetLibrary::remove(const std::vector<int>& presets, std::string* refused, RemoveWay way,
                          std::vector<std::string>* trashed) {
    // Each preset where it is now: another program may have renamed or
    // deleted it.
    takeInMetaFile();
    std::vector<int> deleted, vanished;
    std::vector<std::pair<std::string, FileStamp>> folders;
    std::string why;
    auto refuse = [&](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    for (int n : presets) {
        PresetRec& p = index.presets[n];
        if (!p.isFile()) continue;
        if (p.bank >= 0 && index.banks[p.bank].factory) continue;
        if (const std::string gone = goneReason(p); !gone.empty()) {
            refuse(gone);
            vanished.push_back(n);
            continue;
        }
        const std::string dir = p.path.substr(0, p.path.rfind('/'));
        if (std::none_of(folders.begin(), folders.end(), [&](const auto& f) { return f.first == dir; }))
            folders.emplace_back(dir, stampOf(dir));
        // The file itself, which a save of another program's may have
        // replaced since this list learnt of it.
        const FileId file = fileIdOf(p.path);
        const bool toTrash =
            way == RemoveWay::Trash || (way == RemoveWay::TrashElseForGood && !lacksTrash(n));
        zr::TrashedItem where;
        std::string reason;
        if (!(toTrash ? trashInside(p.path, where, &reason) : deleteInside(p.path, &reason))) {
            refuse(reason.empty() ? "could not delete " + leafOf(p.path) : reason);
            continue;
        }
        noteGone(p.key, file);
        if (toTrash) keepTrashed(p, file, where, trashed);
        deleted.push_back(n);
    }
    if (refused != nullptr) *refused = why;
    if (deleted.empty() && vanished.empty()) return 0;
    // The presets go from the index without a scan of the folder, and so
    // do those found gone.
    std::vector<int> dropped = deleted;
    dropped.insert(dropped.end(), vanished.begin(), vanished.end());
    for (int n : vanished) {
        const PresetRec& p = index.presets[size_t(n)];
        noteFoundGone(p);
        // Its metadata waits under its name, as a scan leaves it: dropped,
        // the next write would take it away as an edit of this program's.
        if (!p.key.empty() && !p.meta.empty()) index.pending.try_emplace(p.key, p.meta);
    }
    dropPresets(dropped);
    for (const auto& [dir, before] : folders) keepFolderStamp(dir, before);
    if (!deleted.empty()) {
        flushUserData();
        writeMeta();
    }
    if (onChanged) onChanged();
    return int(deleted.size());
}

} // namespace zra
