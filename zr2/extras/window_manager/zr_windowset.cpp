/*
 * Holds an arrangement as a tree of records linked by handles, where kNone stands for no node and
 * becomes an invalid WindowSetNode. The set's id is the hash of its name and is mirrored in the
 * root record. Two handles remember the dock container and its main layout, and are dropped when
 * their nodes are deleted.
 */
#include "window_manager/zr_windowset.h"

#include "zr/resource/parser/zr_node.h"

#include <utility>

namespace zr {

using Kind = WindowSetNodeKind;

// The cast to const selects the copy assignment, as a plain assignment would call this operator
// again. The self test matters because the source's widget is cleared afterwards.
WindowSetNodeData& WindowSetNodeData::operator=(WindowSetNodeData&& other) noexcept {
    if (this == &other) return *this;
    *this = static_cast<const WindowSetNodeData&>(other);
    other.widget = nullptr;
    uiState = std::move(other.uiState);
    other.uiState = qk::ImmutableString();
    return *this;
}

std::string_view WindowSetNodeData::kindToStr(WindowSetNodeKind kind) {
    // None has no keyword entry, so it yields an empty text.
    if (kind >= Kind::None) return {};
    return EnumInfo<Kind>::getKeywordFromValue(kind);
}

namespace {

WindowSetNode orNone(WindowSet* set, uint16_t h) {
    return h == WindowSet::kNone ? WindowSetNode() : WindowSetNode(set, h);
}

} // namespace

WindowSetNode WindowSetNode::parentNode() const { return orNone(tree, tree->parentOf(handle)); }
WindowSetNode WindowSetNode::first() const { return orNone(tree, tree->firstChildOf(handle)); }
WindowSetNode WindowSetNode::last() const { return orNone(tree, tree->lastChildOf(handle)); }
WindowSetNode WindowSetNode::next() const { return orNone(tree, tree->nextSiblingOf(handle)); }
WindowSetNode WindowSetNode::prev() const { return orNone(tree, tree->prevSiblingOf(handle)); }
uint16_t WindowSetNode::childCount() const { return tree->childCountOf(handle); }

WindowSetNode WindowSetNode::findOfKind(WindowSetNodeKind wanted) const {
    if (!isValid()) return {};
    for (uint16_t h = handle; h != WindowSet::kNone; h = tree->getNextPreOrder(h, WindowSet::kNone)) {
        if (tree->getData(h).kind == wanted) return WindowSetNode(tree, h);
    }
    return {};
}

WindowSet::WindowSet() { resetRoot(); }

void WindowSet::clear() {
    Base::clear();
    name = qk::ImmutableString();
    // Cleared before resetRoot, which copies the id into the new root record.
    id = 0;
    dockContainer = kNone;
    dockContainerMain = kNone;
    resetRoot();
}

void WindowSet::resetRoot() {
    WindowSetNodeData& data = getData(getRoot());
    data = WindowSetNodeData();
    data.kind = Kind::Root;
    data.regId = id;
}

void WindowSet::setName(std::string_view text) {
    name = qk::ImmutableString(text);
    id = makeZRID(text);
    getData(getRoot()).regId = id;
}

WindowSetNode WindowSet::appendNode(const WindowSetNode& parent, WindowSetNodeKind kind) {
    const Handle h = allocNode();
    if (h == kNone) return {};
    // A default record has the kind Window, so the wanted kind is set after the reset.
    getData(h) = WindowSetNodeData();
    getData(h).kind = kind;
    insertChildBefore(parent.getHandle(), h, kNone);
    return WindowSetNode(this, h);
}

void WindowSet::onNodeDeleted(Handle node) {
    if (node == dockContainer) dockContainer = kNone;
    if (node == dockContainerMain) dockContainerMain = kNone;
}

void WindowSet::deleteFloatingWindows() {
    WindowSetNode child = rootNode().first();
    while (child.isValid()) {
        // Read first, since child may be deleted in the next step.
        const WindowSetNode following = child.next();
        if (child.kind() != Kind::DockContainer) deleteSubtree(child);
        child = following;
    }
}

void WindowSet::deleteOuterDockContainer() {
    if (dockContainer == kNone || dockContainerMain == kNone) return;
    const Handle main = dockContainerMain;
    // Detached before the children are deleted; otherwise the main layout would go with them. The
    // local copy of its handle is then used to hang it directly under the dock container.
    removeChild(parentOf(main), main);
    deleteAllChildrenRecursive(dockContainer);
    insertChildBefore(dockContainer, main, kNone);
}

void WindowSet::setAutoDelRecursive(const WindowSetNode& node, WindowSetNodeData::AutoDelete mode) {
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        // Descends through Layout nodes alone: a layout below another kind of node keeps its mode,
        // as does the starting node.
        if (c.kind() != Kind::Layout) continue;
        c.data().autoDelete = mode;
        setAutoDelRecursive(c, mode);
    }
}

} // namespace zr
