/*
 * Builds and caches one keyword table per plugin descriptor and decides which table applies to a
 * look-up. A descriptor set by an open scope comes first, then the default, then a fallback table
 * holding only "none". Names pass through paramKeyword, and buildTable makes the results unique,
 * so a keyword leads to one entry. The current and default pointers and the cache are shared,
 * unlocked state.
 */
#include "zra/widgets/param_keywords.h"

#include "qk/string/format.h"
#include "zra/core/plugin_descriptor.h"

#include <memory>
#include <utility>

namespace zra {

namespace {

// Longer names are cut: a keyword never needs more than a readable stem.
constexpr size_t kKeywordLimit = 123;

const PluginDescriptor* g_current = nullptr;
const PluginDescriptor* g_default = nullptr;

// Tables live until the program ends; descriptors are static objects.
std::vector<std::pair<const PluginDescriptor*, std::unique_ptr<ParamEnumTable>>>& cache() {
    static std::vector<std::pair<const PluginDescriptor*, std::unique_ptr<ParamEnumTable>>> tables;
    return tables;
}

void addEntry(ParamEnumTable& table, std::string_view keyword, int64_t value, bool shown) {
    table.keywords.emplace_back(keyword);
    table.values.push_back(value);
    table.shown.push_back(shown);
}

std::unique_ptr<ParamEnumTable> buildTable(const PluginDescriptor& descriptor) {
    auto table = std::make_unique<ParamEnumTable>();
    // One extra place is for the "none" entry.
    table->keywords.reserve(descriptor.numParams + 1u);
    table->values.reserve(descriptor.numParams + 1u);
    table->shown.reserve(descriptor.numParams + 1u);
    addEntry(*table, "none", -1, true);
    for (unsigned i = 0; i < descriptor.numParams; ++i) {
        const ParamDef& def = descriptor.params[i];
        const std::string stem = paramKeyword(def.name != nullptr ? def.name : "");
        std::string keyword = stem;
        // Repeated stems are numbered from 2: three parameters called "Gain" become gain, gain-2
        // and gain-3. The search covers the entries added so far, including the first one, so a
        // parameter called "None" becomes none-2.
        for (int n = 2; table->indexOfKeyword(keyword) >= 0; ++n)
            keyword = std::string(qk::formatImmutable("{}-{}", std::string_view(stem), n).view());
        // Hidden parameters keep their keyword and still resolve; the flag only marks them as not
        // shown.
        addEntry(*table, keyword, def.id, (def.flags & ParamDef::kHidden) == 0);
    }
    return table;
}

const ParamEnumTable& fallbackTable() {
    static const ParamEnumTable table = [] {
        ParamEnumTable t;
        addEntry(t, "none", -1, true);
        return t;
    }();
    return table;
}

} // namespace

int ParamEnumTable::indexOfKeyword(std::string_view keyword) const {
    for (size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i].view() == keyword) return int(i);
    return -1;
}

int ParamEnumTable::indexOfValue(int64_t value) const {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return int(i);
    return -1;
}

int ParamEnumTable::visibleCount() const {
    int n = 0;
    for (bool s : shown) n += s ? 1 : 0;
    return n;
}

std::string paramKeyword(std::string_view name) {
    std::string out;
    bool pendingSeparator = false;
    for (char c : name) {
        // The test runs before a character is added, so the result can reach 124 characters, or
        // 125 when the last addition also brings a "-".
        if (out.size() > kKeywordLimit) break;
        char kept = 0;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) kept = c;
        else if (c >= 'A' && c <= 'Z') kept = char(c - 'A' + 'a');
        if (kept == 0) {
            // The separator is only noted here and written before the next kept character, so none
            // appears at the start or end: " Osc 1 (Fine)" becomes osc-1-fine.
            pendingSeparator = !out.empty();
            continue;
        }
        if (pendingSeparator) out += '-';
        pendingSeparator = false;
        out += kept;
    }
    return out;
}

// Each scope remembers the pointer it replaced, so scopes must close in reverse order of opening.
// A null descriptor makes look-ups use the default while the scope lasts.
ScopedParamDescriptor::ScopedParamDescriptor(const PluginDescriptor* descriptor) : previous(g_current) {
    g_current = descriptor;
}

ScopedParamDescriptor::~ScopedParamDescriptor() {
    g_current = previous;
}

void setDefaultParamDescriptor(const PluginDescriptor* descriptor) {
    g_default = descriptor;
}

const PluginDescriptor* currentParamDescriptor() {
    return g_current != nullptr ? g_current : g_default;
}

const ParamEnumTable& paramEnumTableFor(const PluginDescriptor& descriptor) {
    // Tables are matched by the descriptor's address, not its content, so later changes to a
    // descriptor do not reach a table already built.
    for (const auto& [known, table] : cache())
        if (known == &descriptor) return *table;
    cache().emplace_back(&descriptor, buildTable(descriptor));
    // The table sits behind a pointer, so references handed out earlier survive growth of the
    // cache.
    return *cache().back().second;
}

const ParamEnumTable& paramEnumTable() {
    const PluginDescriptor* descriptor = currentParamDescriptor();
    return descriptor != nullptr ? paramEnumTableFor(*descriptor) : fallbackTable();
}

int64_t paramIdFromKeyword(const PluginDescriptor& descriptor, std::string_view keyword) {
    const ParamEnumTable& table = paramEnumTableFor(descriptor);
    const int i = table.indexOfKeyword(keyword);
    return i >= 0 ? table.values[size_t(i)] : -1;
}

int paramIndexFromId(const PluginDescriptor& descriptor, int64_t id) {
    for (unsigned i = 0; i < descriptor.numParams; ++i)
        if (int64_t(descriptor.params[i].id) == id) return int(i);
    return -1;
}

} // namespace zra
