#pragma once

#include "qk/math/range.h"
#include "qk/string/format.h"
#include "qk/string/immutable_string.h"
#include "zr/controls/value/number_edit_clamp.h"
#include "zr/text/zr_edit_field_custom.h"

#include <optional>

namespace zr {

class Logger;
class ZRNode;

// A single-line field holding one number. It shows the number as formatted
// text, takes typed arithmetic, keeps the value inside optional bounds and
// can show no text for a chosen "empty" value. While draggable its text is
// read-only (drag mode): horizontal drags and the Left/Right keys change the
// value, and a click, Enter or Tab switches to typing (edit mode). Instances
// exist for int and double.
template <typename ValueT> class ZRNumberEditT : public ZREditFieldCustom {
    ZR_TYPED_OBJECT(ZRNumberEditT<ValueT>, ZREditFieldCustom)

public:
    using Range = qk::RangeT<ValueT>;
    using Clamp = NumberEditClampT<ValueT>;
    static constexpr ZRID kDraggableClass = makeZRID("draggable");
    static constexpr ZRID kCloseCommand = makeZRID("close");
    static constexpr int kMaxTextBytes = 31;

    ZRNumberEditT();
    ~ZRNumberEditT() override = default;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRNumberEdit"; }

    // ---- Value ---------------------------------------------------------------
    void setValueT(ValueT v) { internalSetValueT(v, false, false); }
    ValueT getValueT() const { return value; }
    // True when a Changed event went out (or the edit already showed the
    // empty value). byGesture marks the event in progress; force sends it
    // even when the value stays.
    bool internalSetValueT(ValueT v, bool byGesture, bool force);
    void setValue(int v) override;
    int getValue() const override;
    void setValueDouble(double v) override;
    double getValueDouble() const override;

    void setClampLow(std::optional<ValueT> low);
    std::optional<ValueT> getClampLow() const { return hasClampLow ? std::optional<ValueT>(clampLow) : std::nullopt; }
    void setClampHigh(std::optional<ValueT> high);
    std::optional<ValueT> getClampHigh() const {
        return hasClampHigh ? std::optional<ValueT>(clampHigh) : std::nullopt;
    }
    void setClamp(const Clamp& clamp);
    Clamp getClamp() const { return {getClampLow(), getClampHigh()}; }
    ValueT clampToLimits(ValueT v) const;

    void setDragRange(std::optional<Range> range);
    std::optional<Range> getDragRange() const { return hasDragRange ? std::optional<Range>(dragRange) : std::nullopt; }
    void setDragClamp(bool on) { dragClamp = on; }
    bool getDragClamp() const { return dragClamp; }

    void setEmptyValue(std::optional<ValueT> empty);
    std::optional<ValueT> getEmptyValue() const {
        return hasEmptyValue ? std::optional<ValueT>(emptyValue) : std::nullopt;
    }
    bool isValueEmpty() const { return valueEmpty; }
    void internalSetValueAsEmpty(bool byGesture);
    void setValueAsEmpty() { internalSetValueAsEmpty(false); }

    // ---- Text ----------------------------------------------------------------
    void setDigits(int digits);
    int getDigits() const { return digits; }
    void setFormatString(const qk::ImmutableString& format);
    const qk::ImmutableString& getFormatString() const { return formatString; }
    void updateTextFromValue();
    // printf's count, which may exceed what the target holds.
    int valueToString(qk::CharBufTarget target, ValueT v) const;
    // False when the text is no valid expression; nothing changes then.
    bool updateValueFromText();
    virtual void commitText(bool rewrite);

    // ---- Dragging --------------------------------------------------------------
    void setSpeed(float s);
    float getSpeed() const { return speed; }
    void setPower(double p) { power = p; }
    double getPower() const { return power; }
    void setDraggable(bool on);
    bool getDraggable() const { return draggable; }
    bool isDragging() const;
    void setReadOnly(bool on) override;

    ValueT getStep(int pixels, ModifierKeys modifiers) const;
    double getRoundingStep(double pixelsPerRange, const Range& range) const;
    ValueT getKeyStep(Key key, ModifierKeys modifiers) const;
    Range getEffectiveDragRange() const { return getEffectiveDragRange(getDragRange(), getClamp()); }
    static Range getEffectiveDragRange(std::optional<Range> range, const Clamp& clamp);
    ValueT getDragResetValue(ValueT v) const;
    bool handleEventDraggable(const WidgetEvent& event, bool& consumed);

    // ---- Widget hooks ----------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onCaptureChanged(bool captured) override;
    void onInflate(const InflateInfo& info) override;
    MouseCursor onGetMouseCursor() override;
    void onMessageReceived(Message* message) override;
    void onChange() override;

protected:
    bool inDragMode() const { return draggable && getReadOnly(); }
    void sendChanged(bool inProgress);
    // Sends the gesture's last Changed when one is owed.
    void finishPendingCommit();
    void enterEditMode();
    void selectAllForEditing();
    bool handleDragKey(const WidgetEvent& event);
    bool handleDragEnter();
    bool handleDragPointer(const WidgetEvent& event, bool& consumed);
    bool dragStep(const WidgetEvent& event);
    void storeDigits(int d);
    void inflateBounds(ZRNode* node, Logger& logger);

    qk::ImmutableString formatString;
    Range dragRange{};
    ValueT value = ValueT();
    ValueT emptyValue = ValueT();
    ValueT clampLow = ValueT();
    ValueT clampHigh = ValueT();
    int32_t digits = -1;
    float speed = 1.0f;
    double power = 1.0;
    bool draggable = true;
    bool dragClamp = true;
    bool hasEmptyValue = false;
    bool hasClampLow = false;
    bool hasClampHigh = false;
    bool hasDragRange = false;
    bool valueEmpty = false;
    bool pendingCommit = false;
};

extern template class ZRNumberEditT<int>;
extern template class ZRNumberEditT<double>;

// The int instance under a class name of its own.
class ZRNumberEditInt : public ZRNumberEditT<int> {
    ZR_TYPED_OBJECT(ZRNumberEditInt, ZRNumberEditT<int>)

public:
    ZRID cssTypeId() const override { return makeZRID("ZRNumberEditInt"); }
    std::string_view cssTypeName() const override { return "ZRNumberEditInt"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
};

// The double instance under a class name of its own.
class ZRNumberEditFloat : public ZRNumberEditT<double> {
    ZR_TYPED_OBJECT(ZRNumberEditFloat, ZRNumberEditT<double>)

public:
    ZRID cssTypeId() const override { return makeZRID("ZRNumberEditFloat"); }
    std::string_view cssTypeName() const override { return "ZRNumberEditFloat"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
};

} // namespace zr
