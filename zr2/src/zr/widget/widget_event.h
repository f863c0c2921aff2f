#pragma once

#include <cstdint>

namespace zr {

// An event delivered to a widget. Only the kind is carried so far; the input
// code adds the details of each kind.
struct WidgetEvent {
    uint32_t type = 0;
};

} // namespace zr
