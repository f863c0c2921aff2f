#pragma once

#include <string>
#include <string_view>

namespace zra {

// Display order of names: "pad 2" before "Pad 10", compared folded (case,
// normal form and, first, the accents of Latin letters set aside), so that
// "Écho" stands among the e's and a name keeps its place however it was
// written. Of equal numbers the longer zero padding goes first ("007" <
// "07" < "7"). Names that fold alike are equal.
bool naturalLess(std::string_view a, std::string_view b);

// A string whose byte order is naturalLess's order of the names it is made
// from (equal for names naturalLess holds equal): made once a name, it
// spares a sort the folding at every comparison.
std::string naturalKey(std::string_view name);

} // namespace zra
