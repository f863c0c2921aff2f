/*
 * Orders names by comparing their folded keys as plain strings, both made by naturalKey.
 */
#include "zra/presets/natural_less.h"

#include "qk/string/normal_form.h"

namespace zra {

bool naturalLess(std::string_view a, std::string_view b) {
    return naturalKey(a) < naturalKey(b);
}

std::string naturalKey(std::string_view name) {
    return qk::unicode::naturalFoldedKey(name);
}

} // namespace zra
