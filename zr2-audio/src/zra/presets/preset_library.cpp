#include "zra/presets/preset_library.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_path.h"
#include "zr/file/move_note.h"
#include "zr/file/rename_records.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/same_name.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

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

void PresetLibrary::subdirs(const std::string& dir, std::vector<std::string>& out, bool* noted) const {
    out.clear();
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        if (noted != nullptr && zr::isMoveNoteName(name)) *noted = true;
        if (name.empty() || name.front() == '.') continue;
        if (it.getFileType() != zr::FileInfo::Directory) continue;
        out.emplace_back(it->view());
    }
    std::sort(out.begin(), out.end());
}

void PresetLibrary::listFolder(const std::string& dir, std::vector<std::string>* subs, std::vector<ListedFile>& files,
                               bool* noted) const {
    if (subs != nullptr) subs->clear();
    files.clear();
    const std::string_view ext = config.presetExt;
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it) {
        const std::string_view name = it->getFileNameView();
        const bool preset = name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
        const bool bank = subs != nullptr && !name.empty() && name.front() != '.';
        if (noted != nullptr && zr::isMoveNoteName(name)) *noted = true;
        if (!preset && !bank) continue;
        // Only a regular file (also through a link) is a preset: a folder, a
        // pipe or a device under such a name would only stop its loading.
        const uint32_t type = it.getFileType();
        if (preset && type == zr::FileInfo::File)
            files.push_back({std::string(it->view()), it.getFileNumber(), {}});
        if (bank && type == zr::FileInfo::Directory) subs->emplace_back(it->view());
    }
    if (subs != nullptr) std::sort(subs->begin(), subs->end());
    std::sort(files.begin(), files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.path < b.path; });
}

void PresetLibrary::identifyFiles(const std::string& dir, std::vector<ListedFile>& files) {
    // The listing's own numbers would not do: a file made after one was
    // deleted often gets its number, and only its birth time tells them
    // apart. A folder that did not change since the last scan holds the
    // files it held then.
    const bool unchanged = unchangedSinceLastScan(dir);
    if (unchanged) lastScan_.unchanged.insert(dir);
    int folder = -1;
    bool births = true;
    for (ListedFile& file : files) {
        if (unchanged) {
            const auto known = lastScan_.files.find(file.path);
            if (known != lastScan_.files.end() && known->second.number == file.number) {
                file.id = known->second;
                continue;
            }
        }
        if (folder < 0) {
            folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            births = folder < 0 || birthsTellFiles(folder);
        }
        file.id = folder >= 0 ? fileIdAt(folder, file.path.c_str() + file.path.rfind('/') + 1) : fileIdOf(file.path);
        if (!births) file.id.born = 0;
        // A bank on another disk (a link) may be where births are missing.
        remadeFilesLookAlike_ = remadeFilesLookAlike_ || (file.id.known() && file.id.born == 0);
    }
    if (folder >= 0) ::close(folder);
}

bool PresetLibrary::unchangedSinceLastScan(const std::string& dir) const {
    if (!lastScan_.settled.contains(dir)) return false;
    const auto was = lastScan_.stamps.find(dir);
    // The folder was stamped just now, most often last.
    const auto now = std::find_if(folderStamps_.rbegin(), folderStamps_.rend(),
                                  [&](const auto& entry) { return entry.first == dir; });
    return was != lastScan_.stamps.end() && now != folderStamps_.rend() && was->second == now->second;
}

void PresetLibrary::restamp(const std::string& dir, FileStamp& stamp) {
    stamp = stampOf(dir);
    settledFolders_.erase(dir);
}

bool PresetLibrary::firstVisit(const std::string& dir) {
    const FileStamp stamp = stampOf(dir);
    // Stamped before it is listed: whatever changes it afterwards shows.
    folderStamps_.emplace_back(dir, stamp);
    // Past several ticks of a coarse file clock (10 ms at the slowest), by
    // which it may lag the system clock.
    constexpr int64_t kSettledNs = 50'000'000;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t settledBefore = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec - kSettledNs;
    if (stamp.exists && stamp.modified < settledBefore && stamp.changed < settledBefore) settledFolders_.insert(dir);
    // A folder that cannot be asked is scanned: its listing fails the same way.
    if (!stamp.exists) return true;
    return scannedFolders.emplace(stamp.device, stamp.inode).second;
}

void PresetLibrary::scanFolder(const std::string& dir, const std::string& path, int32_t depth) {
    if (!firstVisit(dir)) return;
    const int b = index.bankAt(path);
    index.banks[b].dir = dir;
    // One listing gives both the sub-folders and the preset files.
    std::vector<std::string> subs;
    std::vector<ListedFile> files;
    bool noted = false;
    listFolder(dir, depth < config.maxDepth ? &subs : nullptr, files, &noted);
    if ((noted || renamesRecordedIn(folderStamps_.back().second)) && settleCutMoves(dir))
        listFolder(dir, depth < config.maxDepth ? &subs : nullptr, files);
    identifyFiles(dir, files);
    for (const std::string& sub : subs)
        scanFolder(sub, path + "/" + leafOf(sub), depth + 1);
    if (index.banks[b].layout == nullptr && layoutFor) index.banks[b].layout = layoutFor(index.banks[b]);
    addPaths(b, files);
}

void PresetLibrary::addFiles(int32_t bank, const std::string& dir) {
    std::vector<ListedFile> files;
    listFolder(dir, nullptr, files);
    identifyFiles(dir, files);
    addPaths(bank, files);
}

void PresetLibrary::addPaths(int32_t bank, std::vector<ListedFile>& files) {
    for (ListedFile& file : files) {
        PresetRec rec;
        rec.bank = bank;
        rec.slot = slotOf(bank, baseNameOf(leafOf(file.path)), rec.name);
        rec.key = relKey(file.path);
        rec.file = file.id;
        rec.path = std::move(file.path);
        index.banks[bank].presets.push_back(int(index.presets.size()));
        index.presets.push_back(std::move(rec));
    }
}

void PresetLibrary::rescan() {
    // Only the first scan reads the file whole; later ones carry the index
    // over, with what another program wrote to the file since taken in.
    const bool fromFile = index.presets.empty();
    if (!fromFile) takeInMetaFile();
    const std::string metaText = fromFile ? readMetaFile() : index.saveMeta();
    index.banks.clear();
    // Kept to tell which files went since the last scan, and which are the
    // same files.
    std::vector<PresetRec> before;
    before.swap(index.presets);
    byPathFor_ = nullptr;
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
    scannedFolders.clear();
    lastScan_.files.reserve(before.size());
    for (const PresetRec& p : before)
        if (p.isFile() && p.file.known()) lastScan_.files.emplace(p.path, p.file);
    lastScan_.stamps.clear();
    for (auto& [folder, stamp] : folderStamps_) lastScan_.stamps.insert_or_assign(std::move(folder), stamp);
    lastScan_.settled = std::move(settledFolders_);
    folderStamps_.clear();
    settledFolders_.clear();
    // The folder's own birth time tells, also while it holds no file yet.
    const FileId rootId = root.empty() ? FileId() : fileIdOf(root);
    remadeFilesLookAlike_ = rootId.known() && rootId.born == 0;
    recordedRenames_ = zr::recordedFolders();
    // An empty path would list the working folder.
    if (!root.empty()) {
        firstVisit(root);
        bool noted = false;
        subdirs(root, tops, &noted);
        if ((noted || renamesRecordedIn(folderStamps_.back().second)) && settleCutMoves(root)) subdirs(root, tops);
    }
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
    noteVanished(before);
    lastScan_ = {};
    if (!fromFile) {
        // Owed to the file, so that the other programs learn of it soon.
        if (claimTrashed()) metaWriteOwed_ = true;
        return;
    }
    noteMetaProblem(unreadLines);
    // What the file said, as this index writes it: the base that another
    // program's later writes are compared with.
    metaBaseText_ = index.saveMeta();
    // The file holds it byte for byte only when written as this index writes it.
    metaBaseStamp_ =
        metaUnreadable_ || unreadLines > 0 || metaText != metaBaseText_ ? FileStamp() : metaStamp_;
    removeLeftoverSaves();
    // After the base is taken, so that what the file still says of them is
    // no change of another program's. Before the trash is asked: a file put
    // back while no program ran is no longer in it.
    if (claimTrashed()) metaWriteOwed_ = true;
    if (settleTrashed()) metaWriteOwed_ = true;
}

void PresetLibrary::noteMetaProblem(int unreadLines) {
    if (metaUnreadable_ && !metaForeign_)
        noteForeignMeta(metaReadFailure_.empty() ? "cannot be read" : metaReadFailure_.c_str());
    else if (metaForeign_ || unreadLines > 0) noteForeignMeta("not preset metadata this version reads");
}

void PresetLibrary::noteForeignMeta(const char* reason) {
    // What was read stays in use; the file itself is kept aside at the
    // next write rather than replaced.
    metaUnreadable_ = true;
    // Not set aside yet: the name comes with the write that moves it.
    metaAside_.clear();
    metaProblem_ = metaPath() + ": " + reason;
    zr::ZRSystem::getLogger().log(zr::LogLevel::Warning, qk::ImmutableString("Preset metadata file " + metaProblem_));
}

std::string PresetLibrary::metaPath() const {
    return presetDir() + "/" + config.metaFile;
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

bool PresetLibrary::checkTargetBank(int bank, std::string& err) const {
    if (bank < 0 || bank >= int(index.banks.size())) {
        err = "no bank";
        return false;
    }
    if (!index.banks[bank].writable()) {
        err = "the factory banks are read-only";
        return false;
    }
    // Asked before any metadata is written ahead of the files. What the
    // system fails (a folder missing, a file in its place) is left to the
    // write, which makes the folder or names the file.
    const zr::FolderInside way = wayTo(index.banks[bank].dir);
    if (way.refused()) {
        err = "could not write " + index.banks[bank].dir + ": " + way.why();
        return false;
    }
    return true;
}

int PresetLibrary::fileIndexOf(std::string_view path) const {
    const std::string_view key = path;
    for (int pass = 0; pass < 2; ++pass) {
        // Built again after a scan, or when the list no longer matches it.
        if (pass > 0 || byPathFor_ != index.presets.data() || byPathCount_ != index.presets.size()) {
            byPath_.clear();
            byPath_.reserve(index.presets.size());
            for (size_t i = 0; i < index.presets.size(); ++i)
                if (index.presets[i].isFile()) byPath_.emplace(index.presets[i].path, int(i));
            byPathFor_ = index.presets.data();
            byPathCount_ = index.presets.size();
        }
        auto it = byPath_.find(key);
        if (it == byPath_.end()) return -1;
        if (size_t(it->second) < index.presets.size() && index.presets[size_t(it->second)].path == key)
            return it->second;
    }
    return -1;
}

int PresetLibrary::sameNamedFile(std::string_view path, int except) const {
    if (const int n = fileIndexOf(path); n >= 0 && n != except) return n;
    for (size_t i = 0; i < index.presets.size(); ++i)
        if (int(i) != except && index.presets[i].isFile() && isSameNamedEntry(path, index.presets[i].path))
            return int(i);
    return -1;
}

int PresetLibrary::replacedBy(std::string_view path, int preferred, std::vector<int>* twins) const {
    if (twins != nullptr) twins->clear();
    if (const int n = fileIndexOf(path); n >= 0) return n;
    std::vector<int> found;
    for (size_t i = 0; i < index.presets.size(); ++i) {
        const PresetRec& p = index.presets[i];
        if (!p.isFile() || !isSameNamedEntry(path, p.path)) continue;
        // Two records under one path are one file.
        if (std::none_of(found.begin(), found.end(), [&](int f) { return index.presets[size_t(f)].path == p.path; }))
            found.push_back(int(i));
    }
    if (found.size() == 1) return found.front();
    std::sort(found.begin(), found.end(),
              [&](int a, int b) { return index.presets[size_t(a)].path < index.presets[size_t(b)].path; });
    for (int f : found)
        if (preferred >= 0 && size_t(preferred) < index.presets.size() &&
            index.presets[size_t(f)].path == index.presets[size_t(preferred)].path)
            return f;
    if (twins != nullptr) *twins = std::move(found);
    return -1;
}

std::string PresetLibrary::quotedNames(const std::vector<int>& presets) const {
    std::string out;
    for (size_t i = 0; i < presets.size(); ++i)
        out += (i > 0 ? ", \"" : "\"") + fileStem(index.presets[size_t(presets[i])].path) + "\"";
    return out;
}

std::string PresetLibrary::fileStem(std::string_view path) const {
    std::string_view stem = path.substr(path.rfind('/') + 1);
    if (stem.ends_with(config.presetExt)) stem.remove_suffix(config.presetExt.size());
    return std::string(stem);
}

int PresetLibrary::orderOf(std::string_view path, int none) const {
    const int n = fileIndexOf(path);
    if (n < 0) return none;
    const auto found = index.presets[size_t(n)].meta.fields.find("order");
    if (found == index.presets[size_t(n)].meta.fields.end()) return none;
    char* end = nullptr;
    const long v = std::strtol(found->second.c_str(), &end, 10);
    return end != found->second.c_str() && *end == 0 ? int(v) : none;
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
