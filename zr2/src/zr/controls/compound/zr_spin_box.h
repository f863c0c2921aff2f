#pragma once

#include "qk/math/range.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/property/enum_info.h"
#include "zr/text/zr_edit_field.h"

#include <cstdint>

namespace zr {

// Where the two step buttons sit around the number field.
enum class SpinButtonLayout : uint32_t { Before = 0, Both = 1, After = 2, Gone = 3 };

template <> struct EnumInfoDef<SpinButtonLayout> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "before"}, {0, 1, "both"}, {0, 2, "after"}, {0, 3, "gone"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// An integer within limits: a number field with two auto-repeating step
// buttons. Buttons and arrow keys step to multiples of the step; typing
// sets the value directly. The field is focusable only while editing, so
// the spin box itself holds the focus and takes the arrow keys otherwise.
// UI thread only.
class ZRSpinBox : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSpinBox, ZRWidget)

public:
    using ButtonLayout = SpinButtonLayout;
    static constexpr ZRID kDecId = makeZRID("dec");
    static constexpr ZRID kIncId = makeZRID("inc");

    // The number field; a click into it starts editing.
    class ZREdit : public ZREditField {
        ZR_TYPED_OBJECT(ZREdit, ZREditField)

    public:
        bool onEvent(const WidgetEvent& event) override;
        void onFocusChanged(bool focused, FocusReason reason) override;
    };

    ZRSpinBox();
    ~ZRSpinBox() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSpinBox"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }

    void setValue(int v) override { setValueInternal(v, true); }
    int getValue() const override { return value; }
    // Clamps, stores and reports; the field shows the new number only when
    // updateText is set (typing keeps what the user wrote).
    void setValueInternal(int v, bool updateText);
    void setLimits(qk::RangeT<int> limits);
    qk::RangeT<int> getLimits() const { return {minimum, maximum}; }
    void setStep(int s) { step = s; }
    int getStep() const { return step; }
    // False when the step is 0.
    bool incValue();
    bool decValue();
    // The next multiple of step above (up) or below value; step must not be 0.
    static int steppedValue(int value, int step, bool up);
    // Leading blanks and a sign, then digits up to the first other
    // character; no digits read as 0. Saturates at the int range.
    static int parseInteger(std::string_view text);

    void setButtonLayout(ButtonLayout layout);
    ButtonLayout getButtonLayout() const { return buttonLayout; }
    void setRotateArrows(bool on);
    bool getRotateArrows() const { return rotateArrows; }
    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    void setTextAlign(TextAlign align) override { edit.setTextAlign(align); }
    TextAlign getTextAlign() const override { return edit.getTextAlign(); }

    bool onEvent(const WidgetEvent& event) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    ZREdit& getEdit() { return edit; }
    ZRButton& getDecButton() { return decButton; }
    ZRButton& getIncButton() { return incButton; }
    ZRIcon& getDecIcon() { return decIcon; }
    ZRIcon& getIncIcon() { return incIcon; }
    ZRBoxLayout& getLayout() { return layout; }
    bool isEditing() const { return edit.isFocusable(); }

private:
    void updateButtonLayoutInternal();
    void updateArrowSkins();
    bool handleKey(const WidgetEvent& event);
    void toggleEditing();
    void sendChanged();

    ZRBoxLayout layout;
    ZRButton decButton;
    ZRButton incButton;
    ZRIcon decIcon;
    ZRIcon incIcon;
    ZREdit edit;
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    int step = 1;
    ButtonLayout buttonLayout = ButtonLayout::Both;
    bool rotateArrows = false;
};

} // namespace zr
