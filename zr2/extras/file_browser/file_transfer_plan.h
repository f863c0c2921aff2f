#pragma once

#include "zr/file/file_info.h"
#include "zr/file/file_path.h"

#include <functional>
#include <string>
#include <string_view>

namespace zr {

// `folder` joined with `name`, or empty unless that is a direct child of the
// folder: names with separators, NUL, "." and ".." are refused.
FilePath childPathIn(const FilePath& folder, std::string_view name);

// The names a copy of `name` may take in turn: the name itself (0), then
// "notes copy.txt" (1), "notes copy 2.txt", ... up to kLastCopyNumber.
constexpr int kLastCopyNumber = 99999;
std::string copyNameOf(std::string_view name, int number);

// A child of folder named after `name` that `taken` says is free, the
// first of its copy names; empty when none is.
FilePath uniqueChildPathIn(const FilePath& folder, std::string_view name,
                           const std::function<bool(const FilePath&)>& taken);

// Where one pasted or dropped path goes in the target folder. False for
// entries to skip: empty, relative or missing paths, a move onto the entry's
// own folder, and a folder into itself or below itself. The destination is
// always a direct child of the target: the first of the entry's copy names
// that `lookup` finds free, or, with `nameWhenMade`, the entry's own name,
// for a transfer that takes the free name when it makes the entry (the
// target is not looked at then).
struct TransferPlan {
    FilePath source;
    FilePath destination;
    FileInfo info;
};
bool planTransfer(const FilePath& target, std::string_view pathText, bool move, bool overwrite,
                  const std::function<FileInfo(const FilePath&)>& lookup, TransferPlan& out,
                  bool nameWhenMade = false);

} // namespace zr
