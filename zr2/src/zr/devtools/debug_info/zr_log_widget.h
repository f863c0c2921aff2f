#pragma once

#include "zr/devtools/debug_info/log_searcher.h"
#include "zr/devtools/debug_info/log_widget_text_pos.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/item_source_mem_log_sink.h"
#include "zr/text/text_select_area.h"

namespace zr {

class MenuItemSource;
class ZRLogWidgetSearchBox;

// The lines of a memory log sink in a virtualised list that follows new
// lines at the bottom: text selection across rows (also rows out of view),
// copy, a context menu, incremental find with a search box, colouring by
// level, word wrap and font zoom with Super+wheel. Creatable by name.
//
// UI thread only.
class ZRLogWidget : public ZRListViewVirtual, public TextSelectArea {
    ZR_TYPED_OBJECT(ZRLogWidget, ZRListViewVirtual)
    ZR_IMPLEMENTS_INTERFACE(ZRLogWidget, TextSelectArea)

public:
    static constexpr float kMinZoom = 0.125f, kMaxZoom = 8.0f;
    // Passes spent bringing a text position into view before giving up.
    static constexpr int kScrollRetries = 60;

    ZRLogWidget();
    ~ZRLogWidget() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRLogWidget"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Type(0); }

    void setLogSink(LogSinkMemory* sink);
    LogSinkMemory* getLogSink() const { return source.getLogSink(); }
    // Hides the lines received so far (the sink keeps them) and forgets the
    // find results; the search text stays.
    void clearLogDisplay();

    void setWordWrap(bool on);
    bool getWordWrap() const { return wordWrap; }
    void setColorize(bool on);
    bool getColorize() const { return colorize; }
    void setEnableWheelZoom(bool on) { wheelZoom = on; }
    bool getEnableWheelZoom() const { return wheelZoom; }
    void setFontZoom(float zoom);
    float getFontZoom() const { return fontZoom; }
    float calculateZoomedFontSize(FontSpec spec) const { return std::max(spec.getSize() * fontZoom, 1.0f); }

    void textSelect(LogWidgetTextPos start, LogWidgetTextPos stop);
    // Brings the position into view now, or over the next passes while its
    // row is not built yet.
    void scrollToTextPos(LogWidgetTextPos p);
    bool isScrollPending() const { return pendingScroll; }

    ZRLogWidgetSearchBox* getSearchBox() const { return searchBox; }
    bool isSearchBoxVisible() const;
    void showHideSearchBox(bool show);
    void layoutSearchBox();
    int visibleSearchBoxHeight() const;

    ItemSourceMemLogSink& getMemLogSource() { return source; }
    LogSearcher& getSearcher() { return searcher; }
    // Rows in view, -1 when none.
    int firstVisibleRow() const;
    int lastVisibleRow() const;

    // The item of the nearest list row at or above the widget.
    static ItemIndex getParentItemIndex(const ZRWidget* widget);
    // The context menu's items, one source per context.
    static MenuItemSource& contextState();

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    MouseCursor onGetMouseCursor() override;
    FontSpec onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec) override;
    void onFontChanged() override;
    void onInflate(const InflateInfo& info) override;
    void onCreateRowWidget(ZRVirtualListRow* row) override;

    void textSelectAll() override;
    qk::ImmutableString textSelectGetText() override;
    ZRWidget* getTextSelectAreaWidget() override { return getScrollRoot(); }
    void onAddedTextSelectSource(TextSelectSource* added) override;
    void setStartTextSelectSource(int index, TextSelectSource* source, int offset, int offsetEnd) override;
    void setStopTextSelectSource(int index, TextSelectSource* source, int offset) override;
    void onMouseSelectStart(TextSelectSource* source, int begin, int end, bool extend) override;

private:
    struct SelectionEnd {
        int32_t row = -1;
        int32_t from = -1, to = -1;
    };
    int rowOfSource(TextSelectSource* s) const;
    bool scrollToTextPosNow(LogWidgetTextPos p);
    qk::EdgeInset searchBoxInset() const;
    void serviceScroll();
    void updateSearchHighlight();
    void showContextMenu(const WidgetEvent& event);
    bool zoomByWheel(const WidgetEvent& event);
    void applyWrap(ZRWidget* row);
    ZRListViewVirtualContainer& rows() const;

    LogSearcher searcher{*this};
    ItemSourceMemLogSink source;
    // Kept by row so they outlive the row widgets.
    SelectionEnd selStart, selStop;
    ZRLogWidgetSearchBox* searchBox = nullptr;
    float fontZoom = 1.0f;
    float effectiveFontSize = 0.0f;
    int32_t highlightGeneration = 0;
    int32_t highlightFirstRow = 0, highlightLastRow = 0;
    LogWidgetTextPos pendingScrollPos;
    uint8_t pendingScrollRetries = 0;
    bool pendingScroll = false;
    bool wheelZoom = true;
    bool colorize = true;
    bool wordWrap = true;
};

} // namespace zr
