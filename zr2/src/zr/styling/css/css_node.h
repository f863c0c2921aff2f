#pragma once

#include "qk/string/immutable_string.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>

namespace zr {
class ZRWidget;
}

namespace zr::css {

class StyleContext;
struct StyleTable;

// One data attribute of a node: the name's id, the hash of the value bytes
// (the hash attribute selectors compare) and the value itself.
struct DataAttrEntry {
    uint32_t nameHash = 0;
    uint32_t valueHash = 0;
    qk::ImmutableString value;
};

// A styled element as the cascade sees it: tokens, tree links and the stamps
// of its style. The owning widget keeps tokens and links current; the
// cascade writes the table and the stamps.
struct CSSNode {
    static constexpr int kClassSlots = 4;
    static constexpr uint16_t kNoAttrs = 0xFFFF;

    // For a part node, the widget that holds the part.
    ZRWidget* widget = nullptr;
    uint32_t typeHash = 0;
    uint32_t idHash = 0;
    // Two groups of four, each ended by its first 0: classes added one by
    // one, then the classes of the widget's class string.
    uint32_t classHashes[2 * kClassSlots] = {};
    StyleTable* styleTable = nullptr;
    StyleContext* styleContext = nullptr;
    CSSNode* parent = nullptr;
    CSSNode* firstChild = nullptr;
    CSSNode* lastChild = nullptr;
    CSSNode* nextSibling = nullptr;
    CSSNode* prevSibling = nullptr;
    // Context version at which the style was last confirmed; 0 recomputes.
    uint32_t validStamp = 0;
    // Context version at which styleTable was committed.
    uint32_t tableStamp = 0;
    uint16_t childCount = 0;
    // Position among the parent's children; read it through childIndexOf
    // (css_node_links.h), since inserts leave later siblings to be renumbered
    // on the next read.
    mutable uint16_t childIndex = 0;
    // Children before this position carry a right childIndex; later ones
    // carry at least this value until they are renumbered.
    mutable uint16_t childIndexValidBelow = 0xFFFF;
    uint16_t attrHandle = kNoAttrs;
    // The context's interned letter spacing, word spacing, line height and
    // text transform in force at this node; 0 the defaults.
    uint16_t typography = 0;

    uint32_t* addedClasses() { return classHashes; }
    const uint32_t* addedClasses() const { return classHashes; }
    uint32_t* classStringClasses() { return classHashes + kClassSlots; }
    const uint32_t* classStringClasses() const { return classHashes + kClassSlots; }
    bool hasClass(uint32_t cls) const;
    // Calls f(hash) for each class of both groups, each up to its first 0;
    // a class-string class also added by code is reported once.
    template <class F> void forEachClass(F&& f) const {
        for (int i = 0; i < kClassSlots && classHashes[i] != 0; ++i)
            f(classHashes[i]);
        for (int i = kClassSlots; i < 2 * kClassSlots && classHashes[i] != 0; ++i)
            if (!inAddedGroup(classHashes[i])) f(classHashes[i]);
    }
    bool inAddedGroup(uint32_t cls) const {
        for (int i = 0; i < kClassSlots && classHashes[i] != 0; ++i)
            if (classHashes[i] == cls) return true;
        return false;
    }

    // An empty value removes the attribute. Returns whether anything
    // changed; values with equal hashes are taken as equal.
    bool setAttr(uint32_t nameHash, std::string_view value);
    std::string_view getAttr(uint32_t nameHash) const;
    bool hasAttr(uint32_t nameHash) const;
    // 0 when absent.
    uint32_t getAttrValueHash(uint32_t nameHash) const;
    // Order-independent digest of names and values; 0 only without any.
    uint32_t attrsContentHash() const;
    bool hasAttrs() const;
    // Gives the attribute block back to the pool.
    void freeAttrs();

    // The widget's class text, kept beside the node for the widget.
    qk::ImmutableString classString;
};

// Hash of an attribute value, the same the selector parser stores.
uint32_t attrValueHash(std::string_view value);

// What the cascade asks of the widget behind a node. The widget library
// installs these; without them a node has no state, only parentless nodes
// are style roots and invalidation only clears the stamp.
struct CSSNodeHooks {
    WidgetState (*widgetState)(const CSSNode& node) = nullptr;
    // The widget's own style-root flag (asked only for nodes with a parent).
    bool (*widgetIsStyleRoot)(const CSSNode& node) = nullptr;
    void (*onSubtreeInvalidated)(CSSNode& node) = nullptr;
};
void setCSSNodeHooks(const CSSNodeHooks& hooks);

WidgetState nodeWidgetState(const CSSNode& node);
bool nodeIsStyleRoot(const CSSNode& node);
void nodeOnSubtreeInvalidated(CSSNode& node);

// Whether the type, id or a class of the node has its bit (hash & 63) in
// key.
bool nodeTokenHitsBloom(const CSSNode& node, uint64_t key);

// The node's class or id tokens changed: the context forgets its one-node
// memos. A null context is allowed.
void cssNodeTokensMutated(StyleContext* context);

} // namespace zr::css
