#pragma once

#include "zr/model/row_changes.h"

namespace zr {

// The queued changes of one parent's children, kept equivalent to: remove
// `removals` (rows as they were when the queue was cleared), then insert
// `insertions` (rows counted among the survivors), then refresh
// `dataChanges` (current rows). A full reset swallows everything until
// clear.
class ListMutations {
public:
    RowRemoval removals;
    RowInsertion insertions;
    RowDataChange dataChanges;
    bool fullReset = false;

    void addDataChange(const RowDataChange& change);
    void addRowInsertion(const RowInsertion& insertion);
    void addRowRemoval(const RowRemoval& removal);
    void setFullReset();
    void clear();
    // Normalises the data changes; call before reading them.
    void prepare();
    bool empty() const { return !fullReset && removals.empty() && insertions.empty() && dataChanges.empty(); }

private:
    static void applyInsertionToRowChange(RowDataChange& changes, const RowInsertion& insertion);
    static void applyRemovalToRowChange(RowDataChange& changes, const RowRemoval& removal);
    static void mergeRemovals(RowRemoval& removals, const RowRemoval& later);
    static void mergeInserts(RowInsertion& queued, const RowInsertion& later);
    // Turns a removal in current rows into one in after-removal rows, taking
    // out the rows that were only queued for insertion.
    static void preDateRemoval(RowRemoval& removal, RowInsertion& queued);
};

} // namespace zr
