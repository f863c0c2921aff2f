#include "zr/graphics/font/text_bidi.h"

#include "qk/string/utf8.h"

#include <algorithm>
#include <fribidi.h>

namespace zr::font {

namespace {

// Whether a code point can make a line anything but left to right: letters
// of right-to-left scripts, Arabic digits and the direction controls.
bool mayTurn(char32_t cp) {
    if (cp < 0x0590) return false;
    const FriBidiCharType type = fribidi_get_bidi_type(cp);
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT_OR_BN(type) ||
           FRIBIDI_IS_ISOLATE(type);
}

} // namespace

uint8_t resolveLevels(std::span<const char32_t> text, std::vector<uint8_t>& levels) {
    const auto n = FriBidiStrIndex(text.size());
    levels.assign(text.size(), 0);
    if (n == 0) return 0;
    static std::vector<FriBidiCharType> types;
    static std::vector<FriBidiBracketType> brackets;
    static std::vector<FriBidiLevel> resolved;
    types.resize(text.size());
    brackets.resize(text.size());
    resolved.resize(text.size());
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, resolved.data()) == 0)
        return 0;
    // Only the levels are wanted: reordering without buffers applies the
    // rule for white space at the line's end.
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, resolved.data(), nullptr,
                             nullptr) == 0)
        return 0;
    for (size_t i = 0; i < text.size(); ++i)
        levels[i] = uint8_t(std::max<FriBidiLevel>(resolved[i], 0));
    return FRIBIDI_IS_RTL(direction) ? 1 : 0;
}

bool resolveByteLevels(std::string_view text, std::vector<uint8_t>& levels, uint8_t& baseLevel) {
    levels.clear();
    baseLevel = 0;
    // Everything that can turn a line starts at U+0590, whose UTF-8 starts with 0xD6.
    if (std::none_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0xD6; })) return false;
    static std::vector<char32_t> chars;
    static std::vector<int> starts;
    chars.clear();
    starts.clear();
    bool turns = false;
    const int length = int(text.size());
    int pos = 0;
    while (pos < length) {
        starts.push_back(pos);
        const auto cp = char32_t(qk::utf8::decodeNext(text.data(), &pos, length));
        turns = turns || mayTurn(cp);
        chars.push_back(cp);
    }
    if (!turns) return false;
    static std::vector<uint8_t> perChar;
    baseLevel = resolveLevels(chars, perChar);
    levels.resize(text.size());
    starts.push_back(length);
    for (size_t i = 0; i < chars.size(); ++i)
        std::fill(levels.begin() + starts[i], levels.begin() + starts[i + 1], perChar[i]);
    return true;
}

void visualOrder(std::span<const uint8_t> levels, std::vector<int>& order) {
    order.resize(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        order[i] = int(i);
    if (levels.empty()) return;
    const uint8_t highest = *std::max_element(levels.begin(), levels.end());
    uint8_t lowestOdd = 0xFF;
    for (uint8_t l : levels)
        if ((l & 1) != 0) lowestOdd = std::min(lowestOdd, l);
    // From the highest level down to the lowest odd one, every stretch at
    // that level or above is reversed.
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
        size_t i = 0;
        while (i < order.size()) {
            if (levels[size_t(order[i])] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && levels[size_t(order[j])] >= level)
                ++j;
            std::reverse(order.begin() + long(i), order.begin() + long(j));
            i = j;
        }
    }
}

} // namespace zr::font
