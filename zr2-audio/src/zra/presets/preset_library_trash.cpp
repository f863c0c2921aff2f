#include "zra/presets/preset_library.h"

#include "zr/file/desktop_integration.h"
#include "zr/file/entry_name.h"
#include "zr/file/replace_file.h"
#include "zr/file/virtual_file_system.h"
#include "zra/presets/library_key.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

namespace zra {

namespace {

std::string stemOf(const std::string& key, const std::string& ext) {
    std::string stem = PresetLibrary::leafOf(key);
    if (stem.ends_with(ext)) stem.resize(stem.size() - ext.size());
    return stem;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

constexpr const char* kNoLongerTrashed = " is no longer in the trash";

// The name of the entry in the trash's files/: the metadata's record of
// where it went gives that and nothing more.
std::string trashedName(const TrashedPreset& entry) {
    const std::string name = PresetLibrary::leafOf(entry.trash.file);
    return zr::isPlainEntryName(name) ? name : std::string();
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
        if (!isPresetKey(entry->key)) continue;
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
    // Most of them lay in a few folders: each folder's trash is opened once.
    std::map<std::string, zr::TrashFolder> trashes;
    for (size_t i = 0; i < trashed.size(); ++i) {
        // Emptied from the trash, or put back somewhere else: the file it was
        // is no longer one to wait for.
        if (i >= over && stillTrashed(trashed[i], trashes)) continue;
        eraseTrashed(trashedSection(), trashed[i].stamp);
        forgot = true;
    }
    if (trashedSection().empty()) index.pending.erase(std::string(kTrashedKey));
    return forgot;
}

zr::TrashFolder PresetLibrary::trashOf(const std::string& path) const {
    // The folder it lay in or, where that went meanwhile, the nearest one
    // still there: the trash a delete from there picks.
    const std::string root = presetDir();
    std::string dir = folderOf(path);
    std::error_code ignored;
    while (dir.size() > root.size() && !std::filesystem::is_directory(dir, ignored)) dir = folderOf(dir);
    const zr::FolderInside way = wayTo(dir);
    return way ? zr::TrashFolder::pickedFor(zr::FilePath(dir), zr::FilePath(way.pathOf("."))) : zr::TrashFolder();
}

bool PresetLibrary::stillTrashed(const TrashedPreset& entry, std::map<std::string, zr::TrashFolder>& trashes) const {
    const std::string name = trashedName(entry);
    if (name.empty() || !isPresetKey(entry.key)) return false;
    const std::string path = presetDir() + "/" + entry.key;
    auto trash = trashes.find(folderOf(path));
    if (trash == trashes.end()) trash = trashes.emplace(folderOf(path), trashOf(path)).first;
    return fileIdOf(trash->second.itemPath(name)).sameFile(entry.file);
}

std::string PresetLibrary::putBack(const TrashedPreset& entry, std::string& path) const {
    // The metadata says which preset it was; where it lies, where it goes
    // and what goes with it are the trash's own, as a file manager reads it.
    if (!isPresetKey(entry.key)) return ": refused, its record names no place in the preset folders";
    const std::string name = trashedName(entry);
    if (name.empty()) return ": refused, its record names no item of the trash";
    path = presetDir() + "/" + entry.key;
    const zr::TrashFolder trash = trashOf(path);
    // Another program may put it back (or the trash be emptied) while this
    // one looks: whatever stops this put-back then, that is the reason.
    const auto gone = [&] {
        const FileId back = fileIdOf(path);
        return !fileIdOf(trash.itemPath(name)).sameFile(entry.file) || (back.known() && back.sameFile(entry.file));
    };
    const auto unless = [&](std::string why) { return gone() ? std::string(kNoLongerTrashed) : why; };
    if (gone()) return kNoLongerTrashed;
    const std::string origin = trash.originOf(name);
    if (origin.empty()) return unless(": refused, the trash keeps no readable info of it");
    if (origin != path) return unless(": refused, the trash has it from another place");
    if (zr::VirtualFileSystem::instance().fileExists(path) || sameNamedFile(path) >= 0)
        return unless(": a preset of that name is there now");
    // Its bank's folder is made again when it went meanwhile.
    const zr::FolderInside way = wayTo(folderOf(path), true);
    if (!way) return unless(": " + way.why());
    errno = 0;
    if (!trash.restore(name, zr::FilePath(way.pathOf(leafOf(path))))) {
        const std::string reason = errno != 0 ? ": " + zr::renameFailureText(errno) : std::string();
        return unless(" could not be put back" + reason);
    }
    return {};
}

int PresetLibrary::restoreTrashed(const std::vector<std::string>& stamps, std::string* refused,
                                  std::vector<std::string>* restored) {
    // As this program knew them: another program that put one back
    // meanwhile took its record out of the metadata.
    const std::vector<TrashedPreset> known = trashedPresets();
    takeInMetaFile();
    std::string why;
    const auto refuse = [&](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    const std::vector<TrashedPreset> trashed = trashedPresets();
    const auto byStamp = [](const std::vector<TrashedPreset>& in, const std::string& stamp) {
        return std::find_if(in.begin(), in.end(), [&](const TrashedPreset& t) { return t.stamp == stamp; });
    };
    int back = 0;
    for (const std::string& stamp : stamps) {
        const auto entry = byStamp(trashed, stamp);
        if (entry == trashed.end()) {
            const auto was = byStamp(known, stamp);
            std::map<std::string, zr::TrashFolder> trashes;
            refuse(was != known.end() && !stillTrashed(*was, trashes)
                       ? stemOf(was->key, config.presetExt) + kNoLongerTrashed
                       : "the metadata no longer keeps one of them as trashed");
            continue;
        }
        std::string path;
        if (const std::string no = putBack(*entry, path); !no.empty()) {
            refuse(stemOf(entry->key, config.presetExt) + no);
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
