#include "resource_editor/resource_editor_data.h"

#include "resource_editor/res_edit_window_base.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <memory>
#include <string>

namespace zr {

namespace {

// A resource text is written by hand and a copied node tree is a small part
// of one: 4 MiB of it would build hundreds of thousands of widgets at once.
constexpr size_t kPasteReadBytes = size_t(4) << 20;
constexpr const char* kPasteTooLong = "The clipboard holds more than 4 MiB of resource text: nothing was pasted.";
constexpr const char* kPasteUnread = "Nothing was pasted: the clipboard could not be read.";

// A paste that did not arrive whole inserts nothing, as half a node tree is
// not what was copied; the log says why.
bool pasteFits(const ClipboardTextResult& result) {
    if (result.status == ClipboardTextStatus::Whole) return !result.text.empty();
    std::string why = result.status == ClipboardTextStatus::Cut ? kPasteTooLong : result.problem;
    if (why.empty()) why = kPasteUnread;
    ZRSystem::getLogger().log(LogLevel::Warning, qk::ImmutableString(why));
    return false;
}

// The listed nodes that have no listed ancestor, in document order.
void collectTopLevelInDocOrder(ZRNode* node, const std::vector<ZRNode*>& listed, std::vector<ZRNode*>& out) {
    for (ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (std::find(listed.begin(), listed.end(), c) != listed.end()) out.push_back(c);
        else collectTopLevelInDocOrder(c, listed, out);
    }
}

} // namespace

std::vector<ZRNode*> ResourceEditorData::topLevelNodes(const std::vector<ZRNode*>& nodes) {
    std::vector<ZRNode*> out;
    if (!nodes.empty()) collectTopLevelInDocOrder(&root, nodes, out);
    return out;
}

qk::ImmutableString ResourceEditorData::serializeNodes(const std::vector<ZRNode*>& nodes) {
    const std::vector<ZRNode*> top = topLevelNodes(nodes);
    if (top.size() == 1) return PropertySerializer::serializeNodeTree(top.front());
    std::string out;
    for (ZRNode* node : top) {
        out += PropertySerializer::serializeNodeTree(node).view();
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return qk::ImmutableString(out);
}

qk::ImmutableString ResourceEditorData::createCopyString() {
    std::vector<ZRNode*> nodes;
    for (ZRWidget* w : getSelectedWidgets())
        if (ZRNode* n = getNodeFromWidget(w)) nodes.push_back(n);
    qk::ImmutableString text = serializeNodes(nodes);
    if (text.empty()) {
        if (ZRNode* n = getNodeFromWidget(primary.get())) text = serializeNodes({n});
    }
    return text;
}

ZRWidget* ResourceEditorData::applyDrop(std::string_view text, const std::vector<ZRNode*>& removedNodes,
                                        ZRNode* parent, ZRNode* before) {
    if (parent == nullptr || text.empty()) return nullptr;
    // A move undoes in one step, cut and insertion together.
    beginUndoGroup();
    if (!removedNodes.empty()) {
        setSelectionRaw(nullptr);
        pasteAsSibling = false;
        PropertyWriter writer = getPropertyWriter();
        for (ZRNode* node : removedNodes) {
            dropWidgetsOf(node);
            source = writer.cutAndDeleteNode(source.view(), node);
        }
    }
    ZRWidget* placed = insertString(text, parent, before);
    endUndoGroup();
    return placed;
}

ZRWidget* ResourceEditorData::dropNodes(const std::vector<ZRNode*>& nodes, ZRNode* parent, ZRNode* before,
                                        bool copy) {
    if (parent == nullptr) return nullptr;
    const std::vector<ZRNode*> top = topLevelNodes(nodes);
    if (top.empty()) return nullptr;
    for (ZRNode* node : top)
        if (isNodeAncestor(node, parent) || (before != nullptr && isNodeAncestor(node, before))) return nullptr;
    const qk::ImmutableString text = serializeNodes(top);
    return applyDrop(text.view(), copy ? std::vector<ZRNode*>() : top, parent, before);
}

void ResourceEditorData::cmdCopy() {
    const qk::ImmutableString text = createCopyString();
    if (text.empty()) return;
    ZRSystem::setClipboardText(text.view());
    pasteAsSibling = true;
}

void ResourceEditorData::cmdCut(Origin origin) {
    cmdCopy();
    cmdDelete(origin);
}

void ResourceEditorData::finishInsertion(ZRWidget* placed, Origin origin) {
    if (placed == nullptr) return;
    pasteAsSibling = true;
    setPrimarySelectionOnly(placed);
    structureChanged.emit(origin);
    clearObsoleteWidgets();
}

void ResourceEditorData::cmdPaste(Origin origin) {
    if (getNodeFromWidget(primary.get()) == nullptr) return;
    // Edits rebuild nodes and widgets, so the paste lands at the selection
    // of its arrival, as a text paste lands at the caret of its arrival;
    // nowhere once the document was replaced.
    const std::weak_ptr<int> alive = pasteAlive;
    const uint32_t generation = documentGeneration;
    const WidgetSafePtr from(origin);
    ZRSystem::requestClipboardText(kPasteReadBytes, [=, this](const ClipboardTextResult& result) {
        if (alive.expired() || generation != documentGeneration) return;
        ZRNode* node = getNodeFromWidget(primary.get());
        if (node == nullptr || !pasteFits(result)) return;
        const std::string_view text = result.text.view();
        ZRWidget* placed = pasteAsSibling && node->getParent() != nullptr
                               ? insertString(text, node->getParent(), getNextWidgetNode(node))
                               : insertString(text, node, nullptr);
        // A pane closed meanwhile is no origin any more.
        finishInsertion(placed, static_cast<Origin>(from.get()));
    });
}

void ResourceEditorData::cmdDuplicate(Origin origin) {
    ZRNode* node = getNodeFromWidget(primary.get());
    if (node == nullptr || node->getParent() == nullptr) return;
    const qk::ImmutableString text = createCopyString();
    if (text.empty()) return;
    finishInsertion(insertString(text.view(), node->getParent(), getNextWidgetNode(node)), origin);
}

} // namespace zr
