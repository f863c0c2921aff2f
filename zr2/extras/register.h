#pragma once

namespace zr {

// Makes the optional extras widgets creatable by name from resources. Safe to
// call again: a registry that already holds them is left alone.
void registerExtrasWidgets();

} // namespace zr
