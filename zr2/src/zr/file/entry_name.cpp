/*
 * Decides which bytes and names are acceptable for a single folder entry.
 */
#include "zr/file/entry_name.h"

#include <algorithm>

namespace zr {

bool isRefusedNameByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
}

bool isPlainEntryName(std::string_view name) {
    // Bytes from 0x80 up pass, so UTF-8 names are accepted.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return isRefusedNameByte(static_cast<unsigned char>(c)); });
}

} // namespace zr
