#pragma once

#include <string_view>

namespace zr {

// A byte no name this system makes or keeps may hold: a zero byte, DEL, or
// a control byte other than the tab, line feed and carriage return, which
// another program may have put in a file's name.
bool isRefusedNameByte(unsigned char c);

// Whether `name` names one entry of a folder as it stands (an item of a
// trash's files/, a part of a key): not empty, no '/', not "." or "..", and
// no refused byte.
bool isPlainEntryName(std::string_view name);

} // namespace zr
