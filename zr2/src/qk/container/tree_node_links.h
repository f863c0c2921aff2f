#pragma once

#include <cstdint>

namespace qk {

// Structure of one node of a handle tree. A default-constructed record is
// unlinked: every link none, no children, index 0, stale mark clear.
template <typename H>
struct TreeNodeLinks {
    static constexpr H kNone = static_cast<H>(~H{0});

    H parent = kNone;
    H firstChild = kNone;
    H lastChild = kNone;
    H nextSibling = kNone;
    H prevSibling = kNone;
    uint16_t childCount = 0;
    // Position among the siblings; trustworthy only while the parent's
    // stale mark is clear.
    uint16_t indexInParent = 0;
    uint8_t stale = 0;

    void unlink() { *this = TreeNodeLinks(); }
    bool isUnlinked() const {
        return parent == kNone && firstChild == kNone && lastChild == kNone && nextSibling == kNone &&
               prevSibling == kNone && childCount == 0 && indexInParent == 0 && stale == 0;
    }
};

} // namespace qk
