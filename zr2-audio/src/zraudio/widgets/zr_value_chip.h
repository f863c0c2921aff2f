#pragma once

#include "qk/math/color.h"
#include "qk/math/gradient.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zr {

class MenuItemSource;
class ZRMenuWindow;
struct TextPaintConfig;

// A one-line control: a label followed by a value in a range, continuous or
// in steps, shown through a formatter or as one of a list of choices. Drags
// (right or up raises it, Shift finer), clicks step it (Shift+click back,
// wrapping), the wheel moves it by notches and a double click restores the
// default. A hosted value widget replaces the value text and all input.
class ZRValueChip : public ZRWidget {
    ZR_TYPED_OBJECT(ZRValueChip, ZRWidget)

public:
    using Formatter = void (*)(void* user, double value, char* buffer, size_t size);
    // The gradient shown beside a menu row, by the row's index.
    using MenuGradientFn = const qk::Gradient& (*)(void* user, int index);
    // Identifiers of the choice menu and of its rows.
    static constexpr ZRID kMenuId = 0x5E1D4417u;
    static constexpr ZRID kItemIdBase = 0x76636D00u;
    static constexpr int kRangePixels = 200;

    ZRValueChip();
    ~ZRValueChip() override;

    std::string_view cssTypeName() const override { return "ZRValueChip"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setLabel(const char* text);
    const char* label() const { return labelText; }
    void setLabelMinChars(int n);
    int labelMinChars() const { return minChars; }
    void setValueWidget(ZRWidget* widget);
    ZRWidget* valueWidget() const { return hosted; }
    void setRange(double min, double max);
    double minimum() const { return minValue; }
    double maximum() const { return maxValue; }
    void setSteps(int n);
    int steps() const { return stepCount; }
    void setChoices(const char* const* texts, int count);
    int choiceCount() const { return choiceTotal; }
    void setFormatter(Formatter f, void* user);
    void setMenuGradients(MenuGradientFn fn, void* user) {
        gradientFn = fn;
        gradientUser = user;
    }
    bool hasMenuGradients() const { return gradientFn != nullptr; }
    const qk::Gradient& menuGradient(int index) const { return gradientFn(gradientUser, index); }

    double snap(double v) const;
    int stepIndex() const;
    double stepValue(int i) const;
    void format(double v, char* buffer, size_t size) const;
    void stepBy(int delta, bool wrap);
    void setValueDouble(double v) override;
    double getValueDouble() const override { return value; }

    void dragBy(float pixels, bool fine);
    // Pixels of drag per step (stepped) or for the whole range (continuous).
    int pixelsPerStep(bool fine) const;
    int rangePixels() const;
    // Fills the menu's rows, one per step, starts a preview session and
    // shows the menu under the value text when the chip is in a root.
    void openMenu();
    // The open menu, null when none is open.
    ZRMenuWindow* menuWindow() const;
    void pickFromMenu(ZRID id, bool commit);
    void onMenuClosed();
    MenuItemSource* menuItems() const { return items.get(); }
    bool previewPending() const { return preview; }
    float wheelRemainder() const { return wheelRest; }
    float dragRemainder() const { return dragRest; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    double defaultValue = 0;
    bool menuMode = false;

private:
    void refit();
    bool onMenuEvent(const WidgetEvent& event);
    void onPress(const WidgetEvent& event);
    void onWheel(const WidgetEvent& event);
    float labelAreaWidth(const TextPaintConfig& config) const;
    float labelAreaWithSpacing(const TextPaintConfig& config) const;
    float valueAreaWidth(const TextPaintConfig& config) const;
    int valueTextLeft();
    void onMenuChanged(const WidgetEvent& event);
    void refreshColours(const PaintProps& props);

    ZRWidget* hosted = nullptr;
    WidgetSafePtrT<ZRMenuWindow> menu;
    std::unique_ptr<MenuItemSource> items;
    const char* labelText = "";
    const char* const* choices = nullptr;
    Formatter formatter = nullptr;
    void* formatterUser = nullptr;
    MenuGradientFn gradientFn = nullptr;
    void* gradientUser = nullptr;
    double minValue = 0;
    double maxValue = 1.0;
    double value = 0;
    double valueAtMenuOpen = 0;
    float dragRest = 0;
    float wheelRest = 0;
    int stepCount = 0;
    int choiceTotal = 0;
    int minChars = 0;
    bool dragged = false;
    bool preview = false;
    uint32_t seenGeneration = 0xFFFFFFFFu;
    uint32_t seenText = 0;
    uint32_t seenBackground = 0;
    qk::Color labelColour;
    qk::Color valueColour;
};

} // namespace zr
