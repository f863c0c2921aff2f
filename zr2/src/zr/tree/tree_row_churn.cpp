/*
 * Counts the row widgets that are created and removed, and finds items whose row was both removed
 * and created within one build pass. All functions share one static state, and the recording hooks
 * do nothing while collection is off. The outermost begin empties the two lists, the create and
 * remove hooks fill them, and the matching end compares them.
 */
#include "zr/tree/tree_row_churn.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

struct TreeRowChurnState {
    bool enabled = false;
    bool churnAllowed = false;
    int32_t deleteScopeDepth = 0;
    int32_t buildDepth = 0;
    const char* buildName = nullptr;
    int32_t violations = 0;
    std::vector<ItemIndex> created;
    std::vector<ItemIndex> removed;
    TreeRowStats stats;
};

// UI thread only, like the views it watches.
TreeRowChurnState& state() {
    static TreeRowChurnState s;
    return s;
}

} // namespace

void setTreeRowStatsEnabled(bool on) { state().enabled = on; }
bool treeRowStatsEnabled() { return state().enabled; }
TreeRowStats treeRowStats() { return state().stats; }

namespace test {

void setDetectTreeRowChurn(bool on) {
    TreeRowChurnState& s = state();
    s.enabled = on;
    s.buildDepth = 0;
    s.violations = 0;
    s.created.clear();
    s.removed.clear();
}

int treeRowChurnViolations() { return state().violations; }
void resetTreeRowChurnViolations() { state().violations = 0; }

} // namespace test

namespace detail {

void treeRowChurnOnCreate(const ItemIndex& index) {
    TreeRowChurnState& s = state();
    if (!s.enabled) return;
    s.created.push_back(index);
    ++s.stats.created;
}

void treeRowChurnOnRemove(const ItemIndex& index) {
    TreeRowChurnState& s = state();
    if (!s.enabled) return;
    // Rows of deleted items still count in the totals but stay out of the comparison.
    if (s.deleteScopeDepth <= 0) s.removed.push_back(index);
    ++s.stats.removed;
}

void treeRowChurnBeginBuild(bool allowChurn, const char* name) {
    TreeRowChurnState& s = state();
    if (!s.enabled) return;
    if (s.buildDepth++ <= 0) {
        s.buildName = name;
        s.churnAllowed = allowChurn;
        // Emptied here, not at the end, so a finished pass can be read.
        s.created.clear();
        s.removed.clear();
    } else {
        // A nested build that allows churn allows it for the whole outer pass.
        s.churnAllowed = s.churnAllowed || allowChurn;
    }
}

void treeRowChurnEndBuild() {
    TreeRowChurnState& s = state();
    if (!s.enabled) return;
    // The depth drops first, whatever the other conditions say; only the outermost end goes on to
    // compare.
    if (--s.buildDepth > 0 || s.churnAllowed || s.created.empty() || s.removed.empty()) return;
    // Removing A and B and creating B and C gives one violation, for B.
    for (const ItemIndex& r : s.removed)
        if (std::find(s.created.begin(), s.created.end(), r) != s.created.end()) {
            ++s.violations;
            ++s.stats.churned;
        }
}

TreeRowChurnItemDeleteScope::TreeRowChurnItemDeleteScope() {
    if (state().enabled) ++state().deleteScopeDepth;
}

TreeRowChurnItemDeleteScope::~TreeRowChurnItemDeleteScope() {
    // A scope opened while collection was off did not raise the depth, so it must not push it
    // below zero.
    if (state().enabled && state().deleteScopeDepth > 0) --state().deleteScopeDepth;
}

} // namespace detail

} // namespace zr
