#pragma once

#include "zr/widget/inflate_info.h"

#include <string_view>

namespace zr {

class PropertyBase;
class PropertyContext;
class PropertyList;
class ZRNode;
class ZRWidget;

// Builds widgets from resource text through their reflected properties
// alone: each child node of a widget node is written through the class's
// property of that keyword, configures the named sub-widget of that name, or
// else is tried as a child widget. What editors show and write is then
// exactly what is read.

// Reads the text and creates its top-level widgets inside widget. False when
// the file cannot be read or there is no widget to fill.
bool autowidgetLoadFile(ZRWidget* widget, std::string_view path);
bool autowidgetLoadStringData(ZRWidget* widget, std::string_view text);
// Creates the widgets of node's children inside widget and answers the first
// one. The callback hears only of widget itself.
ZRWidget* autowidgetLoadNodeTree(ZRWidget* widget, ZRNode* node, const InflateInfo::Callback* callback = nullptr);

// The widget of one node, added to info.target; null for a node that names
// no registered class.
ZRWidget* awCreateWidget(ZRNode* node, const InflateInfo& info);
// Writes the children of node through the properties of list they name.
void awReadProperties(const PropertyList& list, const PropertyContext& context, ZRNode* node,
                      const InflateInfo& info);
// Writes the item nodes of node into the array, growing it where it lets.
void awReadArrayProperties(const PropertyBase& property, const PropertyContext& context, ZRNode* node,
                           const InflateInfo& info);
// Writes node's value (or for a composite its children) into the property.
void awReadProperty(const PropertyBase& property, const PropertyContext& context, ZRNode* node,
                    const InflateInfo& info);

} // namespace zr
