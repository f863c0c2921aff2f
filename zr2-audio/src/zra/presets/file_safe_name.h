#pragma once

#include <string>
#include <string_view>

namespace zra {

// A typed name made fit for a file or folder name: characters that file
// names cannot hold become spaces, spaces at both ends go, then leading dots
// (so the result is never hidden and never "." or ".."). May be empty.
std::string fileSafeName(std::string_view name);

} // namespace zra
