// Reads arbitrary text as a preset metadata file into an index, writes it
// and reads that back into a fresh index: the second reading must give the
// same index, and writing it the same text.
#include "zra/presets/preset_index.h"

#include <cstdint>
#include <cstdlib>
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

bool sameMeta(const zra::PresetMeta& a, const zra::PresetMeta& b) {
    return a.tags == b.tags && a.fields == b.fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zra::PresetIndex first = makeIndex();
    first.loadMeta(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = first.saveMeta();
    zra::PresetIndex second = makeIndex();
    second.loadMeta(text);
    if (second.saveMeta() != text || second.tags != first.tags) std::abort();
    for (size_t i = 0; i < first.presets.size(); ++i) {
        if (!sameMeta(first.presets[i].meta, second.presets[i].meta)) std::abort();
        if (first.presets[i].hay != second.presets[i].hay) std::abort();
    }
    for (const auto& [key, meta] : first.pending) {
        if (meta.empty()) continue;
        auto it = second.pending.find(key);
        if (it == second.pending.end() || !sameMeta(it->second, meta)) std::abort();
    }
    return 0;
}
