/*
 * Fills in a file dialog request, sends it off with its owner and passes the answer to the stored
 * callback. Each open keeps one form of callback and goes through openWith to the system facade;
 * when the dialog closes, the context calls invokeCallback on its own copy of the request.
 */
#include "zr/runtime/context_services.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace zr {

void FileDialog::setDefaultPath(const qk::ImmutableString& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(std::string(path.view())), error);
    if (error) full = std::string(path.view());
    std::filesystem::path folder = full;
    params.fileName = {};
    // A path that is not an existing directory counts as a file: /data/a.txt gives folder /data
    // and name a.txt, and a missing folder /data/new gives the name new. If the path ends in a
    // separator there is no name, and all of it stays the folder.
    if (!std::filesystem::is_directory(full, error)) {
        const std::string name = full.filename().string();
        if (!name.empty()) {
            params.fileName = qk::ImmutableString(name);
            folder = full.parent_path();
        }
    }
    std::string text = folder.make_preferred().string();
    while (text.size() > 1 && text.back() == std::filesystem::path::preferred_separator) text.pop_back();
    params.folder = qk::ImmutableString(text);
}

void FileDialog::addFilter(const qk::ImmutableString& name, std::span<const qk::ImmutableString> patterns) {
    std::string joined;
    for (const qk::ImmutableString& p : patterns) {
        if (!joined.empty()) joined += ';';
        joined += p.view();
    }
    params.filters.push_back({name, qk::ImmutableString(joined)});
}

bool FileDialog::openWith(ZRWidget* newOwner) {
    owner = newOwner;
    hasOwner = true;
    return ZRSystem::openFileDialog(*this);
}

bool FileDialog::open(ZRWidget* newOwner, qk::Function<void(const FileDialogResult&)> callback) {
    if (newOwner == nullptr) return false;
    // The other two forms are emptied, so a request that is opened again does not also answer an
    // earlier callback. A null owner returns before this and leaves the old ones in place.
    onResult = std::move(callback), onPath = {}, onPaths = {};
    return openWith(newOwner);
}

bool FileDialog::open(ZRWidget* newOwner, qk::Function<void(const qk::ImmutableString&)> callback) {
    if (newOwner == nullptr) return false;
    onResult = {}, onPath = std::move(callback), onPaths = {};
    return openWith(newOwner);
}

bool FileDialog::open(ZRWidget* newOwner, qk::Function<void(std::span<const qk::ImmutableString>)> callback) {
    if (newOwner == nullptr) return false;
    onResult = {}, onPath = {}, onPaths = std::move(callback);
    return openWith(newOwner);
}

void FileDialog::invokeCallback(bool accepted, std::span<const qk::ImmutableString> paths, bool shown) const {
    // hasOwner tells an owner that has since gone from a request that never had one; only the
    // first is silenced.
    if (hasOwner && owner.get() == nullptr) return;
    if (onResult) {
        FileDialogResult result;
        result.kind = params.kind;
        result.accepted = accepted;
        result.shown = shown;
        result.paths.assign(paths.begin(), paths.end());
        onResult(result);
    }
    if (!accepted || paths.empty()) return;
    if (onPath) onPath(paths.front());
    if (onPaths) onPaths(paths);
}

} // namespace zr
