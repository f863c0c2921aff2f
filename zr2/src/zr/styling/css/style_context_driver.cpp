/*
 * Gives a node its style table by reusing a shared one when possible and building one otherwise.
 * Everything about the node that rules can observe is hashed into a sharing key; a hit in
 * sharedTables ends the work, a miss runs matching, table building and commitStyleTable. Parents
 * must be computed before children, because the key and the inherited colour read the ancestors'
 * tables. The sibling memo, the inherit flags and currentNode live on the context, so one node is
 * computed at a time.
 */
#include "qk/hash/mix64.h"
#include "zr/styling/css/css_node_links.h"
#include "zr/styling/css/selector_matcher.h"
#include "zr/styling/css/style_context.h"

namespace zr::css {

namespace {

constexpr uint64_t kNoKey = UINT64_MAX;

constexpr uint64_t mix(uint64_t x) {
    return qk::mix64(x);
}

// Hashes fill the low 32 bits, so the tags above them keep equal hashes of different kinds apart:
// hash 5 is mixed as 5 for a type, 0x100000005 for an id and 0x200000005 for a class.
constexpr uint64_t kTagId = uint64_t(1) << 32;
constexpr uint64_t kTagClass = uint64_t(2) << 32;
constexpr uint64_t kTagPosition = uint64_t(1) << 48;
constexpr uint64_t kTagParentCtx = uint64_t(2) << 48;
constexpr uint64_t kTagAttrs = uint64_t(1) << 51;
constexpr uint64_t kTagOwnCtx = uint64_t(1) << 54;
constexpr uint64_t kTagColor = uint64_t(1) << 55;
constexpr uint64_t kRootYes = 0x52a1c0ffee000001ull;
constexpr uint64_t kRootNo = 0x52a1c0ffee000002ull;
constexpr uint64_t kInheritParentless = 0x1a7e417000000001ull;
constexpr uint64_t kInheritStaleParent = 0x1a7e417000000002ull;
constexpr uint64_t kSiblingSalt = 0x5b1b11a9c0de0001ull;
constexpr uint64_t kGeneralSalt = 0x5b1b11a9c0de0002ull;
constexpr uint64_t kFnvPrime64 = 0x100000001b3ull;

// A part shares its widget with its parent; such nodes get no position or root component in their
// key.
bool isPartNode(const CSSNode& node) {
    return node.widget != nullptr && node.parent != nullptr && node.parent->widget == node.widget;
}

// With all 64 type bits set the filter excludes no type, so the caller treats every node as
// sensitive, even one without a type hash.
bool filterFull(const TokenBits& bits) {
    return bits.types == ~uint64_t(0);
}

} // namespace

// When shareable is false, ownCtx is still needed: commitStyleTable stores it whether or not the
// table is shared.
struct StyleContext::NodeKey {
    uint64_t key = 0;
    bool shareable = true;
    uint32_t ownCtx = 0;
};

// Not a pure query: it moves the sibling memo to this node and may clear the children's valid
// stamps.
StyleContext::NodeKey StyleContext::sharingKeyOf(CSSNode& node) {
    NodeKey out;
    const ContextSummary& s = summary;
    // Own tokens: what they make the node sensitive to, and the key part.
    bool structural = filterFull(s.inStructuralRule);
    bool sibling = filterFull(s.siblingSubject);
    uint64_t markers = 0;
    auto keyed = [&](uint32_t kind, uint32_t hash) {
        return filterHas(s.subjectToken, kind, hash) || filterHas(s.ancestorStateKey, kind, hash) ||
               filterHas(s.siblingStateKey, kind, hash);
    };
    auto token = [&](uint32_t kind, uint32_t hash, uint64_t tag) {
        structural |= filterHas(s.inStructuralRule, kind, hash);
        sibling |= filterHas(s.siblingSubject, kind, hash);
        if (ancestors.markerKeyMask & tokenBit(hash)) collectAncestorMarkers(node, hash, markers);
        // Only tokens that some selector can depend on enter the key, so an irrelevant class does
        // not prevent sharing. XOR makes the order of classes irrelevant.
        if (keyed(kind, hash)) out.key ^= mix(hash | tag);
    };
    if (node.typeHash != 0) token(kPartType, node.typeHash, 0);
    if (node.idHash != 0) token(kPartId, node.idHash, kTagId);
    node.forEachClass([&](uint32_t c) { token(kPartClass, c, kTagClass); });

    const CSSNode* parent = node.parent;
    if (structural && !isPartNode(node)) {
        uint64_t position;
        if (s.usesNthChild || s.usesNthLastChild) {
            // Exact counts and index are needed for nth rules: the second of 3 children, itself
            // childless, gives 3 | 0 << 16 | 1 << 32 = 0x100000003.
            position = uint64_t(parent ? parent->childCount : 0) | uint64_t(node.childCount) << 16 |
                       uint64_t(childIndexOf(node)) << 32;
        } else {
            // Without nth rules four flags suffice, so all middle children can share. A childless
            // only child gives 1 + 2 + 4 + 8 = 15.
            position = (!parent || parent->firstChild == &node ? 1 : 0) |
                       (parent && parent->lastChild == &node ? 2 : 0) |
                       (parent && parent->childCount == 1 ? 4 : 0) | (node.childCount == 0 ? 8 : 0);
        }
        out.key ^= mix(position | kTagPosition);
    }
    if (s.usesRoot && !isPartNode(node)) out.key ^= nodeIsStyleRoot(node) ? mix(kRootYes) : mix(kRootNo);

    // Ancestors.
    uint32_t parentId = 0;
    if (parent != nullptr) {
        const StyleTable* pt = validAncestorTable(*parent);
        parentId = pt ? pt->ancestorCtx : ancestorCtxIdOf(*parent);
    }
    out.ownCtx = advanceAncestorCtx(parentId, markers, ownAncestorContribOf(node));
    // The children's contexts were derived from the old one, so they must recompute. Deeper levels
    // follow as each child passes through here in turn.
    if (const StyleTable* own = validAncestorTable(node); own && own->ancestorCtx != out.ownCtx)
        for (CSSNode* c = node.firstChild; c; c = c->nextSibling)
            c->validStamp = 0;
    if (parentId != 0) out.key ^= mix(parentId | kTagParentCtx);
    if (out.ownCtx != parentId) out.key ^= mix(out.ownCtx | kTagOwnCtx);

    // Rules that copy the parent's values tie the node to the parent's table.
    if (ancestors.hasUnmodelled && nodeHasUnmodelledAncestorPredicate(node)) out.shareable = false;
    if (s.hasInheritRules && nodeMayMatchInheritRule(node)) {
        if (parent == nullptr) {
            out.key ^= mix(kInheritParentless);
        } else if (const StyleTable* pt = validAncestorTable(*parent)) {
            // The parent's table handle stands for the copied values, which works only while that
            // table is itself shared.
            if (!pt->shared()) out.shareable = false;
            out.key ^= mix(pt->handle | kTagParentCtx | kTagOwnCtx);
        } else {
            out.shareable = false;
            out.key ^= mix(kInheritStaleParent);
        }
    }

    // Previous siblings that sibling combinators can reach.
    const bool unlisted = !s.generalSiblingSourcesListed;
    if (sibling && (s.hasAdjacentSiblingSubject || unlisted)) {
        const bool unlimited = s.hasGeneralSiblingSubject && unlisted;
        uint32_t left = s.maxSiblingRun;
        uint64_t acc = 0x9e3779b97f4a7c15ull;
        // Each sibling advances acc, even one with no relevant token, so distance and order both
        // count. When unlimited, left may wrap below zero without ending the walk.
        for (const CSSNode* p = node.prevSibling; p && (unlimited || left > 0); p = p->prevSibling, --left) {
            uint64_t h = typeAffectsDescendants(p->typeHash) ? p->typeHash : 0;
            if (p->idHash != 0 && idAffectsDescendants(p->idHash)) h = h * kFnvPrime64 + p->idHash;
            p->forEachClass([&](uint32_t c) {
                if (classAffectsDescendants(c)) h = h * kFnvPrime64 + c;
            });
            if (p->hasAttrs()) h = h * kFnvPrime64 + (uint64_t(p->attrsContentHash()) + (uint64_t(1) << 40));
            acc = mix(h) + acc * kFnvPrime64;
        }
        out.key ^= mix(acc) ^ kSiblingSalt;
    }
    if (sibling && !unlisted && !s.generalSiblingSources.empty()) {
        uint64_t bits = 0;
        const uint16_t index = childIndexOf(node);
        // If the previous child was the last one recorded, only its own bits need adding: child 5
        // then inspects one sibling instead of five. A skipped child breaks the index match and
        // forces the full walk.
        if (parent != nullptr && siblingMemoParent == parent && index > 0 && siblingMemoIndex == index - 1 &&
            node.prevSibling != nullptr) {
            bits = siblingMemoBits | generalSiblingSourceBits(*node.prevSibling);
        } else {
            // Shifting by 64 would be undefined, hence the separate case; 3 sources give 7. The
            // walk stops once every source has been seen.
            const uint64_t all = s.generalSiblingSources.size() >= 64
                                     ? ~uint64_t(0)
                                     : (uint64_t(1) << s.generalSiblingSources.size()) - 1;
            for (const CSSNode* p = node.prevSibling; p && bits != all; p = p->prevSibling)
                bits |= generalSiblingSourceBits(*p);
        }
        siblingMemoParent = parent;
        siblingMemoIndex = index;
        siblingMemoBits = bits;
        if (bits != 0) out.key ^= mix(bits) ^ kGeneralSalt;
    }
    if (node.attrHandle != CSSNode::kNoAttrs) out.key ^= mix(node.attrsContentHash() | kTagAttrs);
    // UINT64_MAX is reserved for "no key", so a real hash of that value moves down by one.
    if (out.key == kNoKey) out.key = kNoKey - 1;
    return out;
}

// Predicts the colour a build would inherit; computeStyle later compares it with the colour
// actually used before sharing the table.
qk::Color StyleContext::bakedColorFor(const CSSNode& node, const ComputedStyle* parentStyle) const {
    if (parentStyle != nullptr && parentStyle->hasOwnColor) return parentStyle->color;
    for (const CSSNode* a = node.parent; a; a = a->parent)
        if (const StyleTable* t = validAncestorTable(*a); t && t->baseStyle() && t->baseStyle()->hasOwnColor)
            return t->baseStyle()->color;
    return rootStyle.color;
}

// Tables that inherit a colour take two keys. The first node with key K that inherits red notes K
// and stores its table under K mixed with red. The next node with K adds its own predicted colour
// first: red hits, blue misses and gets a separate entry.
void StyleContext::computeStyle(CSSNode& node, const ComputedStyle* parentStyle) {
    if (node.styleTable != nullptr) {
        if (node.tableStamp != version) {
            // Freed only if the table still carries the version the node was stamped with;
            // otherwise the pointer is merely dropped.
            if (node.styleTable->version == node.tableStamp) freeStyleTree(node.styleTable);
            node.styleTable = nullptr;
            node.validStamp = 0;
        } else if (node.validStamp == node.tableStamp) {
            return;
        }
    }
    const NodeKey k = sharingKeyOf(node);
    uint64_t lookupKey = k.key;
    bool folded = false;
    qk::Color foldedColor;
    if (k.shareable) {
        // The low six bits of the key select a filter bit (key 70 tests bit 6); a clear bit skips
        // the map lookup.
        if (((bakeKeyFilter >> (k.key & 63)) & 1) && bakeKeySeen(k.key)) {
            foldedColor = bakedColorFor(node, parentStyle);
            folded = true;
            lookupKey ^= mix(foldedColor.value | kTagColor);
        }
        if (auto hit = sharedTables.find(lookupKey)) {
            StyleTable* shared = &styleTables[sharedTables.valueAt(*hit)];
            if (node.styleTable != shared) freeStyleTree(node.styleTable);
            node.styleTable = shared;
            node.validStamp = node.tableStamp = version;
            return;
        }
    }

    ++tableBuilds;
    bool general = false;
    const uint32_t ancestorFlow = computeAncestorFlowMask(node);
    const uint32_t siblingFlow = computeSiblingFlowMask(node, &general);
    uint8_t siblingFlags = general ? StyleTable::kSourceForAllFollowing : 0;
    freeStyleTree(node.styleTable);
    node.styleTable = nullptr;
    // Reset before the build, which reports through these flags whether it inherited a colour.
    // currentNode must also be set by then, for the walk up the tree.
    inheritUsed = inheritConflict = false;
    currentNode = &node;
    MatchedRules rules;
    matchRules(node, rules);
    StyleTable* table;
    if (rules.empty()) {
        table = allocEmptyStyleTable();
    } else {
        bool pseudo = false;
        for (const MatchedRule& m : rules)
            pseudo |= m.pseudoElement != 0;
        if (pseudo) {
            table = buildTablesWithPseudoElements(rules, parentStyle, &siblingFlags);
        } else {
            table = buildStyleTable(rules, parentStyle, &siblingFlags);
            if (table != nullptr) table->recomputeAnimationFlags(this, false);
        }
    }

    bool share = k.shareable;
    uint64_t shareKey = lookupKey;
    if (share && inheritUsed) {
        if (inheritConflict) {
            // One key can carry only one colour, so a table that took two stays private.
            share = false;
        } else if (folded) {
            // lookupKey already contains the predicted colour; if the build took another, storing
            // it there would give later nodes the wrong colour.
            share = inheritKey == foldedColor;
        } else {
            noteBakeKey(k.key);
            shareKey = k.key ^ mix(inheritKey.value | kTagColor);
        }
    }
    commitStyleTable(node, table, ancestorFlow, siblingFlow, siblingFlags, k.ownCtx, shareKey, share);
    currentNode = nullptr;
}

// Leaves validStamp alone; the subtree walk clears it separately.
void StyleContext::releaseNodeStyleTable(CSSNode& node) {
    if (node.styleTable != nullptr && node.styleTable->version == node.tableStamp)
        freeStyleTree(node.styleTable);
    node.styleTable = nullptr;
}

// Walks in preorder through the parent and sibling links, without recursion. The memos go first
// because they describe siblings about to change.
void StyleContext::invalidateSubtreeVersions(CSSNode& root) {
    forgetNodeMemos();
    CSSNode* node = &root;
    while (node != nullptr) {
        node->validStamp = 0;
        releaseNodeStyleTable(*node);
        nodeOnSubtreeInvalidated(*node);
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        // Climbs to the nearest node with a following sibling but stops at root, so root's own
        // siblings are not touched.
        while (node != &root && node->nextSibling == nullptr)
            node = node->parent;
        node = node == &root ? nullptr : node->nextSibling;
    }
}

// With no shared tables and a current type cache, raising the version is enough: 7 becomes 8, and
// typeCacheVersion follows so the cache stays usable. The subtree's old tables are still freed
// afterwards, since release compares them with the node's stamp and not with the new version.
void StyleContext::invalidateAll(CSSNode& root) {
    if (sharedTables.getCount() == 0 && typeCacheVersion == version) {
        ++version;
        typeCacheVersion = version;
    } else {
        clearTypeStyleCache(true);
        prefillTypeBloomCache();
    }
    invalidateSubtreeVersions(root);
}

} // namespace zr::css
