#pragma once

#include "qk/string/normal_form.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qk::unicode {

// The folded forms and natural keys of texts beyond ASCII, kept for the next
// call with the same text: a library folds the same names at every scan
// and sort, and a text through utf8proc costs some fifty times one that is
// only a byte map. ASCII texts are folded at once and never kept. Forgets
// everything once it holds `limit` texts of a kind. One thread at a time.
class FoldedCache {
public:
    explicit FoldedCache(size_t limit = 65536) : limit_(limit) {}

    // foldForCompare, in place.
    void fold(std::string& text);
    // naturalFoldedKey with its default padding.
    std::string naturalKey(std::string_view text);

private:
    // Found by the text's view, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Table = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
    const std::string& kept(Table& table, std::string_view text, std::string (*make)(std::string_view));

    size_t limit_;
    Table folded_;
    Table keys_;
};

} // namespace qk::unicode
