#pragma once

#include <string>

namespace zr {

class ZRDockContainer;
class ZRWidget;

// The shape of a dock tree as text, for tests and diagnostics: a sub-layout
// is its axis letter, its gravity when it is not "all", then its children
// in brackets; a tab group is its pages in braces; the content root is
// "root"; any other pane is its text.
// For example "x[x13[a] root]".
std::string dockTreeText(const ZRWidget* node, const ZRDockContainer& container);
std::string dockTreeText(ZRDockContainer& container);

} // namespace zr
