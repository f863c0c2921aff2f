/*
 * Packs the records of trashed presets into the flat text fields of one metadata section and
 * unpacks them again. A field's name is the stamp, a dot and a part name: addTrashed writes them,
 * readTrashed groups them by stamp, and eraseTrashed removes them by prefix. The part names are
 * spelled out in both the writer and the reader, so they must change together. A stamp must hold
 * no dot, because the reader splits at the first one.
 */
#include "zra/presets/trashed_presets.h"

#include "zra/presets/library_key.h"

namespace zra {

const std::string_view kTrashedKey = "/trash";

namespace {

constexpr std::string_view kFieldPart = "field.";

// Empty names are dropped: "a,,b," gives "a" and "b".
std::vector<std::string> splitNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        if (comma != 0) names.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return names;
}

} // namespace

std::vector<TrashedPreset> readTrashed(const PresetMeta& section) {
    std::map<std::string, TrashedPreset, std::less<>> byStamp;
    for (const auto& [name, value] : section.fields) {
        const size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0 || value.empty()) continue;
        TrashedPreset& entry = byStamp[name.substr(0, dot)];
        const std::string_view part = std::string_view(name).substr(dot + 1);
        // A key that fails the check is blanked rather than skipped, so the completeness test
        // below drops the whole entry.
        if (part == "key") entry.key = isPresetKey(value) ? value : std::string();
        else if (part == "file") entry.file = fileIdFromText(value);
        else if (part == "at") entry.trash.file = value;
        else if (part == "info") entry.trash.info = value;
        else if (part == "tags") entry.tags = splitNames(value);
        else if (part.starts_with(kFieldPart) && part.size() > kFieldPart.size())
            entry.fields[std::string(part.substr(kFieldPart.size()))] = value;
    }
    std::vector<TrashedPreset> out;
    for (auto& [stamp, entry] : byStamp) {
        if (entry.key.empty() || !entry.file.known() || entry.trash.file.empty()) continue;
        entry.stamp = stamp;
        out.push_back(std::move(entry));
    }
    return out;
}

void addTrashed(PresetMeta& section, const TrashedPreset& entry) {
    const auto put = [&](const std::string& part, const std::string& value) {
        if (!value.empty()) section.fields[entry.stamp + "." + part] = value;
    };
    put("key", entry.key);
    put("file", fileIdText(entry.file));
    put("at", entry.trash.file);
    put("info", entry.trash.info);
    std::string tags;
    for (const std::string& tag : entry.tags) tags += (tags.empty() ? "" : ",") + tag;
    put("tags", tags);
    for (const auto& [key, value] : entry.fields) put(std::string(kFieldPart) + key, value);
}

void eraseTrashed(PresetMeta& section, std::string_view stamp) {
    const std::string prefix = std::string(stamp) + ".";
    // The dot in the prefix keeps stamp "12" from also taking "123.key". Matching names are
    // neighbours in key order, so the loop can stop at the first that differs.
    for (auto it = section.fields.lower_bound(prefix); it != section.fields.end() && it->first.starts_with(prefix);)
        it = section.fields.erase(it);
}

} // namespace zra
