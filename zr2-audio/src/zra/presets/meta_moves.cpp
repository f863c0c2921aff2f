/*
 * Makes stamped records of presets renamed, moved or deleted, writes them to their own section of
 * the metadata text, reads them back and replays them over a key. On reading, MetaMovesReader
 * gathers fields by stamp until take() builds the moves and passes them to settleMetaMoves, which
 * sorts, removes repeats and trims. followMetaKey needs that stamp order: it walks the list once,
 * carrying the key, and the file it was meant for, from one move to the next.
 */
#include "zra/presets/meta_moves.h"

#include "zra/presets/library_key.h"
#include "zra/presets/preset_index.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace zra {

const std::string_view kMetaMovesKey = "/moves";

namespace {

// A stamp made here has 16 + 1 + 8 = 25 characters; reading accepts up to 40.
constexpr size_t kLongestStamp = 40;

bool isFolderKey(std::string_view key) {
    return key.ends_with('/');
}

// Nanoseconds of the system clock, later than any stamp made here before,
// so that one program's moves keep their order however close they come.
std::string newStamp() {
    static uint64_t last = 0;
    // Drawn once per process, so that two programs that read the same nanosecond still get
    // different stamps.
    static const uint32_t salt = std::random_device{}();
    static uint32_t count = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // If the clock stands still or is set back, the stamp counts on from the last one: with last
    // at 500 and a clock reading 480, the result is 501.
    last = std::max(uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec), last + 1);
    char text[40];
    // The fixed width with leading zeros makes string order the same as time order, which byStamp
    // relies on. The multiplier is odd, so the second part repeats only after 2^32 stamps.
    std::snprintf(text, sizeof text, "%016llx-%08x", static_cast<unsigned long long>(last), salt ^ (count++ * 0x9e3779b9u));
    return text;
}

// Looser than what newStamp makes: neither the length nor the place of the dash is checked. A dot
// is refused, so a field key with a dot before its last one is dropped by field().
bool isStamp(std::string_view text) {
    return !text.empty() && text.size() <= kLongestStamp &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; });
}

// Each known file once, none the same as the one the move took.
std::vector<FileId> earlierFiles(std::vector<FileId> was, const FileId& file) {
    std::vector<FileId> kept;
    for (const FileId& id : was)
        if (id.known() && id != file && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
    return kept;
}

// A piece that gives no known file is dropped and the others keep their order. An empty text gives
// an empty list.
std::vector<FileId> filesFromText(std::string_view text) {
    std::vector<FileId> files;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        if (const FileId id = fileIdFromText(text.substr(0, comma)); id.known()) files.push_back(id);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return files;
}

// The nanoseconds a stamp begins with; 0 for none.
uint64_t stampTime(std::string_view stamp) {
    uint64_t time = 0;
    if (stamp.size() < 16) return 0;
    for (char c : stamp.substr(0, 16)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        time = time * 16 + uint64_t(digit);
    }
    return time;
}

// Whether the move took a file other than `meant` (both known) to `key`.
bool bringsOther(const MetaMove& move, std::string_view key, const FileId& meant) {
    return meant.known() && move.file.known() && !move.deleted() && move.to == key && !move.identifies(meant);
}

bool byStamp(const MetaMove& a, const MetaMove& b) {
    return a.stamp < b.stamp;
}

} // namespace

// An edit may have been made before a save wrote the file anew and so hold an older id, which is
// why the replaced files count too.
bool MetaMove::identifies(const FileId& id) const {
    return file.sameFile(id) ||
           std::any_of(was.begin(), was.end(), [&](const FileId& before) { return before.sameFile(id); });
}

bool MetaMove::reaches(std::string_view key) const {
    // The slash is part of the prefix: "Bass/" reaches "Bass/a" but not "Bassline/a".
    return isFolderKey(from) ? key.starts_with(from) : key == from;
}

// Only for a key that reaches() accepts, and not for a delete, whose `to` is empty. With "Old/"
// moved to "New/", "Old/pad" becomes "New/pad".
std::string MetaMove::after(std::string_view key) const {
    if (!isFolderKey(from)) return to;
    return to + std::string(key.substr(from.size()));
}

MetaMove newMetaMove(std::string from, std::string to, FileId file, std::vector<FileId> was) {
    if (isFolderKey(from)) return {newStamp(), std::move(from), std::move(to), {}, {}};
    return {newStamp(), std::move(from), std::move(to), file, earlierFiles(std::move(was), file)};
}

MetaMove newMetaDelete(std::string key, FileId file) {
    // Asked before the key is moved into the result, after which it could not be read.
    const bool folder = isFolderKey(key);
    return {newStamp(), std::move(key), {}, folder ? FileId() : file, {}};
}

void MetaMovesReader::field(std::string_view key, std::string value) {
    const size_t dot = key.rfind('.');
    if (dot == std::string_view::npos || !isStamp(key.substr(0, dot))) return;
    const std::string_view part = key.substr(dot + 1);
    // The entry is made even when the part's name is unknown; take() then leaves it out as
    // incomplete. A part given twice keeps the later value.
    Parts& entry = parts_[std::string(key.substr(0, dot))];
    if (part == "from") entry.from = std::move(value);
    else if (part == "to") entry.to = std::move(value);
    else if (part == "gone") entry.gone = std::move(value);
    else if (part == "file") entry.file = std::move(value);
    else if (part == "was") entry.was = std::move(value);
}

std::vector<MetaMove> MetaMovesReader::take() {
    std::vector<MetaMove> moves;
    for (auto& [stamp, parts] : parts_) {
        // An entry with both "gone" and "from" or "to" is neither a delete nor a move and is left
        // out. Folder must go to folder: "Old/" moved to "New" would turn "Old/pad" into "Newpad".
        const bool isDelete = !parts.gone.empty() && parts.from.empty() && parts.to.empty();
        const bool isMove = parts.gone.empty() && !parts.from.empty() && !parts.to.empty() &&
                            isFolderKey(parts.from) == isFolderKey(parts.to);
        if (!isDelete && !isMove) continue;
        // One that could take a preset's record out of the preset folder.
        if (!isPresetOrFolderKey(isDelete ? parts.gone : parts.from) || (isMove && !isPresetOrFolderKey(parts.to)))
            continue;
        // Refers into `parts`, so everything that depends on the key is worked out before the
        // strings are moved away.
        const std::string& key = isDelete ? parts.gone : parts.from;
        const bool folder = isFolderKey(key);
        const FileId file = folder ? FileId() : fileIdFromText(parts.file);
        std::vector<FileId> was = folder || isDelete ? std::vector<FileId>() : filesFromText(parts.was);
        if (isDelete) moves.push_back({stamp, std::move(parts.gone), {}, file, {}});
        else
            moves.push_back(
                {stamp, std::move(parts.from), std::move(parts.to), file, earlierFiles(std::move(was), file)});
    }
    parts_.clear();
    settleMetaMoves(moves);
    return moves;
}

// Writes the moves in the order given, so the caller passes a settled list. A file that is not
// known gets no line, and a delete gets no "was", which take() would ignore.
void appendMetaMoves(std::string& out, const std::vector<MetaMove>& moves) {
    if (moves.empty()) return;
    out += '[';
    out += kMetaMovesKey;
    out += "]\n";
    for (const MetaMove& move : moves) {
        const auto line = [&](const char* part, const std::string& value) {
            out += move.stamp;
            out += '.';
            out += part;
            out += '=';
            out += PresetIndex::escape(value);
            out += '\n';
        };
        const auto id = [&](const char* part, const FileId& value) {
            if (value.known()) line(part, fileIdText(value));
        };
        if (move.deleted()) {
            line("gone", move.from);
            id("file", move.file);
            continue;
        }
        line("from", move.from);
        line("to", move.to);
        id("file", move.file);
        std::string earlier;
        for (const FileId& before : move.was) earlier += (earlier.empty() ? "" : ",") + fileIdText(before);
        if (!earlier.empty()) line("was", earlier);
    }
}

void settleMetaMoves(std::vector<MetaMove>& moves) {
    // The stable sort keeps moves of equal stamp in the order given, so the first of them is the
    // one that stays.
    std::stable_sort(moves.begin(), moves.end(), byStamp);
    moves.erase(std::unique(moves.begin(), moves.end(),
                            [](const MetaMove& a, const MetaMove& b) { return a.stamp == b.stamp; }),
                moves.end());
    // The oldest stand in front and go first: of 1003 moves, the first 3 are dropped.
    if (moves.size() > kKeptMetaMoves) moves.erase(moves.begin(), moves.end() - kKeptMetaMoves);
}

std::optional<std::string> followMetaKey(std::string_view key, const std::vector<MetaMove>& moves,
                                         const std::set<std::string, std::less<>>& known, FileId* file) {
    std::string at(key);
    bool moved = false;
    FileId meant = file != nullptr ? *file : FileId();
    for (const MetaMove& move : moves) {
        // With A to B (not known) and then B to C (known), key A goes to B and must still go on to
        // C, so known stamps are skipped only until the first move is applied.
        if (!moved && known.contains(move.stamp)) continue;
        // Another file moved onto the name: the one meant had gone before it
        // came (a move never replaces), unless made there after it.
        if (!move.reaches(at) && !bringsOther(move, at, meant)) continue;
        if (meant.known() && move.file.known() && !move.identifies(meant)) {
            // Another file of that name: one made after it is still there;
            // the one meant, older, had gone before it came. A file that
            // took the name may have been made long before (moved there).
            const FileId since = move.to == at ? FileId{move.file.number, stampTime(move.stamp)} : move.file;
            if (meant.bornAfter(since)) continue;
            return std::nullopt;
        }
        // Tested after the files are compared, so that deleting another file of the same name does
        // not end this key.
        if (move.deleted()) return std::nullopt;
        // Later moves name the file as this one left it, so the comparison goes on with that id.
        if (meant.known() && move.file.known()) meant = move.file;
        // The key stays where it is and `moved` stays false, so known moves after this one are
        // still skipped.
        if (move.inPlace()) continue;
        at = move.after(at);
        moved = true;
    }
    // Written only when the key survives; on nullopt the caller's id is untouched.
    if (file != nullptr) *file = meant;
    return at;
}

std::set<std::string, std::less<>> stampsOf(const std::vector<MetaMove>& moves) {
    std::set<std::string, std::less<>> stamps;
    for (const MetaMove& move : moves) stamps.insert(move.stamp);
    return stamps;
}

std::vector<MetaMove> movesBeyond(const std::vector<MetaMove>& moves, const std::set<std::string, std::less<>>& seen) {
    std::vector<MetaMove> out;
    // Keeps the order of `moves`, so a list in stamp order can go straight to followMetaKey.
    for (const MetaMove& move : moves)
        if (!seen.contains(move.stamp)) out.push_back(move);
    return out;
}

} // namespace zra
