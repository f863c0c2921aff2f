#pragma once

#include "qk/string/immutable_string.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Whether dropping `paths` on the folder `target` would do anything: at
// least one entry changes place (a copy always does, a move only from
// another folder), and none of them is the target or a folder above it
// (links resolved).
// Such a drop is refused as a whole.
bool dropWouldTransfer(std::string_view target, std::span<const qk::ImmutableString> paths, bool move);

// Why an entry dropped from another program is not taken, empty when it
// is: only files and folders (or links to them) hold something to copy. A
// pipe or a device would be read without end, and a link to nothing holds
// nothing.
std::string droppedEntryRefusal(std::string_view path);

// An entry of a drop that is not taken, and why.
struct RefusedEntry {
    std::string path;
    std::string refusal;
};

// The entries of a drop from another program that are taken, and those
// refused with their reasons, in the drop's order.
struct DroppedEntries {
    std::vector<qk::ImmutableString> taken;
    std::vector<RefusedEntry> refused;
};
DroppedEntries sortDroppedEntries(std::span<const qk::ImmutableString> paths);

// What the user is told of the refused entries (one by its name and why,
// several by their count), empty when none was refused.
std::string describeRefusedDrop(const DroppedEntries& entries);

} // namespace zr
