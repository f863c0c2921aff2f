#pragma once

namespace zr {

// Makes the number and colour editors creatable by class name; safe to call
// more than once.
void registerValueWidgets();

} // namespace zr
