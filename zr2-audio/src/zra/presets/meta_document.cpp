#include "zra/presets/meta_document.h"

#include "zra/presets/meta_text.h"
#include "zra/presets/preset_index.h"

#include <algorithm>
#include <set>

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

bool sameTags(const MetaSection& a, const MetaSection& b) {
    if (a.hasTags != b.hasTags || a.tags.size() != b.tags.size()) return false;
    for (size_t i = 0; i < a.tags.size(); ++i)
        if (foldedAscii(a.tags[i]) != foldedAscii(b.tags[i])) return false;
    return true;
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

MetaSection mergeSection(const MetaSection* base, const MetaSection* mine, const MetaSection* theirs) {
    static const MetaSection kNone;
    const MetaSection& b = base ? *base : kNone;
    const MetaSection& m = mine ? *mine : kNone;
    const MetaSection& t = theirs ? *theirs : kNone;
    MetaSection out;
    const MetaSection& tags = sameTags(m, b) ? t : m;
    out.hasTags = tags.hasTags;
    out.tags = tags.tags;
    std::set<std::string> keys;
    for (const MetaSection* s : {&b, &m, &t})
        for (const auto& field : s->fields) keys.insert(field.first);
    for (const std::string& key : keys) {
        const std::string* value = sameValue(fieldOf(&m, key), fieldOf(&b, key)) ? fieldOf(&t, key) : fieldOf(&m, key);
        if (value != nullptr) out.fields[key] = *value;
    }
    return out;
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

MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs) {
    MetaDocument out;
    out.tagNames = cleanNames([&] {
        std::vector<std::string> all = theirs.tagNames;
        all.insert(all.end(), mine.tagNames.begin(), mine.tagNames.end());
        return all;
    }());
    std::set<std::string> keys;
    for (const MetaDocument* doc : {&base, &mine, &theirs})
        for (const auto& section : doc->sections) keys.insert(section.first);
    for (const std::string& key : keys) {
        MetaSection merged = mergeSection(sectionOf(base, key), sectionOf(mine, key), sectionOf(theirs, key));
        if (merged.hasTags || !merged.fields.empty()) out.sections.emplace(key, std::move(merged));
    }
    return out;
}

} // namespace zra
