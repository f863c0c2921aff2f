#pragma once

namespace zr {

// Lets resources create tree views by name; safe to call more than once.
void registerTreeWidgets();

} // namespace zr
