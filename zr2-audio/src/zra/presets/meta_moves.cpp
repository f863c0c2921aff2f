#include "zra/presets/meta_moves.h"

#include "zra/presets/preset_index.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace zra {

const std::string_view kMetaMovesKey = "/moves";

namespace {

constexpr size_t kLongestStamp = 40;

bool isFolderKey(std::string_view key) {
    return key.ends_with('/');
}

// Nanoseconds of the system clock, later than any stamp made here before,
// so that one program's moves keep their order however close they come.
std::string newStamp() {
    static uint64_t last = 0;
    static const uint32_t salt = std::random_device{}();
    static uint32_t count = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    last = std::max(uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec), last + 1);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx-%08x", static_cast<unsigned long long>(last), salt ^ (count++ * 0x9e3779b9u));
    return text;
}

bool isStamp(std::string_view text) {
    return !text.empty() && text.size() <= kLongestStamp &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; });
}

// A file's number as written: up to 16 hex digits; 0 (unknown) for
// anything else.
uint64_t fileNumberOf(std::string_view text) {
    if (text.empty() || text.size() > 16) return 0;
    uint64_t number = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        number = number * 16 + uint64_t(digit);
    }
    return number;
}

bool byStamp(const MetaMove& a, const MetaMove& b) {
    return a.stamp < b.stamp;
}

} // namespace

bool MetaMove::reaches(std::string_view key) const {
    return isFolderKey(from) ? key.starts_with(from) : key == from;
}

std::string MetaMove::after(std::string_view key) const {
    if (!isFolderKey(from)) return to;
    return to + std::string(key.substr(from.size()));
}

MetaMove newMetaMove(std::string from, std::string to, uint64_t file, uint64_t was) {
    const bool folder = isFolderKey(from);
    const uint64_t before = folder || was == file ? 0 : was;
    return {newStamp(), std::move(from), std::move(to), folder ? 0 : file, before};
}

MetaMove newMetaDelete(std::string key) {
    return {newStamp(), std::move(key), {}, 0, 0};
}

void MetaMovesReader::field(std::string_view key, std::string value) {
    const size_t dot = key.rfind('.');
    if (dot == std::string_view::npos || !isStamp(key.substr(0, dot))) return;
    const std::string_view part = key.substr(dot + 1);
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
        const bool isDelete = !parts.gone.empty() && parts.from.empty() && parts.to.empty();
        const bool isMove = parts.gone.empty() && !parts.from.empty() && !parts.to.empty() &&
                            isFolderKey(parts.from) == isFolderKey(parts.to);
        if (isDelete) moves.push_back({stamp, std::move(parts.gone), {}, 0, 0});
        if (!isMove) continue;
        const bool folder = isFolderKey(parts.from);
        const uint64_t file = folder ? 0 : fileNumberOf(parts.file);
        const uint64_t was = folder ? 0 : fileNumberOf(parts.was);
        moves.push_back({stamp, std::move(parts.from), std::move(parts.to), file, was == file ? 0 : was});
    }
    parts_.clear();
    settleMetaMoves(moves);
    return moves;
}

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
        if (move.deleted()) {
            line("gone", move.from);
            continue;
        }
        line("from", move.from);
        line("to", move.to);
        const auto number = [&](const char* part, uint64_t value) {
            if (value == 0) return;
            char digits[24];
            std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(value));
            line(part, digits);
        };
        number("file", move.file);
        number("was", move.was);
    }
}

void settleMetaMoves(std::vector<MetaMove>& moves) {
    std::stable_sort(moves.begin(), moves.end(), byStamp);
    moves.erase(std::unique(moves.begin(), moves.end(),
                            [](const MetaMove& a, const MetaMove& b) { return a.stamp == b.stamp; }),
                moves.end());
    if (moves.size() > kKeptMetaMoves) moves.erase(moves.begin(), moves.end() - kKeptMetaMoves);
}

std::optional<std::string> followMetaKey(std::string_view key, const std::vector<MetaMove>& moves,
                                         const std::set<std::string, std::less<>>& known, uint64_t* file) {
    std::string at(key);
    bool moved = false;
    uint64_t number = file != nullptr ? *file : 0;
    for (const MetaMove& move : moves) {
        if (!moved && known.contains(move.stamp)) continue;
        if (!move.reaches(at)) continue;
        if (move.deleted()) return std::nullopt;
        const bool numbered = number != 0 && move.file != 0;
        // Another file of that name moved: the one meant was gone already
        // (deleted or replaced where no move was recorded).
        if (numbered && move.fileBefore() != number) return std::nullopt;
        if (numbered) number = move.file;
        at = move.after(at);
        moved = true;
    }
    if (file != nullptr) *file = number;
    return at;
}

std::set<std::string, std::less<>> stampsOf(const std::vector<MetaMove>& moves) {
    std::set<std::string, std::less<>> stamps;
    for (const MetaMove& move : moves) stamps.insert(move.stamp);
    return stamps;
}

std::vector<MetaMove> movesBeyond(const std::vector<MetaMove>& moves, const std::set<std::string, std::less<>>& seen) {
    std::vector<MetaMove> out;
    for (const MetaMove& move : moves)
        if (!seen.contains(move.stamp)) out.push_back(move);
    return out;
}

} // namespace zra
