/*
 * Turns metadata text into a MetaDocument and back, and merges two documents that grew from one
 * base. Reading feeds the text through DocumentSink, which sorts tags, fields and moves into
 * place. The merge replays the moves of both sides on the base's sections, then works out what
 * each side changed against the base and applies those changes, theirs first and mine after, so
 * mine wins where both set one field. Tags are merged name by name, not as whole lists.
 */
#include "zra/presets/meta_document.h"

#include "qk/string/name_key.h"
#include "zra/presets/meta_text.h"
#include "zra/presets/preset_index.h"

#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

namespace zra {

namespace {

// Cleaned names, each once (tags compare folded, as the index finds them).
std::vector<std::string> cleanNames(const std::vector<std::string>& pieces) {
    // The order of the pieces is kept, and of names that fold alike the first spelling stays.
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    seen.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        std::string name = PresetIndex::cleanTag(piece);
        if (!name.empty() && seen.insert(qk::unicode::nameKey(name)).second) names.push_back(std::move(name));
    }
    return names;
}

class DocumentSink : public MetaTextSink {
public:
    explicit DocumentSink(MetaDocument& doc) : doc_(doc) {}
    // doc.moves is filled only when the sink goes away, so the document must outlive it and its
    // moves must not be read before.
    ~DocumentSink() override { doc_.moves = moves_.take(); }

    void section(std::string key) override {
        inMoves_ = key == kMetaMovesKey;
        if (inMoves_) {
            current_ = nullptr;
            return;
        }
        // A key met again starts over, as the index reads it.
        current_ = &doc_.sections[std::move(key)];
        *current_ = MetaSection();
    }
    void tags(std::vector<std::string> pieces) override {
        if (inMoves_) return;
        std::vector<std::string> names = cleanNames(pieces);
        // Before the first section a tag line belongs to the document's own list. A field there
        // has no section to go to and is dropped.
        if (current_ == nullptr) {
            doc_.tagNames.insert(doc_.tagNames.end(), names.begin(), names.end());
            return;
        }
        // Set for an empty line too: that says the preset shows no tags, while a section without a
        // tag line leaves the preset its own.
        current_->hasTags = true;
        current_->tags = std::move(names);
    }
    void field(std::string_view key, std::string value) override {
        if (inMoves_) moves_.field(key, std::move(value));
        else if (current_) current_->fields[std::string(key)] = std::move(value);
    }

private:
    MetaDocument& doc_;
    // Points into doc_.sections, a std::map, whose elements stay where they are as others are
    // added.
    MetaSection* current_ = nullptr;
    bool inMoves_ = false;
    MetaMovesReader moves_;
};

void appendNames(std::string& out, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ',';
        out += PresetIndex::escape(names[i]);
    }
}

// Compares place by place, so the same names in another order are not the same here. changeOf then
// finds nothing added or removed, and addChanges drops the empty change.
bool sameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!qk::unicode::sameName(a[i], b[i])) return false;
    return true;
}

// A list's names folded once, so that a merge looks each name up in
// constant time: another program may give one preset tens of thousands.
class FoldedNames {
public:
    FoldedNames() = default;
    explicit FoldedNames(const std::vector<std::string>& names) {
        folded_.reserve(names.size());
        for (const std::string& name : names) add(name);
    }
    bool holds(const std::string& name) const { return folded_.contains(qk::unicode::nameKey(name)); }
    // False when the name was there already.
    bool add(const std::string& name) { return folded_.insert(qk::unicode::nameKey(name)).second; }

private:
    std::unordered_set<std::string> folded_;
};

const std::string* fieldOf(const MetaSection* section, const std::string& key) {
    if (section == nullptr) return nullptr;
    auto it = section->fields.find(key);
    return it == section->fields.end() ? nullptr : &it->second;
}

bool sameValue(const std::string* a, const std::string* b) {
    // Two missing values are equal, but a missing one differs from an empty text, so setting a
    // field to nothing and taking it out stay two different edits.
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

// A missing section equals one that holds nothing.
bool sameSection(const MetaSection* a, const MetaSection* b) {
    static const MetaSection kNone;
    const MetaSection& x = a ? *a : kNone;
    const MetaSection& y = b ? *b : kNone;
    return x.hasTags == y.hasTags && sameNames(x.tags, y.tags) && x.fields == y.fields;
}

// What one text changed of one section: tags added and taken away, and
// fields set (a value) or taken out (none).
struct SectionChange {
    std::vector<std::string> added, removed;
    std::map<std::string, std::optional<std::string>> fields;

    bool empty() const { return added.empty() && removed.empty() && fields.empty(); }
};

// Compares the tags the preset shows, not the tag lines: with own tags A, a base without a tag
// line and a new line "A,B" give one added tag, B, and none removed.
SectionChange changeOf(const MetaSection* was, const MetaSection* now, const std::vector<std::string>& own) {
    static const MetaSection kNone;
    const MetaSection& b = was ? *was : kNone;
    const MetaSection& n = now ? *now : kNone;
    SectionChange change;
    const std::vector<std::string>& before = tagsOf(b, own);
    const std::vector<std::string>& after = tagsOf(n, own);
    const FoldedNames had(before);
    const FoldedNames has(after);
    for (const std::string& tag : after)
        if (!had.holds(tag)) change.added.push_back(tag);
    for (const std::string& tag : before)
        if (!has.holds(tag)) change.removed.push_back(tag);
    std::set<std::string> keys;
    for (const MetaSection* s : {&b, &n})
        for (const auto& field : s->fields) keys.insert(field.first);
    for (const std::string& key : keys) {
        const std::string* value = fieldOf(&n, key);
        if (sameValue(fieldOf(&b, key), value)) continue;
        // An empty optional records that the field was taken out, which applyChange turns into an
        // erase.
        change.fields[key] = value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    }
    return change;
}

// A section with neither a tag line nor a field says nothing, so it is removed rather than stored
// empty.
void putSection(MetaDocument& doc, const std::string& key, MetaSection section) {
    if (section.hasTags || !section.fields.empty()) doc.sections[key] = std::move(section);
    else doc.sections.erase(key);
}

void applyChange(MetaDocument& doc, const std::string& key, const SectionChange& change,
                 const std::vector<std::string>& own) {
    const MetaSection* was = sectionOf(doc, key);
    MetaSection section = was != nullptr ? *was : MetaSection();
    // Edits the tags as they stand in doc, which may already hold the other side's changes: A, B,
    // C with A removed and D added becomes B, C, D. Without a tag change the tag line is left as
    // it is, so a mere field edit does not create one.
    if (!change.added.empty() || !change.removed.empty()) {
        const FoldedNames removed(change.removed);
        FoldedNames kept;
        std::vector<std::string> tags;
        for (const std::string& tag : tagsOf(section, own)) {
            if (removed.holds(tag)) continue;
            tags.push_back(tag);
            kept.add(tag);
        }
        // The other side may have added the same tag already; kept lets it in once.
        for (const std::string& tag : change.added)
            if (kept.add(tag)) tags.push_back(tag);
        // No tag line where the preset's own tags are what it shows.
        section.hasTags = section.hasTags || !sameNames(tags, own);
        section.tags = section.hasTags ? std::move(tags) : std::vector<std::string>();
    }
    for (const auto& [field, value] : change.fields) {
        if (value) section.fields[field] = *value;
        else section.fields.erase(field);
    }
    putSection(doc, key, std::move(section));
}

// The sections as the moves leave them: a moved key's section goes to its
// new key, in place of whatever waited there (no file had that name, so it
// was no preset's), and a deleted key's goes.
void applyMoves(std::map<std::string, MetaSection>& sections, const std::vector<MetaMove>& moves) {
    // Moves build on one another, so their order counts: A to B and then B to C brings a section
    // from A to C, while the reverse order leaves it at B.
    for (const MetaMove& move : moves) {
        auto reached = [&](const std::string& from) {
            auto first = sections.lower_bound(from);
            auto last = first;
            // A key ending in a slash is a folder and reaches all keys below it. The map is
            // sorted, so these lie side by side from lower_bound on: "Pads/Soft/" takes in
            // "Pads/Soft/A" and "Pads/Soft/B" but not "Pads/Softer".
            while (last != sections.end() && (from.ends_with('/') ? last->first.starts_with(from) : last->first == from))
                ++last;
            return std::make_pair(first, last);
        };
        // The sections are lifted out before the target is cleared, and put back after. The two
        // ranges can overlap, as when "A/" moves to "A/B/": clearing the target first would lose
        // what lies in "A/B/", and storing first would have the new sections cleared again.
        std::vector<std::pair<std::string, MetaSection>> carried;
        const auto [first, last] = reached(move.from);
        for (auto it = first; it != last; ++it)
            if (!move.deleted()) carried.emplace_back(move.after(it->first), std::move(it->second));
        sections.erase(first, last);
        if (move.deleted()) continue;
        const auto [waitFirst, waitLast] = reached(move.to);
        sections.erase(waitFirst, waitLast);
        for (auto& [key, section] : carried) sections[key] = std::move(section);
    }
}

// Calls `each(key)` for every key of either map, once.
template <class Each>
void forEachKey(const std::map<std::string, MetaSection>& a, const std::map<std::string, MetaSection>& b, Each each) {
    auto x = a.begin();
    auto y = b.begin();
    // Walks both sorted maps side by side: keys A, C and B, C give A, B, C. The callback must
    // leave both maps alone; addChanges writes to a third document.
    while (x != a.end() || y != b.end()) {
        if (y == b.end() || (x != a.end() && x->first < y->first)) each((x++)->first);
        else if (x == a.end() || y->first < x->first) each((y++)->first);
        else {
            each(x->first);
            ++x;
            ++y;
        }
    }
}

// What `doc` changed of `base` (as the program that wrote it knew the base:
// with its own new moves `ownMoves` done), done to `out` under the keys
// where every new move of both sides (`all`) takes them.
// `fileOf` (when given) names the file each key's edits were made on.
void addChanges(MetaDocument& out, const MetaDocument& base, const std::vector<MetaMove>& ownMoves,
                const MetaDocument& doc, const std::vector<MetaMove>& all,
                const std::function<const std::vector<std::string>&(const std::string&)>& ownTags,
                const std::function<FileId(const std::string&)>& fileOf) {
    std::map<std::string, MetaSection> moved;
    const std::map<std::string, MetaSection>* seen = &base.sections;
    // Without this a section the side had moved would look like one removed at the old key and one
    // created at the new. The copy is made only when there are moves to replay.
    if (!ownMoves.empty()) {
        moved = base.sections;
        applyMoves(moved, ownMoves);
        seen = &moved;
    }
    const auto known = stampsOf(doc.moves);
    forEachKey(*seen, doc.sections, [&](const std::string& key) {
        const auto was = seen->find(key);
        const MetaSection* before = was == seen->end() ? nullptr : &was->second;
        const MetaSection* after = sectionOf(doc, key);
        if (sameSection(before, after)) return;
        // The change is worked out under the key as this side knew it, and applied below under the
        // key where all moves take it.
        const SectionChange change = changeOf(before, after, ownTags(key));
        if (change.empty()) return;
        FileId file = fileOf ? fileOf(key) : FileId();
        const std::optional<std::string> at =
            all.empty() ? std::optional<std::string>(key) : followMetaKey(key, all, known, &file);
        // An edit for whose key followMetaKey finds no place is left out of the merge.
        if (at) applyChange(out, *at, change, ownTags(*at));
    });
}

} // namespace

MetaDocument MetaDocument::read(std::string_view text, int* unread) {
    MetaDocument doc;
    int bad = 0;
    {
        // The moves are the document's once the sink is done.
        DocumentSink sink(doc);
        bad = readMetaText(text, sink);
    }
    if (unread != nullptr) *unread = bad;
    return doc;
}

std::string MetaDocument::text() const {
    std::string out(kMetaHeaderLine);
    out += "\ntags=";
    appendNames(out, tagNames);
    out += '\n';
    for (const auto& [key, section] : sections) {
        // Skips a section that says nothing, as putSection would; one with an empty tag line is
        // written, since that line has a meaning.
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
    appendMetaMoves(out, moves);
    return out;
}

// A tag example: from a base of A, B, theirs makes A, B, C and mine makes B. Theirs adds C, mine
// removes A, and the result is B, C.
MetaDocument mergeMeta(const MetaDocument& base, const MetaDocument& mine, const MetaDocument& theirs,
                       const MetaMergeHints& hints) {
    static const std::vector<std::string> kNoTags;
    // Hands out a reference, so the fallback list is static; a list from hints.baseTags has to
    // stay valid while its change is worked out or applied.
    auto ownTags = [&](const std::string& key) -> const std::vector<std::string>& {
        const std::vector<std::string>* tags = hints.baseTags ? hints.baseTags(key) : nullptr;
        return tags != nullptr ? *tags : kNoTags;
    };
    MetaDocument out;
    // The union of both lists with theirs first, so their order and spelling win. A name dropped
    // by one side comes back as long as the other still has it.
    out.tagNames = cleanNames([&] {
        std::vector<std::string> all = theirs.tagNames;
        all.insert(all.end(), mine.tagNames.begin(), mine.tagNames.end());
        return all;
    }());
    // The moves each side made since the base, and all of them in order.
    const auto baseStamps = stampsOf(base.moves);
    // Moves already in the base are left out, since the base's sections have been through them.
    const std::vector<MetaMove> theirMoves = movesBeyond(theirs.moves, baseStamps);
    const std::vector<MetaMove> myMoves = movesBeyond(mine.moves, baseStamps);
    std::vector<MetaMove> all = theirMoves;
    all.insert(all.end(), myMoves.begin(), myMoves.end());
    settleMetaMoves(all);
    // Theirs is taken whole and only my new moves are added, so an old move of the base that
    // theirs no longer lists is not brought back from mine.
    out.moves = theirs.moves;
    out.moves.insert(out.moves.end(), myMoves.begin(), myMoves.end());
    settleMetaMoves(out.moves);
    // The moves go first, so that the changes below find each section at its final key.
    out.sections = base.sections;
    applyMoves(out.sections, all);
    // Theirs before mine: with a field at 1 in the base, 2 in theirs and 3 in mine, the result is
    // 3. Had mine left it at 1, that is no change and the 2 stays.
    addChanges(out, base, theirMoves, theirs, all, ownTags, nullptr);
    addChanges(out, base, myMoves, mine, all, ownTags, hints.fileOf);
    return out;
}

} // namespace zra
