/*
 * Decides when a context's tooltip appears, moves and goes away. Pointer events pick the tipped
 * widget and post a delayed show message; its arrival checks the hover again, creates or retargets
 * the tooltip and posts the hide message. While a tooltip is up, a per-frame check covers changes
 * that happen under a resting pointer. The manual flag suspends the automatic paths for tooltips
 * shown by callers, and dropTooltip clears it. At most one tooltip is current, held in the tooltip
 * field.
 */
#include "zr/widget/tooltip_manager.h"

#include "zr/input/input_state.h"
#include "zr/object/message_data.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cmath>
#include <memory>

namespace zr {

namespace {

// These names must match the strings given to post(), or onMessageReceived would ignore the
// messages.
const ZRID kShow = makeZRID("show"), kHide = makeZRID("hide"), kHideDelayed = makeZRID("hide_delayed");

// The widget a tooltip message is about; cleared if it is deleted first.
class TooltipMessageData : public MessageData {
public:
    explicit TooltipMessageData(ZRWidget* w) : widget(w) {}
    WidgetSafePtr widget;
};

// The cast is unchecked, so messages sent to this handler must carry TooltipMessageData or no
// data. Null also results when the widget has been deleted.
ZRWidget* messageWidget(const Message* m) {
    const auto* data = static_cast<const TooltipMessageData*>(m->data);
    return data ? data->widget.get() : nullptr;
}

} // namespace

TooltipManager::TooltipManager(Context& ctx) : MessageHandler(ctx), context(ctx) {
    eventSlot.setCallback(this, &TooltipManager::onWidgetInvokeEvent);
    frameSlot.setCallback(this, &TooltipManager::onFrame);
}

TooltipManager::~TooltipManager() {
    finalize();
}

TooltipManager* TooltipManager::current() {
    InputState* input = InputState::current();
    return input ? &input->tooltips() : nullptr;
}

TooltipManager* TooltipManager::instance(Context* ctx) {
    InputState* input = InputState::of(ctx);
    return input ? &input->tooltips() : nullptr;
}

void TooltipManager::initialize(qk::Signal<ZRWidget*, const WidgetEvent&, bool&>& widgetEvents) {
    eventSlot.connect(widgetEvents);
}

// Runs again from the destructor, so it has to cope with slots already disconnected and no tooltip
// left.
void TooltipManager::finalize() {
    eventSlot.disconnect();
    frameSlot.disconnect();
    if (tooltip != nullptr) tooltip->manager = nullptr;
    killTooltips();
    deleteAllMessages();
}

qk::Vec2T<int> TooltipManager::pointer() const {
    return ZRWidget::getMouseMoveRootPos();
}

void TooltipManager::post(const char* name, ZRWidget* widget, double delay) {
    postNewMessageDelayed(makeZRID(name), new TooltipMessageData(widget), delay);
}

void TooltipManager::watchFrames() {
    frameSlot.connect(context.signals.beforeProcess);
}

void TooltipManager::forgetTooltip() {
    tooltip = nullptr;
    frameSlot.disconnect();
}

// The fields are reset before die(), so code reached from it finds no current tooltip.
// lastHideTime changes only if a tooltip was actually up, which keeps the grace time measured from
// a real hide.
void TooltipManager::dropTooltip() {
    ZRTooltip* old = tooltip;
    tooltip = nullptr;
    manual = false;
    frameSlot.disconnect();
    if (old == nullptr) return;
    lastHideTime = ZRSystem::getTime();
    old->manager = nullptr;
    old->die();
}

// Pending show and plain hide messages survive this; callers that want nothing left pending also
// call deleteAllMessages().
void TooltipManager::killTooltips() {
    deleteMessagesById(kHideDelayed);
    dropTooltip();
}

void TooltipManager::killTooltipWithTarget(ZRWidget* widget) {
    if (tooltip != nullptr && tooltip->getTarget() == widget) dropTooltip();
}

void TooltipManager::showWhenResting(ZRWidget* widget) {
    if (manual || tooltip != nullptr || widget == nullptr || getTippedWidget() != widget) return;
    const double sinceHide = ZRSystem::getTime() - lastHideTime;
    deleteAllMessages();
    // The pointer did not come from another tipped widget, so switching is false; the short delay
    // can still apply within the grace time.
    post("show", widget, showDelayFor(false, sinceHide, ZRSystem::getOptions().tooltipFollowMouse));
    // Recorded so that the next hover change within this widget does not count as a new target and
    // restart the delay.
    tippedWidget = widget;
}

ZRTooltip* TooltipManager::getTooltipWithTarget(ZRWidget* widget) const {
    return tooltip != nullptr && tooltip->getTarget() == widget ? tooltip : nullptr;
}

// A pointer over the tooltip itself yields no tipped widget. Otherwise the nearest widget from the
// hovered one upwards that has a tooltip wins, so a child without one shows its parent's.
ZRWidget* TooltipManager::getTippedWidget() const {
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    if (hovered == nullptr || (tooltip != nullptr && (hovered == tooltip || tooltip->isAncestorOf(hovered))))
        return nullptr;
    for (ZRWidget* w = hovered; w; w = w->getParent())
        if (w->getTooltip(nullptr)) return w;
    return nullptr;
}

double TooltipManager::showDelayFor(bool switching, double sinceHide, bool followMouse) {
    const ContextOptions& o = ZRSystem::getOptions();
    // The short delay applies when going straight from one tipped widget to another, or, when
    // following the mouse, soon after a hide.
    if (switching || (followMouse && sinceHide < o.tooltipGapGraceTime)) return o.tooltipSwitchDelay;
    return o.tooltipShowDelay;
}

void TooltipManager::deleteShowMessages() {
    deleteMessagesById(kShow);
}

void TooltipManager::deleteHideMessages() {
    deleteMessagesById(kHide);
    deleteMessagesById(kHideDelayed);
}

void TooltipManager::hideTooltipDelayed() {
    if (tooltip == nullptr) return;
    const ContextOptions& o = ZRSystem::getOptions();
    // Without mouse following or a positive delay the tooltip goes at once.
    if (!(o.tooltipHideDelay > 0) || !o.tooltipFollowMouse) return killTooltips();
    // onFrame can get here on frame after frame; keeping the pending message stops duplicates from
    // piling up and leaves its deadline unchanged.
    if (getMessageById(kHideDelayed) == nullptr) post("hide_delayed", tooltip, o.tooltipHideDelay);
}

void TooltipManager::showCustomTooltip(ZRTooltip* custom, qk::Vec2T<int> point) {
    deleteShowMessages();
    // Must come before manual is set below, since dropping a tooltip resets that flag.
    killTooltips();
    if (custom == nullptr) return;
    tooltip = custom;
    custom->manager = this;
    custom->custom = true;
    tippedWidget = custom->getTarget();
    manual = true;
    custom->show(point);
    watchFrames();
}

// A new tooltip is not stored in the field yet: the caller owns it until it has been shown.
// Comparing the result with the field tells the caller which case it got.
ZRTooltip* TooltipManager::reuseOrMake(ZRWidget* target) {
    deleteShowMessages();
    if (tooltip != nullptr && tooltip->getTarget() == target) return tooltip;
    killTooltips();
    auto* t = new ZRTooltip(target);
    t->manager = this;
    return t;
}

ZRTooltip* TooltipManager::showManualTooltip(ZRWidget* target, const qk::RectT<int>& rect,
                                             const qk::ImmutableString& text, TooltipPlacement placement, int gap) {
    if (target == nullptr) return nullptr;
    ZRTooltip* t = reuseOrMake(target);
    const bool fresh = t != tooltip;
    manual = true;
    tippedWidget = target;
    t->anchored = true;
    t->pointerManual = false;
    t->setContentText(text);
    if (!t->showAt(rect, placement, gap)) {
        // A new tooltip that could not be shown is deleted here; one that was already current
        // stays and is returned.
        if (fresh) delete t;
        return fresh ? nullptr : t;
    }
    tooltip = t;
    watchFrames();
    return t;
}

ZRTooltip* TooltipManager::showManualPointerTooltip(ZRWidget* target, const qk::ImmutableString& text,
                                                    qk::Vec2T<int> point) {
    if (target == nullptr) return nullptr;
    ZRTooltip* t = reuseOrMake(target);
    const bool fresh = t != tooltip;
    manual = true;
    tippedWidget = target;
    t->anchored = false;
    // Lets onWidgetInvokeEvent keep moving this tooltip with the pointer although manual is set.
    t->pointerManual = true;
    t->setContentText(text);
    if (!t->show(point)) {
        if (fresh) delete t;
        return fresh ? nullptr : t;
    }
    tooltip = t;
    watchFrames();
    return t;
}

void TooltipManager::onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event, bool&) {
    // A press or release ends automatic tooltips and cancels pending ones; manual tooltips stay.
    if ((event.type == EventType::MouseDown || event.type == EventType::MouseUp) && !manual) {
        killTooltips();
        deleteAllMessages();
        return;
    }
    if (event.type != EventType::MouseMove || ZRWidget::getCapturedWidget() != nullptr) return;
    const double now = ZRSystem::getTime();
    lastMoveTime = now;
    const ContextOptions& o = ZRSystem::getOptions();
    // Anchored tooltips stay at their rectangle, and manual ones follow only if they were shown at
    // the pointer.
    if (o.tooltipFollowMouse && tooltip != nullptr && !tooltip->anchored && (!manual || tooltip->pointerManual)) {
        tooltip->anchorPoint = pointer();
        tooltip->updateRect();
    }
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    // Past this point only a change of hovered widget matters; moves within the same widget end
    // here.
    if (hovered == lastHovered.get()) return;
    lastHovered = hovered;
    ZRWidget* tipped = getTippedWidget();
    if (!manual) {
        if (tipped != nullptr && tipped != tippedWidget.get()) {
            // A tooltip still up counts as hidden zero seconds ago, so when following the mouse
            // any positive grace time selects the short delay.
            const double sinceHide = tooltip != nullptr ? 0.0 : now - lastHideTime;
            const double delay = showDelayFor(tippedWidget.get() != nullptr, sinceHide, o.tooltipFollowMouse);
            deleteAllMessages();
            post("show", tipped, delay);
        } else if (tipped != nullptr && tooltip != nullptr && !o.tooltipFollowMouse) {
            const int limit = tooltip->dimConv().scaleInt(o.tooltipHideDistance);
            const qk::Vec2T<int> p = pointer();
            const double dx = p.x - tooltip->anchorPoint.x, dy = p.y - tooltip->anchorPoint.y;
            // Compares squared distances: with a limit of 10 pixels, an offset of (6, 8) gives 100
            // and the tooltip stays.
            if (dx * dx + dy * dy > double(limit) * limit) {
                killTooltips();
                deleteAllMessages();
            }
        } else if (tipped == nullptr) {
            deleteShowMessages();
            hideTooltipDelayed();
        }
    }
    tippedWidget = tipped;
}

void TooltipManager::onFrame() {
    if (tooltip == nullptr || !frameSlot.isConnected() || manual) return;
    // The check waits until the pointer has rested for 50 ms; recent moves are handled by the
    // event path.
    if (ZRSystem::getTime() - lastMoveTime < 0.05) return;
    ZRWidget* target = tooltip->getTarget();
    if (target == nullptr) {
        killTooltips();
        deleteAllMessages();
        return;
    }
    ZRWidget* root = target->getParentRoot();
    ZRWidget* under = root->getWidgetAt(pointer(), true, tooltip);
    // Descendants of the target count as being over it.
    if (under != target && !(under != nullptr && target->isAncestorOf(under))) {
        deleteShowMessages();
        hideTooltipDelayed();
    }
}

void TooltipManager::onMessageReceived(Message* message) {
    ZRWidget* w = messageWidget(message);
    if (message->id == kHide || message->id == kHideDelayed) {
        // Hide messages carry the tooltip itself, so one posted for an earlier tooltip does not
        // close the current one.
        if (w != nullptr && w == tooltip) killTooltips();
        return;
    }
    if (message->id != kShow) return;
    // The pointer may have left during the delay, so the hover is tested again.
    if (w == nullptr || getTippedWidget() != w) return;
    TooltipContent content;
    const bool has = w->getTooltip(&content);
    // A tooltip the widget made is ours from here on.
    std::unique_ptr<ZRTooltip> given(content.custom);
    if (!has) return;
    // Also removes the previous hide message, so the show duration starts afresh for the new
    // content.
    deleteAllMessages();
    const qk::Vec2T<int> position =
        ZRWidget::getHoveredWidget() != nullptr ? pointer() : w->convertToRoot(qk::Vec2T<int>{});
    const ContextOptions& o = ZRSystem::getOptions();
    // Custom tooltips are not retargeted: one on either side of the change forces a new start.
    if (given || (tooltip != nullptr && tooltip->custom)) killTooltips();
    if (tooltip != nullptr) {
        // When following the mouse, the existing tooltip is moved to the new widget if it can be;
        // otherwise it is dropped and the block below builds another.
        if (!o.tooltipFollowMouse || !tooltip->retarget(w, content.text, position)) killTooltips();
    }
    if (tooltip == nullptr) {
        const bool custom = given != nullptr;
        std::unique_ptr<ZRTooltip> t = custom ? std::move(given) : std::make_unique<ZRTooltip>(w);
        t->manager = this;
        t->custom = custom;
        t->anchored = false;
        if (!custom) t->setContentText(content.text);
        // Not shown: deleted here.
        if (!t->show(position)) return;
        // The unique_ptr gives up ownership once the tooltip is shown; from here dropTooltip ends
        // it through die().
        tooltip = t.release();
    }
    post("hide", tooltip, o.tooltipShowDuration);
    watchFrames();
}

} // namespace zr
