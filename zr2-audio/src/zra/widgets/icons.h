#pragma once

#include <string_view>

namespace zra {

namespace icons {

struct File {
    const char* path;
    std::string_view svg;
};

inline constexpr int kCount = 25;
// The shared white icons (tinted by the CSS property icon-color), registered
// under "/resources/zra/icons/".
extern const File kFiles[kCount];
// The fallback sheet that gives the icon classes their pictures.
extern const std::string_view kSheet;

} // namespace icons

// Registers every icon file the file system does not have yet and, when a UI
// context without an active fallback sheet is current, installs the icon
// sheet as its fallback. Every icon-showing constructor calls it; once done
// it changes nothing.
void ensureIcons();

} // namespace zra
