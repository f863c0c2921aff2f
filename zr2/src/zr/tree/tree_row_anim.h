#pragma once

#include "zr/model/row_changes.h"
#include "zr/model/safe_index.h"
#include "zr/runtime/animation_manager.h"
#include "zr/tree/tree_view_enums.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <vector>

namespace zr {

class ZRTreeView;
class ZRVirtualTreeRow;

namespace treeanim {
// Pixels a row animation moves the rows after a pre-order row by: a
// growing row's cut-off part (positive), the ghosts on a host (negative).
struct RowShift {
    int preOrderRow = 0;
    int px = 0;
};
} // namespace treeanim

// Grows a run of inserted rows in, or shrinks the ghosts of removed rows
// out on a surviving host row. It only tracks how many rows show; the row
// layout turns that into clip heights. Owned by the animation manager once
// started; the view keeps a plain pointer.
class TreeRowAnim : public AnimationObject {
    ZR_TYPED_OBJECT(TreeRowAnim, AnimationObject)

public:
    // A removed row kept on the host while it shrinks: its height when
    // captured and how much of a full row it showed then (0..1).
    struct Ghost {
        ZRVirtualTreeRow* row = nullptr;
        int height = 0;
        double weight = 0;
    };

    explicit TreeRowAnim(ZRTreeView& view);
    ~TreeRowAnim() override;

    void onAnimationStart() override {}
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    // Rows that take part: the run, or the cap when one applies.
    double animatedRows() const { return rowCap > 0 ? std::min(rows, rowCap) : rows; }
    // Shown rows for an eased progress, following the rules of the kind.
    double shownRowsAt(double x) const;
    // Rows inserted strictly inside the run [f, l] join it: those inside
    // the shown part appear at once, the rest grow with it. True when any joined.
    bool rebaseForInsertion(int32_t f, int32_t l, const RowInsertion& insertion);
    // Rows removed from the run [f, l]: survivors keep what they showed,
    // and pendingFirstRow/pendingLastRow give their rows after the removal.
    void rebaseForRemoval(int32_t f, int32_t l, const RowRemoval& removal);
    // How much of ghost `i` still shows (0..1).
    double ghostFraction(size_t i) const;

    WidgetSafePtrT<ZRTreeView> viewRef;
    double progress = 0;
    double rows = 0;
    double shownRows = 0;
    double rowCap = 0;
    SafeItemIndex firstIndex;
    SafeItemIndex lastIndex;
    uint32_t generation = 0;
    // Pre-order row of the run's first row or of the host, valid while the
    // view's structure generation equals cachedPosGeneration.
    int32_t cachedPos = 0;
    uint32_t cachedPosGeneration = 0;
    double rebaseShown = 0;
    double rebaseProgress = 0;
    int32_t pendingFirstRow = -1;
    int32_t pendingLastRow = -1;
    RowAnimEffect effect = RowAnimEffect::Collapse;
    bool isRemove = false;
    bool restarting = false;
    WidgetSafePtrT<ZRVirtualTreeRow> host;
    std::vector<Ghost> ghosts;
    bool ghostsBelow = false;
};

} // namespace zr
