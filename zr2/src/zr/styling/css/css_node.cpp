/*
 * Keeps the data attributes of nodes in one shared pool, answers questions about a node's tokens
 * and attributes, and forwards widget questions to installed hooks. A node carries just a 16-bit
 * handle: the first non-empty setAttr allocates its list, the readers look it up through listOf
 * and findEntry, and freeAttrs returns it.
 */
#include "zr/styling/css/css_node.h"

#include "qk/container/small_vector.h"
#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "zr/styling/css/css_value.h"

namespace zr::css {

namespace {

using AttrList = qk::SmallVector<DataAttrEntry, 4>;
// Blocks never move, so a node's list stays where it is while others grow.
using AttrPool = qk::StableDynHandleDataAllocator<AttrList, uint16_t, qk::BlockConfig{32, 12}>;

AttrPool& attrPool() {
    static AttrPool pool;
    return pool;
}

const AttrList* listOf(uint16_t handle) {
    if (handle == CSSNode::kNoAttrs || handle >= attrPool().getCapacity()) return nullptr;
    return &attrPool()[handle];
}

// The result points into the list, so it holds only until an entry is added or removed.
const DataAttrEntry* findEntry(const AttrList* list, uint32_t nameHash) {
    if (list == nullptr) return nullptr;
    for (const DataAttrEntry& e : *list)
        if (e.nameHash == nameHash) return &e;
    return nullptr;
}

CSSNodeHooks& hooks() {
    static CSSNodeHooks installed;
    return installed;
}

} // namespace

uint32_t attrValueHash(std::string_view value) {
    return cssId(value);
}

bool CSSNode::hasClass(uint32_t cls) const {
    // Unused slots hold 0, so a query for 0 would match one; it is answered with false.
    for (uint32_t h : classHashes)
        if (h == cls) return cls != 0;
    return false;
}

bool CSSNode::setAttr(uint32_t nameHash, std::string_view value) {
    AttrList* list = attrHandle == kNoAttrs ? nullptr : &attrPool()[attrHandle];
    DataAttrEntry* found = const_cast<DataAttrEntry*>(findEntry(list, nameHash));
    if (value.empty()) {
        if (found == nullptr) return false;
        *found = std::move(list->back());
        // The last entry has taken the removed one's place, so list order is not kept. The block
        // stays allocated even when the list becomes empty, which is why hasAttrs also tests for
        // that.
        list->pop_back();
        return true;
    }
    const uint32_t hash = attrValueHash(value);
    if (found != nullptr) {
        if (found->valueHash == hash) return false;
        found->valueHash = hash;
        found->value = qk::ImmutableString(value);
        return true;
    }
    if (list == nullptr) {
        const uint16_t h = attrPool().alloc();
        // With the pool exhausted the node keeps kNoAttrs and the value is dropped, reported as no
        // change.
        if (h == AttrPool::kInvalidHandle) return false;
        attrHandle = h;
        list = &attrPool()[h];
    }
    list->push_back(DataAttrEntry{nameHash, hash, qk::ImmutableString(value)});
    return true;
}

// Empty values are never stored, so an empty view means the attribute is absent.
std::string_view CSSNode::getAttr(uint32_t nameHash) const {
    const DataAttrEntry* e = findEntry(listOf(attrHandle), nameHash);
    return e ? e->value.view() : std::string_view();
}

bool CSSNode::hasAttr(uint32_t nameHash) const {
    return findEntry(listOf(attrHandle), nameHash) != nullptr;
}

uint32_t CSSNode::getAttrValueHash(uint32_t nameHash) const {
    const DataAttrEntry* e = findEntry(listOf(attrHandle), nameHash);
    return e ? e->valueHash : 0;
}

uint32_t CSSNode::attrsContentHash() const {
    const AttrList* list = listOf(attrHandle);
    if (list == nullptr || list->empty()) return 0;
    uint32_t sum = 0;
    for (const DataAttrEntry& entry : *list) {
        // The multiplication ties each value to its name: with a plain xor, name 1 with value 2
        // and name 2 with value 1 would both give 3.
        uint32_t e = entry.valueHash ^ (entry.nameHash * 0x9E3779B1u);
        e ^= e >> 16;
        e *= 0x85EBCA6Bu;
        e ^= e >> 13;
        sum += e;
    }
    // 0 is reserved for "no attributes", so a sum that wraps to 0 becomes 1.
    return sum < 2 ? 1 : sum;
}

bool CSSNode::hasAttrs() const {
    const AttrList* list = listOf(attrHandle);
    return list != nullptr && !list->empty();
}

void CSSNode::freeAttrs() {
    if (attrHandle == kNoAttrs) return;
    attrPool().free(attrHandle);
    // Makes a second call do nothing and keeps the node from reading a block the pool may hand to
    // another.
    attrHandle = kNoAttrs;
}

void setCSSNodeHooks(const CSSNodeHooks& installed) {
    hooks() = installed;
}

WidgetState nodeWidgetState(const CSSNode& node) {
    return hooks().widgetState ? hooks().widgetState(node) : WidgetState::None;
}

bool nodeIsStyleRoot(const CSSNode& node) {
    if (node.parent == nullptr) return true;
    return node.widget != nullptr && hooks().widgetIsStyleRoot != nullptr && hooks().widgetIsStyleRoot(node);
}

// An installed hook replaces the default entirely; validStamp is then left to it.
void nodeOnSubtreeInvalidated(CSSNode& node) {
    if (hooks().onSubtreeInvalidated)
        hooks().onSubtreeInvalidated(node);
    else
        node.validStamp = 0;
}

bool nodeTokenHitsBloom(const CSSNode& node, uint64_t key) {
    // Hash 70 tests bit 6, as does hash 6, so a hit means only that a token may match. 0 marks a
    // missing token and must not test bit 0.
    auto hits = [key](uint32_t hash) { return hash != 0 && ((key >> (hash & 63)) & 1) != 0; };
    bool hit = hits(node.typeHash) || hits(node.idHash);
    if (!hit) node.forEachClass([&](uint32_t c) { hit = hit || hits(c); });
    return hit;
}

} // namespace zr::css
