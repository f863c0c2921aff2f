#pragma once

#include <string>
#include <string_view>

namespace zr {

// Moves a file out of the way of the next save, replacing nothing: to path
// + suffix, or when that name is taken (by anything, a link that points
// nowhere included) to path + suffix + "2", "3", ... up to 999. The name it
// took goes to `aside`. False when the file could not be moved.
bool setFileAside(std::string_view path, std::string_view suffix, std::string* aside = nullptr);

} // namespace zr
