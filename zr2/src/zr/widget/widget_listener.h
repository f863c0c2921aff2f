#pragma once

#include "qk/container/link_list.h"
#include "zr/widget/widget_enums.h"
#include "zr/widget/widget_event.h"

namespace zr {

class ZRWidget;

// Observes one widget: its deletion, its death (which it may veto), children
// added to and removed from it, its focus and the events invoked on it.
// Linked into the widget's listener list, in registration order.
class WidgetListener : public qk::Link {
public:
    WidgetListener() = default;
    virtual ~WidgetListener() = default;

    virtual void onWidgetDelete(ZRWidget* widget) { (void)widget; }
    // True keeps the widget from being deleted at once.
    virtual bool onWidgetDying(ZRWidget* widget) {
        (void)widget;
        return false;
    }
    virtual void onWidgetAdded(ZRWidget* parent, ZRWidget* child, InvokeInfo info) {
        (void)parent, (void)child, (void)info;
    }
    virtual void onWidgetRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo info) {
        (void)parent, (void)child, (void)info;
    }
    virtual void onWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason reason) {
        (void)widget, (void)focused, (void)reason;
    }
    // True marks the event handled.
    virtual bool onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) {
        (void)widget, (void)event;
        return false;
    }

    void stopListening();
    bool isListening() const { return getList() != nullptr; }

    // Each walks the widget's listeners front to back; a listener may unlink
    // itself or others, or delete the widget's relatives, while being told.
    static void invokeWidgetDelete(ZRWidget* widget);
    static bool invokeWidgetDying(ZRWidget* widget);
    static void invokeWidgetAdded(ZRWidget* parent, ZRWidget* child, InvokeInfo info);
    static void invokeWidgetRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo info);
    static void invokeWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason reason);
    static bool invokeWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event);
};

// Weak reference to a widget: reads null once the widget is deleted.
template <typename T> class WidgetSafePtrT : public WidgetListener {
public:
    WidgetSafePtrT() = default;
    WidgetSafePtrT(T* widget) { attach(widget); }
    WidgetSafePtrT(const WidgetSafePtrT& other) : WidgetListener() { attach(other.target); }
    ~WidgetSafePtrT() override { detach(); }

    WidgetSafePtrT& operator=(T* widget) {
        if (widget != target) {
            detach();
            attach(widget);
        }
        return *this;
    }
    WidgetSafePtrT& operator=(const WidgetSafePtrT& other) { return *this = other.target; }

    void onWidgetDelete(ZRWidget* widget) override {
        (void)widget;
        detach();
    }

    T* get() const { return target; }
    operator T*() const { return target; }
    T* operator->() const { return target; }

private:
    void attach(T* widget);
    void detach();

    T* target = nullptr;
};

} // namespace zr
