#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace detached {

// The local file paths of a text/uri-list: one URI a line, lines ending in
// CR LF (a bare LF is accepted), '#' lines skipped. Text after the last line
// end is no line: a list cut short must not name a file it never named. Only file URIs of this
// machine count ("file:///p", "file://localhost/p"); percent escapes are
// decoded and a path that would hold a zero byte is dropped.
std::vector<std::string> parseUriList(std::string_view text);

} // namespace detached
