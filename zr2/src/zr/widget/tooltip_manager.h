#pragma once

#include "qk/container/signal.h"
#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/runtime/message_handler.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_tooltip.h"

namespace zr {

class Context;
class WidgetEvent;
class ZRWidget;

// Shows the tooltip of the widget under the pointer after a delay, moves it
// to the next tipped widget, and hides it when the pointer leaves, after the
// show duration or on a press. Callers may also show tooltips themselves,
// which turns the automatic handling off until they are killed. One per
// context; all timing goes through its delayed messages.
class TooltipManager : public MessageHandler {
public:
    explicit TooltipManager(Context& context);
    ~TooltipManager() override;

    static TooltipManager* current();
    static TooltipManager* instance(Context* context);

    // Starts watching the pointer events of the context.
    void initialize(qk::Signal<ZRWidget*, const WidgetEvent&, bool&>& widgetEvents);
    void finalize();

    void killTooltips();
    void killTooltipWithTarget(ZRWidget* widget);
    // A tooltip text given to a widget the pointer already rests on shows
    // after the usual delay, as if the pointer had just come.
    void showWhenResting(ZRWidget* widget);
    ZRTooltip* getTooltipWithTarget(ZRWidget* widget) const;
    ZRTooltip* getTooltip() const { return tooltip; }
    ZRWidget* getTippedWidget() const;
    static double showDelayFor(bool switching, double sinceHide, bool followMouse);
    void deleteShowMessages();
    void deleteHideMessages();
    void hideTooltipDelayed();
    void showCustomTooltip(ZRTooltip* custom, qk::Vec2T<int> point);
    ZRTooltip* showManualTooltip(ZRWidget* target, const qk::RectT<int>& rect, const qk::ImmutableString& text,
                                 TooltipPlacement placement, int gap);
    ZRTooltip* showManualPointerTooltip(ZRWidget* target, const qk::ImmutableString& text, qk::Vec2T<int> point);

    void onMessageReceived(Message* message) override;
    void onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event, bool& handled);
    // Checks once per frame, while a tooltip is shown, that the pointer
    // still lies over its target.
    void onFrame();
    bool isFrameCheckOn() const { return frameSlot.isConnected(); }
    // The tooltip is going away on its own.
    void forgetTooltip();

    double lastHideTime = -1e9;
    double lastMoveTime = 0.0;
    bool manual = false;

private:
    void post(const char* name, ZRWidget* widget, double delay);
    ZRTooltip* reuseOrMake(ZRWidget* target);
    qk::Vec2T<int> pointer() const;
    // Checks the pointer at each frame while a tooltip is shown.
    void watchFrames();
    // Forgets the current tooltip and lets it fade out.
    void dropTooltip();

    Context& context;
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> eventSlot;
    qk::Slot<> frameSlot;
    ZRTooltip* tooltip = nullptr;
    WidgetSafePtr tippedWidget;
    WidgetSafePtr lastHovered;
};

} // namespace zr
