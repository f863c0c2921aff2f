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
// ending with "\n", the last one too. When a path holds a line break or a
// byte that is no UTF-8 the list is its text/uri-list instead, where such
// bytes are escaped: the text stays readable and valid UTF-8.
std::string filePathLines(std::span<const qk::ImmutableString> paths);
// The text/uri-list of the paths: "file://" URIs, each line ending "\r\n".
std::string fileUriList(std::span<const qk::ImmutableString> paths);

} // namespace zr
