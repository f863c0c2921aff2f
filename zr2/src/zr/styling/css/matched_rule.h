#pragma once

#include "qk/container/small_vector.h"

#include <cstdint>

namespace zr::css {

// One rule that applies to a node, with what orders it in the cascade.
struct MatchedRule {
    uint16_t rule = 0;
    uint16_t provider = 0;
    uint32_t specificity = 0;
    uint16_t sourceOrder = 0;
    uint16_t priority : 14 = 0;
    // 0 none, 1 ::before, 2 ::after.
    uint16_t pseudoElement : 2 = 0;
};

using MatchedRules = qk::SmallVector<MatchedRule, 16>;

// Cascade order: priority, then specificity, provider, source order.
inline bool cascadeLess(const MatchedRule& a, const MatchedRule& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    if (a.provider != b.provider) return a.provider < b.provider;
    return a.sourceOrder < b.sourceOrder;
}

} // namespace zr::css
