#pragma once

#include "zr/styling/css/css_node.h"

namespace zr::css {

// Links `child` into `parent`'s children between `prev` and `next` (either
// may be null at an end). Inserting before the end costs O(1): the later
// siblings are renumbered on the next childIndexOf that needs them.
void linkChildNode(CSSNode& parent, CSSNode& child, CSSNode* prev, CSSNode* next);
// Unlinks `child` from `parent`; a node of another parent is left alone.
void unlinkChildNode(CSSNode& parent, CSSNode& child);

// Renumbers the children of `parent` from the last one known to be right.
void renumberChildNodes(const CSSNode& parent);

// The node's 0-based position among its parent's children (0 without a
// parent).
inline uint16_t childIndexOf(const CSSNode& node) {
    const CSSNode* parent = node.parent;
    if (parent == nullptr) return 0;
    if (node.childIndex >= parent->childIndexValidBelow) renumberChildNodes(*parent);
    return node.childIndex;
}

} // namespace zr::css
