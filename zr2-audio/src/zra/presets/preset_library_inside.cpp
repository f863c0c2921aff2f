#include "zra/presets/preset_library.h"

#include "zr/file/desktop_integration.h"
#include "zr/file/file_path.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/move_note.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"

#include <cerrno>
#include <cstring>

namespace zra {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// False, with the way's reason in `why` and its errno set.
bool refused(const zr::FolderInside& way, std::string* why) {
    if (why != nullptr) *why = way.why();
    errno = way.error();
    return false;
}

} // namespace

zr::FolderInside PresetLibrary::wayTo(const std::string& dir, bool makeMissing) const {
    return zr::FolderInside::reach(presetDir(), dir, makeMissing);
}

zr::ReplaceFileResult PresetLibrary::writeInside(
    const std::string& path, const std::function<zr::ReplaceFileResult(const std::string& at)>& write) const {
    // A save makes its bank's folder again when another program took it away.
    const zr::FolderInside way = wayTo(folderOf(path), true);
    if (!way) return way.asSaveResult();
    return write(way.pathOf(leafOf(path)));
}

zr::ReplaceFileResult PresetLibrary::saveInside(const std::string& path, std::string_view bytes,
                                                zr::SaveMode mode) const {
    return writeInside(path, [&](const std::string& at) { return saveUserFile(at, bytes, mode); });
}

bool PresetLibrary::moveFile(const std::string& from, const std::string& to, std::string* why) const {
    // The file leaves a folder as much as it enters one: a source reached
    // through another user's link would be the musician's own file.
    const zr::FolderInside source = wayTo(folderOf(from));
    if (!source) return refused(source, why);
    const zr::FolderInside target = wayTo(folderOf(to), true);
    if (!target) return refused(target, why);
    if (zr::VirtualFileSystem::instance().rename(source.pathOf(leafOf(from)), target.pathOf(leafOf(to)), false))
        return true;
    // A move that no records folder could keep a record of says which were
    // tried and why; other failures keep the callers' own words.
    if (why != nullptr && !zr::recordRefusal().empty()) *why = zr::recordRefusal();
    return false;
}

bool PresetLibrary::deleteInside(const std::string& path, std::string* why) const {
    const zr::FolderInside way = wayTo(folderOf(path));
    if (!way) return refused(way, why);
    errno = 0;
    if (deletePatchFile(way.pathOf(leafOf(path)))) return true;
    if (why != nullptr && errno != 0) *why = "could not delete " + leafOf(path) + ": " + std::strerror(errno);
    return false;
}

bool PresetLibrary::trashInside(const std::string& path, zr::TrashedItem& where, std::string* why) const {
    const zr::FolderInside way = wayTo(folderOf(path));
    if (!way) return refused(way, why);
    errno = 0;
    if (zr::movePathToTrash(zr::FilePath(path), &where, zr::FilePath(way.pathOf(leafOf(path))))) return true;
    if (why != nullptr)
        *why = "could not move " + leafOf(path) + " to the trash: " +
               (errno != 0 ? std::strerror(errno) : "there is none for it");
    return false;
}

bool PresetLibrary::isLinkBank(int bank) const {
    if (bank < 0 || bank >= int(index.banks.size()) || !index.banks[size_t(bank)].writable()) return false;
    const std::string& dir = index.banks[size_t(bank)].dir;
    const zr::FolderInside way = wayTo(folderOf(dir));
    return way && zr::VirtualFileSystem::instance().isLink(way.pathOf(leafOf(dir)));
}

bool PresetLibrary::removeLink(const std::string& path, std::string* why) const {
    const zr::FolderInside way = wayTo(folderOf(path));
    if (!way) return refused(way, why);
    auto& vfs = zr::VirtualFileSystem::instance();
    const std::string at = way.pathOf(leafOf(path));
    std::string failure;
    errno = 0;
    // One swapped for a folder since is not emptied.
    if (!vfs.isLink(at))
        failure = "it is no longer a link";
    else if (!vfs.deleteFile(at))
        failure = errno != 0 ? std::strerror(errno) : "the link could not be deleted";
    if (failure.empty()) return true;
    if (why != nullptr) *why = failure;
    return false;
}

bool PresetLibrary::removeTree(const std::string& dir, std::string* why) const {
    // Through folder handles below the bank too: a folder of the bank that
    // another program swaps for a link meanwhile goes as a link, and
    // nothing is deleted through it. A bank folder that is itself a link
    // goes as a link too.
    const zr::FolderInside way = wayTo(folderOf(dir));
    if (!way) return refused(way, why);
    zr::FileTreeFailure failure;
    return zr::deleteFileTree(zr::FilePath(way.pathOf(leafOf(dir))), failure, {.keepHiddenFolders = true});
}

} // namespace zra
