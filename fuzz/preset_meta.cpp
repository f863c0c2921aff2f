// Reads arbitrary text as a preset metadata file into an index, writes it
// and reads that back into a fresh index: the second reading must take
// every line, give the same index, and writing it the same text.
#include "zra/presets/preset_index.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace {

zra::PresetIndex makeIndex() {
    zra::PresetIndex index;
    index.tagId("Bass", true);
    const int user = index.bankAt("User");
    for (const char* key : {"a.orvanepreset", "Pads/b.orvanepreset", "factory:Factory/Init"}) {
        zra::PresetRec rec;
        rec.key = key;
        rec.name = key;
        rec.bank = user;
        index.presets.push_back(rec);
    }
    // A factory program with a base, so removals of base values are written.
    index.presets[2].program = 0;
    index.presets[2].base.tags = {0};
    index.presets[2].base.fields["author"] = "Ann";
    index.presets[2].meta = index.presets[2].base;
    index.fields = {{"author", "Author", zra::MetaKind::Text, true}};
    index.sortBanks();
    return index;
}

// The field values as they take effect: a value equal to the base's (a
// missing one counting as empty) is no difference, so an explicit empty
// value where the base has none is the same as no value.
std::map<std::string, std::string> effective(const zra::PresetMeta& meta, const zra::PresetMeta& base) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : base.fields)
        out[key] = "";
    for (const auto& [key, value] : meta.fields)
        out[key] = value;
    for (auto it = out.begin(); it != out.end();) {
        auto inBase = base.fields.find(it->first);
        const bool baseEmpty = inBase == base.fields.end() || inBase->second.empty();
        it = it->second.empty() && baseEmpty ? out.erase(it) : std::next(it);
    }
    return out;
}

bool sameMeta(const zra::PresetMeta& a, const zra::PresetMeta& b, const zra::PresetMeta& base) {
    return a.tags == b.tags && effective(a, base) == effective(b, base);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "preset metadata: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The writer drops carriage returns from names and values by design, so
    // only those that end a line can come back unchanged.
    for (size_t at = input.find('\r'); at != std::string_view::npos; at = input.find('\r', at + 1))
        if (at + 1 < input.size() && input[at + 1] != '\n') return 0;
    zra::PresetIndex first = makeIndex();
    first.loadMeta(input);
    const std::string text = first.saveMeta();
    zra::PresetIndex second = makeIndex();
    // What the program writes it reads back whole: a restart never reports
    // its own file as refused.
    if (second.loadMeta(text) != 0) fail("its own text has lines it does not read");
    if (second.saveMeta() != text) fail("the text changed on the second round");
    if (second.tags != first.tags) fail("the tag table changed");
    for (size_t i = 0; i < first.presets.size(); ++i) {
        if (!sameMeta(first.presets[i].meta, second.presets[i].meta, first.presets[i].base))
            fail("a preset's metadata changed");
        if (first.presets[i].hay != second.presets[i].hay) fail("a search text changed");
    }
    const zra::PresetMeta none;
    for (const auto& [key, meta] : first.pending) {
        if (meta.tags.empty() && effective(meta, none).empty()) continue;  // dropped on writing
        auto it = second.pending.find(key);
        if (it == second.pending.end() || !sameMeta(it->second, meta, none)) fail("pending metadata changed");
    }
    return 0;
}
