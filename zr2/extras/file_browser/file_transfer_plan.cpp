/*
 * Works out where a pasted or dropped entry goes, without touching the disk itself. planTransfer
 * checks the source, then childPathIn builds the destination and uniqueChildPathIn tries copy
 * names when it is taken. What exists is learnt only through the callbacks, and an empty path
 * means refusal throughout.
 */
#include "file_browser/file_transfer_plan.h"

#include "file_browser/file_name_order.h"

#include <string>

namespace zr {

namespace {

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; a plain C string would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

FilePath bareOf(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

} // namespace

FilePath childPathIn(const FilePath& folder, std::string_view name) {
    if (!isPlainName(name)) return {};
    const FilePath base = bareOf(folder);
    FilePath out(base);
    out.append(name);
    out.removeTrailingSlash();
    // A second check on the joined path itself, after the name has passed.
    return base.containsChild(out) ? out : FilePath();
}

std::string copyNameOf(std::string_view name, int number) {
    if (number <= 0) return std::string(name);
    const std::string_view ext = fileNameExtension(name);
    // Only the last extension is set aside: "a.tar.gz" with 2 gives "a.tar copy 2.gz", and ".env"
    // with 1 gives ".env copy".
    const std::string_view stem = name.substr(0, name.size() - ext.size());
    std::string text(stem);
    text += " copy";
    if (number > 1) text += " " + std::to_string(number);
    text += ext;
    return text;
}

FilePath uniqueChildPathIn(const FilePath& folder, std::string_view name,
                           const std::function<bool(const FilePath&)>& taken) {
    FilePath candidate = childPathIn(folder, name);
    if (candidate.empty() || !taken(candidate)) return candidate;
    for (int n = 1; n <= kLastCopyNumber; ++n) {
        candidate = childPathIn(folder, copyNameOf(name, n));
        if (!candidate.empty() && !taken(candidate)) return candidate;
    }
    return {};
}

bool planTransfer(const FilePath& target, std::string_view pathText, bool move, bool overwrite,
                  const std::function<FileInfo(const FilePath&)>& lookup, TransferPlan& out, bool nameWhenMade) {
    if (pathText.empty() || pathText.find('\0') != std::string_view::npos) return false;
    const FilePath targetPath = bareOf(target);
    out.source = bareOf(FilePath(pathText));
    if (out.source.empty() || !out.source.isAbsolute() || out.source.isRoot()) return false;
    out.info = lookup(out.source);
    if (!out.info.exists()) return false;
    if (move && bareOf(FilePath(out.source.getParent())).view() == targetPath.view()) return false;
    // Copying or moving /a into /a/b would make the folder part of its own content.
    if (out.info.type == FileInfo::Directory && out.source.containsPath(targetPath)) return false;
    const std::string_view fileName = out.source.getFileNameView();
    out.destination = childPathIn(targetPath, fileName);
    if (out.destination.empty()) return false;
    if (nameWhenMade) return true;
    auto taken = [&lookup](const FilePath& p) { return lookup(p).exists(); };
    // Only a move with overwrite keeps a taken name; a copy gets a free one even when overwrite is
    // set.
    if (taken(out.destination) && !(move && overwrite))
        out.destination = uniqueChildPathIn(targetPath, fileName, taken);
    return !out.destination.empty();
}

} // namespace zr
