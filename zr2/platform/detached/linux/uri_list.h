#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace detached {

// The local file path of one URI: only file URIs of this machine count
// ("file:///p", "file://localhost/p"); percent escapes are decoded, and a
// path that would hold a zero byte is none. False for no path.
bool pathOfFileUri(std::string_view uri, std::string& path);

// The local file paths of a text/uri-list, each as pathOfFileUri gives it:
// one URI a line, lines ending in CR LF (a bare LF is accepted), '#' lines
// skipped. The text is a list read whole: its last line names a file with
// or without a line end (a list that came in part is refused before this).
std::vector<std::string> parseUriList(std::string_view text);

} // namespace detached
