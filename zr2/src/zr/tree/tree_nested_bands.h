#pragma once

#include "zr/model/row_changes.h"
#include "zr/widget/item_index.h"

namespace zr {

class ZRTreeView;

// Keeps the subtrees that are partly revealed around a change inside them
// steady: a band counts its reveal in rows, so rows that appear inside the
// part it already shows must raise that count, or the rows it shows would
// jump. Each function runs after the tree state counts the change.
namespace treenested {

// The item was expanded at once; its new rows join the bands around it.
void shiftEnclosingForExpand(ZRTreeView& view, const ItemIndex& item);
// Rows were inserted under the parent.
void shiftEnclosingForInsert(ZRTreeView& view, const ItemIndex& parent, const RowInsertion& insertion);
// The reveal of a band inside other bands moved by delta rows.
void nudgeEnclosing(ZRTreeView& view, const ItemIndex& item, double delta);
// A band at the item (or one inside it) ended, showing or hiding delta
// rows at once.
void shiftEnclosingForJump(ZRTreeView& view, const ItemIndex& item, double delta);

} // namespace treenested
} // namespace zr
