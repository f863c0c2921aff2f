#pragma once

#include <string_view>

namespace zra {

// Whether `other` is an entry of the folder that holds `path` whose name a
// person would read as the same: equal once both are folded (case and
// normal form aside, qk::unicode::foldForCompare). The bytes on disk may
// differ, as an NFD name from a Mac's disk differs from the NFC one typed.
bool isSameNamedEntry(std::string_view path, std::string_view other);

} // namespace zra
