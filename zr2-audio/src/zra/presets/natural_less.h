#pragma once

#include <string>
#include <string_view>

namespace zra {

// Display order of names: "pad 2" before "Pad 10". Letters A-Z match their
// lower-case forms; of equal numbers the longer zero padding goes first
// ("007" < "07" < "7"); UTF-8 lead bytes sort ahead of plain ASCII.
bool naturalLess(std::string_view a, std::string_view b);

// A string whose byte order is naturalLess's order of the names it is made
// from (equal for names naturalLess holds equal): made once a name, it
// spares a sort the walk through both names at every comparison.
std::string naturalKey(std::string_view name);

} // namespace zra
