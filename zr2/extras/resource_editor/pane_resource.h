#pragma once

#include "qk/string/immutable_string.h"

#include <string>
#include <string_view>

namespace zr {

class ZRWidget;

// The resource text of a list pane: its window title, then a vertical box
// of the panes' usual size holding `content` (lines indented by one tab).
qk::ImmutableString paneResource(std::string_view title, std::string_view content);
// The toolbar row of the tree panes: expand-all and collapse-all buttons, a
// spacer, then `trailing` (lines indented by two tabs).
std::string treeToolbar(std::string_view expandId, std::string_view collapseId, std::string_view trailing);
// The panes ask their dock for a width and leave the rest to it.
void setPanePreferredWidth(ZRWidget& pane);

} // namespace zr
