#pragma once

#include "zr/containers/scroll_axis_options.h"
#include "zr/controls/widget_string.h"
#include "zr/controls/zr_scroll_bar.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/property/enum_info.h"
#include "zr/runtime/message_handler.h"
#include "zr/text/edit_field_content.h"
#include "zr/text/style_edit.h"
#include "zr/text/text_select_source.h"
#include "zr/widget/zr_widget.h"

#include <span>
#include <vector>

namespace zr {

// What kind of text a field holds: a CSS class each, a hint for on-screen
// keyboards; only password changes behaviour (masked text, no copy).
enum class EditType : uint32_t { Text = 0, Search = 1, Password = 2, Email = 3, Phone = 4, Url = 5, Number = 6 };

template <> struct EnumInfoDef<EditType> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "text"},  {0, 1, "search"}, {0, 2, "password"},
                                              {0, 3, "email"}, {0, 4, "phone"},  {0, 5, "url"},
                                              {0, 6, "number"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

template <> struct EnumInfoDef<WhiteSpaceVisibility> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "none"}, {0, 1, "boundary"}, {0, 2, "leading"}, {0, 3, "trailing"}, {0, 4, "all"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// The CSS class of an edit type, 0 for a value outside the known ones.
ZRID editTypeClass(EditType type);

class ZREditFieldCustom;

// The viewport the text is painted in; it holds the widgets embedded in the
// text and lets every other pointer event through to its field.
class ZREditFieldScrollRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZREditFieldScrollRoot, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZREditFieldScrollRoot"; }
    ZREditFieldCustom* field() const;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void paintStyleEdit(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip);
    qk::Vec2T<int> getChildTranslation() const override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
};

// The editable text field: one StyleEdit engine driven by the widget's
// events, focus, layout, CSS and paint, and the engine's callbacks turned
// back into widget behaviour. Base of every text-entry control.
class ZREditFieldCustom : public ZRWidget, public StyleEditListener, public MessageHandler, public TextSelectSource {
    ZR_TYPED_OBJECT(ZREditFieldCustom, ZRWidget)
    ZR_IMPLEMENTS_INTERFACE(ZREditFieldCustom, TextSelectSource)

public:
    static constexpr ZRID kClearButtonId = makeZRID("ZREditField.clear");
    static constexpr ZRID kCaretChangedId = makeZRID("caret_changed");
    static constexpr ZRID kSelectionChangedId = makeZRID("selection_changed");
    static constexpr ZRID kPopupMenuId = makeZRID("popupmenu");
    // The message that selects all text once focus has settled.
    static constexpr ZRID kFocusSelectAllId = makeZRID("ZREditField.focus-selectall");
    static constexpr uint32_t kMenuDisabled = 0x20, kMenuHidden = 0x40;
    static constexpr float kMinZoom = 0.125f, kMaxZoom = 8.0f;
    static constexpr double kBlinkDelay = 0.55;

    // One row of the context menu; an id of 0 is the separator.
    struct MenuEntry {
        ZRID id = 0;
        qk::ImmutableString text;
        uint32_t flags = 0;
    };
    // The context menu's rows, one list per UI context, shared by its fields.
    struct ContextState {
        std::vector<MenuEntry> items;
    };
    // Shows the rows as a popup menu owned by the field at a point in the
    // field's coordinates. Installed by the menus library, which sits above
    // this one; without it no menu opens.
    using ShowMenuHook = bool (*)(ZREditFieldCustom* field, std::span<const MenuEntry> items, qk::Vec2T<int> at);
    static void setShowMenuHook(ShowMenuHook hook);

    ZREditFieldCustom();
    ~ZREditFieldCustom() override;

    std::string_view cssTypeName() const override { return "ZREditFieldCustom"; }
    static ContextState& contextState();

    // ---- Text ------------------------------------------------------------------
    void setText(const qk::ImmutableString& text) override { setText(text, CaretPosBegin); }
    virtual void setText(const qk::ImmutableString& text, CaretPos pos);
    qk::ImmutableString getText() const override;
    // The most characters the field takes (0: no bound), for whoever hands
    // it text: a paste needs no more than four bytes a character of it.
    int getMaxCharacters() const { return edit->characterLimit(); }
    void setMaxCharacters(int count) { edit->setMaxCharacters(count); }
    StyleEdit& engine() { return *edit; }
    const StyleEdit& engine() const { return *edit; }

    // ---- Modes -----------------------------------------------------------------
    void setMultiline(bool on);
    bool getMultiline() const { return edit->multiline; }
    virtual void setReadOnly(bool on);
    bool getReadOnly() const { return edit->readOnly; }
    void setWrapping(bool on);
    bool getWrapping() const { return edit->wrapping; }
    void setStyling(bool on);
    bool getStyling() const { return edit->styling; }
    void setEditType(EditType type);
    EditType getEditType() const { return editType; }
    void setWhitespaceVisibility(WhiteSpaceVisibility v);
    WhiteSpaceVisibility getWhitespaceVisibility() const { return edit->whitespaceVisibility; }
    void setTextAlign(TextAlign align) override;
    TextAlign getTextAlign() const override { return edit->defaultAlign; }
    void setFocusSelectAll(bool on) { edit->setFocusSelectAll(on); }
    bool getFocusSelectAll() const { return edit->focusSelectAll; }
    void setLineSpacing(float value);
    float getLineSpacing() const { return edit->lineSpacing; }
    void setEnableWheelZoom(bool on) { wheelZoom = on; }
    bool getEnableWheelZoom() const { return wheelZoom; }
    void setNoContextMenu(bool on) { noContextMenu = on; }
    bool getNoContextMenu() const { return noContextMenu; }
    void setPaintOverflowFadeout(bool on) { overflowFadeout = on; }
    bool getPaintOverflowFadeout() const { return overflowFadeout; }
    void setUseTextSelectArea(bool on);
    bool getUseTextSelectArea() const { return useTextSelectArea; }

    // ---- Scrolling and layout (zr_edit_field_layout.cpp) ------------------------
    void setHideScrollbar(bool on);
    bool getHideScrollbar() const { return hideScrollbar; }
    void setAdaptToContentSize(bool on);
    bool getAdaptToContentSize() const { return edit->adaptToContent; }
    void setTightWrap(bool on);
    bool getTightWrap() const { return tightWrap; }
    void setVirtualWidth(int px);
    int getVirtualWidth() const { return virtualWidth; }
    void setScrollbarModeX(ScrollbarMode mode);
    void setScrollbarModeY(ScrollbarMode mode);
    ScrollbarMode getScrollbarModeX() const { return scrollbarModeX; }
    ScrollbarMode getScrollbarModeY() const { return scrollbarModeY; }
    void scrollTo(qk::Vec2T<int64_t> pos, bool clamp) override;
    void scrollToInternal(qk::Vec2T<int> pos, bool clamp, bool force);
    ScrollInfo getScrollInfo() const override { return scrollInfo; }
    ZRWidget* getScrollRoot() override { return &scrollRoot; }
    ZRWidget* getContentRoot() override { return &contentRoot; }
    void layoutTextArea();
    void updateScrollbarVisibility(bool show);
    qk::RectT<int> getVisibleRect() const;
    qk::RectT<int> getVisibleTextAreaRect() const;
    qk::RectT<int> getVisibleTextAreaRectNoGutter() const;
    bool isCaretInView() const;
    ZRScrollBar& verticalScrollbar() { return scrollbarY; }
    ZRScrollBar& horizontalScrollbar() { return scrollbarX; }
    ZREditFieldScrollRoot& viewport() { return scrollRoot; }
    ZRBoxLayout& contentBox() { return contentRoot; }

    // ---- Input (zr_edit_field_input.cpp) -----------------------------------------
    virtual bool onKeyPressed(Key key, ModifierKeys modifiers, int extra);
    virtual bool onKeyChar(int character, ModifierKeys modifiers);
    bool handlePopupMenuOrShortcut(const WidgetEvent& event);
    bool handleContextMenu(const WidgetEvent& event);
    bool handleWheelZoom(const WidgetEvent& event);
    // The context menu's rows with their states for this field, as they
    // are set before each showing.
    std::span<const MenuEntry> prepareContextMenu();
    qk::Vec2T<int> convertToStyleEdit(qk::Vec2T<int> p) const;
    void mouseSelectTick();
    void mouseSelectTickStart();
    void mouseSelectScroll();
    static int getSelectionScrollSpeed(int pos, int low, int high, uint16_t dpi);
    bool getNavigationMode() const { return navigationMode; }
    bool getSelectAllGuard() const { return selectAllGuard; }
    bool isBlinkPending() const;

    // ---- Clear button and placeholder ------------------------------------------
    void setClearButton(bool on);
    bool getClearButton() const { return clearButton; }
    void updateClearButton();
    ZRWidget* findClearButton() const;
    void setPlaceholderText(const qk::ImmutableString& text) { placeholder.setText(text); }
    qk::ImmutableString getPlaceholderText() const { return placeholder.getText(); }
    WidgetString& placeholderString() { return placeholder; }

    // ---- Painting, zoom and colours (zr_edit_field_paint.cpp) --------------------
    void setFontZoom(float zoom);
    float getFontZoom() const { return fontZoom; }
    float calculateZoomedFontSize(FontSpec spec) const;
    void refreshCSSEditColors();
    qk::Color placeholderColor(const PaintProps& props) const;

    // ---- Change check --------------------------------------------------------------
    void checkCaretChange(bool notify);
    // Hands the widget's font to the engine and placeholder once.
    void setStyleEditFont();
    // A multi-line field's room above its first line for the marks other
    // faces stack there (a one-line field has the room its height leaves).
    void reserveRoomAboveFirstLine();

    // ---- Widget hooks --------------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onFontChanged() override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onCaptureChanged(bool captured) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onUIScaleChanged(float scale) override;
    MouseCursor onGetMouseCursor() override;
    void onMessageReceived(Message* message) override;
    bool wantsTextInput() const override { return !edit->readOnly; }
    qk::RectT<int> getTextInputCaretRectInRoot() const override;
    void applyMarkedText(std::string_view previousMarked, std::string_view replacement) override;
    // The text without the input method's composition still shown in it.
    std::string getCommittedText() const;
    // The composition's range of the text, as global offsets; empty when none.
    int getMarkedStart() const { return markedStart; }
    int getMarkedLength() const { return markedLength; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    FontSpec onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    void applyCSSEffectiveLetterSpacing(float v) override;
    void applyCSSEffectiveWordSpacing(float v) override;
    void applyCSSEffectiveLineHeight(float lh) override;
    void applyCSSEffectiveTextTransform(uint8_t transform, uint16_t fontFeatures) override;

    // ---- StyleEditListener --------------------------------------------------------
    void onChange() override;
    bool onEnter() override { return false; }
    void invalidate(const qk::RectT<int>& rect) override;
    void drawString(DrawList* list, qk::Vec2T<float> pos, Font* font, qk::Color color,
                    std::string_view text) override;
    void drawCaretString(DrawList* list, qk::Vec2T<float> pos, Font* font, std::string_view text) override;
    void drawRect(DrawList* list, const qk::RectT<int>& rect, qk::Color color, float thickness) override;
    void drawRectFill(DrawList* list, const qk::RectT<int>& rect, qk::Color color) override;
    void drawTextSelectionBg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) override;
    void drawContentSelectionFg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) override;
    void drawGutterBg(DrawList*, const qk::RectT<int>&) override {}
    void drawCaret(DrawList* list, const qk::RectT<int>& rect) override;
    void scroll(qk::Vec2T<int> delta, bool smooth) override;
    void contentSizeChanged() override;
    void caretBlinkStart() override;
    void caretBlinkStop() override;
    void onSelectionStart(bool shift) override;
    void onPasteProblem(std::string_view problem) override;

    // ---- TextSelectSource -------------------------------------------------------
    ZRWidget* getTextSelectSourceWidget() override { return this; }
    void textSelectAll() override;
    void textSelectNone() override;
    int textSelectGetTextOffset(qk::Vec2T<int> point) override;
    void textSelectOffsetToEnd(int offset) override;
    void textSelectSet(int start, int end) override;
    bool textSelectGet(int& start, int& end) override;
    void onTextSelectAreaRemoved(TextSelectArea*) override { edit->inTextSelectArea = false; }
    void onTextSelectAreaAdded(TextSelectArea*) override { edit->inTextSelectArea = true; }

    // Shared with the painting and layout files.
    using ZRWidget::invalidate;
    bool isFocused() const { return getFocusedWidget() == this; }
    int lineHeight() const;

protected:
    // Steps of onEvent. The pointer and key steps return whether they
    // decide the event, and set handled to the result.
    bool updateNavigationMode(const WidgetEvent& event);
    bool handleScrollbarChanged(const WidgetEvent& event);
    bool handleClearClick(const WidgetEvent& event);
    bool handleWheel(const WidgetEvent& event);
    bool handlePointer(const WidgetEvent& event, bool& handled);
    bool handleKey(const WidgetEvent& event, bool& handled);
    // Runs a command by id; false when unknown or refused.
    bool runCommand(ZRID command);
    void selectAllOnFocus();
    void cancelComposition();
    void placeContentRoot(bool subtractScrollbars);
    bool fillDrawnRect(DrawList* list, const qk::RectT<int>& rect, qk::Color color);

    void noteCutInput();
    void setNote(const qk::ImmutableString& note);

    StyleEdit styleEdit;
    // The tooltip tells of a cut or failed paste, and what it said before.
    bool noted = false;
    qk::ImmutableString tooltipBeforeNote;
    WidgetString placeholder;
    EditFieldContentFactory contentFactory;
    ZRBoxLayout contentRoot{LayoutAxis::X};
    ZREditFieldScrollRoot scrollRoot;
    ZRScrollBar scrollbarX{LayoutAxis::X};
    ZRScrollBar scrollbarY{LayoutAxis::Y};

    ScrollInfo scrollInfo;
    StyleEdit* edit = &styleEdit;
    ScrollbarMode scrollbarModeX = ScrollbarMode(1), scrollbarModeY = ScrollbarMode(1);
    EditType editType = EditType::Text;
    int32_t scrollLock = 0;
    float fontZoom = 1.0f;
    int32_t virtualWidth = 250;
    bool navigationMode = false;
    bool wheelZoom = false;
    bool selectAllGuard = false;
    bool hideScrollbar = false;
    bool overflowFadeout = false;
    bool noContextMenu = false;
    bool useTextSelectArea = false;
    bool fontApplied = false;
    bool colorsFresh = false;
    bool tightWrap = false;
    bool clearButton = false;
    int32_t zoomAnchorLine = -1;
    float zoomAnchorFraction = 0.0f;
    TextOfs caretSnapshot;
    int markedStart = 0, markedLength = 0;
    TextOfs selectionStartSnapshot, selectionStopSnapshot;
};

} // namespace zr
