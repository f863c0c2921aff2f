#pragma once

#include "completion/completion_item.h"

#include "qk/string/mutable_string.h"
#include "zr/model/zr_fuzzy_score.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// The candidates of one completion session, filtered against the typed
// query and ranked: boost, then fuzzy score, then recency, then sort key,
// then arrival.
class CompletionModel {
public:
    struct Entry {
        int32_t itemIndex = 0;
        int32_t score = 0;
        uint64_t recency = 0;
    };

    void clear();
    void setItems(std::vector<CompletionItem>&& newItems);
    // Appends without ranking again; the caller refilters.
    void addItems(const std::vector<CompletionItem>& more);
    void refilter(std::string_view text);
    void scoreInto();
    // Byte positions in the filter text of result row `row` that the query
    // matched; empty for an empty query or a row out of range.
    void matchPositions(int row, std::vector<uint16_t>& out);

    void setRecencyTable(const FuzzyMruTable* table) { mru = table; }

    const std::vector<CompletionItem>& getItems() const { return items; }
    const std::vector<Entry>& getResults() const { return results; }
    std::string_view getQuery() const { return query.view(); }
    const CompletionItem& itemOfRow(int row) const { return items[size_t(results[size_t(row)].itemIndex)]; }

private:
    void foldFrom(size_t first);
    bool comesBefore(const Entry& a, const Entry& b) const;

    std::vector<CompletionItem> items;
    std::vector<qk::ImmutableString> folded;
    std::vector<Entry> results;
    qk::MutableString query;
    qk::MutableString queryLower;
    FuzzyScratch scratch;
    const FuzzyMruTable* mru = nullptr;
};

} // namespace zr
