/*
 * Edits the document by way of its resource text: a PropertyWriter returns the new text for a node
 * it inserts or cuts, and refreshFromSource then brings the tree and the widgets in line with it.
 * The writer calls of one command share an undo group. Deleting, undoing and redoing go on to
 * settle the selection, emit structureChanged with the pane that asked, and let go of parked
 * widgets last; insertString leaves selection and signal to its caller.
 */
#include "resource_editor/resource_editor_data.h"

#include <algorithm>

namespace zr {

void ResourceEditorData::dropWidgetsOf(ZRNode* node) {
    // Parked first, while the lookup can still find the widget of the node.
    parkObsolete(getWidgetFromNode(node));
    // Walks the whole subtree, because descendants have lookup entries of their own. The widget's
    // entry goes before the node's, since the widget is found through the node; the lambda takes
    // itself as an argument to recurse.
    const auto forget = [this](auto& self, ZRNode* n) -> void {
        if (ZRWidget* w = getWidgetFromNode(n)) widgetToNode.erase(w);
        nodeToWidget.erase(n);
        for (ZRNode* c = n->getFirstChild(); c != nullptr; c = c->getNextSibling())
            self(self, c);
    };
    forget(forget, node);
}

ZRWidget* ResourceEditorData::insertString(std::string_view text, ZRNode* parent, ZRNode* before) {
    if (parent == nullptr) return nullptr;
    ZRNode parsed;
    parsed.readStringData(text, NodeReadFlags::None);
    if (parsed.getFirstChild() == nullptr) return nullptr;
    int target = -1;
    PropertyWriter writer = getPropertyWriter();
    beginUndoGroup();
    while (ZRNode* node = parsed.getFirstChild()) {
        // Taking the node out of the temporary root moves the loop on and frees the node for its
        // new parent, so parsed does not delete it at the end.
        parsed.removeChild(node);
        source = writer.insertNodeAndUpdateSource(source.view(), parent, node, before);
        if (target < 0) target = node->getPosition().nameOffset + 1;
    }
    endUndoGroup();
    modified = true;
    refreshFromSource();
    return getWidgetFromNode(findClosestNodeFromGlobalOffset(target));
}

namespace {

// Nearest widget sibling of node, going one way, that is not selected.
template <class Step> ZRNode* unselectedWidgetSibling(const ResourceEditorData& doc, ZRNode* node, Step step) {
    for (ZRNode* n = step(node); n != nullptr; n = step(n))
        if (!doc.isNodeInSelectedWidgets(n)) return n;
    return nullptr;
}

} // namespace

void ResourceEditorData::cmdDelete(Origin origin) {
    ZRNode* primaryNode = getNodeFromWidget(primary.get());
    if (primaryNode == nullptr) return;
    std::vector<ZRNode*> nodes;
    for (const WidgetSafePtr& w : selection)
        if (ZRNode* n = getNodeFromWidget(w.get())) nodes.push_back(n);

    // Where the caret goes afterwards: a sibling that stays, else the parent.
    int target = 0;
    bool fromFollowing = false;
    if (ZRNode* prev = unselectedWidgetSibling(*this, primaryNode, [this](ZRNode* n) { return getPrevWidgetNode(n); })) {
        target = prev->getPosition().nameOffset + 1;
    } else if (ZRNode* next =
                   unselectedWidgetSibling(*this, primaryNode, [this](ZRNode* n) { return getNextWidgetNode(n); })) {
        target = next->getPosition().nameOffset + 1;
        fromFollowing = true;
    } else if (primaryNode->getParent() != nullptr) {
        target = primaryNode->getParent()->getPosition().nameOffset + 1;
    }

    // Cuts run from the end of the text to its start, so offsets still to be used stay valid:
    // nodes at 10, 50 and 90 go as 90, 50, 10. A selected child also goes before its selected
    // parent, whose removal would take the child's node along.
    std::sort(nodes.begin(), nodes.end(), [](const ZRNode* a, const ZRNode* b) {
        return a->getPosition().nameOffset > b->getPosition().nameOffset;
    });
    const int oldLength = int(source.size());
    PropertyWriter writer = getPropertyWriter();
    beginUndoGroup();
    for (ZRNode* node : nodes) {
        // The widgets go with the node: the refresh compares against a tree
        // that no longer has it.
        dropWidgetsOf(node);
        source = writer.cutAndDeleteNode(source.view(), node);
    }
    endUndoGroup();
    modified = true;
    // Emptied before the refresh, which would carry over what is still selected.
    clearSelectedWidgets(nullptr, false);
    refreshFromSource();

    if (fromFollowing) target += int(source.size()) - oldLength;
    if (target >= 0 && target < int(source.size()))
        setPrimarySelectionOnly(getWidgetFromNode(findClosestNodeFromGlobalOffset(target)));
    structureChanged.emit(origin);
    clearObsoleteWidgets();
}

void ResourceEditorData::afterUndoRedo(Origin origin) {
    modified = true;
    // The undo or redo has changed the text pane's content, so source is filled again before the
    // refresh parses it; the selection then follows the restored caret.
    getText(source);
    refreshFromSource();
    setSelectedWidget(findWidgetFromCaretPosition(), nullptr, false);
    structureChanged.emit(origin);
    clearObsoleteWidgets();
}

void ResourceEditorData::cmdUndo(Origin origin) {
    if (undoRedo.undos.empty()) return;
    quietSourcePane([this] { undo(); });
    afterUndoRedo(origin);
}

void ResourceEditorData::cmdRedo(Origin origin) {
    if (undoRedo.redos.empty()) return;
    quietSourcePane([this] { redo(); });
    afterUndoRedo(origin);
}

} // namespace zr
