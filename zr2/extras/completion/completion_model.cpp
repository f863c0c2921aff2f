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

void CompletionModel::setItems(std::vector<CompletionItem>&& newItems) {
    items = std::move(newItems);
    folded.clear();
    foldFrom(0);
    scoreInto();
}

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
    if (filtering) {
        size_t longest = 0;
        for (const qk::ImmutableString& f : folded)
            longest = std::max(longest, f.size());
        scratch.ensureCapacity(unsigned(query.size()), unsigned(longest));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const CompletionItem& item = items[i];
        int32_t s = 0;
        if (filtering) {
            if (!fuzzySubsequenceMatch(queryLower.view(), folded[i].view())) continue;
            s = fuzzyScoreUtf8(query.view(), queryLower.view(), item.textToFilter().view(), folded[i].view(), scratch,
                               nullptr);
            if (s < 1) continue;
        }
        const int32_t score = int32_t(uint32_t(s) + uint32_t(item.boost) * 1048576u);
        const uint64_t recency = mru != nullptr ? mru->score(item.recencyId()) : 0;
        results.push_back({int32_t(i), score, recency});
    }
    std::sort(results.begin(), results.end(), [this](const Entry& a, const Entry& b) { return comesBefore(a, b); });
}

bool CompletionModel::comesBefore(const Entry& a, const Entry& b) const {
    if (a.score != b.score) return a.score > b.score;
    if (a.recency != b.recency) return a.recency > b.recency;
    const std::string_view ka = items[size_t(a.itemIndex)].textToSort().view();
    const std::string_view kb = items[size_t(b.itemIndex)].textToSort().view();
    const size_t common = std::min(ka.size(), kb.size());
    const int order = common > 0 ? std::memcmp(ka.data(), kb.data(), common) : 0;
    if (order != 0) return order < 0;
    if (ka.size() != kb.size()) return ka.size() < kb.size();
    return a.itemIndex < b.itemIndex;
}

void CompletionModel::matchPositions(int row, std::vector<uint16_t>& out) {
    out.clear();
    if (row < 0 || size_t(row) >= results.size() || query.empty()) return;
    const size_t i = size_t(results[size_t(row)].itemIndex);
    fuzzyScoreUtf8(query.view(), queryLower.view(), items[i].textToFilter().view(), folded[i].view(), scratch, &out);
}

} // namespace zr
