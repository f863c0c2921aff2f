#pragma once

#include <string_view>

namespace zra {

// The keys the metadata file names presets and bank folders by. Any program
// that writes the preset folder can write that file (in a folder shared
// with another user, that user too), so each key is checked where it is
// read: one that could lead outside the preset folder, or to another place
// than it names, is refused, and what it carried is left out.
//
// A key is its path below the preset folder: names between single slashes,
// none of them empty, "." or "..", with no zero byte, no delete byte and no
// other byte below a space but the tab, the line feed and the carriage
// return: a file another program named may hold those, and the metadata
// text carries them (the last two escaped), so its preset keeps its
// metadata. The others (escape, backspace, bell ...) name no one's preset.

// A preset file's key ("Pads/Warm.orvanepreset").
bool isPresetKey(std::string_view key);
// A preset's key, or a folder's with its slash at the end ("Pads/Soft/"),
// as the moves record names them.
bool isPresetOrFolderKey(std::string_view key);
// A key the metadata text may hold a section under: a preset's, or one of
// the library's own sections ("/trash"), a slash and one plain name, which
// is no path and never becomes one.
bool isSectionKey(std::string_view key);

} // namespace zra
