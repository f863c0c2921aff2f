#pragma once

#include "qk/math/color.h"
#include "qk/string/format.h"
#include "zr/text/zr_edit_field_custom.h"

namespace zr {

// A one-line field showing a colour as "#" and hex digits, red first. Typed
// text becomes the colour only when committed (Enter or focus loss); a
// commit that changes the colour sends one Changed event, typing none.
// Setting the colour from code rewrites the text and sends nothing.
class ZRHexColorEditField : public ZREditFieldCustom {
    ZR_TYPED_OBJECT(ZRHexColorEditField, ZREditFieldCustom)

public:
    static constexpr ZRID kCloseCommand = makeZRID("close");

    ZRHexColorEditField();

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    void setColor(qk::Color c);
    qk::Color getColor() const { return color; }
    void setUppercase(bool on);
    bool getUppercase() const { return uppercase; }
    void setShowAlpha(bool on);
    bool getShowAlpha() const { return showAlpha; }

    int formatHexString(qk::CharBufTarget target, qk::Color c) const;
    void updateTextFromColor();
    // False when the text is no colour; the text is left as it is.
    bool updateColorFromText();
    void commitText(bool rewrite);

    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onInflate(const InflateInfo& info) override;
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    void onChange() override;

private:
    qk::Color color{0, 0, 0, 255};
    bool uppercase = true;
    bool showAlpha = true;
};

} // namespace zr
