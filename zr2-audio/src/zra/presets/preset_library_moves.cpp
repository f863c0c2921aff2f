#include "zra/presets/preset_library.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zra {

namespace {

// Saves over one preset kept in memory, at most: the oldest are let go
// first (another program takes a save in as soon as its watch tells it).
constexpr size_t kKeptSavedOver = 100;

// The files kept under keys, under the keys `reached` gives them (nullopt:
// they go).
// Only the keys from `first` on for which `within` holds are asked.
using KeptFiles = std::map<std::string, std::vector<FileId>>;
template <class Reached, class Within>
void followKept(KeptFiles& kept, KeptFiles::iterator first, const Within& within, const Reached& reached) {
    std::vector<std::pair<std::string, std::vector<FileId>>> moved;
    for (auto it = first; it != kept.end() && within(it->first);) {
        const std::optional<std::string> at = reached(it->first);
        if (at && *at == it->first) {
            ++it;
            continue;
        }
        if (at) moved.emplace_back(*at, std::move(it->second));
        it = kept.erase(it);
    }
    for (auto& [key, files] : moved) {
        std::vector<FileId>& there = kept[key];
        there.insert(there.end(), files.begin(), files.end());
    }
}

template <class Reached>
void followKept(KeptFiles& kept, const Reached& reached) {
    followKept(kept, kept.begin(), [](const std::string&) { return true; }, reached);
}

} // namespace

void PresetLibrary::noteMove(const std::string& from, const std::string& to, FileId was) {
    // The file that moved, as it is now where it went, and as other
    // programs may still know it.
    const FileId file = to.ends_with('/') ? FileId() : fileIdOf(presetDir() + "/" + to);
    std::vector<FileId> earlier;
    if (const auto saved = savedOver_.find(from); saved != savedOver_.end()) {
        earlier = std::move(saved->second);
        savedOver_.erase(saved);
    }
    earlier.push_back(was);
    index.moves.push_back(newMetaMove(from, to, file, std::move(earlier)));
    followOwnMove(index.moves.back());
}

void PresetLibrary::noteGone(const std::string& key, FileId file) {
    index.moves.push_back(newMetaDelete(key, file));
    followOwnMove(index.moves.back());
}

void PresetLibrary::noteSavedOver(const std::string& key, const FileId& file) {
    if (!file.known()) return;
    std::vector<FileId>& files = savedOver_[key];
    files.push_back(file);
    if (files.size() > kKeptSavedOver) files.erase(files.begin());
}

bool PresetLibrary::noteReplacedOutside(const std::string& key, const FileId& listed, const FileId& found) {
    if (!listed.known() || !found.known() || listed.sameFile(found)) return false;
    // Another tool wrote the file anew: the files this program's saves
    // replaced before are no earlier forms of the one there now.
    savedOver_.erase(key);
    return true;
}

void PresetLibrary::noteNameTaken(const std::string& path, const FileId& now, const std::vector<FileId>& moving) {
    const std::string key = relKey(path);
    bool knewOne = vanished_.erase(key) > 0;
    // A record of the list's whose file went since it was listed: the name
    // was free.
    const auto inFlight = [&](const FileId& id) {
        return id.sameFile(now) ||
               std::any_of(moving.begin(), moving.end(), [&](const FileId& other) { return other.sameFile(id); });
    };
    for (const PresetRec& p : index.presets)
        knewOne = knewOne || (p.isFile() && p.path == path && p.file.known() && !inFlight(p.file));
    // What this program's saves replaced there is of no file there now.
    savedOver_.erase(key);
    // Any file of that name that another program's list may still show
    // went before this one came, whichever this list knew; what waits
    // under the name now is the new file's.
    if (knewOne) index.moves.push_back(newMetaMove(key, key, now));
}

void PresetLibrary::noteVanished(const std::vector<PresetRec>& before) {
    const std::string root = presetDir() + "/";
    std::vector<const PresetRec*> gone;
    for (const PresetRec& p : before) {
        if (!p.isFile() || p.key.empty() || !p.file.known()) continue;
        // Nothing went from a folder that did not change.
        if (lastScan_.unchanged.contains(std::string_view(p.path).substr(0, p.path.rfind('/')))) continue;
        const int now = fileIndexOf(root + p.key);
        if (now < 0) gone.push_back(&p);
        else if (!savedOver_.empty()) noteReplacedOutside(p.key, p.file, index.presets[size_t(now)].file);
    }
    if (gone.empty()) return;
    // A file listed anywhere did not go (this program's own moves leave
    // their records under the old names until the scan).
    std::unordered_multimap<uint64_t, FileId> listed;
    for (const PresetRec& p : index.presets)
        if (p.isFile() && p.file.known()) listed.emplace(p.file.number, p.file);
    for (const PresetRec* p : gone) {
        const auto [first, last] = listed.equal_range(p->file.number);
        if (!std::any_of(first, last, [&](const auto& entry) { return entry.second.sameFile(p->file); }))
            noteFoundGone(*p);
    }
}

void PresetLibrary::noteFoundGone(const PresetRec& p) {
    if (!p.isFile() || p.key.empty() || !p.file.known()) return;
    std::vector<FileId>& went = vanished_[p.key];
    if (std::find(went.begin(), went.end(), p.file) == went.end()) went.push_back(p.file);
}

void PresetLibrary::followOwnMove(const MetaMove& move) {
    // What waits under the keys (metadata another program wrote of files
    // this index has not listed yet) goes with them, where nothing waits
    // already, or goes with a deleted preset.
    // A move reaches its own key and, for a folder, the keys under it:
    // those stand together in the sorted maps.
    const auto under = [&](const std::string& key) { return key.starts_with(move.from); };
    std::vector<std::pair<std::string, PresetMeta>> carried;
    for (auto it = index.pending.lower_bound(move.from); it != index.pending.end() && under(it->first);) {
        if (!move.reaches(it->first)) {
            ++it;
            continue;
        }
        if (!move.deleted()) carried.emplace_back(move.after(it->first), std::move(it->second));
        it = index.pending.erase(it);
    }
    for (auto& [key, meta] : carried) index.pending.try_emplace(key, std::move(meta));
    // So do the files saves replaced and those found gone (a delete ends
    // them: a later file of the name is another).
    const auto reached = [&](const std::string& key) -> std::optional<std::string> {
        if (!move.reaches(key)) return key;
        if (move.deleted()) return std::nullopt;
        return move.after(key);
    };
    followKept(savedOver_, savedOver_.lower_bound(move.from), under, reached);
    followKept(vanished_, vanished_.lower_bound(move.from), under, reached);
}

void PresetLibrary::followTheirMoves(const MetaDocument& base, const MetaDocument& theirs) {
    const auto baseStamps = stampsOf(base.moves);
    std::vector<MetaMove> all = movesBeyond(theirs.moves, baseStamps);
    if (all.empty()) return;
    const std::vector<MetaMove> mine = movesBeyond(index.moves, baseStamps);
    all.insert(all.end(), mine.begin(), mine.end());
    settleMetaMoves(all);
    const auto known = stampsOf(index.moves);
    // What this program's saves replaced goes where their moves took the
    // preset; a file found gone that they moved or deleted is accounted for.
    followKept(savedOver_, [&](const std::string& key) { return followMetaKey(key, all, known); });
    followKept(vanished_, [&](const std::string& key) -> std::optional<std::string> {
        if (followMetaKey(key, all, known) == key) return key;
        return std::nullopt;
    });
    const std::string root = presetDir() + "/";
    bool banksMoved = false;
    for (BankRec& b : index.banks) {
        if (b.factory || b.dir.size() <= root.size() || !b.dir.starts_with(root)) continue;
        const std::optional<std::string> at = followMetaKey(relKey(b.dir) + "/", all, known);
        if (!at || at->size() < 2 || *at == relKey(b.dir) + "/") continue;
        // The bank shows under its folder's new name.
        b.dir = root + at->substr(0, at->size() - 1);
        b.path = relKey(b.dir);
        b.name = leafOf(b.dir);
        banksMoved = true;
    }
    bool presetsMoved = false;
    for (PresetRec& p : index.presets) {
        if (!p.isFile() || p.key.empty()) continue;
        const std::optional<std::string> at = followMetaKey(p.key, all, known, &p.file);
        if (at && *at == p.key) continue;
        // A deleted one keeps no key; a moved one shows under its new name.
        p.key = at ? *at : std::string();
        if (!at) continue;
        p.path = root + *at;
        presetsMoved = followIntoBank(p) || presetsMoved;
    }
    if (banksMoved || presetsMoved) index.sortBanks();
    byPathFor_ = nullptr;
}

bool PresetLibrary::followIntoBank(PresetRec& p) {
    const std::string dir = p.path.substr(0, p.path.rfind('/'));
    if (p.bank >= 0 && index.banks[size_t(p.bank)].dir == dir) {
        p.name = shownName(p.bank, leafOf(p.path));
        return false;
    }
    std::string stem = leafOf(p.path);
    stem.resize(stem.size() - std::min(stem.size(), config.presetExt.size()));
    // Into a folder this list has no bank of (made since its scan): it
    // shows in its old bank until the next scan, and edits of it go where
    // its file is.
    const int bank = bankIndexOfDir(dir);
    if (bank < 0) {
        p.name = stem;
        return false;
    }
    p.bank = bank;
    p.slot = slotOf(bank, stem, p.name);
    return true;
}

std::string PresetLibrary::shownName(int bank, const std::string& fileName) const {
    std::string stem = fileName;
    if (stem.ends_with(config.presetExt)) stem.resize(stem.size() - config.presetExt.size());
    const BankRec& b = index.banks[size_t(bank)];
    std::string name;
    if (b.slotted() && b.layout->parseName && b.layout->parseName(stem, name) >= 0) return name;
    return stem;
}

} // namespace zra
