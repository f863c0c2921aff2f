#pragma once

#include "zr/styling/css/computed_style.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>

namespace zr::css {

class StyleContext;

// Every style one node can show: one computed style per combination of the
// widget states its rules test (at most four such states, so at most 16
// variants), plus tables for its ::before and ::after boxes. Pooled by the
// style context; styles are shared between slots by reference count.
struct StyleTable {
    static constexpr int kMaxRelevantBits = 4;
    static constexpr int kInlineVariants = 4;
    static constexpr uint16_t kFreeHandle = 0xFFFF;

    enum Flag : uint8_t {
        kHasTransitions = 0x01,
        kHasAnimations = 0x02,
        kLayoutDiffers = 0x04,
        kMarginsDiffer = 0x08,
        kTypographyDiffers = 0x10,
        kSizeConstraintsDiffer = 0x20,
        kShared = 0x40,
        kBorderWidthsDiffer = 0x80,
    };
    enum SiblingFlag : uint8_t {
        kAdjacentSource = 0x01,
        kGeneralSource = 0x02,
        // A "~" rule takes its state from a token of this node, so every
        // later sibling depends on it.
        kSourceForAllFollowing = 0x04,
    };

    ComputedStyle* variants[kInlineVariants] = {};
    // WidgetState bits the matched rules test.
    uint32_t stateMask = 0;
    uint32_t pseudoStateMask = 0;
    // Parent-* bits required through ancestor state pseudo-classes.
    uint32_t parentStateMask = 0;
    // Those of them that some rule reads from an ancestor other than the
    // parent its ">" names: they come from the states of every ancestor on
    // the way down. The others come from the painting parent's state alone.
    uint32_t farParentStates = 0;
    uint8_t relevantBitCount = 0;
    uint8_t variantCount = 1;
    // WidgetState bit numbers, lowest first; bit j of a variant index
    // stands for relevantBits[j].
    uint8_t relevantBits[kMaxRelevantBits] = {};
    uint8_t siblingFlags = 0;
    uint8_t flags = 0;
    uint8_t fontDiffers = 0;
    uint8_t fontSizeMayAnimate = 0;
    // The owning context's bitmap fragments, for the images styles name;
    // null when no image layer was installed as the table was made.
    void* fragments = nullptr;
    StyleTable* before = nullptr;
    StyleTable* after = nullptr;
    uint64_t siblingSourceTokens = 0;
    // Variants 4 and up.
    ComputedStyle** spill = nullptr;
    StyleContext* context = nullptr;
    uint32_t version = 0;
    uint32_t ancestorFlowMask = 0;
    uint32_t siblingFlowMask = 0;
    uint32_t siblingOnlyStates = 0;
    // States tested both on the node and on a previous sibling: variants
    // read the sibling's copy of them from the copy bits (state_mapping.h).
    uint32_t siblingSharedStates = 0;
    uint32_t ancestorCtx = 0;
    uint16_t handle = kFreeHandle;

    bool shared() const { return (flags & kShared) != 0; }

    // Chooses the relevant bits (the lowest four of mask) and the variant
    // count; takes a spill array from ctx when more than four are needed.
    void init(uint32_t mask, StyleContext* ctx);
    void setStyle(uint8_t index, ComputedStyle* style);
    ComputedStyle* styleAt(uint8_t index) const;
    // Slot of a state: bit j set when state has relevantBits[j].
    uint8_t variantIndexFor(uint32_t state) const;
    // The variant for a state; the base style (slot 0) for an empty slot.
    const ComputedStyle* getStyle(WidgetState state) const;
    const ComputedStyle* baseStyle() const { return variants[0]; }
    void releaseSpillEntries(StyleContext& ctx);
    void recomputeAnimationFlags(const StyleContext* ctx, bool isPseudo);
    // A variant's in-flow preferred width differs from variant 0's.
    bool bumpFieldsDifferByState() const;
};

} // namespace zr::css
