#pragma once

#include "qk/container/stable_dynamic_array.h"
#include "qk/container/tree_of.h"

#include <cstdint>

namespace qk {

// A handle tree with one Data element per handle slot. Freed nodes get a
// default-constructed Data so the old value releases what it held. A
// derived tree may define onNodeDeleted(handle), called (resolved at compile
// time) for every node the delete operations free, before its data resets.
template <typename Derived, typename Data, typename NodeView, typename Store = TreeNodePool>
class DataTreeT : public TreeOf<Derived, NodeView, Store> {
    using Base = TreeOf<Derived, NodeView, Store>;

public:
    using Handle = typename Base::Handle;
    using Base::kNone;

    DataTreeT() { data.resize(wantedDataCount()); }
    DataTreeT(const DataTreeT& other) : Base() { *this = other; }

    DataTreeT& operator=(const DataTreeT& other) {
        if (this == &other) return *this;
        this->store = other.store;
        this->root = other.root;
        data = other.data;
        return *this;
    }

    Data& getData(Handle h) { return data[h]; }
    const Data& getData(Handle h) const { return data[h]; }
    uint64_t getDataCount() const { return data.size(); }

    // A new unlinked node with a data slot; kNone when the store is full.
    Handle allocNode() {
        const Handle h = this->store.alloc();
        const uint64_t wanted = wantedDataCount();
        if (data.size() != wanted) data.resize(wanted);
        return h;
    }

    void doFreeNode(Handle node) {
        this->store.free(node);
        data[node] = Data();
    }

    void deleteAllChildrenRecursive(Handle node) {
        Handle child = this->firstChildOf(node);
        while (child != kNone) {
            const Handle following = this->nextSiblingOf(child);
            deleteAllChildrenRecursive(child);
            static_cast<Derived*>(this)->onNodeDeleted(child);
            this->links(child).unlink();
            doFreeNode(child);
            child = following;
        }
        this->clearChildren(node);
    }

    void releaseNode(Handle node) {
        static_cast<Derived*>(this)->onNodeDeleted(node);
        this->links(node).unlink();
        doFreeNode(node);
    }

    void clear() {
        Base::clear();
        data.resize(0);
        data.resize(wantedDataCount());
    }

    // Default deletion hook: nothing to forget.
    void onNodeDeleted(Handle) {}

private:
    uint64_t wantedDataCount() const {
        const uint64_t capacity = this->store.getCapacity();
        return capacity < 0xFFFF ? capacity : 0xFFFF;
    }

    StableDynamicArray<Data, BlockConfig{256, 9}> data;
};

template <typename Tree>
class DataTreeNodeDefault : public TreeNodeOf<Tree, DataTreeNodeDefault<Tree>> {
    using Base = TreeNodeOf<Tree, DataTreeNodeDefault<Tree>>;

public:
    using Base::Base;
    auto& data() const { return this->tree->getData(this->handle); }
};

// Generic data tree over a node data type.
template <typename Data, typename Store = TreeNodePool>
class DataTreeOf : public DataTreeT<DataTreeOf<Data, Store>, Data, DataTreeNodeDefault<DataTreeOf<Data, Store>>, Store> {
};

} // namespace qk
