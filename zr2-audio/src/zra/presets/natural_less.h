#pragma once

#include <string_view>

namespace zra {

// The order in which bank and preset names are shown: ASCII letters compared
// without case, runs of digits by value (a run with more leading zeros first
// when the values are equal), every byte from 0x80 up before ASCII.
bool naturalLess(std::string_view a, std::string_view b);

} // namespace zra
