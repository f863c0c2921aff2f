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
// skipped. Text after the last line end is no line: a list cut short must
// not name a file it never named.
std::vector<std::string> parseUriList(std::string_view text);

} // namespace detached
