#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"

#include "zr/file/directory_iterator.h" // makeDirTree
#include "zr/file/file_path.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/replace_file.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"
#include "zra/presets/same_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zra {

namespace {

bool isDirectory(const std::string& path) {
    return zr::VirtualFileSystem::instance().getFileInfo(path).type == zr::FileInfo::Directory;
}

// A folder at the path, or a bank folder still beside it (other than `own`)
// whose name reads the same in another normal form or case.
bool folderTaken(const PresetIndex& index, const std::string& folder, const std::string& own) {
    if (isDirectory(folder)) return true;
    return std::any_of(index.banks.begin(), index.banks.end(), [&](const BankRec& b) {
        return !b.dir.empty() && b.dir != own && isSameNamedEntry(folder, b.dir) && isDirectory(b.dir);
    });
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int PresetLibrary::newBank(int parent, const std::string& name, std::string& err) {
    std::string folder = fileSafeName(name);
    if (folder.empty()) folder = "New Bank";
    std::string base;
    if (parent < 0) {
        base = presetDir();
    } else {
        if (!checkTargetBank(parent, err)) return -1;
        base = index.banks[parent].dir;
    }
    if (base.empty()) {
        err = "no folder";
        return -1;
    }
    // Past every folder whose name is the same in another case or form: a
    // "New Bank" beside "new bank" would be a twin. (A plain file in the
    // way is no bank: the folder cannot be made.)
    const FolderNames names(base, FolderNames::Entries::Folders);
    std::string candidate = base + "/" + folder;
    for (int n = 2; names.holds(candidate) || isDirectory(candidate); ++n)
        candidate = base + "/" + folder + " (" + std::to_string(n) + ")";
    const zr::FolderInside way = wayTo(base, true);
    if (!way) {
        err = "could not make " + candidate + ": " + way.why();
        return -1;
    }
    zr::makeDirTree(zr::FilePath(way.pathOf(leafOf(candidate))));
    if (!isDirectory(candidate)) {
        err = "could not make " + candidate;
        return -1;
    }
    changed();
    return bankIndexOfDir(candidate);
}

int PresetLibrary::duplicateBank(int bank, std::string& err) {
    if (bank < 0 || bank >= int(index.banks.size())) {
        err = "no bank";
        return -1;
    }
    const BankRec source = index.banks[bank];
    const int user = userBankIndex();
    int parent = source.parent;
    if (source.factory || parent < 0 || parent == user || index.banks[parent].factory) parent = -1;
    const std::string name = source.programs ? config.factoryBank + " " + source.name : source.name + " copy";
    const int made = newBank(parent, name, err);
    if (made < 0) return -1;
    const std::string madeDir = index.banks[made].dir;
    int from = -1;
    for (size_t i = 0; i < index.banks.size() && from < 0; ++i)
        if (index.banks[i].path == source.path) from = int(i);
    copyAllInto(from, made, err, false);
    return bankIndexOfDir(madeDir);
}

bool PresetLibrary::renameBank(int bank, const std::string& name, std::string& err) {
    // From where the folder is now: another program may have renamed it.
    takeInMetaFile();
    if (!isLinkBank(bank) && !checkTargetBank(bank, err)) return false;
    if (bank == userBankIndex()) {
        err = "this bank cannot be renamed";
        return false;
    }
    const std::string safe = fileSafeName(name);
    if (safe.empty()) {
        err = "a bank needs a name";
        return false;
    }
    const std::string dir = index.banks[bank].dir;
    const size_t slash = dir.rfind('/');
    const std::string folder = slash == std::string::npos ? safe : dir.substr(0, slash + 1) + safe;
    if (folder == dir) return true;
    if (folderTaken(index, folder, dir)) {
        err = "a bank of that name is there already";
        return false;
    }
    // The bank's own entry is renamed (a link as a link), in the folder
    // that holds it, reached from the preset folder down.
    const zr::FolderInside way = wayTo(dir.substr(0, slash == std::string::npos ? 0 : slash));
    if (!way) {
        err = "could not rename the folder: " + way.why();
        return false;
    }
    const std::string oldPrefix = relKey(dir) + "/";
    const std::string newPrefix = relKey(folder) + "/";
    // What waits under the new folder's keys is of no file there. The
    // metadata holds under the old and the new names before the folder
    // moves, so that a stop in between loses none of it.
    std::erase_if(index.pending, [&](const auto& entry) { return startsWith(entry.first, newPrefix); });
    std::vector<std::string> carried;
    for (const PresetRec& p : index.presets) {
        if (!startsWith(p.key, oldPrefix) || p.meta.empty()) continue;
        carried.push_back(newPrefix + p.key.substr(oldPrefix.size()));
        index.pending[carried.back()] = p.meta;
    }
    auto dropCarried = [&] {
        for (const std::string& key : carried) index.pending.erase(key);
    };
    std::string why;
    if (!carried.empty() && !writeMeta(&why)) {
        dropCarried();
        err = "could not rename the folder: the metadata could not be saved: " + why;
        return false;
    }
    if (!zr::VirtualFileSystem::instance().rename(way.pathOf(leafOf(dir)), way.pathOf(safe), false)) {
        const int error = errno;
        // The copies written under the new names are of no file.
        dropCarried();
        if (!carried.empty()) writeMeta();
        err = error == EEXIST ? "a bank of that name is there already"
              : error != 0    ? "could not rename the folder: " + zr::renameFailureText(error)
                              : "could not rename the folder";
        return false;
    }
    // The presets themselves hold their metadata now.
    dropCarried();
    for (PresetRec& p : index.presets)
        if (startsWith(p.key, oldPrefix)) p.key = newPrefix + p.key.substr(oldPrefix.size());
    noteMove(oldPrefix, newPrefix);
    if (onMoved) onMoved(dir, folder);
    changed();
    return true;
}

bool PresetLibrary::deleteBank(int bank, std::string& err) {
    const bool link = isLinkBank(bank);
    if (!link && !checkTargetBank(bank, err)) return false;
    if (bank == userBankIndex()) {
        err = "this bank cannot be deleted";
        return false;
    }
    const std::string dir = index.banks[bank].dir;
    std::string why;
    const bool removed = link ? removeLink(dir, &why) : removeTree(dir, &why);
    // Refused before anything went: the bank and its metadata stay.
    if (!why.empty()) {
        err = "could not delete the bank: " + why;
        return false;
    }
    // Only a folder gone whole takes the metadata of every key under it.
    if (removed) noteGone(relKey(dir) + "/");
    for (PresetRec& p : index.presets) {
        for (int b = p.bank; b >= 0; b = index.banks[b].parent) {
            if (b == bank) {
                p.meta = PresetMeta();
                break;
            }
        }
    }
    changed();
    if (!removed) err = "some files could not be deleted";
    return removed;
}

} // namespace zra
