#pragma once

#include <string>
#include <string_view>

namespace zr::gui_driver {

// Puts head and then data into path so that a reader sees the old file or
// the whole new one: the bytes go to a fresh 0600 file beside path (a new
// name each time, never opened through a link) that is then renamed onto
// path. Whatever was at path, a link or a file of another user included, is
// replaced, not written through. False with the failed step and the
// system's reason in error. Any thread.
bool replaceFile(const std::string& path, std::string_view head, std::string_view data, std::string& error);
// replaceFile in its two steps, for a caller that acts on the new file
// before anyone can see it: the fresh file beside path, whose name goes to
// aside, and then its rename onto path (it is removed when that fails).
bool writeBeside(const std::string& path, std::string_view head, std::string_view data, std::string& aside,
                 std::string& error);
bool putInPlace(const std::string& aside, const std::string& path, std::string& error);

// Makes a new folder that only this user may enter, named prefix and six
// random characters; its path goes to folder. False with the reason in
// error.
bool makePrivateFolder(const std::string& prefix, std::string& folder, std::string& error);

// The folder part of path ("." when it has none).
std::string folderOf(const std::string& path);

} // namespace zr::gui_driver
