#pragma once

#include <cstdint>

namespace zr {

class ItemSource;

// Names one row of an item source: the source's own id for the row (all ones
// for the root), the source, the row under its parent and a spare word. Only
// meaningful until the source changes; SafeItemIndex follows rows across
// changes. The navigation helpers are implemented by the item model library.
struct ItemIndex {
    uint64_t id = 0;
    ItemSource* source = nullptr;
    int32_t row = -1;
    int32_t extra = 0;

    static const ItemIndex kInvalidIndex;
    static constexpr uint64_t kRootId = ~uint64_t{0};

    static ItemIndex makeRoot(ItemSource* source) { return ItemIndex{kRootId, source, 0, 0}; }

    bool isValid() const { return source != nullptr && row >= 0; }
    bool isRoot() const { return id == kRootId && row == 0 && extra == 0; }
    bool operator==(const ItemIndex&) const = default;

    ItemIndex getNextPreOrder(bool wrap) const;
    ItemIndex getPrevPreOrder(bool wrap) const;
    ItemIndex getLastDescendantPreOrder() const;
    ItemIndex getNextInteractable() const;
    ItemIndex getPrevInteractable() const;
    ItemIndex getNextInteractablePreOrder(bool wrap) const;
    ItemIndex getPrevInteractablePreOrder(bool wrap) const;
    ItemIndex getFirstInteractableChild() const;
    ItemIndex getLastInteractableChild() const;
    static ItemIndex lowestCommonAncestor(ItemIndex a, ItemIndex b);
    static ItemIndex lowestCommonAncestorOut(ItemIndex& a, ItemIndex& b);
    ItemIndex getRowInAncestor(const ItemIndex& ancestor) const;
    int getRowInRoot() const;
    bool comesAfter(const ItemIndex& other) const;
    ItemIndex getInputIndex(bool recursive) const;
    bool maybeHasChildren() const;
};

inline constexpr ItemIndex ItemIndex::kInvalidIndex{0, nullptr, -1, 0};

} // namespace zr
