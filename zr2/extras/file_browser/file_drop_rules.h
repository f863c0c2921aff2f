#pragma once

#include "qk/string/immutable_string.h"

#include <span>
#include <string_view>

namespace zr {

// Whether dropping `paths` on the folder `target` would do anything: at
// least one entry changes place (a copy always does, a move only from
// another folder), and none of them is the target or a folder above it
// (links resolved).
// Such a drop is refused as a whole.
bool dropWouldTransfer(std::string_view target, std::span<const qk::ImmutableString> paths, bool move);

} // namespace zr
