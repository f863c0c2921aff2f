#pragma once

#include "zr/containers/zr_scroll_container_base.h"
#include "zr/text/zr_text_area.h"

namespace zr {

class ZRTextAreaScroll;

// The text area inside a ZRTextAreaScroll: it stays the size of the
// viewport and takes its scroll position from the container.
class ZRTextAreaRoot : public ZRTextArea {
    ZR_TYPED_OBJECT(ZRTextAreaRoot, ZRTextArea)

public:
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    ZRTextAreaScroll* container() const;
};

// A text area in a scroll container that scrolls the text instead of
// moving a text area as large as its text: only visible lines are laid out
// and painted. Adds a font zoom on Super+wheel and forwards keys and
// shortcuts to the text area.
class ZRTextAreaScroll : public ZRScrollContainerBase {
    ZR_TYPED_OBJECT(ZRTextAreaScroll, ZRScrollContainerBase)

public:
    ZRTextAreaScroll();
    ~ZRTextAreaScroll() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRTextAreaScroll"; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onScroll(qk::Vec2T<int64_t> oldPosition, qk::Vec2T<int64_t> newPosition) override;
    // The text area moves its own visible top; the position follows it
    // after its processing (onRootAfterProcess).
    bool onScrollCorrection(ZRWidget* widget, qk::Vec2T<int>) override { return widget == &root; }
    void onInflate(const InflateInfo& info) override;
    void setText(const qk::ImmutableString& value) override { root.setText(value); }
    qk::ImmutableString getText() const override { return root.getText(); }

    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    void setContentRect(const qk::RectT<int>&) override {}
    qk::Vec2T<int> getContentSize() override { return root.getPaddedTextSize(); }
    qk::Vec2T<int> getPageSize() override { return {root.getRect().w, root.getRect().h}; }

    ZRTextAreaRoot& getTextArea() { return root; }

    // The text area's settings, forwarded.
    void setSqueezable(bool on) { root.setSqueezable(on); }
    bool getSqueezable() const { return root.getSqueezable(); }
    void setMultiline(bool on) { root.setMultiline(on); }
    bool getMultiline() const { return root.getMultiline(); }
    void setWordWrap(bool on) { root.setWordWrap(on); }
    bool getWordWrap() const { return root.getWordWrap(); }
    void setTextSelectable(bool on) { root.setTextSelectable(on); }
    bool getTextSelectable() const { return root.getTextSelectable(); }
    void setOverflowEllipsis(bool on) { root.setOverflowEllipsis(on); }
    bool getOverflowEllipsis() const { return root.getOverflowEllipsis(); }
    void setEllipsisMode(TextEllipsisMode mode) { root.setEllipsisMode(mode); }
    TextEllipsisMode getEllipsisMode() const { return root.getEllipsisMode(); }
    void setUseTextSelectArea(bool on) { root.setUseTextSelectArea(on); }
    bool getUseTextSelectArea() const { return root.getUseTextSelectArea(); }
    void setLineHeight(float factor) { root.setLineHeight(factor); }
    float getLineHeight() const { return root.getLineHeight(); }
    void setTabSpaces(uint8_t spaces) { root.setTabSpaces(spaces); }
    uint8_t getTabSpaces() const { return root.getTabSpaces(); }
    void setContextHighlighting(bool on) { root.setContextHighlighting(on); }
    bool getContextHighlighting() const { return root.getContextHighlighting(); }
    void setTextFormatType(TextFormatType type) { root.setTextFormatType(type); }
    TextFormatType getTextFormatType() const { return root.getTextFormatType(); }

    void setFontZoom(float zoom);
    float getFontZoom() const { return fontZoom; }
    float calculateZoomedFontSize(FontSpec spec) const;

    // Called by the root around its painting and after its processing.
    void onRootBeforePaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip);
    void onRootAfterPaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip);
    void onRootAfterProcess();

private:
    qk::Vec2T<int> clampedPosition() const;
    qk::Vec2T<int> overscroll() const;
    void syncRootPosition();
    bool forwardToRoot(const WidgetEvent& event);

    ZRTextAreaRoot root;
    float fontZoom = 1.0f;
};

} // namespace zr
