#include "zra/presets/preset_library.h"

#include "zr/file/desktop_integration.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zra {

namespace {

std::string stemOf(const std::string& key, const std::string& ext) {
    std::string stem = PresetLibrary::leafOf(key);
    if (stem.ends_with(ext)) stem.resize(stem.size() - ext.size());
    return stem;
}

} // namespace

PresetMeta& PresetLibrary::trashedSection() {
    return index.pending[std::string(kTrashedKey)];
}

std::vector<TrashedPreset> PresetLibrary::trashedPresets() const {
    const auto found = index.pending.find(std::string(kTrashedKey));
    return found == index.pending.end() ? std::vector<TrashedPreset>() : readTrashed(found->second);
}

bool PresetLibrary::lacksTrash(int preset) const {
    if (preset < 0 || size_t(preset) >= index.presets.size()) return false;
    const PresetRec& p = index.presets[size_t(preset)];
    if (!p.isFile() || (p.bank >= 0 && !index.banks[size_t(p.bank)].writable())) return false;
    const zr::FolderInside way = wayTo(p.path.substr(0, p.path.rfind('/')));
    return way && !zr::trashCanTake(zr::FilePath(p.path), zr::FilePath(way.pathOf(leafOf(p.path))));
}

void PresetLibrary::keepTrashed(const PresetRec& p, const FileId& file, const zr::TrashedItem& where,
                                std::vector<std::string>* stamps) {
    TrashedPreset entry;
    entry.stamp = index.moves.back().stamp;
    entry.key = p.key;
    entry.file = file;
    entry.trash = where;
    for (uint16_t tag : p.meta.tags)
        if (tag < index.tags.size()) entry.tags.push_back(index.tags[tag]);
    for (const auto& [key, value] : p.meta.fields)
        if (!value.empty()) entry.fields.emplace(key, value);
    addTrashed(trashedSection(), entry);
    if (stamps != nullptr) stamps->push_back(entry.stamp);
}

bool PresetLibrary::claimTrashed() {
    const std::vector<TrashedPreset> trashed = trashedPresets();
    if (trashed.empty()) return false;
    const std::string root = presetDir() + "/";
    bool claimed = false;
    // The newest first: of one file trashed twice, its latest metadata.
    for (auto entry = trashed.rbegin(); entry != trashed.rend(); ++entry) {
        const int n = fileIndexOf(root + entry->key);
        if (n < 0 || !index.presets[size_t(n)].file.known() || !index.presets[size_t(n)].file.sameFile(entry->file))
            continue;
        PresetRec& p = index.presets[size_t(n)];
        // What the file got since it came back stays; the rest is what it had.
        for (const std::string& name : entry->tags)
            if (const int tag = index.tagId(name, true);
                tag >= 0 && std::find(p.meta.tags.begin(), p.meta.tags.end(), uint16_t(tag)) == p.meta.tags.end())
                p.meta.tags.push_back(uint16_t(tag));
        for (const auto& [key, value] : entry->fields) p.meta.fields.try_emplace(key, value);
        index.rebuildHay(n);
        eraseTrashed(trashedSection(), entry->stamp);
        claimed = true;
    }
    if (trashedSection().empty()) index.pending.erase(std::string(kTrashedKey));
    return claimed;
}

bool PresetLibrary::settleTrashed() {
    const std::vector<TrashedPreset> trashed = trashedPresets();
    if (trashed.empty()) return false;
    bool forgot = false;
    const size_t over = trashed.size() > kKeptTrashed ? trashed.size() - kKeptTrashed : 0;
    for (size_t i = 0; i < trashed.size(); ++i) {
        // Emptied from the trash, or put back somewhere else: the file it was
        // is no longer one to wait for.
        if (i >= over && fileIdOf(trashed[i].trash.file).sameFile(trashed[i].file)) continue;
        eraseTrashed(trashedSection(), trashed[i].stamp);
        forgot = true;
    }
    if (trashedSection().empty()) index.pending.erase(std::string(kTrashedKey));
    return forgot;
}

int PresetLibrary::restoreTrashed(const std::vector<std::string>& stamps, std::string* refused,
                                  std::vector<std::string>* restored) {
    takeInMetaFile();
    std::string why;
    const auto refuse = [&](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    auto& vfs = zr::VirtualFileSystem::instance();
    const std::vector<TrashedPreset> trashed = trashedPresets();
    int back = 0;
    for (const std::string& stamp : stamps) {
        const auto entry = std::find_if(trashed.begin(), trashed.end(),
                                        [&](const TrashedPreset& t) { return t.stamp == stamp; });
        if (entry == trashed.end()) continue;
        const std::string name = stemOf(entry->key, config.presetExt);
        const std::string path = presetDir() + "/" + entry->key;
        if (!fileIdOf(entry->trash.file).sameFile(entry->file)) {
            refuse(name + " is no longer in the trash");
            continue;
        }
        if (vfs.fileExists(path) || sameNamedFile(path) >= 0) {
            refuse(name + ": a preset of that name is there now");
            continue;
        }
        // Its bank's folder is made again when it went meanwhile.
        const zr::FolderInside way = wayTo(path.substr(0, path.rfind('/')), true);
        if (!way) {
            refuse(name + ": " + way.why());
            continue;
        }
        errno = 0;
        if (!zr::restoreFromTrash(entry->trash, zr::FilePath(path), zr::FilePath(way.pathOf(leafOf(path))))) {
            refuse(name + " could not be put back" + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
            continue;
        }
        if (restored != nullptr) restored->push_back(path);
        ++back;
    }
    if (refused != nullptr) *refused = why;
    // The scan finds the files and gives them their metadata.
    if (back > 0) changed();
    return back;
}

} // namespace zra
