#include "zr/styling/css/css_node_links.h"

#include <algorithm>

namespace zr::css {

namespace {

constexpr uint16_t kAllValid = 0xFFFF;

bool indexKnown(const CSSNode& parent, const CSSNode& node) {
    return node.childIndex < parent.childIndexValidBelow;
}

} // namespace

// Invariant: children at positions below childIndexValidBelow hold their
// position; every later child holds a value not below it.
void linkChildNode(CSSNode& parent, CSSNode& child, CSSNode* prev, CSSNode* next) {
    child.parent = &parent;
    child.prevSibling = prev;
    child.nextSibling = next;
    (prev ? prev->nextSibling : parent.firstChild) = &child;
    (next ? next->prevSibling : parent.lastChild) = &child;
    ++parent.childCount;
    if (prev != nullptr && !indexKnown(parent, *prev)) {
        // Somewhere in the stale tail: the known prefix is unchanged.
        child.childIndex = parent.childIndexValidBelow;
        return;
    }
    const uint16_t position = prev ? uint16_t(prev->childIndex + 1) : 0;
    child.childIndex = position;
    if (next == nullptr)
        parent.childIndexValidBelow = std::max(parent.childIndexValidBelow, uint16_t(position + 1));
    else
        parent.childIndexValidBelow = std::min(parent.childIndexValidBelow, position);
}

void unlinkChildNode(CSSNode& parent, CSSNode& child) {
    if (child.parent != &parent) return;
    (child.prevSibling ? child.prevSibling->nextSibling : parent.firstChild) = child.nextSibling;
    (child.nextSibling ? child.nextSibling->prevSibling : parent.lastChild) = child.prevSibling;
    if (child.nextSibling != nullptr && indexKnown(parent, child))
        parent.childIndexValidBelow = child.childIndex;
    --parent.childCount;
    child.parent = child.prevSibling = child.nextSibling = nullptr;
    child.childIndex = 0;
}

void renumberChildNodes(const CSSNode& parent) {
    // The last child still holding its position, then everything after it.
    const CSSNode* anchor = parent.lastChild;
    while (anchor != nullptr && !indexKnown(parent, *anchor))
        anchor = anchor->prevSibling;
    const CSSNode* n = anchor ? anchor->nextSibling : parent.firstChild;
    uint16_t index = anchor ? uint16_t(anchor->childIndex + 1) : 0;
    for (; n != nullptr; n = n->nextSibling)
        n->childIndex = index++;
    parent.childIndexValidBelow = kAllValid;
}

} // namespace zr::css
