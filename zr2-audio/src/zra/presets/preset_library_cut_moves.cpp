/*
 * Settles renames and moves that were cut short in a preset folder, and words each outcome for the
 * user. settleCutMoves reaches the folder through wayTo, lets zr::settleCutMoves do the work, and
 * queues one sentence per new outcome. takeCutMoves hands that queue over.
 */
#include "zra/presets/preset_library.h"

#include "zr/file/move_note.h"

#include <algorithm>
#include <utility>

namespace zra {

namespace {

// "renaming Pads to Soft Pads was cut short: Pads keeps its name".
std::string sayCutMove(const zr::CutMove& cut, const std::string& where) {
    const std::string to = where + cut.name;
    const std::string renaming = cut.from.empty() ? "a move to " + to : "renaming " + where + cut.from + " to " + to;
    switch (cut.end) {
    case zr::CutMove::End::Undone:
        return renaming + " was cut short: " + (cut.from.empty() ? "it is undone" : where + cut.from + " keeps its name");
    case zr::CutMove::End::Whole: return renaming + " was cut short and is complete now";
    case zr::CutMove::End::Left: return renaming + " was cut short and could not be put right: both are kept";
    case zr::CutMove::End::Theirs:
        return renaming + " was cut short in another user's program, which puts it right when it starts";
    }
    return renaming + " was cut short";
}

} // namespace

// True only if a move was undone or completed, so that names in the folder may have changed; Left
// and Theirs outcomes are reported but do not count.
bool PresetLibrary::settleCutMoves(const std::string& dir) {
    const zr::FolderInside way = wayTo(dir);
    if (!way) return false;
    // With the key "Pads", an entry "Soft" is told as "Pads/Soft"; entries directly in the preset
    // folder get no prefix.
    const std::string rel = dir == presetDir() ? std::string() : relKey(dir) + "/";
    bool changed = false;
    for (const zr::CutMove& cut : zr::settleCutMoves(way.pathOf("."))) {
        changed = changed || cut.end == zr::CutMove::End::Undone || cut.end == zr::CutMove::End::Whole;
        std::string words = sayCutMove(cut, rel);
        // A move left unsettled can turn up at each call, so a sentence already told is not queued
        // again.
        if (cutMovesTold_.insert(words).second) cutMoves_.push_back(std::move(words));
    }
    // Stamped anew: the scan lists what is there now.
    for (auto it = folderStamps_.rbegin(); changed && it != folderStamps_.rend(); ++it)
        if (it->first == dir) {
            restamp(dir, it->second);
            break;
        }
    return changed;
}

// The binary search needs recordedRenames_ sorted by device, then inode.
bool PresetLibrary::renamesRecordedIn(const FileStamp& folder) const {
    const std::pair numbers(folder.device, folder.inode);
    return folder.exists && std::binary_search(recordedRenames_.begin(), recordedRenames_.end(), numbers);
}

// Empties the queue but not cutMovesTold_, so sentences taken here do not come back.
std::vector<std::string> PresetLibrary::takeCutMoves() {
    return std::exchange(cutMoves_, {});
}

} // namespace zra
