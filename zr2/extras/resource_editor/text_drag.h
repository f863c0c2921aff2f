#pragma once

#include "qk/string/immutable_string.h"

namespace zr {

class ZRWidget;

// Starts an in-app drag of resource text from a pane, shown by a small
// label just below and right of the pointer.
void startTextDrag(ZRWidget& from, const qk::ImmutableString& text);

} // namespace zr
