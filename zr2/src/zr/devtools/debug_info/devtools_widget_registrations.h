#pragma once

namespace zr {

// Makes the developer tools' widget classes creatable by name (the log
// widget, and the list views its pages use). Safe to call more than once.
void registerDevtoolsWidgets();

} // namespace zr
