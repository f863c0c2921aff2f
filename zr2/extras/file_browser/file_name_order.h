#pragma once

#include <string>
#include <string_view>

namespace zr {

// Orders file names as people read them: folded (case and normal form
// aside, accents of Latin letters weighed only after the letters, so "Écho"
// stands among the e's), with digit runs compared as numbers ("file2"
// before "file10", "a1" before "a01"). Names equal that way are ordered by
// their bytes, so only the same name gives 0. -1, 0 or 1.
int compareFileNamesNatural(std::string_view a, std::string_view b);

// The order above short of its bytes, as a key compared byte by byte: made
// once a name, it spares a sort the folding at every comparison.
std::string fileNameOrderKey(std::string_view name);

// The name's extension with its dot ("a.txt" gives ".txt"); empty when the
// only dot is the first character or there is none.
std::string_view fileNameExtension(std::string_view name);

} // namespace zr
