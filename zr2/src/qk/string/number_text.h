#pragma once

#include <string_view>

namespace qk {

// An optional '-', an optional '.', then a decimal digit: the start of a
// number in resource and dimension texts. Reads at most three characters.
inline bool is_start_of_number(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
    }
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

} // namespace qk
