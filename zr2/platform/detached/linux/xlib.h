#pragma once

// Xlib for this layer. X.h defines None as a macro for the empty resource
// id, which would rewrite every None of this layer's own enums (keys,
// buttons, drop effects): the macro goes here, once, and X's empty id is
// written 0. Other X headers may come before or after this one.
#include <X11/Xlib.h>
#undef None
