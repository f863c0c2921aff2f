#pragma once

namespace zr {

// Makes the gradient editor panel and the gradient button creatable by
// class name; safe to call more than once.
void registerValuePanelWidgets();

} // namespace zr
