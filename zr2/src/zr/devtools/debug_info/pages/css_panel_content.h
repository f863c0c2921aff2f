#pragma once

#include "qk/string/immutable_string.h"

#include <string_view>

namespace zr {

class CSSBoxModelView;
class ZRListView;
class ZRResourceWidget;

// What the two CSS tabs share: a vertical box of the panel's width holding
// a search field, a box model view and a two-column list.
namespace css_panel {

// The search field with the given id, as a child of the panel's box.
std::string filterField(std::string_view id);
// The list with the given id and its extra attribute lines (each "\t\t"
// indented, ending in a line break).
std::string list(std::string_view id, std::string_view extra);
// The box model view, glued to the top or the bottom.
std::string boxModel(bool atTop);

// Loads the panel from the children's text, then finds the list by id and
// the box model view; both stay null when missing.
void load(ZRResourceWidget& panel, std::string_view children, std::string_view listId, ZRListView*& list,
          CSSBoxModelView*& boxModel);

} // namespace css_panel

} // namespace zr
