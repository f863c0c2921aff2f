// Candidates and queries reach the completion model from outside: labels
// come from providers over the user's files, the query is the word before
// the caret, pasted lines included. The input is a list of candidates (one
// per line, up to the first zero byte: label, then tab-separated filter
// text, sort text and boost) and a script of queries, added candidates,
// uses and row lookups. After every ranking the results are checked against
// plain rules: exactly the items holding the query as a subsequence, in the
// model's order, with match positions that spell the query. The scorer is
// also checked on its own over the head of each input.
#include "completion/completion_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, std::string_view query) {
    std::fprintf(stderr, "%s (query of %zu bytes: %.*s)\n", what, query.size(), int(std::min<size_t>(query.size(), 80)),
                 query.data());
    __builtin_trap();
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

std::string_view field(std::string_view& line) {
    const size_t tab = std::min(line.find('\t'), line.size());
    const std::string_view out = line.substr(0, tab);
    line.remove_prefix(std::min(tab + 1, line.size()));
    return out;
}

std::vector<zr::CompletionItem> itemsOf(std::string_view text) {
    std::vector<zr::CompletionItem> items;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        zr::CompletionItem item;
        item.label = qk::ImmutableString(field(line));
        item.filterText = qk::ImmutableString(field(line));
        item.sortText = qk::ImmutableString(field(line));
        const std::string_view boost = field(line);
        item.boost = boost.empty() ? 0 : uint8_t(boost[0]);
        items.push_back(std::move(item));
    }
    return items;
}

bool before(const zr::CompletionModel& model, const zr::CompletionModel::Entry& a,
            const zr::CompletionModel::Entry& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.recency != b.recency) return a.recency > b.recency;
    const std::string_view ka = model.getItems()[size_t(a.itemIndex)].textToSort().view();
    const std::string_view kb = model.getItems()[size_t(b.itemIndex)].textToSort().view();
    const int order = ka.compare(kb);
    if (order != 0) return order < 0;
    return a.itemIndex < b.itemIndex;
}

void checkRanking(zr::CompletionModel& model) {
    const std::string_view query = model.getQuery();
    const std::string queryLower = lowered(query);
    const auto& items = model.getItems();
    const auto& results = model.getResults();
    std::vector<bool> listed(items.size(), false);
    for (size_t r = 0; r < results.size(); ++r) {
        const auto& e = results[r];
        if (e.itemIndex < 0 || size_t(e.itemIndex) >= items.size() || listed[size_t(e.itemIndex)])
            fail("a result names no item or one item twice", query);
        listed[size_t(e.itemIndex)] = true;
        const zr::CompletionItem& item = items[size_t(e.itemIndex)];
        const int32_t floor = int32_t(item.boost) * 1048576 + (query.empty() ? 0 : 1);
        if (e.score < floor) fail("a result scores below its boost level", query);
        if (r > 0 && before(model, e, results[r - 1])) fail("the results are out of order", query);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const bool matches = zr::fuzzySubsequenceMatch(queryLower, lowered(items[i].textToFilter().view()));
        if (matches != listed[i]) fail(matches ? "a matching item is missing" : "an item that does not match is listed", query);
    }
}

void checkPositions(zr::CompletionModel& model, int row) {
    std::vector<uint16_t> at;
    model.matchPositions(row, at);
    const std::string_view query = model.getQuery();
    if (row < 0 || size_t(row) >= model.getResults().size() || query.empty()) {
        if (!at.empty()) fail("positions for no row or an empty query", query);
        return;
    }
    if (at.empty()) return; // the match lies past the scored head
    const std::string text = lowered(model.itemOfRow(row).textToFilter().view());
    const std::string queryLower = lowered(query);
    if (at.size() != query.size()) fail("the positions do not spell the query", query);
    for (size_t k = 0; k < at.size(); ++k) {
        if (at[k] >= zr::CompletionModel::kScoredBytes || at[k] >= text.size() || (k > 0 && at[k] <= at[k - 1]))
            fail("positions out of order or past the scored head", query);
        if (text[at[k]] != queryLower[k]) fail("a position holds another byte than the query's", query);
    }
}

// The scorer alone: a positive score exactly for a subsequence match, and
// positions that spell the pattern.
void checkScorer(std::string_view pattern, std::string_view text) {
    const std::string pl = lowered(pattern), tl = lowered(text);
    zr::FuzzyScratch scratch;
    std::vector<uint16_t> at;
    const int score = zr::fuzzyScoreUtf8(pattern, pl, text, tl, scratch, &at);
    const bool matches = !pattern.empty() && zr::fuzzySubsequenceMatch(pl, tl);
    if ((score > 0) != matches) fail("the score disagrees with the subsequence test", pattern);
    if (score <= 0) return;
    if (at.size() != pattern.size()) fail("the scorer's positions do not spell the pattern", pattern);
    for (size_t k = 0; k < at.size(); ++k)
        if ((k > 0 && at[k] <= at[k - 1]) || at[k] >= tl.size() || tl[at[k]] != pl[k])
            fail("a scorer position is wrong", pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view list = input.substr(0, split);
    std::string_view script = split < input.size() ? input.substr(split + 1) : std::string_view();

    // The head of the list against the head of the script, both kept short
    // enough for the scorer's full matrix.
    checkScorer(script.substr(0, std::min<size_t>(script.size(), 48)), list.substr(0, std::min<size_t>(list.size(), 768)));

    zr::FuzzyMruTable mru;
    zr::CompletionModel model;
    model.setRecencyTable(&mru);
    model.setItems(itemsOf(list));
    checkRanking(model);
    // One command byte, then for queries and added items the text up to
    // the next newline.
    while (!script.empty()) {
        const uint8_t op = uint8_t(script[0]);
        script.remove_prefix(1);
        const size_t end = std::min(script.find('\n'), script.size());
        const std::string_view text = script.substr(0, end);
        switch (op % 6) {
        case 0:
        case 1:
            script.remove_prefix(std::min(end + 1, script.size()));
            model.refilter(text);
            checkRanking(model);
            break;
        case 2:
            script.remove_prefix(std::min(end + 1, script.size()));
            model.addItems(itemsOf(text));
            model.scoreInto();
            checkRanking(model);
            break;
        case 3:
            if (!model.getResults().empty()) mru.noteUse(model.itemOfRow(int(op / 6) % int(model.getResults().size())).recencyId());
            model.scoreInto();
            checkRanking(model);
            break;
        case 4: checkPositions(model, int(op / 6) - 2); break;
        default:
            model.clear();
            checkRanking(model);
            break;
        }
    }
    return 0;
}
