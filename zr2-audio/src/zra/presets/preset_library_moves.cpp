#include "zra/presets/preset_library.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace zra {

uint64_t PresetLibrary::entryNumberOf(const std::string& path) {
    // The entry itself, as a listing numbers it: a link is not what it names.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

void PresetLibrary::noteMove(const std::string& from, const std::string& to, uint64_t was) {
    // The file that moved, as it is now where it went.
    const uint64_t file = to.ends_with('/') ? 0 : entryNumberOf(presetDir() + "/" + to);
    if (const auto saved = savedOver_.find(from); saved != savedOver_.end()) {
        if (was == 0) was = saved->second;
        savedOver_.erase(saved);
    }
    index.moves.push_back(newMetaMove(from, to, file, was));
    followOwnMove(index.moves.back());
}

void PresetLibrary::noteGone(const std::string& key) {
    index.moves.push_back(newMetaDelete(key));
    followOwnMove(index.moves.back());
}

void PresetLibrary::followOwnMove(const MetaMove& move) {
    // What waits under the keys (metadata another program wrote of files
    // this index has not listed yet) goes with them, where nothing waits
    // already, or goes with a deleted preset.
    std::vector<std::pair<std::string, PresetMeta>> carried;
    for (auto it = index.pending.begin(); it != index.pending.end();) {
        if (!move.reaches(it->first)) {
            ++it;
            continue;
        }
        if (!move.deleted()) carried.emplace_back(move.after(it->first), std::move(it->second));
        it = index.pending.erase(it);
    }
    for (auto& [key, meta] : carried) index.pending.try_emplace(key, std::move(meta));
    // So do the numbers of files this program saved over (a delete ends
    // them: a later file of the name is another).
    std::vector<std::pair<std::string, uint64_t>> saved;
    for (auto it = savedOver_.begin(); it != savedOver_.end();) {
        if (!move.reaches(it->first)) {
            ++it;
            continue;
        }
        if (!move.deleted()) saved.emplace_back(move.after(it->first), it->second);
        it = savedOver_.erase(it);
    }
    for (const auto& [key, number] : saved) savedOver_[key] = number;
}

void PresetLibrary::followTheirMoves(const MetaDocument& base, const MetaDocument& theirs) {
    const auto baseStamps = stampsOf(base.moves);
    std::vector<MetaMove> all = movesBeyond(theirs.moves, baseStamps);
    if (all.empty()) return;
    const std::vector<MetaMove> mine = movesBeyond(index.moves, baseStamps);
    all.insert(all.end(), mine.begin(), mine.end());
    settleMetaMoves(all);
    const auto known = stampsOf(index.moves);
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
