#pragma once

#include "qk/container/link_list.h"
#include "qk/container/signal.h"
#include "zr/widget/widget_enums.h"
#include "zr/widget/zr_widget.h"

#include <vector>

namespace zr {

class AnimationManager;
class Context;
class WidgetAnimationObject;

// The widget animations of one UI context and the widgets whose removal
// waits for the frame's safe point. The context's frame calls
// deletePendingWidgets() once, after the animations and scrollers and before
// focus and hover are repaired. UI thread of the owning context only.
class WidgetAnimationManager {
public:
    explicit WidgetAnimationManager(AnimationManager& animations);
    ~WidgetAnimationManager();
    WidgetAnimationManager(const WidgetAnimationManager&) = delete;
    WidgetAnimationManager& operator=(const WidgetAnimationManager&) = delete;

    static WidgetAnimationManager* current();
    static WidgetAnimationManager& instance(Context* context);

    // Listens to the context's widget signals: dying widgets may animate out,
    // added ones in.
    void initialize();
    void finalize();

    void onWidgetDying(ZRWidget* widget, bool& handled);
    void onWidgetAdded(ZRWidget* parent, ZRWidget* child, InvokeInfo info);

    // The same widget may be queued twice; it is handled once.
    void queueWidgetForDeletion(ZRWidget* widget);
    void queueWidgetForUnparenting(ZRWidget* widget);
    void deletePendingWidgets();
    bool hasPendingWidgets() const { return !deleteQueue.empty() || !unparentQueue.empty(); }

    WidgetAnimationObject* getFirstWidgetAnimation(const ZRWidget* widget, const void* typeId = nullptr) const;
    void abortAnimations(const ZRWidget* widget, const void* typeId = nullptr);

    AnimationManager* animationManager;
    std::vector<WidgetSafePtr> deleteQueue;
    std::vector<WidgetSafePtr> unparentQueue;
    // Every widget animation of the context, started or not.
    qk::LinkList animations;
    qk::Slot<ZRWidget*, bool&> dyingSlot;
    qk::Slot<ZRWidget*, ZRWidget*, InvokeInfo> addedSlot;
};

} // namespace zr
