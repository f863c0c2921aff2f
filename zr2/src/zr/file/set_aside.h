#pragma once

#include <string>
#include <string_view>

namespace zr {

// Moves a file out of the way of the next save, replacing nothing: to path
// + suffix, or when that name is taken (by anything, a link that points
// nowhere included) to path + suffix + "2", "3", ..., the first number
// free, however many are taken. A file of the same bytes as one set aside
// before under those names is not kept twice: it goes, and the earlier
// copy stands for it (the same unreadable file met at every start leaves
// one copy); one larger than kMaxWholeFileBytes is kept each time. The name that holds the bytes goes to `aside`, and `before`
// says whether that is an earlier copy. False when the file could not be
// moved.
bool setFileAside(std::string_view path, std::string_view suffix, std::string* aside = nullptr,
                  bool* before = nullptr);

} // namespace zr
