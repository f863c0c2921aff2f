/*
 * Keeps a process-wide list of named trees and resolves references such as "@tree>path" between
 * and within them. followNodeRef does the work: it goes from node to node until a value is no
 * longer a reference, and the value look-ups here and in ZRNode build on it. setValue writes into
 * a tree and then tells its listeners. resolveConditions is a separate pass that readers run over
 * a finished tree, replacing "@if" and "@else" blocks by their contents or by nothing.
 */
#include "zr/resource/parser/zr_node_ref_tree.h"

#include "qk/string/format.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/runtime/logger.h"

namespace zr {

// Made on first use, so a tree that is itself a global can register whatever the order in which
// globals are set up.
ZRNodeRefTree::ProcState& ZRNodeRefTree::procState() {
    static ProcState state;
    return state;
}

// The list only links the tree and does not own it. Of two trees with one name, getRefTree finds
// the one registered first.
ZRNodeRefTree::ZRNodeRefTree(std::string_view treeName) : name(treeName), nameId(resourceId(treeName)) {
    procState().trees.addLast(this);
}

ZRNodeRefTree::~ZRNodeRefTree() {
    if (getList() != nullptr) getList()->remove(this);
    listeners.removeAll();
}

ZRNodeRefTree* ZRNodeRefTree::getRefTree(std::string_view treeName) {
    for (qk::Link* link = procState().trees.getHead(); link != nullptr; link = link->getNext()) {
        auto* tree = static_cast<ZRNodeRefTree*>(link);
        if (tree->name.view() == treeName) return tree;
    }
    return nullptr;
}

// A miss returns the one nullValue that all callers share, so the result must not be written to
// unless the path is known to exist.
ZRValue& ZRNodeRefTree::getValue(std::string_view path, Logger& logger) {
    ZRNode* node = root.getNodeFollowRef(path, logger, ZRNode::ReturnNull);
    if (node != nullptr) return node->getValue();
    root.logNodeValue(logger, LogLevel::Error,
                      qk::formatImmutable("ZRNodeRefTree::getValue - Request not found: '{}'", path));
    return procState().nullValue;
}

// The request is a full reference such as "@ui>a>b". The probe dies on return, so an unresolved
// request gives the shared null value instead of the probe's own.
ZRValue& ZRNodeRefTree::getValueFromTree(std::string_view request, Logger& logger) {
    ZRNode probe;
    probe.getValue().setString(qk::ImmutableString(request));
    ZRNode* found = followNodeRef(&probe, logger);
    return found != &probe ? found->getValue() : procState().nullValue;
}

// For "@ui>a>b" the tree is "ui" and the path "a>b". The result is never null for a non-null node:
// a failed step gives the last node reached, a loop gives the node it began with.
ZRNode* ZRNodeRefTree::followNodeRef(ZRNode* node, Logger& logger) {
    ProcState& state = procState();
    // A new number makes all markers of earlier passes stale, so none has to be cleared.
    int pass = ++state.passCounter;
    ZRNode* current = node;
    for (;;) {
        const ZRValue& value = current->getValue();
        if (value.getType() != ZRValue::String) return current;
        std::string_view text = value.stringValue().view();
        if (text.empty() || text[0] != '@') return current;
        std::string_view rest = text.substr(1);
        size_t separator = rest.find('>');
        // "@key" without '>' is not a reference but plain text, which getValueString may look up
        // as a language key.
        if (separator == std::string_view::npos) return current;

        ZRNode* start = nullptr;
        std::string_view path;
        if (rest.starts_with(".>")) {
            start = current;
            path = rest.substr(2);
        } else if (rest.size() > 2 && rest.starts_with("..>")) {
            // At a root the parent is null, which is reported below as a node not found.
            start = current->getParent();
            path = rest.substr(3);
        } else if (rest[0] == '>') {
            start = current;
            while (start->getParent() != nullptr)
                start = start->getParent();
            path = rest.substr(1);
        } else {
            ZRNodeRefTree* tree = getRefTree(rest.substr(0, separator));
            if (tree == nullptr) {
                current->logNodeValue(
                    logger, LogLevel::Error,
                    qk::formatImmutable("ZRNodeRefTree::ResolveNode - No tree found for request '{}' from node '{}'",
                                        text, text));
                return current;
            }
            start = &tree->root;
            path = rest.substr(separator + 1);
        }

        ZRNode* found = start != nullptr ? start->getNode(path, ZRNode::ReturnNull) : nullptr;
        if (found == nullptr) {
            current->logNodeValue(logger, LogLevel::Error,
                                  qk::formatImmutable("ZRNodeRefTree::ResolveNode - Node not found on request '{}'",
                                                      text));
            return current;
        }
        // The starting node is not marked at first. With A referring to B and B to A, the pass
        // marks B, then A, and stops on meeting B again.
        if (found->passMarker == pass) {
            qk::ImmutableString foundText = found->getValue().getAsString();
            found->logNodeValue(
                logger, LogLevel::Error,
                qk::formatImmutable("ZRNodeRefTree::ResolveNode - Reference loop detected on request '{}' from node '{}'",
                                    text, foundText.view()));
            return node;
        }
        found->passMarker = pass;
        current = found;
    }
}

void ZRNodeRefTree::setValue(std::string_view path, const ZRValue& value) {
    // Missing steps are created, but the path must not climb above the root, where getNode gives
    // null. The value is stored before the listeners run, so they read the new one.
    root.getNode(path, ZRNode::Create)->getValue().copy(value);
    invokeChangeListenersInternal(path);
}

void ZRNodeRefTree::invokeChangeListenersInternal(std::string_view path) {
    qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        static_cast<RefTreeListener*>(link)->onRefTreeChanged(this, path);
}

// `taken` holds the outcome of the last block among these siblings; ordinary nodes in between
// leave it as it is. After "@if 0" an "@else" applies, after "@if 1" it is dropped, and one with
// no "@if" before it applies.
void ZRNodeRefTree::resolveConditions(ZRNode* node, Logger& logger) {
    bool taken = false;
    ZRNode* child = node->getFirstChild();
    while (child != nullptr) {
        // Fetched first, because the block is deleted before the loop moves on.
        ZRNode* next = child->getNextSibling();
        bool isIf = child->getName() == "@if";
        if (isIf || child->getName() == "@else") {
            bool apply = isIf ? child->getValueFollowRef(logger).getInt() != 0 : !taken;
            if (apply) {
                // Done before the move: the children land in front of the block, where this loop
                // no longer passes.
                resolveConditions(child, logger);
                // Inserting each one just before the block keeps their order. In a block that does
                // not apply the children stay put and are deleted with it, their own conditions
                // never evaluated.
                while (ZRNode* moved = child->getFirstChild())
                    node->insertChildBefore(moved, child);
            }
            taken = apply;
            node->removeChild(child);
            delete child;
        } else {
            resolveConditions(child, logger);
        }
        child = next;
    }
}

} // namespace zr
