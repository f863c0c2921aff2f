#pragma once

#include "qk/container/function.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zr {

class ZRNode;

// One step of bringing the widgets of an old node tree over to a new one.
struct ReconcileOp {
    enum Kind : uint8_t { Keep = 0, Replace = 1, Insert = 2, Remove = 3 };

    uint8_t kind = Keep;
    // Null for an insert.
    ZRNode* oldNode = nullptr;
    // Null for a remove.
    ZRNode* newNode = nullptr;
    // The new-tree parent of the compared level.
    ZRNode* newParent = nullptr;
    // Position among the new parent's widget children; -1 for a remove.
    int32_t index = -1;
};

using ReconcilePlan = std::vector<ReconcileOp>;
// Which nodes stand for widgets; the others are content of their parent.
using WidgetNodeFilter = qk::Function<bool(const ZRNode*)>;

// True when the widget registry can create a widget for the node's name.
bool isRegisteredWidgetNode(const ZRNode* node);

// "name#id": what pairs up nodes of the old and the new tree.
void nodeMatchKey(const ZRNode* node, std::string& key);

// Hash of the node's name, value and non-widget children: what a rebuild of
// its own widget depends on.
uint64_t nodeSelfHash(const ZRNode* node, const WidgetNodeFilter& filter);

// Indices among widget siblings from root down to node; empty when node is
// root, is not a widget node or is not under root.
void nodeWidgetPath(const ZRNode* root, const ZRNode* node, const WidgetNodeFilter& filter,
                    std::vector<uint32_t>& path);
ZRNode* nodeFromWidgetPath(ZRNode* root, const std::vector<uint32_t>& path, const WidgetNodeFilter& filter);

// The steps that turn the widget children of oldRoot into those of newRoot,
// in document order of the new tree.
void computeReconcilePlan(ZRNode* oldRoot, ZRNode* newRoot, const WidgetNodeFilter& filter, ReconcilePlan& plan);

} // namespace zr
