#pragma once

#include "qk/container/handle_allocator.h"
#include "qk/container/tree_node_links.h"

#include <cstdint>

namespace qk {

// Node store of a fixed-size handle tree: N handles and one link record per
// handle, all inside the owner. Records of free handles are kept unlinked,
// so a handle comes out of alloc ready to be inserted.
template <uint16_t N>
class FixedTreeHandleAllocatorT : public HandleAllocatorT<N> {
    using Base = HandleAllocatorT<N>;

public:
    using Links = TreeNodeLinks<uint16_t>;

    void free(uint16_t h) {
        if (h < N) records[h].unlink();
        Base::free(h);
    }

    void resetHandles() {
        Base::resetHandles();
        for (Links& record : records) record.unlink();
    }

    Links& operator[](uint16_t h) { return records[h]; }
    const Links& operator[](uint16_t h) const { return records[h]; }

private:
    Links records[N];
};

} // namespace qk
