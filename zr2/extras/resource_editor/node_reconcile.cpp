#include "resource_editor/node_reconcile.h"

#include "zr/model/temp_std_allocator.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_registry.h"

#include <algorithm>

namespace zr {

namespace {

constexpr uint64_t kHashStart = 0x14650fb0739d0383ull;
constexpr uint64_t kHashPrime = 0x100000001b3ull;

struct Hasher {
    uint64_t h = kHashStart;

    void byte(uint8_t b) { h = (h ^ b) * kHashPrime; }
    void bytes(std::string_view text) {
        for (char c : text)
            byte(uint8_t(c));
    }
    void value(const ZRValue& v) {
        if (v.getType() == ZRValue::Array) {
            byte(uint8_t(ZRValue::Array));
            const ZRValueArray* items = v.getArray();
            const int count = items != nullptr ? items->count() : 0;
            if (count == 0) {
                byte(0);
                return;
            }
            byte(uint8_t(count & 0xFF));
            for (int i = 0; i < count; ++i)
                value(*items->getValue(i));
            return;
        }
        // By its text alone: inflating a widget reads values as strings and
        // so turns a parsed number into the same text in place.
        bytes(v.getAsString().view());
    }
    void nameAndValue(const ZRNode* node) {
        bytes(node->getName());
        byte(0);
        value(node->getValue());
    }
    void full(const ZRNode* node) {
        nameAndValue(node);
        for (const ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            byte('(');
            full(c);
            byte(')');
        }
    }
};

using NodeList = TempVector<ZRNode*>;

void widgetChildren(const ZRNode* parent, const WidgetNodeFilter& filter, NodeList& out) {
    for (ZRNode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (filter(c)) out.push_back(c);
}

class Reconciler {
public:
    Reconciler(const WidgetNodeFilter& filter, ReconcilePlan& plan) : filter(filter), plan(plan) {}

    void children(ZRNode* oldParent, ZRNode* newParent) {
        NodeList a, b;
        widgetChildren(oldParent, filter, a);
        widgetChildren(newParent, filter, b);
        std::vector<std::string> keysA(a.size()), keysB(b.size());
        for (size_t i = 0; i < a.size(); ++i)
            nodeMatchKey(a[i], keysA[i]);
        for (size_t j = 0; j < b.size(); ++j)
            nodeMatchKey(b[j], keysB[j]);

        if (keysA == keysB) {
            for (size_t i = 0; i < a.size(); ++i)
                match(a[i], b[i], newParent, int(i));
            return;
        }
        const size_t na = a.size(), nb = b.size();
        const size_t stride = nb + 1;
        TempVector<uint32_t> lcs((na + 1) * stride, 0);
        const auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * stride + j]; };
        for (size_t i = na; i-- > 0;)
            for (size_t j = nb; j-- > 0;)
                at(i, j) = keysA[i] == keysB[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

        size_t i = 0, j = 0;
        while (i < na && j < nb) {
            if (keysA[i] == keysB[j]) {
                match(a[i], b[j], newParent, int(j));
                ++i;
                ++j;
            } else if (at(i + 1, j) < at(i, j + 1)) {
                insert(b[j], newParent, int(j));
                ++j;
            } else {
                remove(a[i], newParent);
                ++i;
            }
        }
        for (; i < na; ++i)
            remove(a[i], newParent);
        for (; j < nb; ++j)
            insert(b[j], newParent, int(j));
    }

private:
    void match(ZRNode* oldNode, ZRNode* newNode, ZRNode* newParent, int index) {
        const bool same = nodeSelfHash(oldNode, filter) == nodeSelfHash(newNode, filter);
        plan.push_back({same ? ReconcileOp::Keep : ReconcileOp::Replace, oldNode, newNode, newParent, index});
        if (same) children(oldNode, newNode);
    }
    void insert(ZRNode* newNode, ZRNode* newParent, int index) {
        plan.push_back({ReconcileOp::Insert, nullptr, newNode, newParent, index});
    }
    void remove(ZRNode* oldNode, ZRNode* newParent) {
        plan.push_back({ReconcileOp::Remove, oldNode, nullptr, newParent, -1});
    }

    const WidgetNodeFilter& filter;
    ReconcilePlan& plan;
};

} // namespace

bool isRegisteredWidgetNode(const ZRNode* node) {
    if (node == nullptr) return false;
    const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry(node->getName());
    return entry != nullptr && entry->factory != nullptr;
}

void nodeMatchKey(const ZRNode* node, std::string& key) {
    key.assign(node->getName());
    key += '#';
    // Read without converting: the value keeps its kind for the hashes.
    if (const ZRNode* id = node->getNodeInternal("id")) key += id->getValue().getAsString().view();
}

uint64_t nodeSelfHash(const ZRNode* node, const WidgetNodeFilter& filter) {
    Hasher hasher;
    hasher.nameAndValue(node);
    for (const ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (filter && filter(c)) continue;
        hasher.byte('(');
        hasher.full(c);
        hasher.byte(')');
    }
    return hasher.h;
}

void nodeWidgetPath(const ZRNode* root, const ZRNode* node, const WidgetNodeFilter& filter,
                    std::vector<uint32_t>& path) {
    path.clear();
    if (node == nullptr || node == root || !filter) return;
    for (const ZRNode* current = node; current != root;) {
        const ZRNode* parent = current->getParent();
        if (parent == nullptr) break;
        uint32_t before = 0;
        bool found = false;
        for (const ZRNode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (!filter(c)) continue;
            if (c == current) {
                found = true;
                break;
            }
            ++before;
        }
        if (!found) {
            path.clear();
            return;
        }
        path.push_back(before);
        current = parent;
    }
    std::reverse(path.begin(), path.end());
}

ZRNode* nodeFromWidgetPath(ZRNode* root, const std::vector<uint32_t>& path, const WidgetNodeFilter& filter) {
    if (path.empty() || root == nullptr || !filter) return nullptr;
    ZRNode* current = root;
    for (uint32_t index : path) {
        ZRNode* next = nullptr;
        uint32_t seen = 0;
        for (ZRNode* c = current->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (!filter(c)) continue;
            if (seen++ == index) {
                next = c;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current != root ? current : nullptr;
}

void computeReconcilePlan(ZRNode* oldRoot, ZRNode* newRoot, const WidgetNodeFilter& filter, ReconcilePlan& plan) {
    plan.clear();
    if (oldRoot == nullptr || newRoot == nullptr) return;
    Reconciler(filter, plan).children(oldRoot, newRoot);
}

} // namespace zr
