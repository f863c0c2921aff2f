#pragma once

#include "zr/widget/item_index.h"

#include <cstdint>

namespace zr {

// Running totals of the row widgets tree views made and dropped. A row
// dropped and made again for the same item within one build pass is churn:
// the builder should have kept it.
struct TreeRowStats {
    uint64_t created = 0;
    uint64_t removed = 0;
    uint64_t churned = 0;
};

void setTreeRowStatsEnabled(bool on);
bool treeRowStatsEnabled();
TreeRowStats treeRowStats();

namespace test {
// Turns collection on or off and forgets the current pass; totals stay.
void setDetectTreeRowChurn(bool on);
int treeRowChurnViolations();
void resetTreeRowChurnViolations();
} // namespace test

namespace detail {
void treeRowChurnOnCreate(const ItemIndex& index);
void treeRowChurnOnRemove(const ItemIndex& index);
void treeRowChurnBeginBuild(bool allowChurn, const char* name);
void treeRowChurnEndBuild();

// Rows removed while one is open belong to deleted items: never churn.
class TreeRowChurnItemDeleteScope {
public:
    TreeRowChurnItemDeleteScope();
    ~TreeRowChurnItemDeleteScope();
    TreeRowChurnItemDeleteScope(const TreeRowChurnItemDeleteScope&) = delete;
    TreeRowChurnItemDeleteScope& operator=(const TreeRowChurnItemDeleteScope&) = delete;
};

// Brackets one build pass.
class TreeRowChurnBuildScope {
public:
    TreeRowChurnBuildScope(bool allowChurn, const char* name) { treeRowChurnBeginBuild(allowChurn, name); }
    ~TreeRowChurnBuildScope() { treeRowChurnEndBuild(); }
    TreeRowChurnBuildScope(const TreeRowChurnBuildScope&) = delete;
    TreeRowChurnBuildScope& operator=(const TreeRowChurnBuildScope&) = delete;
};
} // namespace detail

} // namespace zr
