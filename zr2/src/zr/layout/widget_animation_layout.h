#pragma once

#include "zr/layout/layout_animation_processor.h"
#include "zr/widget/widget_animation.h"

#include <cstdint>

namespace zr {

class ZRBoxLayout;

// The animation object of a box layout whose children expand, contract or
// resize smoothly. It gives every child a slot of its processor (the slot
// index lives in the child's parent-layout value meanwhile, and the gap-drag
// values move into the slots), keeps the animation clock, gathers the
// children's measures and the space the box will have when each animation
// ends, and freezes and resumes. The box creates it on its first child
// animation, holds the only pointer to it, and lays out the slot sizes it
// produces. UI thread only.
class WidgetAnimationLayout : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationLayout, WidgetAnimationObject)

public:
    using Params = LayoutProcessor::Params;
    using PrefSizeGravity = LayoutAnimationProcessor::PrefSizeGravity;
    static constexpr double kUnset = LayoutAnimationProcessor::kUnset;

    // How far a child's animation has come.
    struct WidgetState {
        double elapsed = 0;
        double duration = 0;
        double expansion = 1.0;
        double currentSize = kUnset; // sizes include one spacing
        double startSize = kUnset;
        double targetSize = kUnset;
        bool animating = false;
        bool contracting = false;
    };

    explicit WidgetAnimationLayout(ZRBoxLayout* box);

    ZRBoxLayout* getBox() const;

    // The child's slot, or -1 when it has none.
    int32_t getWidgetSlot(const ZRWidget* widget) const;
    // Registers a child being added; it starts at size 0 without animation.
    int32_t addWidget(ZRWidget* widget, double gapDragValue);
    bool removeWidget(ZRWidget* widget);
    // The new child takes the old one's slot, size and gap-drag value.
    void replaceWidget(ZRWidget* newWidget, ZRWidget* oldWidget);

    void startChildAnimation(ZRWidget* widget, double duration, qk::Easing easing, bool contract, bool fromZero,
                             ContractEndAction endAction);
    void abortAnimation(ZRWidget* widget);
    void abortAllAnimations() { processor.abortAllAnimations(); }
    int32_t getNumAnimations() const { return processor.activeCount; }
    bool isWidgetAnimating(const ZRWidget* widget) const { return running(widget) != nullptr; }
    bool isWidgetAnimating(const ZRWidget* widget, bool& contracting) const;
    bool isWidgetAnimating(const ZRWidget* widget, bool& contracting, double& expansion) const;
    bool isWidgetAnimating(const ZRWidget* widget, double& expansion) const;
    void getWidgetAnimationState(const ZRWidget* widget, WidgetState& state) const;

    void freeze() { frozen = true; }
    void unfreeze();
    bool isFrozen() const { return frozen; }

    // Returns whether the value changed.
    bool setGapDragScale(ZRWidget* widget, double value);
    double getGapDragScale(const ZRWidget* widget) const;
    void resetGapDragScaleValues(double value);
    // Writes the slots' gap-drag values back into the children.
    void setGapDragScaleInLayout();

    // The layout pass: the slot sizes now, answering the used main length.
    double process(const Params& params);
    // One child's main-axis sizes after its gap-drag value, and its gravity.
    static void calcPreferredSizeGravity(PrefSizeGravity& out, ZRWidget* widget, double value, const Params& params);
    // The main size box will have at an absolute render time: a box inside
    // an animating box of the same axis gets the share it will have then.
    static double getAvailableSpaceAt(ZRBoxLayout* box, const Params& params, double time);
    // The slot sizes the box's static layout gives now.
    void setInitialSizes(ZRBoxLayout* box);

    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    // Seconds of animation time: render time minus the start, as of the last
    // update that was not frozen.
    double elapsedClock = 0;
    LayoutAnimationProcessor processor;
    bool frozen = false;

private:
    const LayoutAnimationProcessor::Animation* running(const ZRWidget* widget) const;
    bool adaptive() const;
    bool gapDragOn() const;
};

} // namespace zr
