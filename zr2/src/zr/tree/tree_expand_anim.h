#pragma once

#include "zr/model/safe_index.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_listener.h"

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
    // Progress (0 collapsed, 1 expanded) for a number of shown rows.
    double progressFromReveal(double reveal) const;

    WidgetSafePtrT<ZRTreeView> viewRef;
    SafeItemIndex index;
    double fromProgress = 0;
    double startTotal = 0;
    double rowCap = 0;
    // The last reveal handed to the view, unclamped while overshooting.
    double reveal = 0;
    bool expanding = true;
    // Set while a run is replaced, so the old run's stop is not the end.
    bool restarting = false;
    bool overshoot = false;
};

} // namespace zr
