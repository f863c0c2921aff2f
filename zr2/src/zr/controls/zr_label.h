#pragma once

#include "zr/controls/widget_string.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A widget showing one line of text: squeezes when allowed, is hit only
// over its text, shows a text that does not fit as a tooltip, may align to
// its parent's rectangle and paints the text shadows of its style.
class ZRLabel : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLabel, ZRWidget)

public:
    ZRLabel() = default;
    ~ZRLabel() override = default;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRLabel"; }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }

    void applyCSSEffectiveLetterSpacing(float px) override;
    void applyCSSEffectiveWordSpacing(float px) override;
    void applyCSSEffectiveLineHeight(float factor) override;
    void applyCSSEffectiveTextTransform(uint8_t code, uint16_t featureHandle) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onFontChanged() override;
    void onInflate(const InflateInfo& info) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    bool getTooltip(TooltipContent* content) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void setText(const qk::ImmutableString& value) override;
    qk::ImmutableString getText() const override { return text.getText(); }
    const qk::ImmutableString& getTextRef() const { return text.getText(); }
    void setTextAlign(TextAlign value) override { text.setTextAlign(value); }
    TextAlign getTextAlign() const override { return text.getTextAlign(); }
    // What applies when neither the style nor the string aligns the text.
    void setDefaultAlignment(TextAlign value) { defaultAlign = value; }
    TextAlign getDefaultAlignment() const { return defaultAlign; }
    TextAlign getEffectiveAlignment() const { return effectiveAlign; }

    void setTextDirection(TextDirection direction);
    TextDirection getTextDirection() const { return text.getTextDirection(); }
    void setStartAtNewline(bool on);
    bool getStartAtNewline() const { return text.getStartAtNewline(); }
    void setTextVertFit(TextVertFit fit);
    TextVertFit getTextVertFit() const { return text.getTextVertFit(); }
    void setTextShaping(TextShaping shaping);
    void setSqueezable(bool on);
    bool getSqueezable() const { return squeezable; }
    bool isSqueezable() const { return squeezable; }
    void setAlignTextToParentRect(bool on);
    bool getAlignTextToParentRect() const { return alignToParent; }
    void setEllipsisMode(TextEllipsisMode mode);
    TextEllipsisMode getEllipsisMode() const { return text.getEllipsisMode(); }
    void setHitOnlyText(bool on) { hitOnlyText = on; }
    bool getHitOnlyText() const { return hitOnlyText; }
    void setShowOverflowTooltip(bool on) { showOverflowTooltip = on; }
    bool getShowOverflowTooltip() const { return showOverflowTooltip; }

    // Hands the widget's font and pixel snapping to the string when they
    // changed; every measure, paint and hit test starts with it.
    void setTextFont();
    qk::RectT<int> getAlignmentRect() const;
    bool isPointOverText(qk::Vec2T<int> point) const;
    // From the cached size, without measuring.
    bool getDoesTextFit() const;
    WidgetString& getWidgetString() { return text; }

private:
    int textExtent() const;
    void relayoutIfText() {
        if (!text.empty()) invalidateLayout(3, true);
    }
    void paintShadows(DrawList* list, const PaintProps& props);

    mutable WidgetString text;
    TextAlign effectiveAlign = TextAlign::Left;
    TextAlign defaultAlign = TextAlign::Left;
    bool squeezable = false;
    bool alignToParent = false;
    bool hitOnlyText = true;
    mutable bool fontValid = false;
    bool showOverflowTooltip = true;
};

} // namespace zr
