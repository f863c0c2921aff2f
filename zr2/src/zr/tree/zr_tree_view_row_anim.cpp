/*
 * Grows newly inserted rows of a tree view into place and shrinks removed ones out, with one
 * record in rowAnims per run of rows. An insert clips the item's real rows according to how many
 * rows its progress shows. A removal keeps the removed row widgets as ghosts, children of a
 * surviving host row, and is built in steps: a record is started, rows are captured into it, and
 * finalizing it starts the animation or drops the empty record. Each frame writes clips and marks
 * the builder dirty, and layout then reads the clips, hidden spans and pixel shifts back.
 * Positions are cached against structureGeneration, and records leave the list before their
 * animation is aborted.
 */
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Used as a divisor by the duration scales, so a view without height yet counts as 1.
int viewportHeightForRowAnims(const ZRWidget& view) {
    const int h = view.getPaddingRect().h;
    return h < 2 ? 1 : h;
}

int roundHalfAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }


} // namespace

// A duration of zero or less counts as unset and falls back to the one for expanding.
double ZRTreeView::getRowAnimDurationResolved() const {
    if (rowAnimDuration > 0) return rowAnimDuration;
    return getExpandAnimDurationResolved();
}

qk::Easing ZRTreeView::getRowAnimEasingResolved() const {
    return rowAnimEasing != qk::Easing::Default ? rowAnimEasing : getExpandAnimEasingResolved();
}

bool ZRTreeView::shouldAnimateRowChange(bool insert) const {
    const AnimationManager* manager = AnimationManager::currentOrNull();
    return (insert ? enableInsertAnim : enableRemoveAnim) && getRowAnimDurationResolved() > 0 && manager != nullptr &&
           !manager->isBlocked();
}

// ---- Inserts ------------------------------------------------------------------------

bool ZRTreeView::startInsertAnim(const ItemIndex& first, const ItemIndex& last, int rows) {
    // Expand and row animations share one limit. On false no record exists, so nothing clips the
    // new rows and they show at full height.
    if (expandAnims.size() + rowAnims.size() >= kMaxAnims || rows < 1) return false;
    const int viewport = viewportHeightForRowAnims(*this);
    const double rowH = std::max(rowHeightEstimate, 1.0);
    auto* anim = new TreeRowAnim(*this);
    if (expandAnimMaxHeight > 0) {
        // With a viewport of 600, a maximum of 1.5 and rows of 20, 45 rows fit: a run of 40 keeps
        // the cap at 0, a run of 100 gets 45. The cap is at least 1, even when not one row fits.
        const double fit = std::floor(viewport * double(expandAnimMaxHeight) / rowH);
        anim->rowCap = rows <= fit ? 0.0 : std::max(fit, 1.0);
    }
    anim->firstIndex = first;
    anim->lastIndex = last;
    anim->rows = rows;
    anim->effect = rowAnimEffect;
    anim->generation = uint32_t(structureGeneration);
    rowAnims.push_back(anim);
    // Short runs grow faster, down to half the duration.
    const double scale = std::clamp(rowH * rows / viewport, 0.5, 1.0);
    anim->restarting = true;
    AnimationManager::current().startAnimation(anim, getRowAnimEasingResolved(), getRowAnimDurationResolved() * scale,
                                               AnimationTimeStart::FirstUpdate);
    anim->restarting = false;
    // The clock starts with the first update, so the starting state is applied here; it also marks
    // the builder dirty for the next layout.
    applyRowAnimFrame(*anim);
    return true;
}

// Fits a record to the structure after a change. False means it can't go on: an insert must still
// be one unbroken run of shown siblings, while a removal needs just a valid host index.
bool ZRTreeView::retargetRowAnim(TreeRowAnim* anim) {
    anim->generation = uint32_t(structureGeneration);
    if (anim->isRemove) return anim->firstIndex.isValid();
    ItemSource* source = getSource();
    if (source == nullptr || !anim->firstIndex.isValid() || !anim->lastIndex.isValid()) return false;
    const ItemIndex first = anim->firstIndex.get();
    const ItemIndex last = anim->lastIndex.get();
    if (!(source->getIndexParent(first) == source->getIndexParent(last))) return false;
    if (isTree && !(treeState.getFirstParentVisibleInTree(first) == first)) return false;
    // The last row's shown subtree counts: an inserted row opened meanwhile breaks the block.
    const int p = treeState.numVisibleRowsBefore(first);
    int end = treeState.numVisibleRowsBefore(last);
    if (isTree && treeState.isExpanded(last) && source->getHasChildren(last)) end += treeState.numVisibleDescendants(last);
    const int n = end - p;
    // The distance in shown rows must equal the distance in sibling numbers. Siblings 4 to 6 at
    // positions 10 to 12 give 2 on both sides; if sibling 5 opens with 3 descendants, the last one
    // moves to 15 and 5 no longer equals 2.
    if (n < 0 || n != last.row - first.row) return false;
    anim->rows = n + 1;
    // Progress is kept; the shown count is taken again because the length of the run may have
    // changed.
    anim->shownRows = anim->shownRowsAt(anim->progress);
    // The position is known already, so the cache that rowAnimPos reads is filled for this
    // generation.
    anim->cachedPos = p;
    anim->cachedPosGeneration = uint32_t(structureGeneration);
    return true;
}

// Finds the insert whose run holds the row and how much of the row shows. Where runs overlap, the
// smallest fraction wins. The caller's fraction is written only when an animation is found, so
// callers set it to 1 first.
TreeRowAnim* ZRTreeView::coveringInsertAnim(const ZRVirtualTreeRow* row, double& fraction) const {
    const ItemIndex& index = row->getItemIndex();
    if (!index.isValid()) return nullptr;
    TreeRowAnim* best = nullptr;
    for (TreeRowAnim* a : rowAnims) {
        if (a->isRemove || !a->firstIndex.isValid()) continue;
        const ItemIndex first = a->firstIndex.get();
        if (first.source != index.source || getSource() == nullptr) continue;
        if (getSource()->getIndexParent(first) != getSource()->getIndexParent(index)) continue;
        const int k = index.row - first.row;
        if (k < 0 || k >= int(a->rows)) continue;
        // Rows grow one after another: with 2.4 rows shown, rows 0 and 1 give 1, row 2 gives 0.4
        // and later ones give 0.
        const double f = std::clamp(a->shownRows - k, 0.0, 1.0);
        if (best == nullptr || f < fraction) {
            best = a;
            fraction = f;
        }
    }
    return best;
}

// Returns the height the row is clipped to, or -1 for none, and also stores it in the row together
// with the matching opacity and transform.
int ZRTreeView::rowAnimClipSlot(ZRVirtualTreeRow* row, int fullHeight) {
    // A ghost keeps the clip its animation gives it.
    if (!row->getItemIndex().isValid()) return row->clipHeight;
    double fraction = 1;
    TreeRowAnim* anim = rowAnims.empty() ? nullptr : coveringInsertAnim(row, fraction);
    if (anim != nullptr && fraction < 1) {
        row->clipHeight = roundHalfAway(fraction * fullHeight);
        applyRowAnimEffect(row, anim->effect, float(fraction));
        return row->clipHeight;
    }
    // Only a row that was clipped before is reset, so opacity and transform of other rows are not
    // written on each call.
    if (row->clipHeight >= 0) {
        row->clipHeight = -1;
        clearRowAnimEffect(row);
    }
    return -1;
}

RowAnimEffect ZRTreeView::rowAnimEffectFor(const ZRVirtualTreeRow* row) const {
    const ItemIndex& index = row->getItemIndex();
    // A ghost has lost its item, so it can be found only by its widget among the ghosts of the
    // records.
    if (!index.isValid() || index.source == nullptr) {
        for (const TreeRowAnim* a : rowAnims)
            for (const TreeRowAnim::Ghost& g : a->ghosts)
                if (g.row == row) return a->effect;
        return RowAnimEffect::Collapse;
    }
    // Indexes of stale rows may not match the source, so no lookup by index is tried.
    if (builder.rowsStale) return RowAnimEffect::Collapse;
    double fraction = 1;
    const TreeRowAnim* anim = coveringInsertAnim(row, fraction);
    return anim != nullptr ? anim->effect : RowAnimEffect::Collapse;
}

void ZRTreeView::applyRowAnimEffect(ZRVirtualTreeRow* row, RowAnimEffect effect, float t) {
    // Collapse works through the clip height alone and leaves opacity and transform untouched.
    if (effect == RowAnimEffect::Collapse) return;
    row->setOpacity(t);
    RenderTransform transform;
    // The scale runs from 0.6 at t = 0 over 0.8 at t = 0.5 to full size at t = 1. Other effects
    // that get here set a default transform and just fade.
    if (effect == RowAnimEffect::ZoomFade) transform.scale = 0.6f + 0.4f * t;
    row->setRenderTransform(transform);
}

void ZRTreeView::clearRowAnimEffect(ZRVirtualTreeRow* row) {
    row->setOpacity(1);
    row->setRenderTransform(RenderTransform{});
}

// Gives the first and last sibling number of an insert run under the given parent. On false, for a
// removal, a lost index or another parent, the outputs stay as they were.
bool ZRTreeView::insertRunOf(const TreeRowAnim* anim, const ItemIndex& parent, int32_t& first, int32_t& last) const {
    ItemSource* source = getSource();
    if (anim->isRemove || source == nullptr || !anim->firstIndex.isValid() || !anim->lastIndex.isValid()) return false;
    const ItemIndex f = anim->firstIndex.get();
    if (source->getIndexParent(f) != parent) return false;
    first = f.row;
    last = anim->lastIndex.get().row;
    return true;
}

void ZRTreeView::rebaseInsertAnimsForInsertion(const ItemIndex& parent, const RowInsertion& insertion) {
    for (TreeRowAnim* a : rowAnims) {
        int32_t f = 0, l = 0;
        if (insertRunOf(a, parent, f, l)) a->rebaseForInsertion(f, l, insertion);
    }
}

void ZRTreeView::rebaseInsertAnimsForRemoval(const ItemIndex& parent, const RowRemoval& removal) {
    for (TreeRowAnim* a : rowAnims) {
        int32_t f = 0, l = 0;
        if (insertRunOf(a, parent, f, l)) a->rebaseForRemoval(f, l, removal);
    }
}

// Turns the row numbers left pending in the records back into indexes of the source. Without a
// source or a valid parent both ends become invalid, which makes retargetRowAnim refuse the
// record. A negative pendingFirstRow means nothing is waiting.
void ZRTreeView::repointInsertAnims(const ItemIndex& parent) {
    ItemSource* source = getSource();
    for (TreeRowAnim* a : rowAnims) {
        if (a->pendingFirstRow < 0) continue;
        const bool ok = source != nullptr && parent.isValid();
        a->firstIndex = ok ? source->getIndexChild(a->pendingFirstRow, parent) : ItemIndex::kInvalidIndex;
        a->lastIndex = ok ? source->getIndexChild(a->pendingLastRow, parent) : ItemIndex::kInvalidIndex;
        a->pendingFirstRow = a->pendingLastRow = -1;
    }
}

void ZRTreeView::appendRowAnimHiddenSpans(std::vector<treeband::HiddenSpan>& out) {
    for (TreeRowAnim* a : rowAnims) {
        if (a->isRemove || !a->firstIndex.isValid() || a->rows - a->shownRows <= 0) continue;
        // For a run of 5 at position 10 with 2.4 rows shown, 10 and 11 are whole, 12 is growing,
        // and the hidden span is 13 to 14. At 4.4 rows the span would be 15 to 14, which is empty
        // and left out.
        const int first = rowAnimPos(a);
        // A row that has begun to grow is built; the rest wait.
        const treeband::HiddenSpan span{first + int(std::ceil(a->shownRows)), first + int(a->rows) - 1};
        if (!span.empty()) out.push_back(span);
    }
}

// Counting the rows before an index is done once per structure generation; an invalid index gives
// position 0.
int ZRTreeView::rowAnimPos(TreeRowAnim* anim) {
    // Generation 0 is never the view's, so a fresh animation computes it.
    if (anim->cachedPosGeneration == uint32_t(structureGeneration)) return anim->cachedPos;
    anim->cachedPos = anim->firstIndex.isValid() ? treeState.numVisibleRowsBefore(anim->firstIndex.get()) : 0;
    anim->cachedPosGeneration = uint32_t(structureGeneration);
    return anim->cachedPos;
}

// Placement counts every shown row at the estimate; these are what the
// clips and ghosts take away or add, at the row where they start.
void ZRTreeView::appendRowAnimShifts(std::vector<treeanim::RowShift>& out, int rowHeight) {
    for (TreeRowAnim* a : rowAnims) {
        if (a->isRemove) {
            // The host row's own index may still carry its number from before the change.
            if (a->host.get() == nullptr || !a->firstIndex.isValid()) continue;
            // Ghosts add pixels that no counted row stands for, hence the negative shift, while
            // the cut of a growing row below is positive. An unclipped ghost's -1 counts as 0.
            int shown = 0;
            for (const TreeRowAnim::Ghost& g : a->ghosts) shown += std::max(g.row->clipHeight, 0);
            if (shown > 0) out.push_back({rowAnimPos(a), -shown});
            continue;
        }
        if (!a->firstIndex.isValid() || a->shownRows >= a->rows) continue;
        // With a row height of 20 and 2.4 rows shown, row 2 shows 8 pixels, so 12 are cut at the
        // run's position + 2. The rows after it are left to the hidden spans.
        const double whole = std::floor(a->shownRows);
        const int cut = rowHeight - roundHalfAway((a->shownRows - whole) * rowHeight);
        // A row that has just begun to grow is built, even while its clip rounds to nothing.
        if (whole < a->rows && cut > 0)
            out.push_back({rowAnimPos(a) + int(whole), cut});
    }
}

// Gives the extra rows to allow for on each side. A removal adds its remaining ghost rows rounded
// up, so 2.3 counts as 3; an insert adds one, as at most one of its rows is partly grown.
void ZRTreeView::rowAnimBandSlack(int& above, int& below) const {
    above = below = 0;
    for (const TreeRowAnim* a : rowAnims) {
        if (a->isRemove) above += int(std::ceil(a->shownRows));
        else ++below;
    }
}

// ---- Removals -----------------------------------------------------------------------

TreeRowAnim* ZRTreeView::startRemoveAnimRecord(ZRVirtualTreeRow* host, bool below) {
    // Null means the removal is not animated. Otherwise the record starts without ghosts and
    // without a running animation; captureGhost fills it and finalizeRemoveAnim starts or deletes
    // it.
    if (host == nullptr || expandAnims.size() + rowAnims.size() >= kMaxAnims) return nullptr;
    auto* anim = new TreeRowAnim(*this);
    anim->isRemove = true;
    anim->ghostsBelow = below;
    anim->effect = rowAnimEffect;
    anim->generation = uint32_t(structureGeneration);
    anim->host = host;
    // For a removal the index is that of the surviving host, not of a removed row; it places the
    // pixel shift and lets the record be found.
    anim->firstIndex = host->getItemIndex();
    rowAnims.push_back(anim);
    host->hostsGhosts = true;
    return anim;
}

// Turns a removed row into a ghost on the record's host, along with ghosts the row was carrying
// itself. The result tells only whether the row itself was captured; ghosts it carried may have
// moved even on false.
bool ZRTreeView::captureGhost(TreeRowAnim* anim, ZRVirtualTreeRow* row) {
    ZRVirtualTreeRow* host = anim->host.get();
    if (host == nullptr || row == nullptr || row == host) return false;
    const int carried = ghostHeightsFor(row);
    const int full = row->innerPrefHeightWithGap();
    // The laid-out height may include child rows, so it is capped at the header part. Laid out at
    // 90 with a header part of 30, of which 6 are carried ghosts, the row becomes a ghost of 24.
    const int h = (row->getRect().h > 0 ? std::min(row->getRect().h, full) : full) - carried;
    // The row's preferred height counts the ghosts it carries; they pass on separately.
    const int own = row->getPreferredSize(SizeConstraints{}).prefHeight - carried;
    // The weight is the share of a whole row still showing: a row that had grown to 10 of its 20
    // pixels counts as 0.5.
    const double w = own < 1 ? 1.0 : std::clamp(double(h) / own, 0.0, 1.0);
    // Ghosts the removed row carried pass on in visual order: those above
    // it, the row itself, those below it.
    if (row->hostsGhosts) adoptGhostsFrom(anim, row, false);
    const bool captured = captureRowAsGhost(anim, row, h, w);
    if (row->hostsGhosts) adoptGhostsFrom(anim, row, true);
    row->hostsGhosts = false;
    return captured;
}

bool ZRTreeView::captureRowAsGhost(TreeRowAnim* anim, ZRVirtualTreeRow* row, int h, double w) {
    ZRVirtualTreeRow* host = anim->host.get();
    // Checked before anything is changed, so on false the row is still with the builder and in its
    // parent.
    if (anim->ghosts.size() >= kMaxGhosts || h <= 0 || w <= 0) return false;
    // Take the row away from the builder before it is emptied, so it is
    // never pooled or reused while it shows as a ghost.
    builder.releaseRow(row);
    detachRowWidget(row);
    row->resetForPool();
    row->clipHeight = h;
    // A ghost no longer stands for an item, so neither it nor its children may take input.
    row->setIgnoreDirectInput(true);
    row->setNoInputToChildren(true);
    host->addChildRelative(row, WidgetZRel::After, nullptr);
    anim->ghosts.push_back({row, h, w});
    // Rows are counted by weight, and shownRows grows with them because nothing has shrunk yet.
    anim->rows += w;
    anim->shownRows += w;
    return true;
}

// Moves the ghosts that a removed row carried on one side to the new record's host, since their
// old host is going away itself. The old records are emptied and settled.
void ZRTreeView::adoptGhostsFrom(TreeRowAnim* anim, ZRVirtualTreeRow* removed, bool below) {
    ZRVirtualTreeRow* host = anim->host.get();
    // Settling a record moves the last one into its place. Going backwards, that one has been
    // visited already, so none is skipped.
    for (size_t i = rowAnims.size(); i-- > 0;) {
        TreeRowAnim* other = rowAnims[i];
        if (other == anim || !other->isRemove || other->host.get() != removed || other->ghostsBelow != below) continue;
        for (size_t k = 0; k < other->ghosts.size(); ++k) {
            const TreeRowAnim::Ghost g = other->ghosts[k];
            const double m = other->ghostFraction(k);
            removed->removeChild(g.row);
            // A ghost keeps the height it shows now, so it does not jump back.
            const int shown = std::max(g.row->clipHeight, 0);
            // Ghosts that have shrunk to nothing or exceed the limit are queued for deletion
            // instead of moving on.
            if (host != nullptr && m > 0 && shown > 0 && anim->ghosts.size() < kMaxGhosts) {
                host->addChildRelative(g.row, WidgetZRel::After, nullptr);
                // The present state becomes the new start: a ghost of weight 1 and height 20 at
                // fraction 0.4 goes on with weight 0.4 and height 8.
                anim->ghosts.push_back({g.row, shown, g.weight * m});
                anim->rows += g.weight * m;
            } else {
                clearRowAnimEffect(g.row);
                rowsAwaitingDeletion.push_back(g.row);
            }
        }
        anim->shownRows = anim->rows;
        // Emptied and cut off from its host first, so that settling neither deletes the ghosts
        // just moved nor touches the removed row.
        other->ghosts.clear();
        other->rows = 0;
        other->host = nullptr;
        settleRowAnim(other);
    }
}

void ZRTreeView::finalizeRemoveAnim(TreeRowAnim* anim) {
    // Nothing was captured, so the animation was never started and the record is deleted directly
    // instead of being aborted through the manager.
    if (anim->ghosts.empty()) {
        ZRVirtualTreeRow* host = anim->host.get();
        removeRowAnimRecord(anim);
        // Other removals may still have ghosts on this host, so the flag is worked out anew rather
        // than cleared.
        if (host != nullptr) host->hostsGhosts = hostsGhosts(host);
        delete anim;
        return;
    }
    if (ZRVirtualTreeRow* host = anim->host.get()) host->invalidateLayout(2);
    const double rowH = std::max(rowHeightEstimate, 1.0);
    // In a viewport of 600 with rows of 20, a weight of 3 gives 0.1, raised to half the duration;
    // a weight of 24 gives 0.8.
    const double scale = std::clamp(anim->rows * rowH / viewportHeightForRowAnims(*this), 0.5, 1.0);
    anim->restarting = true;
    AnimationManager::current().startAnimation(anim, getRowAnimEasingResolved(), getRowAnimDurationResolved() * scale,
                                               AnimationTimeStart::FirstUpdate);
    anim->restarting = false;
    applyRowAnimFrame(*anim);
}

bool ZRTreeView::hostsGhosts(const ZRVirtualTreeRow* row) const {
    for (const TreeRowAnim* a : rowAnims)
        if (a->isRemove && a->host.get() == row && !a->ghosts.empty()) return true;
    return false;
}

void ZRTreeView::deleteGhosts(TreeRowAnim* anim) {
    std::vector<TreeRowAnim::Ghost> ghosts;
    // The list is taken out of the record first, so hostsGhosts below no longer counts this record
    // for the host.
    ghosts.swap(anim->ghosts);
    for (const TreeRowAnim::Ghost& g : ghosts) {
        clearRowAnimEffect(g.row);
        if (ZRWidget* p = g.row->getParent()) p->removeChild(g.row);
        // The rows are only queued here, not deleted on the spot.
        rowsAwaitingDeletion.push_back(g.row);
    }
    if (ZRVirtualTreeRow* host = anim->host.get()) {
        host->hostsGhosts = hostsGhosts(host);
        host->invalidateLayout(2);
    }
}

// Ends the removals hanging on a row, for instance when the row can't serve as host any longer.
// The ghosts go while the host is still set, so the row is laid out again; then the link is cut
// before settling.
void ZRTreeView::dropGhostsOn(ZRVirtualTreeRow* row) {
    if (!row->hostsGhosts) return;
    for (size_t i = rowAnims.size(); i-- > 0;) {
        TreeRowAnim* a = rowAnims[i];
        if (!a->isRemove || a->host.get() != row) continue;
        deleteGhosts(a);
        a->host = nullptr;
        settleRowAnim(a);
    }
    row->hostsGhosts = false;
}

int ZRTreeView::ghostHeightsFor(const ZRVirtualTreeRow* row) const {
    int above = 0, below = 0;
    ghostHeightsSplitFor(row, above, below);
    return above + below;
}

void ZRTreeView::ghostHeightsSplitFor(const ZRVirtualTreeRow* row, int& above, int& below) const {
    above = below = 0;
    if (!row->hostsGhosts) return;
    for (const TreeRowAnim* a : rowAnims) {
        if (!a->isRemove || a->host.get() != row) continue;
        for (const TreeRowAnim::Ghost& g : a->ghosts) (a->ghostsBelow ? below : above) += std::max(g.row->clipHeight, 0);
    }
}

void ZRTreeView::layoutGhostsFor(ZRVirtualTreeRow* row, int yAbove, int yBelow, int width) {
    if (!row->hostsGhosts) return;
    for (const TreeRowAnim* a : rowAnims) {
        if (!a->isRemove || a->host.get() != row) continue;
        // Each side has its own running y, shared by the records on that side, so their ghosts
        // stack in list order without gaps.
        int& y = a->ghostsBelow ? yBelow : yAbove;
        for (const TreeRowAnim::Ghost& g : a->ghosts) {
            const int h = std::max(g.row->clipHeight, 0);
            g.row->setRect(0, y, width, h);
            y += h;
        }
    }
}

// ---- Frames and ends ------------------------------------------------------------------

void ZRTreeView::noteRowAnimTick() {
    builder.animTickPending = true;
    builder.markSpansDirty();
    invalidateLayout(1);
}

void ZRTreeView::fitGhostClips(TreeRowAnim& anim) {
    for (size_t i = 0; i < anim.ghosts.size(); ++i) {
        const TreeRowAnim::Ghost& g = anim.ghosts[i];
        const double c = anim.ghostFraction(i);
        g.row->clipHeight = roundHalfAway(c * g.height);
        // A ghost captured half grown has weight 0.5 and so starts fading at 0.5, not at full
        // opacity, which would make it flash.
        applyRowAnimEffect(g.row, anim.effect, float(c * std::min(g.weight, 1.0)));
    }
    if (ZRVirtualTreeRow* host = anim.host.get()) host->invalidateLayout(2);
}

void ZRTreeView::applyRowAnimFrame(TreeRowAnim& anim) {
    if (anim.isRemove) {
        fitGhostClips(anim);
    } else if (!builder.rowsStale && anim.firstIndex.isValid()) {
        const ItemIndex first = anim.firstIndex.get();
        // Rows that are not built yield null and are passed over; they take their clip when they
        // are laid out.
        for (int k = 0; k < int(anim.rows); ++k) {
            ItemIndex i = first;
            i.row = first.row + k;
            if (getSource() != nullptr) i = getSource()->getIndexChild(i.row, getSource()->getIndexParent(first));
            if (ZRVirtualTreeRow* row = getRowWidget(i)) row->invalidateLayout(2);
        }
    }
    // Changed clips alter heights as well as which rows fit the view, so layout, window and spans
    // are all marked, even when no built row was touched.
    builder.layoutDirty = true;
    builder.windowDirty = true;
    builder.markSpansDirty();
    invalidateLayout(1);
}

void ZRTreeView::applyRowAnimTarget(TreeRowAnim* anim) {
    applyRowAnimFrame(*anim);
}

bool ZRTreeView::hasRowAnimRecord(const TreeRowAnim* anim) const {
    return std::find(rowAnims.begin(), rowAnims.end(), anim) != rowAnims.end();
}

// The last record takes the freed place, so list order is not kept. Loops that remove while
// walking go backwards for this reason.
void ZRTreeView::removeRowAnimRecord(TreeRowAnim* anim) {
    const auto at = std::find(rowAnims.begin(), rowAnims.end(), anim);
    if (at == rowAnims.end()) return;
    *at = rowAnims.back();
    rowAnims.pop_back();
    builder.layoutDirty = true;
    builder.markSpansDirty();
}

// Removals match as well, by the index of their host, and the first match in list order is
// returned.
TreeRowAnim* ZRTreeView::findRowAnim(const ItemIndex& first) const {
    for (TreeRowAnim* a : rowAnims)
        if (a->firstIndex.isValid() && a->firstIndex.get() == first) return a;
    return nullptr;
}

// Does nothing for a record already taken out, as settling and discarding do before they abort the
// animation. The record goes first, so the final layout no longer sees it.
void ZRTreeView::finishRowAnim(TreeRowAnim* anim) {
    if (!hasRowAnimRecord(anim)) return;
    removeRowAnimRecord(anim);
    if (anim->isRemove) deleteGhosts(anim);
    applyRowAnimTarget(anim);
}

void ZRTreeView::settleRowAnim(TreeRowAnim* anim) {
    removeRowAnimRecord(anim);
    anim->progress = 1;
    // At the end an insert shows all its rows and a removal shows none.
    anim->shownRows = anim->isRemove ? 0.0 : anim->rows;
    if (anim->isRemove) deleteGhosts(anim);
    applyRowAnimTarget(anim);
    // The abort comes last, and anim is not used after it.
    AnimationManager::current().abortAnimation(anim, true);
}

void ZRTreeView::settleRowAnims() {
    while (!rowAnims.empty()) settleRowAnim(rowAnims.back());
}

void ZRTreeView::settleRowAnimsUnder(const ItemIndex& index) {
    if (rowAnims.empty()) return;
    if (ZRVirtualTreeRow* row = getRowWidget(index)) dropGhostsOn(row);
    ItemSource* source = getSource();
    if (source == nullptr) return;
    for (size_t i = rowAnims.size(); i-- > 0;) {
        // Settling may take more than one record out, so the place is checked again.
        if (i >= rowAnims.size()) continue;
        TreeRowAnim* a = rowAnims[i];
        if (!a->firstIndex.isValid()) continue;
        // The walk starts at the parent, so an insert is settled when it lies below the index, not
        // when its own first row is the index. The root is compared too before the walk stops.
        for (ItemIndex p = source->getIndexParent(a->firstIndex.get()); p.isValid(); p = source->getIndexParent(p)) {
            if (p == index) {
                settleRowAnim(a);
                break;
            }
            if (p.isRoot()) break;
        }
    }
}

// Unlike settling, this applies no final frame and marks no spans; only the hosts of deleted
// ghosts are laid out again.
void ZRTreeView::discardRowAnims() {
    while (!rowAnims.empty()) {
        TreeRowAnim* anim = rowAnims.back();
        rowAnims.pop_back();
        if (anim->isRemove) deleteGhosts(anim);
        AnimationManager::current().abortAnimation(anim, true);
    }
}

} // namespace zr
