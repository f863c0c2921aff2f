#include "zra/presets/preset_library.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <sys/stat.h>

namespace zra {

namespace {

std::string baseNameOf(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

} // namespace

bool PresetLibrary::isWritableKey(std::string_view key) {
    // Stricter than what the writer skips: a configured key must read back
    // whatever value it holds.
    return !key.empty() && !key.starts_with('[') && PresetIndex::keyReadsBack(key, "");
}

bool PresetLibrary::configure(Config next, std::string& err) {
    for (const MetaField& field : next.fields) {
        if (!isWritableKey(field.key)) {
            err = "a field key cannot hold \"=\", \"[\" or a line break";
            return false;
        }
    }
    if (!next.favoriteKey.empty() && !isWritableKey(next.favoriteKey)) {
        err = "a field key cannot hold \"=\", \"[\" or a line break";
        return false;
    }
    config = std::move(next);
    return true;
}

std::string PresetLibrary::presetDir() const {
    if (!config.folder.empty()) return config.folder;
    if (instance != nullptr && instance->descriptor != nullptr)
        return std::string(pluginPresetDir(dataFolderName(*instance->descriptor)).view());
    return {};
}

std::string PresetLibrary::relKey(const std::string& path) const {
    const std::string prefix = presetDir() + "/";
    if (path.size() >= prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return path;
}

std::string PresetLibrary::bankFileExt() const {
    return config.bankExt.empty() ? config.presetExt + "bank" : config.bankExt;
}

int32_t PresetLibrary::slotOf(int32_t bank, const std::string& stem, std::string& name) const {
    const BankRec& b = index.banks[bank];
    if (b.slotted() && b.layout->parseName) {
        const int32_t slot = b.layout->parseName(stem, name);
        if (slot >= 0) {
            const bool taken = std::any_of(b.presets.begin(), b.presets.end(),
                                           [&](int n) { return index.presets[n].slot == slot; });
            if (!taken) return slot;
        }
    }
    name = stem;
    return -1;
}

std::string PresetLibrary::leafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PresetLibrary::subdirs(const std::string& dir, std::vector<std::string>& out) const {
    out.clear();
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        if (name.empty() || name.front() == '.') continue;
        if (it.getFileInfo().type != zr::FileInfo::Directory) continue;
        out.emplace_back(it->view());
    }
    std::sort(out.begin(), out.end());
}

void PresetLibrary::listFolder(const std::string& dir, std::vector<std::string>* subs,
                               std::vector<std::string>& files) const {
    if (subs != nullptr) subs->clear();
    files.clear();
    const std::string_view ext = config.presetExt;
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        const bool preset = name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
        const bool bank = subs != nullptr && !name.empty() && name.front() != '.';
        if (!preset && !bank) continue;
        // Only a regular file (also through a link) is a preset: a folder, a
        // pipe or a device under such a name would only stop its loading.
        const uint32_t type = it.getFileInfo().type;
        if (preset && type == zr::FileInfo::File) files.emplace_back(it->view());
        if (bank && type == zr::FileInfo::Directory) subs->emplace_back(it->view());
    }
    if (subs != nullptr) std::sort(subs->begin(), subs->end());
    std::sort(files.begin(), files.end());
}

bool PresetLibrary::firstVisit(const std::string& dir) {
    struct stat st {};
    // A folder that cannot be asked is scanned: its listing fails the same way.
    if (::stat(dir.c_str(), &st) != 0) return true;
    return scannedFolders.emplace(uint64_t(st.st_dev), uint64_t(st.st_ino)).second;
}

void PresetLibrary::scanFolder(const std::string& dir, const std::string& path, int32_t depth) {
    if (!firstVisit(dir)) return;
    const int b = index.bankAt(path);
    index.banks[b].dir = dir;
    // One listing gives both the sub-folders and the preset files.
    std::vector<std::string> subs;
    std::vector<std::string> files;
    listFolder(dir, depth < config.maxDepth ? &subs : nullptr, files);
    for (const std::string& sub : subs)
        scanFolder(sub, path + "/" + leafOf(sub), depth + 1);
    if (index.banks[b].layout == nullptr && layoutFor) index.banks[b].layout = layoutFor(index.banks[b]);
    addPaths(b, files);
}

void PresetLibrary::addFiles(int32_t bank, const std::string& dir) {
    std::vector<std::string> files;
    listFolder(dir, nullptr, files);
    addPaths(bank, files);
}

void PresetLibrary::addPaths(int32_t bank, std::vector<std::string>& paths) {
    for (std::string& path : paths) {
        PresetRec rec;
        rec.bank = bank;
        rec.slot = slotOf(bank, baseNameOf(leafOf(path)), rec.name);
        rec.key = relKey(path);
        rec.path = std::move(path);
        index.banks[bank].presets.push_back(int(index.presets.size()));
        index.presets.push_back(std::move(rec));
    }
}

void PresetLibrary::rescan() {
    // Only the first scan reads the file; later ones carry the index over.
    const bool fromFile = index.presets.empty();
    const std::string metaText = fromFile ? readMetaFile() : index.saveMeta();
    index.banks.clear();
    index.presets.clear();
    index.fields = config.fields;
    const bool hasFavorite = std::any_of(index.fields.begin(), index.fields.end(),
                                         [&](const MetaField& f) { return f.key == config.favoriteKey; });
    if (!config.favoriteKey.empty() && !hasFavorite)
        index.fields.insert(index.fields.begin(), MetaField{config.favoriteKey, "Favourite", MetaKind::Toggle, false});
    for (const std::string& tag : config.tags)
        index.tagId(tag, true);
    if (instance == nullptr || instance->descriptor == nullptr) return;

    const PluginDescriptor& d = *instance->descriptor;
    if (d.numPresets > 0) {
        const int factory = index.bankAt(config.factoryBank);
        index.banks[factory].factory = true;
        index.banks[factory].programs = true;
        for (int p = 0; p < d.numPresets; ++p) {
            int b = factory;
            if (factoryBankOf) {
                const std::string sub = factoryBankOf(p);
                if (!sub.empty()) b = index.bankAt(config.factoryBank + "/" + sub);
            }
            if (index.banks[b].layout == nullptr && layoutFor) index.banks[b].layout = layoutFor(index.banks[b]);
            const std::string programName = d.presets && d.presets[p].name ? d.presets[p].name : "";
            PresetRec rec;
            rec.program = p;
            rec.bank = b;
            rec.slot = slotOf(b, programName, rec.name);
            rec.key = "factory:" + index.banks[b].path + "/" + programName;
            if (factoryMeta) {
                std::vector<std::string> tagNames;
                factoryMeta(p, tagNames, rec.base.fields);
                for (const std::string& tag : tagNames) {
                    const int id = index.tagId(tag, true);
                    if (id >= 0 && std::find(rec.base.tags.begin(), rec.base.tags.end(), uint16_t(id)) ==
                                       rec.base.tags.end())
                        rec.base.tags.push_back(uint16_t(id));
                }
                rec.meta = rec.base;
            }
            index.banks[b].presets.push_back(int(index.presets.size()));
            index.presets.push_back(std::move(rec));
        }
    }

    const std::string root = presetDir();
    std::vector<std::string> tops;
    // An empty path would list the working folder.
    if (!root.empty()) subdirs(root, tops);
    scannedFolders.clear();
    if (!root.empty()) firstVisit(root);
    for (const std::string& top : tops)
        scanFolder(top, leafOf(top), 1);
    const int user = index.bankAt(config.userBank);
    index.banks[user].dir = root;
    if (index.banks[user].layout == nullptr && layoutFor) index.banks[user].layout = layoutFor(index.banks[user]);
    if (!root.empty()) addFiles(user, root);

    index.sortBanks();
    // loadMeta ends by rebuilding every search text; sorting changes none.
    const int unreadLines = index.loadMeta(metaText);
    index.sortBanks();
    if (fromFile) noteMetaProblem(unreadLines);
}

void PresetLibrary::noteMetaProblem(int unreadLines) {
    const char* reason = nullptr;
    if (metaUnreadable_) reason = "cannot be read";
    else if (unreadLines > 0) reason = "not preset metadata this version reads";
    if (reason == nullptr) return;
    // What was read stays in use; the file itself is kept aside at the
    // next write rather than replaced.
    metaUnreadable_ = true;
    metaProblem_ = metaPath() + ": " + reason;
    zr::ZRSystem::getLogger().log(zr::LogLevel::Warning, qk::ImmutableString("Preset metadata file " + metaProblem_));
}

std::string PresetLibrary::metaPath() const {
    return presetDir() + "/" + config.metaFile;
}

std::string PresetLibrary::readMetaFile() const {
    if (instance == nullptr) return {};
    const std::string path = metaPath();
    metaUnreadable_ = false;
    std::vector<unsigned char> bytes;
    if (loadBlobFile(path, bytes)) return std::string(bytes.begin(), bytes.end());
    // A file that is there but cannot be read may still hold the user's
    // metadata: it is kept aside rather than overwritten by the next write.
    const zr::FileInfo info = zr::VirtualFileSystem::instance().getFileInfo(path);
    metaUnreadable_ = info.type == zr::FileInfo::File && info.size > 0;
    return {};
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
    return true;
}

bool PresetLibrary::writeMeta() const {
    // Without a preset folder the path would be "/.library".
    if (presetDir().empty() || !setAsideUnreadableMeta()) return false;
    const std::string text = index.saveMeta();
    const bool written = saveBlobFile(metaPath(), text.data(), text.size());
    flushUserData();
    return written;
}

bool PresetLibrary::isFavorite(int n) const {
    auto it = index.presets[n].meta.fields.find(config.favoriteKey);
    if (it == index.presets[n].meta.fields.end() || it->second.empty()) return false;
    return it->second != "0";
}

void PresetLibrary::changed() {
    flushUserData();
    rescan();
    writeMeta();
    if (onChanged) onChanged();
}

bool PresetLibrary::moveFile(const std::string& from, const std::string& to) {
    zr::makeDirTree(zr::FilePath(zr::FilePath(to).getDirectory()));
    return zr::VirtualFileSystem::instance().rename(from, to, false);
}

bool PresetLibrary::checkTargetBank(int bank, std::string& err) const {
    if (bank < 0 || bank >= int(index.banks.size())) {
        err = "no bank";
        return false;
    }
    if (!index.banks[bank].writable()) {
        err = "the factory banks are read-only";
        return false;
    }
    return true;
}

int PresetLibrary::fileIndexOf(const std::string& path) const {
    for (size_t i = 0; i < index.presets.size(); ++i)
        if (index.presets[i].isFile() && index.presets[i].path == path) return int(i);
    return -1;
}

int PresetLibrary::bankIndexOfDir(const std::string& dir) const {
    for (size_t i = 0; i < index.banks.size(); ++i)
        if (!index.banks[i].dir.empty() && index.banks[i].dir == dir) return int(i);
    return -1;
}

int PresetLibrary::userBankIndex() const {
    for (size_t i = 0; i < index.banks.size(); ++i)
        if (index.banks[i].path == config.userBank) return int(i);
    return -1;
}

} // namespace zra
