#pragma once

#include "zr/model/safe_index.h"
#include "zr/runtime/animation_manager.h"
#include "zr/tree/tree_band_geometry.h"
#include "zr/widget/widget_listener.h"

#include <vector>

namespace zr {

class ZRTreeView;

// Reveals or hides the rows below one expanding or collapsing item over
// time. It only computes how many of the subtree's rows show and hands
// that to the view, whose builder turns it into the band's geometry. Owned
// by the animation manager once started; the view keeps a plain pointer.
class TreeExpandAnim : public AnimationObject {
    ZR_TYPED_OBJECT(TreeExpandAnim, AnimationObject)

public:
    TreeExpandAnim(ZRTreeView& view, const ItemIndex& index);
    ~TreeExpandAnim() override;

    void onAnimationStart() override {}
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    // Rows animated: the subtree's rows, or the cap when one applies.
    double animatedRows() const { return rowCap > 0 ? std::min(rowCap, startTotal) : startTotal; }

    WidgetSafePtrT<ZRTreeView> viewRef;
    SafeItemIndex index;
    double fromProgress = 0;
    // Render time of the last update; 0 before the first.
    double lastUpdateTime = 0;
    double startTotal = 0;
    double rowCap = 0;
    // The view's structure generation when the rows were last counted.
    int32_t generation = 0;
    // The previous pixel-mode step: its progress and the band height it
    // reached, -1 when there is none.
    double lastTickProgress = 0;
    double lastTickPixels = -1;
    // The last reveal handed to the view, unclamped while overshooting.
    double reveal = 0;
    bool expanding = true;
    // Set while a run is replaced, so the old run's stop is not the end.
    bool restarting = false;
    bool overshoot = false;
    // A collapse of a sticky row puts the row back at its sticky offset,
    // anchorY, when it ends.
    bool anchorOnFinish = false;
    int anchorY = 0;
};

// How far a run has opened its band right now: `band` holds the rows the
// band shows of the rows it animates (a capped run animates fewer than the
// subtree has), `total` the subtree's visible rows, `overshoot` whether
// the easing has carried the reveal past either end.
struct ExpandBandReveal {
    treeband::BandReveal band;
    int total = 0;
    bool overshoot = false;
};

// What the view keeps for expansions that wait: the item whose children
// have not arrived yet and until when their arrival animates, automatic
// expansions held back while bands move, collapses to commit at the next
// build, and a scroll-into-view held until no band moves.
struct TreeExpandQueue {
    SafeItemIndex pendingExpand;
    double pendingDeadline = 0;
    std::vector<SafeItemIndex> autoExpands;
    std::vector<SafeItemIndex> deferredCollapses;
};

} // namespace zr
