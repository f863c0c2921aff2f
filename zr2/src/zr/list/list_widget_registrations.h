#pragma once

namespace zr {

// Makes the list view creatable by class name from resources; safe to call
// more than once.
void registerListWidgets();

} // namespace zr
