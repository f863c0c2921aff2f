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
//
// Scoring fills a matrix of query bytes by text bytes, so only items that
// hold the query as a subsequence are scored, and only their first
// kScoredBytes: a pasted line of megabytes before the caret, or an item as
// long, costs no more than a text of that length. An item that matches only
// past that head is kept with the lowest score of its boost level.
class CompletionModel {
public:
    static constexpr size_t kScoredBytes = 256;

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
    // The fuzzy score of item i against the query, at least 1; the scratch
    // must hold the capped lengths.
    int32_t scoreOf(size_t i, std::vector<uint16_t>* positions);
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
