/*
 * Declares a widget that presents one double through a slider and a number edit, both held by
 * value along with the layout that arranges them. Most accessors forward to the member that owns
 * the setting, so what is read here is what that member uses. The setters with a body in the
 * source file do more: they keep the slider's range in step with the edit, or rearrange the
 * children. Values are written to the edit, and the slider follows when the edit's Changed event
 * passes through onEvent.
 */
#pragma once

#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_slider.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/widget_listener.h"

namespace zr {

// Where the number edit of a slider composite sits.
enum class EditPlacement : int32_t { Before = 0, After = 1, Overlay = 2 };

// Ties the keywords to the enum's numbers. The middle number of each entry must equal the
// enumerator's value, and the keywords are what resources write for edit-placement.
template <> struct EnumInfoDef<EditPlacement> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "before"}, {0, 1, "after"}, {0, 2, "overlay"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// One double edited by a slider and a number edit together. The edit holds
// the value, clamp, digits, format and empty value; the slider follows it
// over a range derived from the clamp and an optional slider range. Either
// child's change is re-sent once as the composite's own Changed event. With
// the edit laid over the slider, a Super+click switches to typing.
class ZRNumberEditSlider : public ZRWidget, public WidgetListener {
    ZR_TYPED_OBJECT(ZRNumberEditSlider, ZRWidget)

public:
    using Clamp = NumberEditClampT<double>;
    using Range = qk::RangeT<double>;

    ZRNumberEditSlider();
    ~ZRNumberEditSlider() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRNumberEditSlider"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setEditPlacement(EditPlacement placement);
    EditPlacement getEditPlacement() const { return placement; }
    void setClamp(const Clamp& clamp);
    Clamp getClamp() const { return editfield.getClamp(); }
    // Replaces one side and passes the other through unchanged. It goes through setClamp, so the
    // value is clamped again and a resulting change is reported.
    void setClampLow(std::optional<double> low) { setClamp({low, getClampHigh()}); }
    std::optional<double> getClampLow() const { return editfield.getClampLow(); }
    void setClampHigh(std::optional<double> high) { setClamp({getClampLow(), high}); }
    std::optional<double> getClampHigh() const { return editfield.getClampHigh(); }
    void setRange(std::optional<Range> range);
    // The range as it was set, empty when there is none; getEffectiveRange gives the one the
    // slider really runs over.
    std::optional<Range> getRange() const { return editfield.getDragRange(); }
    Range getEffectiveRange() const { return slider.getRange(); }
    // Uses the number edit's own rule, so the slider's span and the edit's drag span come from the
    // same calculation.
    static Range calcEffectiveDragRange(std::optional<Range> range, const Clamp& clamp) {
        return ZRNumberEditFloat::getEffectiveDragRange(range, clamp);
    }
    void setPower(double p) { slider.setPower(p); }
    double getPower() const { return slider.getPower(); }
    void setWheel(bool on) { wheel = on; }
    bool getWheel() const { return wheel; }
    void setDigits(int digits) { editfield.setDigits(digits); }
    int getDigits() const { return editfield.getDigits(); }
    void setEmptyValue(std::optional<double> empty) { editfield.setEmptyValue(empty); }
    std::optional<double> getEmptyValue() const { return editfield.getEmptyValue(); }
    void setPlaceholderText(const qk::ImmutableString& text) { editfield.setPlaceholderText(text); }
    qk::ImmutableString getPlaceholderText() const { return editfield.getPlaceholderText(); }
    void setFormatString(const qk::ImmutableString& format) { editfield.setFormatString(format); }
    const qk::ImmutableString& getFormatString() const { return editfield.getFormatString(); }
    void setFocusSelectAll(bool on) { editfield.setFocusSelectAll(on); }
    bool getFocusSelectAll() const { return editfield.getFocusSelectAll(); }
    int valueToString(qk::CharBufTarget target, double v) const { return editfield.valueToString(target, v); }

    // Hands the text to the edit's text engine with the caret at the start; the numeric setters
    // below take another path.
    void setText(const qk::ImmutableString& text) override { editfield.engine().setText(text, CaretPosBegin); }
    qk::ImmutableString getText() const override { return editfield.getText(); }
    void setTextAlign(TextAlign align) override { editfield.setTextAlign(align); }
    TextAlign getTextAlign() const override { return editfield.getTextAlign(); }
    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    // The int is widened to double, since the edit stores a double.
    void setValue(int v) override { editfield.internalSetValueT(double(v), false, false); }
    int getValue() const override { return editfield.getValue(); }
    void setValueDouble(double v) override { editfield.internalSetValueT(v, false, false); }
    double getValueDouble() const override { return editfield.getValueT(); }

    ZRBoxLayout& getLayout() { return layout; }
    ZRSlider& getSlider() { return slider; }
    ZRNumberEditFloat& getEditField() { return editfield; }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;
    bool onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) override;
    void onWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason reason) override;

private:
    // Runs f with the composite's events held back, restoring the flag after.
    template <class F> void withEventsHeld(F&& f);
    // Takes the slider and the edit from whatever parents they have; the layout itself stays in
    // place.
    void detachChildren();
    // True makes the edit a passive display over the slider, false makes it a field to type in.
    void setSliderMode(bool sliderMode);
    // Returns true when the event was used up and must go no further.
    bool handleOverlay(const WidgetEvent& event);
    bool syncChildren(const WidgetEvent& event);
    void inflateMembers(const InflateInfo& info);

    // The children are members, not heap objects, so the destructor has to unhook them from their
    // parents before they are destroyed.
    ZRBoxLayout layout{LayoutAxis::X};
    ZRSlider slider;
    ZRNumberEditFloat editfield;
    // Must agree with the order in which the constructor adds the children, because setting the
    // current placement again does nothing.
    EditPlacement placement = EditPlacement::After;
    // Set while one child's value is being written to the other.
    bool syncGuard = false;
    // Applies to the whole composite; the slider's own wheel handling stays off.
    bool wheel = true;
};

} // namespace zr
