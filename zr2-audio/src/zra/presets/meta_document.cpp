#include "zra/presets/meta_document.h"

#include "zra/presets/meta_text.h"
#include "zra/presets/preset_index.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

namespace zra {

namespace {

// Cleaned names, each once (tags compare with ASCII letters folded).
std::vector<std::string> cleanNames(const std::vector<std::string>& pieces) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& piece : pieces) {
        std::string name = PresetIndex::cleanTag(piece);
        if (!name.empty() && seen.insert(foldedAscii(name)).second) names.push_back(std::move(name));
    }
    return names;
}

class DocumentSink : public MetaTextSink {
public:
    explicit DocumentSink(MetaDocument& doc) : doc_(doc) {}

    void section(std::string key) override {
        // A key met again starts over, as the index reads it.
        current_ = &doc_.sections[std::move(key)];
        *current_ = MetaSection();
    }
    void tags(std::vector<std::string> pieces) override {
        std::vector<std::string> names = cleanNames(pieces);
        if (current_ == nullptr) {
            doc_.tagNames.insert(doc_.tagNames.end(), names.begin(), names.end());
            return;
        }
        current_->hasTags = true;
        current_->tags = std::move(names);
    }
    void field(std::string_view key, std::string value) override {
        if (current_) current_->fields[std::string(key)] = std::move(value);
    }

private:
    MetaDocument& doc_;
    MetaSection* current_ = nullptr;
};

void appendNames(std::string& out, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ',';
        out += PresetIndex::escape(names[i]);
    }
}

bool sameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldedAscii(a[i]) != foldedAscii(b[i])) return false;
    return true;
}

bool holdsName(const std::vector<std::string>& names, const std::string& name) {
    const std::string folded = foldedAscii(name);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return foldedAscii(n) == folded; });
}

const std::string* fieldOf(const MetaSection* section, const std::string& key) {
    if (section == nullptr) return nullptr;
    auto it = section->fields.find(key);
    return it == section->fields.end() ? nullptr : &it->second;
}

bool sameValue(const std::string* a, const std::string* b) {
    return a == nullptr || b == nullptr ? a == b : *a == *b;
}

const MetaSection* sectionOf(const MetaDocument& doc, const std::string& key) {
    auto it = doc.sections.find(key);
    return it == doc.sections.end() ? nullptr : &it->second;
}

// The tags a section gives its preset: its tag line, else the preset's own.
const std::vector<std::string>& tagsOf(const MetaSection& section, const std::vector<std::string>& own) {
    return section.hasTags ? section.tags : own;
}

// Theirs, less the tags mine took away from base, plus those mine added.
void mergeTags(const MetaSection& b, const MetaSection& m, const MetaSection& t, const std::vector<std::string>& own,
               MetaSection& out) {
    const std::vector<std::string>& base = tagsOf(b, own);
    const std::vector<std::string>& mine = tagsOf(m, own);
    const std::vector<std::string>& theirs = tagsOf(t, own);
    if (sameNames(mine, base)) {
        out.hasTags = t.hasTags;
        out.tags = t.tags;
        return;
    }
    out.hasTags = true;
    out.tags.clear();
    for (const std::string& tag : theirs)
        if (holdsName(mine, tag) || !holdsName(base, tag)) out.tags.push_back(tag);
    for (const std::string& tag : mine)
        if (!holdsName(base, tag) && !holdsName(out.tags, tag)) out.tags.push_back(tag);
}

MetaSection mergeSection(const MetaSection* base, const MetaSection* mine, const MetaSection* theirs,
                         const std::vector<std::string>& ownTags) {
    static const MetaSection kNone;
    const MetaSection& b = base ? *base : kNone;
    const MetaSection& m = mine ? *mine : kNone;
    const MetaSection& t = theirs ? *theirs : kNone;
    MetaSection out;
    mergeTags(b, m, t, ownTags, out);
    std::set<std::string> keys;
    for (const MetaSection* s : {&b, &m, &t})
        for (const auto& field : s->fields) keys.insert(field.first);
    for (const std::string& key : keys) {
        const std::string* value = sameValue(fieldOf(&m, key), fieldOf(&b, key)) ? fieldOf(&t, key) : fieldOf(&m, key);
        if (value != nullptr) out.fields[key] = *value;
    }
    return out;
}

bool sameSection(const MetaSection* a, const MetaSection* b) {
    static const MetaSection kNone;
    const MetaSection& x = a ? *a : kNone;
    const MetaSection& y = b ? *b : kNone;
    return x.hasTags == y.hasTags && sameNames(x.tags, y.tags) && x.fields == y.fields;
}

void putSection(MetaDocument& doc, const std::string& key, MetaSection section) {
    if (section.hasTags || !section.fields.empty()) doc.sections[key] = std::move(section);
    else doc.sections.erase(key);
}

} // namespace

MetaDocument MetaDocument::read(std::string_view text, int* unread) {
    MetaDocument doc;
    DocumentSink sink(doc);
    const int bad = readMetaText(text, sink);
    if (unread != nullptr) *unread = bad;
    return doc;
}

std::string MetaDocument::text() const {
    std::string out(kMetaHeaderLine);
    out += "\ntags=";
    appendNames(out, tagNames);
    out += '\n';
    for (const auto& [key, section] : sections) {
        if (!section.hasTags && section.fields.empty()) continue;
        out += '[';
        out += PresetIndex::escape(key);
        out += "]\n";
        if (section.hasTags) {
            out += "tags=";
            appendNames(out, section.tags);
            out += '\n';
        }
        for (const auto& [field, value] : section.fields) {
            out += field;
            out += '=';
            out += PresetIndex::escape(value);
            out += '\n';
        }
    }
    return out;
}

MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs,
                       const MetaMergeHints& hints) {
    static const std::vector<std::string> kNoTags;
    auto ownTags = [&](const std::string& key) -> const std::vector<std::string>& {
        const std::vector<std::string>* tags = hints.baseTags ? hints.baseTags(key) : nullptr;
        return tags != nullptr ? *tags : kNoTags;
    };
    MetaDocument out;
    out.tagNames = cleanNames([&] {
        std::vector<std::string> all = theirs.tagNames;
        all.insert(all.end(), mine.tagNames.begin(), mine.tagNames.end());
        return all;
    }());
    std::set<std::string> keys;
    for (const MetaDocument* doc : {&base, &mine, &theirs})
        for (const auto& section : doc->sections) keys.insert(section.first);
    for (const std::string& key : keys)
        putSection(out, key,
                   mergeSection(sectionOf(base, key), sectionOf(mine, key), sectionOf(theirs, key), ownTags(key)));
    // A key renamed again later goes on to where the last rename took it.
    std::unordered_map<std::string_view, std::vector<size_t>> movesFrom;
    for (size_t i = 0; i < hints.moves.size(); ++i) movesFrom[hints.moves[i].from].push_back(i);
    auto finalKey = [&](size_t i) {
        std::string_view key = hints.moves[i].to;
        for (;;) {
            const auto found = movesFrom.find(key);
            if (found == movesFrom.end()) break;
            const auto later = std::upper_bound(found->second.begin(), found->second.end(), i);
            if (later == found->second.end()) break;
            i = *later;
            key = hints.moves[i].to;
        }
        return std::string(key);
    };
    for (size_t i = 0; i < hints.moves.size(); ++i) {
        const MetaMergeHints::Move& move = hints.moves[i];
        const MetaSection* was = sectionOf(base, move.from);
        const MetaSection* changed = sectionOf(theirs, move.from);
        const bool differs = !sameSection(was, changed);
        if (!differs && !(move.done && out.sections.contains(move.from))) continue;
        // The old name is another file's now: what it holds is that file's.
        if (move.done && hints.taken && hints.taken(move.from)) continue;
        if (differs) {
            const std::string to = finalKey(i);
            const MetaSection* now = sectionOf(out, to);
            const MetaSection carried = now != nullptr ? *now : MetaSection();
            putSection(out, to, mergeSection(was, &carried, changed, ownTags(to)));
        }
        if (move.done) out.sections.erase(move.from);
    }
    return out;
}

} // namespace zra
