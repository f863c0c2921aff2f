#pragma once

#include "qk/container/data_tree.h"
#include "qk/string/immutable_string.h"
#include "zr/resource/property/property_context.h"

#include <cstdint>

namespace zr {

class PropertyTree;
class TypedObject;

// The target of an object or widget context as a typed object; null for
// raw targets.
const TypedObject* typedTargetOf(const PropertyContext& context);

// One row of a property tree: which property of which target it shows, and
// what kind of row it is.
struct PropertyTreeData {
    static constexpr uint16_t kNoGroup = 0xFFFF;
    static constexpr uint16_t kParentGroup = 0xFFFE;

    PropertyContext context;
    // Index of the class's metadata override for this row, -1 for none.
    int32_t metadataHandle = -1;
    uint16_t groupIndex = kNoGroup;
    // For a flag-item row: the flag's position in the enum information.
    uint16_t flagIndex = 0;
    uint32_t cachedFlags = 0;
    // For an Id row: the text its editor last turned into the id. The id
    // keeps only the hash, and a writer of resource text wants the name.
    qk::ImmutableString typedName;
    bool isArrayItem = false;
    bool isFlagItem = false;

    bool isGroup() const { return groupIndex != kNoGroup; }
    // The row of an array property itself, not one of its items.
    bool isArrayHeader() const {
        return context.property != nullptr && context.property->isArray && !isArrayItem;
    }
};

// A row of a property tree: the tree and the row's handle.
class PropertyTreeNode : public qk::TreeNodeOf<PropertyTree, PropertyTreeNode> {
public:
    using TreeNodeOf::TreeNodeOf;
    PropertyTreeData& data() const;
};

// The rows of a property tree item source, pooled and addressed by 16-bit
// handles (0xFFFF none).
class PropertyTree : public qk::DataTreeT<PropertyTree, PropertyTreeData, PropertyTreeNode> {};

inline PropertyTreeData& PropertyTreeNode::data() const { return tree->getData(handle); }

} // namespace zr
