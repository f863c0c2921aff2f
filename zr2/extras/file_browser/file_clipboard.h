#pragma once

#include "qk/string/immutable_string.h"

#include <span>
#include <string>
#include <vector>

namespace zr {

// The files copied or cut last in any file browser of the process. Paste
// reads only this, never the system clipboard, which gets the same paths
// as text.
struct FileClipboard {
    std::vector<qk::ImmutableString> paths; // each without a trailing "/"
    bool cut = false;                       // the next paste moves and empties it

    static FileClipboard& instance();
};

// The system clipboard's text for a list of paths: one a line, each line
// ending with "\n", the last one too. When a path holds a line break the
// list is a text/uri-list instead: "file://" URIs with such bytes escaped,
// each line ending with "\r\n".
std::string filePathLines(std::span<const qk::ImmutableString> paths);

} // namespace zr
