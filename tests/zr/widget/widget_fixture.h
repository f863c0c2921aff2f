#pragma once

#include "support/runtime_fixture.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {

// A current context for widgets; every widget a test makes must be gone by
// the end, which the live-widget count checks.
class WidgetFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        state = WidgetContextState::current();
        ASSERT_NE(state, nullptr);
        // The context's main viewport has its root widgets from the start.
        liveAtStart = ZRWidget::getLiveWidgetCount();
    }
    void TearDown() override {
        state->deletePendingWidgets();
        EXPECT_EQ(ZRWidget::getLiveWidgetCount(), liveAtStart) << "a test leaked widgets";
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    WidgetContextState* state = nullptr;
    int64_t liveAtStart = 0;
};

using Log = std::vector<std::string>;

// A slot that runs a lambda.
template <typename... Args> struct LambdaSlot {
    LambdaSlot() { slot.setCallback(this, &LambdaSlot::call); }
    void call(Args... args) {
        if (fn) fn(args...);
    }
    void setCallback(std::function<void(Args...)> f) { fn = std::move(f); }
    void connect(qk::Signal<Args...>& signal) { slot.connect(signal); }

    std::function<void(Args...)> fn;
    qk::Slot<Args...> slot;
};

// A widget that writes its notifications into a shared log as
// "name.hook(argument)", counts its measurements and holds an int value.
class LogWidget : public ZRWidget {
    ZR_TYPED_OBJECT(LogWidget, ZRWidget)

public:
    explicit LogWidget(std::string widgetName, Log* sharedLog = nullptr)
        : name(std::move(widgetName)), log(sharedLog) {}

    static std::string nameOf(const ZRWidget* w) {
        if (w == nullptr) return "null";
        const auto* lw = typedCast<LogWidget>(w);
        return lw ? lw->name : "?";
    }
    void note(const std::string& what) {
        const std::string entry = name + "." + what;
        if (log) log->push_back(entry);
        if (onNote) onNote(entry);
    }

    void onChildAdded(ZRWidget* c, InvokeInfo) override { note("onChildAdded(" + nameOf(c) + ")"); }
    void onChildRemove(ZRWidget* c, InvokeInfo) override { note("onChildRemove(" + nameOf(c) + ")"); }
    void onChildRemoved(ZRWidget* c, InvokeInfo) override { note("onChildRemoved(" + nameOf(c) + ")"); }
    void onInit() override { note("onInit"); }
    void onAdded(InvokeInfo) override { note("onAdded"); }
    void onRemove(InvokeInfo) override { note("onRemove"); }
    void onRemoved(ZRWidget* p, InvokeInfo) override { note("onRemoved(" + nameOf(p) + ")"); }
    void onDie() override { note("onDie"); }
    void onMoved(qk::Vec2T<int>) override { note("onMoved"); }
    void onResized(qk::Vec2T<int> old) override {
        note("onResized");
        ZRWidget::onResized(old);
    }
    void onVisibilityChanged() override { note("onVisibilityChanged"); }
    void onChildVisibilityChanged(ZRWidget* c, Visibility old) override {
        note("onChildVisibilityChanged(" + nameOf(c) + "," + std::to_string(int(old)) + ")");
    }
    void onFocusChanged(bool focused, FocusReason) override { note(focused ? "focusIn" : "focusOut"); }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints c) override {
        ++measures;
        if (hasContentSize) return contentSize;
        return ZRWidget::onCalculatePreferredContentSize(c);
    }
    void setValue(int v) override {
        value = v;
        ++setValueCalls;
        if (echo) syncValueFromWidget();
    }
    int getValue() const override { return value; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }

    std::string name;
    Log* log;
    // Called after each entry, also without a log.
    std::function<void(const std::string&)> onNote;
    int measures = 0;
    bool hasContentSize = false;
    PreferredSize contentSize;
    int value = 0;
    int setValueCalls = 0;
    bool echo = false;
};

// Two focusable children "a" and "b" appended to parent.
inline std::pair<LogWidget*, LogWidget*> addFocusablePair(ZRWidget& parent) {
    auto* a = new LogWidget("a");
    auto* b = new LogWidget("b");
    for (LogWidget* w : {a, b}) {
        w->setIsFocusable(true);
        parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    }
    return {a, b};
}

// The children of w by name, as "a b c".
inline std::string childNames(const ZRWidget* w) {
    std::string out;
    for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling())
        out.append(out.empty() ? "" : " ").append(LogWidget::nameOf(c));
    return out;
}

} // namespace zr::test
