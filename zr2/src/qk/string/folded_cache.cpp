/*
 * Answers fold and key requests for non-ASCII texts from two tables, computing and storing a
 * result on the first request.
 */
#include "qk/string/folded_cache.h"

namespace qk::unicode {

namespace {

std::string keyOf(std::string_view text) {
    return naturalFoldedKey(text);
}

} // namespace

void FoldedCache::fold(std::string& text) {
    if (isAscii(text))
        foldInPlace(text);
    else
        text = kept(folded_, text, &foldForCompare);
}

std::string FoldedCache::naturalKey(std::string_view text) {
    if (isAscii(text)) return naturalFoldedKey(text);
    return kept(keys_, text, &keyOf);
}

const std::string& FoldedCache::kept(Table& table, std::string_view text,
                                     std::string (*make)(std::string_view)) {
    if (auto it = table.find(text); it != table.end()) return it->second;
    // Clearing invalidates every reference returned earlier; both callers copy the result at once,
    // so none is still in use here.
    if (table.size() >= limit_) table.clear();
    return table.emplace(std::string(text), make(text)).first->second;
}

} // namespace qk::unicode
