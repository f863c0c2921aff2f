#pragma once

#include "zr/input/input_types.h"

namespace zr::test {

// A key and the modifiers held with it, for tables of keys.
struct KeyPress {
    Key key;
    ModifierKeys mods = modifier::kNone;
};

} // namespace zr::test
