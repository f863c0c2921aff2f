#pragma once

#include <string>
#include <string_view>

namespace zra {

// Turns what the user typed into a usable file or folder name. Path
// separators, wildcards, quotes and line breaks are blanked, outer blanks
// trimmed, then leading dots dropped: the result is never hidden, never
// "." or "..", and may come out empty.
std::string fileSafeName(std::string_view name);

} // namespace zra
