#pragma once

#include "qk/container/function.h"
#include "qk/container/link_list.h"
#include "qk/math/rect.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"

namespace zr {

class ZRWidget;
template <class M> class PropertyMappedT;

// Tells a widget that one of its animations stopped.
class WidgetEventAnimationStop : public WidgetEvent {
public:
    WidgetEventAnimationStop(AnimationObject* animation, bool aborted)
        : WidgetEvent(EventType::AnimationStop), animation(animation), aborted(aborted) {}
    AnimationObject* animation;
    bool aborted;
};

// An animation of one widget. From construction to destruction it is listed
// in the current context's widget-animation manager, so that the widget's
// animations can be found and aborted. Construct and destroy it with the
// same context current.
class WidgetAnimationObject : public AnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationObject, AnimationObject)

public:
    explicit WidgetAnimationObject(ZRWidget* widget);
    ~WidgetAnimationObject() override;
    // The widget hears of the stop first, then the animation's own
    // notifications run.
    void invokeOnAnimationStop(bool aborted) override;

    struct ManagerLink : qk::Link {
        WidgetAnimationObject* owner = nullptr;
    } managerLink;
    ZRWidget* widget;
};

// Fades the widget's opacity; may queue the widget for deletion at the end.
class WidgetAnimationOpacity : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationOpacity, WidgetAnimationObject)

public:
    WidgetAnimationOpacity(ZRWidget* widget, float from, float to, bool deleteWhenDone)
        : WidgetAnimationObject(widget), deleteWhenDone(deleteWhenDone), from(from), to(to) {}
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    bool deleteWhenDone;
    float from, to;
};

// Moves and sizes the widget's rectangle.
class WidgetAnimationRect : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationRect, WidgetAnimationObject)

public:
    // Edges: each edge moves on its own. Center: the centre moves while the
    // size changes around it. The offset modes take the widget's rectangle at
    // the first update and end at (ToOffset) or start from (FromOffset) it
    // moved by the offset.
    enum class Mode : int32_t { Edges = 0, Center = 1, ToOffset = 2, FromOffset = 3 };

    WidgetAnimationRect(ZRWidget* widget, const qk::RectT<int>& from, const qk::RectT<int>& to)
        : WidgetAnimationObject(widget), from(from), to(to) {}
    WidgetAnimationRect(ZRWidget* widget, const qk::RectT<int>& offset, Mode mode)
        : WidgetAnimationObject(widget), mode(mode), offset(offset) {}
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    Mode mode = Mode::Edges;
    qk::RectT<int> from, to, offset;

private:
    bool startFromOffset();
};

// Blends the render transform; may hide or queue the widget at the end.
class WidgetAnimationRenderTransform : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationRenderTransform, WidgetAnimationObject)

public:
    WidgetAnimationRenderTransform(ZRWidget* widget, const RenderTransform& from, const RenderTransform& to,
                                   bool hideWhenDone)
        : WidgetAnimationObject(widget), from(from), to(to), hideWhenDone(hideWhenDone) {}
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    bool deleteWhenDone = false;
    RenderTransform from, to;
    bool hideWhenDone;
};

// Adds delta to the widget's value in steps, keeping changes others make
// meanwhile.
class WidgetAnimationValueDelta : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationValueDelta, WidgetAnimationObject)

public:
    WidgetAnimationValueDelta(ZRWidget* widget, double delta) : WidgetAnimationObject(widget), delta(delta) {}
    void onAnimationStart() override { lastProgress = 0; }
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool) override {}
    virtual double getCurrentValue();
    virtual void setCurrentValue(double value);

    double delta;
    double lastProgress = 0;
};

// Calls a function with 0 at the start, the eased progress on each update
// and 1 at a normal end.
class WidgetAnimationCallback : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationCallback, WidgetAnimationObject)

public:
    using Callback = qk::Function<void(WidgetAnimationCallback*, double)>;
    WidgetAnimationCallback(ZRWidget* widget, const Callback& callback)
        : WidgetAnimationObject(widget), callback(callback) {}
    void onAnimationStart() override { callback(this, 0.0); }
    void onAnimationUpdate(double progress) override { callback(this, progress); }
    void onAnimationStop(bool aborted) override {
        if (!aborted) callback(this, 1.0);
    }

    Callback callback;
};

// Drives one numeric reflected property of the widget from `from` to `to`.
// The context is copied, so the caller's may go away; the property must
// outlive the animation (reflected properties are static).
class WidgetAnimationProperty : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(WidgetAnimationProperty, WidgetAnimationObject)

public:
    WidgetAnimationProperty(ZRWidget* widget, const PropertyMappedT<double>* property,
                            const PropertyContext& context, float from, float to)
        : WidgetAnimationObject(widget), context(context), property(property), from(from), to(to) {}
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    PropertyContext context;
    const PropertyMappedT<double>* property;
    float from, to;

private:
    void write(float value) const;
};

} // namespace zr
