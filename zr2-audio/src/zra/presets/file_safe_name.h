#pragma once

#include <string>
#include <string_view>

namespace zra {

// Turns what the user typed into a usable file or folder name. Path
// separators, wildcards, quotes and line breaks are blanked, outer blanks
// trimmed and leading dots dropped with the blanks among them: the result
// is never hidden, never "." or "..", never starts with a blank, and may
// come out empty.
std::string fileSafeName(std::string_view name);

} // namespace zra
