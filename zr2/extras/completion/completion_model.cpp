/*
 * Keeps items and folded as parallel arrays, the lower-cased filter text of items[i] at folded[i],
 * while results holds indices into both. Refiltering stores the query as typed and lower-cased,
 * then scoreInto rebuilds results in passes: filter, size the scratch, score, sort. matchPositions
 * scores one row again and relies on the scratch of the last such pass.
 */
#include "completion/completion_model.h"

#include <algorithm>
#include <cstring>

namespace zr {

void CompletionModel::clear() {
    items.clear();
    folded.clear();
    results.clear();
    query.clear();
    queryLower.clear();
}

// Ranks at once against the query already stored, so new items come out filtered by what was typed
// before.
void CompletionModel::setItems(std::vector<CompletionItem>&& newItems) {
    items = std::move(newItems);
    folded.clear();
    foldFrom(0);
    scoreInto();
}

// Earlier items keep their indices, so results stays valid but lacks the new items until scoreInto
// runs.
void CompletionModel::addItems(const std::vector<CompletionItem>& more) {
    const size_t first = items.size();
    items.insert(items.end(), more.begin(), more.end());
    foldFrom(first);
}

void CompletionModel::foldFrom(size_t first) {
    folded.resize(items.size());
    for (size_t i = first; i < items.size(); ++i)
        foldAsciiLower(items[i].textToFilter().view(), folded[i]);
}

void CompletionModel::refilter(std::string_view text) {
    query.clear();
    query.append(text);
    queryLower.clear();
    queryLower.append(text);
    for (char& c : queryLower)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    scoreInto();
}

void CompletionModel::scoreInto() {
    results.clear();
    const bool filtering = !query.empty();
    // The subsequence test first: the scratch is sized for what passes it.
    size_t longest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (filtering) {
            if (!fuzzySubsequenceMatch(queryLower.view(), folded[i].view())) continue;
            longest = std::max(longest, std::min(folded[i].size(), kScoredBytes));
        }
        results.push_back({int32_t(i), 0, 0});
    }
    if (filtering && !results.empty())
        scratch.ensureCapacity(unsigned(std::min(query.size(), kScoredBytes)), unsigned(longest));
    for (Entry& e : results) {
        const CompletionItem& item = items[size_t(e.itemIndex)];
        const int32_t s = filtering ? scoreOf(size_t(e.itemIndex), nullptr) : 0;
        // Boost 2 with score 50 gives 2097202. The steps stay apart only while a fuzzy score is
        // below 1048576.
        e.score = int32_t(uint32_t(s) + uint32_t(item.boost) * 1048576u);
        e.recency = mru != nullptr ? mru->score(item.recencyId()) : 0;
    }
    std::sort(results.begin(), results.end(), [this](const Entry& a, const Entry& b) { return comesBefore(a, b); });
}

int32_t CompletionModel::scoreOf(size_t i, std::vector<uint16_t>* positions) {
    const size_t n = std::min(folded[i].size(), kScoredBytes);
    const std::string_view text = items[i].textToFilter().view().substr(0, n);
    const std::string_view lower = folded[i].view().substr(0, n);
    // A query longer than the head, or a match that needs more of the
    // text, scores 0 here; the subsequence test has already passed.
    const int s = fuzzyScoreUtf8(query.view(), queryLower.view(), text, lower, scratch, positions);
    return s > 0 ? s : 1;
}

bool CompletionModel::comesBefore(const Entry& a, const Entry& b) const {
    if (a.score != b.score) return a.score > b.score;
    if (a.recency != b.recency) return a.recency > b.recency;
    const std::string_view ka = items[size_t(a.itemIndex)].textToSort().view();
    const std::string_view kb = items[size_t(b.itemIndex)].textToSort().view();
    const size_t common = std::min(ka.size(), kb.size());
    const int order = common > 0 ? std::memcmp(ka.data(), kb.data(), common) : 0;
    if (order != 0) return order < 0;
    // A key that is the beginning of another comes first: "pad" before "padding".
    if (ka.size() != kb.size()) return ka.size() < kb.size();
    // std::sort is not stable, so the index is what keeps equal items in order of arrival.
    return a.itemIndex < b.itemIndex;
}

void CompletionModel::matchPositions(int row, std::vector<uint16_t>& out) {
    out.clear();
    if (row < 0 || size_t(row) >= results.size() || query.empty()) return;
    // The row passed the last filter, so its capped length was counted when the scratch was sized.
    scoreOf(size_t(results[size_t(row)].itemIndex), &out);
}

} // namespace zr
