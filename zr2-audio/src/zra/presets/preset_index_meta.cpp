/*
 * Turns the index's metadata into text and reads such text back. Saving writes the header line,
 * the tag table, then a section for each key whose tags or fields differ from the preset's base,
 * and last the moves. Loading goes through the text line by line and hands section keys, tag lists
 * and fields to a sink, which passes them to the preset with that key, to `pending` or to the
 * reader of the moves. The table stands before the sections, so an empty table gets its ids in the
 * written order. Both directions depend on escape and unescape being exact opposites.
 */
#include "zra/presets/library_key.h"
#include "zra/presets/meta_text.h"
#include "zra/presets/preset_index.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zra {

const std::string_view kMetaHeaderLine =
    "# preset metadata: tags and fields, by the preset's path under the preset folder";

namespace {

// Ids beyond the table are skipped. The flag, rather than the position, decides on the comma: ids
// 9 and 0 with "Bass" as the sole tag give "Bass", not ",Bass".
void appendTagNames(std::string& out, const std::vector<std::string>& names, const std::vector<uint16_t>& ids) {
    bool first = true;
    for (uint16_t id : ids) {
        if (id >= names.size()) continue;
        if (!first) out += ',';
        out += PresetIndex::escape(names[id]);
        first = false;
    }
}

// The lines of one section: what `meta` changes of `base`.
std::string sectionLines(const std::vector<std::string>& names, const PresetMeta& meta, const PresetMeta& base) {
    std::string lines;
    // The lists are compared with their order. When `meta` has no tags but the base has some, a
    // bare "tags=" is written; it reads back as one empty piece, which gets no id, and so clears
    // the base's tags.
    if (meta.tags != base.tags) {
        lines += "tags=";
        appendTagNames(lines, names, meta.tags);
        lines += '\n';
    }
    // Both maps are ordered by key bytes; walk their union in that order.
    auto m = meta.fields.begin();
    auto b = base.fields.begin();
    static const std::string kNone;
    while (m != meta.fields.end() || b != base.fields.end()) {
        // The smaller key goes first, and equal keys set both flags so that both sides move on.
        // With a and c in `meta`, a and b in `base`, the steps are a (both), b (base alone), c
        // (meta alone).
        const bool takeMeta = b == base.fields.end() || (m != meta.fields.end() && m->first <= b->first);
        const bool takeBase = m == meta.fields.end() || (b != base.fields.end() && b->first <= m->first);
        const std::string& key = takeMeta ? m->first : b->first;
        const std::string& value = takeMeta ? m->second : kNone;
        const std::string& was = takeBase ? b->second : kNone;
        // A field that is in the base alone has the empty value here, so "key=" is written and
        // hides the base's value on loading. An empty field that the base lacks equals kNone and
        // writes nothing.
        if (value != was && PresetIndex::keyReadsBack(key, value)) {
            lines += key;
            lines += '=';
            lines += PresetIndex::escape(value);
            lines += '\n';
        }
        if (takeMeta) ++m;
        if (takeBase) ++b;
    }
    return lines;
}

} // namespace

bool PresetIndex::keyReadsBack(std::string_view key, std::string_view value) {
    if (key == "tags" || key.starts_with('#')) return false;
    // Key "[a" with value "b]" would make the line "[a=b]", which reads as a section. With a value
    // that ends otherwise the same key is harmless.
    if (key.starts_with('[') && value.ends_with(']')) return false;
    return key.find_first_of("=\n") == std::string_view::npos;
}

// The backslash is doubled so that a typed backslash followed by "n" does not come back as a line
// break. Commas pass unchanged, since cleanTag keeps them out of tag names.
std::string PresetIndex::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r"; // a file name may hold one: dropping it would lose the key
        else
            out += c;
    }
    return out;
}

std::string PresetIndex::unescape(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        // Any character but "n" and "r" stands for itself, which also turns a doubled backslash
        // into one.
        out += text[i] == 'n' ? '\n' : text[i] == 'r' ? '\r' : text[i];
    }
    return out;
}

std::string PresetIndex::saveMeta() const {
    std::string out(kMetaHeaderLine);
    out += "\ntags=";
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) out += ',';
        out += escape(tags[i]);
    }
    out += '\n';
    // Ordered by key, so the order in which presets were scanned does not change the sections'
    // order. Of two presets with one key, the later is written.
    std::map<std::string, std::pair<const PresetMeta*, const PresetMeta*>> sections;
    static const PresetMeta kEmpty;
    for (const PresetRec& p : presets)
        if (!p.key.empty()) sections[p.key] = {&p.meta, &p.base};
    for (const auto& [key, meta] : pending) {
        auto [at, added] = sections.try_emplace(key, &meta, &kEmpty);
        // Only the metadata is swapped; the preset's base stays, so the lines are still
        // differences from what loading starts with.
        if (!added) at->second.first = &meta;
    }
    for (const auto& [key, pair] : sections) {
        const std::string lines = sectionLines(tags, *pair.first, *pair.second);
        // A key without differences gets no section, and loading then leaves its preset as it is.
        if (lines.empty()) continue;
        out += '[';
        out += escape(key);
        out += "]\n";
        out += lines;
    }
    appendMetaMoves(out, moves);
    return out;
}

// The header must be the whole first line: the same words with more text behind them do not count.
bool beginsAsMetaText(std::string_view text) {
    if (!text.starts_with(kMetaHeaderLine)) return false;
    const std::string_view rest = text.substr(kMetaHeaderLine.size());
    return rest.empty() || rest.starts_with('\n') || rest.starts_with("\r\n");
}

int readMetaText(std::string_view text, MetaTextSink& sink) {
    int unread = 0;
    // In a section under a refused key: its lines go to no section, not
    // even the one before it.
    bool refused = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // A bare carriage return here belongs to the line ending, since escape writes one that is
        // part of a value as "\r".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) {
            ++unread;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string key = PresetIndex::unescape(line.substr(1, line.size() - 2));
            refused = !isSectionKey(key);
            if (!refused) sink.section(std::move(key));
            continue;
        }
        // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". This is why a
        // key may hold none.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            ++unread;
            continue;
        }
        // Comes after the test for "=", so a line without one is counted even under a refused key,
        // while well-formed lines there are dropped uncounted.
        if (refused) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key != "tags") {
            sink.field(key, PresetIndex::unescape(value));
            continue;
        }
        std::vector<std::string> pieces;
        size_t from = 0;
        // Runs once more when `from` equals the size: "a," gives "a" and an empty piece, and an
        // empty value gives one empty piece. Pieces are cut before they are unescaped.
        while (from <= value.size()) {
            size_t comma = value.find(',', from);
            if (comma == std::string_view::npos) comma = value.size();
            pieces.push_back(PresetIndex::unescape(value.substr(from, comma - from)));
            from = comma + 1;
        }
        sink.tags(std::move(pieces));
    }
    return unread;
}

namespace {

// Applies sections to the presets with their keys, the rest to `pending`.
class IndexSink : public MetaTextSink {
public:
    explicit IndexSink(PresetIndex& index) : index_(index) {
        // Views into the records' keys: loading adds and removes no preset.
        byKey_.reserve(index.presets.size());
        // Of presets that share a key the last one gets the section, the same one that saveMeta
        // writes.
        for (size_t i = 0; i < index.presets.size(); ++i)
            if (!index.presets[i].key.empty()) byKey_[index.presets[i].key] = int(i);
    }
    // The moves reach the index only here, once the whole text has been read.
    ~IndexSink() override { index_.moves = moves_.take(); }

    void section(std::string key) override {
        inMoves_ = key == kMetaMovesKey;
        if (inMoves_) {
            current_ = nullptr;
            return;
        }
        if (auto it = byKey_.find(key); it != byKey_.end()) {
            PresetRec& p = index_.presets[it->second];
            // A section holds differences only, so it is applied to a fresh copy of the base; a
            // second section under the same key starts over.
            p.meta = p.base;
            current_ = &p.meta;
        } else {
            // The pointer stays good while later sections add keys, because map nodes do not move.
            current_ = &index_.pending[key];
            *current_ = PresetMeta();
        }
    }
    // Before the first section `current_` is null: the names still get their ids, which is how the
    // table line is restored, but no preset receives them.
    void tags(std::vector<std::string> pieces) override {
        if (inMoves_) return;
        std::vector<uint16_t> ids;
        // As large as the line, not as the table: a table of many names
        // costs each section's line nothing.
        std::unordered_set<uint16_t> seen;
        seen.reserve(pieces.size());
        for (const std::string& piece : pieces) {
            const int id = index_.tagId(piece, true);
            // Names that compare alike share an id and are kept once, at their first place. The
            // cast loses nothing, as tagId gives out no id above 65535.
            if (id >= 0 && seen.insert(uint16_t(id)).second) ids.push_back(uint16_t(id));
        }
        if (current_) current_->tags = std::move(ids);
    }
    void field(std::string_view key, std::string value) override {
        if (inMoves_) moves_.field(key, std::move(value));
        else if (current_) current_->fields[std::string(key)] = std::move(value);
    }

private:
    PresetIndex& index_;
    std::unordered_map<std::string_view, int> byKey_;
    PresetMeta* current_ = nullptr;
    bool inMoves_ = false;
    MetaMovesReader moves_;
};

} // namespace

// Expects the presets to be in place already, with `meta` equal to `base` where the text should
// decide alone: a preset without a section keeps what it has.
int PresetIndex::loadMeta(std::string_view text) {
    pending.clear();
    int unread = 0;
    {
        IndexSink sink(*this);
        unread = readMetaText(text, sink);
    }
    // Done last, since the search texts take in the tags and fields just loaded.
    for (size_t i = 0; i < presets.size(); ++i)
        rebuildHay(int(i));
    return unread;
}

} // namespace zra
