#pragma once

#include <string_view>

namespace zr {

// Orders file names as people read them: digit runs compare as numbers
// ("file2" before "file10"), ASCII letters ignore case, every other byte
// compares as unsigned. Names equal that way are ordered by their bytes, so
// only the same name gives 0. -1, 0 or 1.
int compareFileNamesNatural(std::string_view a, std::string_view b);

// The name's extension with its dot ("a.txt" gives ".txt"); empty when the
// only dot is the first character or there is none.
std::string_view fileNameExtension(std::string_view name);

} // namespace zr
