#include "zr/devtools/debug_info/zr_log_widget.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/devtools/debug_info/zr_log_widget_search_box.h"
#include "zr/input/mouse_cursor.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/model/menu_item.h"
#include "zr/resource/language/language.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/context_local.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr {

namespace {

constexpr float kMaxFontSpecSize = 16383.75f;

ZRTextArea* rowTextArea(const ZRWidget* row) {
    return row != nullptr ? typedCast<ZRTextArea>(row->getFirstChild()) : nullptr;
}

} // namespace

ZRLogWidget::ZRLogWidget() {
    setGravity(Gravity::All);
    setPaintOverflowFadeout(true);
    setSource(&source, ItemIndex::kInvalidIndex);
    setIsFocusable(true);
    setInheritMouseCursor(true);
    getScrollRoot()->setInheritMouseCursor(true);
    internalGetRowLayout()->setInheritMouseCursor(true);
    setRowSpacing(0);
    setLayoutFromBottom(true);
    setStickToBottom(true);
    setColumnDistribution(LayoutDistribution::Available);
    source.setColorize(colorize);

    searchBox = new ZRLogWidgetSearchBox(this);
    searchBox->setGravity(Gravity::LeftRight);
    ZRWidget::addChildRelative(searchBox, WidgetZRel::Before, nullptr);
    searchBox->setDrawerOpen(false);
    searchBox->setVisibility(Visibility::Invisible);

    setScrollAxisOptionsY(ScrollAxisOptions{}
                              .withScrollbar(ScrollbarMode::On)
                              .withAlignContent(AlignContent::Start)
                              .withAdaptContent(AdaptContent::None)
                              .withAdaptToContent(AdaptToContent::None));
    setScrollAxisOptionsX(ScrollAxisOptions{}
                              .withScrollbar(ScrollbarMode::Auto)
                              .withAlignContent(AlignContent::Start)
                              .withAdaptContent(AdaptContent::All)
                              .withAdaptToContent(AdaptToContent::Pref)
                              .withOverlay(false)
                              .withAutoHide(false));
}

ZRLogWidget::~ZRLogWidget() {
    destroying = true;
    endMouseDrag();
    clearTextSelectSources();
    pressedWidget = nullptr;
    setSource(nullptr, ItemIndex::kInvalidIndex);
}

WidgetTypeProperties& ZRLogWidget::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRListViewVirtual::staticTypeProperties());
        static auto wrap = makeProperty("word-wrap", &ZRLogWidget::setWordWrap, &ZRLogWidget::getWordWrap, "ZRLogWidget");
        describeLayoutProperty(built, wrap, "Word Wrap", "Wrap long lines in the log widget.");
        static auto colorizeProp =
            makeProperty("colorize", &ZRLogWidget::setColorize, &ZRLogWidget::getColorize, "ZRLogWidget");
        describeLayoutProperty(built, colorizeProp, "Colorize", "Interpret ANSI color codes in log messages.");
        static auto zoom = makeProperty("wheel-zoom", &ZRLogWidget::setEnableWheelZoom,
                                        &ZRLogWidget::getEnableWheelZoom, "ZRLogWidget");
        describeLayoutProperty(built, zoom, "Mouse Wheel Zoom", "Zoom font size with the mouse wheel.");
        return built;
    }();
    return properties;
}

void ZRLogWidget::onInflate(const InflateInfo& info) {
    ZRListViewVirtual::onInflate(info);
    ZRNode* node = info.node;
    if (node == nullptr) return;
    Logger& logger = inflateLogger(info);
    setWordWrap(node->getValueBool("word-wrap", wordWrap, logger));
    setColorize(node->getValueBool("colorize", colorize, logger));
    setEnableWheelZoom(node->getValueBool("wheel-zoom", wheelZoom, logger));
}

// ---- Sink and display ------------------------------------------------------------

void ZRLogWidget::setLogSink(LogSinkMemory* sink) {
    source.setLogSink(sink);
    if (sink != nullptr) sink->colorize = colorize;
}

void ZRLogWidget::clearLogDisplay() {
    searcher.findClearResults();
    searcher.setCursor({0, 0});
    textSelectNone();
    source.resetToStartAtCurrent();
}

ZRListViewVirtualContainer& ZRLogWidget::rows() const {
    return *static_cast<ZRListViewVirtualContainer*>(const_cast<ZRLogWidget*>(this)->internalGetRowLayout());
}

int ZRLogWidget::firstVisibleRow() const {
    const ZRVirtualListRow* row = rows().firstVisibleRow();
    return row != nullptr ? row->itemIndex.row : -1;
}

int ZRLogWidget::lastVisibleRow() const {
    const ZRVirtualListRow* row = rows().lastVisibleRow();
    return row != nullptr ? row->itemIndex.row : -1;
}

void ZRLogWidget::applyWrap(ZRWidget* row) {
    if (ZRTextArea* area = rowTextArea(row)) {
        area->setWordWrap(wordWrap);
        area->setSqueezable(wordWrap);
    }
}

void ZRLogWidget::onCreateRowWidget(ZRVirtualListRow* row) {
    row->setInheritMouseCursor(true);
    applyWrap(row);
}

void ZRLogWidget::setWordWrap(bool on) {
    if (on == wordWrap) return;
    wordWrap = on;
    for (ZRWidget* row = internalGetRowLayout()->getFirstChild(); row != nullptr; row = row->getNextSibling())
        applyWrap(row);
    setColumnsDirty();
}

void ZRLogWidget::setColorize(bool on) {
    if (on == colorize) return;
    colorize = on;
    source.setColorize(on);
    if (LogSinkMemory* sink = source.getLogSink()) sink->colorize = on;
    invalidateList();
}

// ---- Font zoom ---------------------------------------------------------------------

void ZRLogWidget::setFontZoom(float zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == fontZoom) return;
    fontZoom = zoom;
    invalidateCachedFontSpec();
}

FontSpec ZRLogWidget::onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec) {
    FontSpec spec = ZRListViewVirtual::onCalculateFontSpec(inherited, inlineSpec);
    if (wheelZoom && fontZoom != 1.0f) spec.setSize(std::clamp(spec.getSize() * fontZoom, 1.0f, kMaxFontSpecSize));
    return spec;
}

void ZRLogWidget::onFontChanged() {
    ZRListViewVirtual::onFontChanged();
    effectiveFontSize = std::max(getFontSpec().getSize(), 1.0f);
    setColumnsDirty();
}

bool ZRLogWidget::zoomByWheel(const WidgetEvent& event) {
    if (event.type != EventType::Wheel || event.modifierKeys != modifier::kSuper || !wheelZoom) return false;
    setFontZoom(fontZoom * std::exp2(-event.wheelDeltaY / 24.0f));
    return true;
}

// ---- Search box --------------------------------------------------------------------

bool ZRLogWidget::isSearchBoxVisible() const {
    return searchBox != nullptr && searchBox->getVisibility() == Visibility::Visible && searchBox->getOpacity() > 0 &&
           searchBox->isDrawerOpen();
}

void ZRLogWidget::layoutSearchBox() {
    if (searchBox == nullptr) return;
    const qk::RectT<int> pad = getPaddingRect();
    searchBox->setRect(pad.x, pad.y, pad.w, searchBox->getLayoutSize().y);
}

void ZRLogWidget::showHideSearchBox(bool show) {
    if (searchBox == nullptr) return;
    if (show) {
        searchBox->setVisibility(Visibility::Visible);
        layoutSearchBox();
    }
    searchBox->showHide(show);
}

int ZRLogWidget::visibleSearchBoxHeight() const {
    return searchBox != nullptr && searchBox->getVisibility() == Visibility::Visible ? searchBox->drawerHeight() : 0;
}

void ZRLogWidget::onResized(qk::Vec2T<int> oldSize) {
    ZRListViewVirtual::onResized(oldSize);
    layoutSearchBox();
}

// ---- Events ------------------------------------------------------------------------


MenuItemSource& ZRLogWidget::contextState() {
    return ContextLocal<MenuItemSource>::get();
}

void ZRLogWidget::showContextMenu(const WidgetEvent& event) {
    MenuItemSource& items = contextState();
    if (items.getNumChildren(items.getRootIndex()) == 0) {
        const Language& language = Language::instance();
        items.addMenuItem(new MenuItem(language.getString(makeZRID("copy"), qk::ImmutableString("Copy")),
                                       makeZRID("copy"), 0));
        items.addMenuItem(new MenuItem(qk::ImmutableString(), ItemFlags::Separator));
        items.addMenuItem(new MenuItem(language.getString(makeZRID("selectall"), qk::ImmutableString("Select All")),
                                       makeZRID("selectall"), 0));
    }
    ZRWidget* target = event.target != nullptr ? event.target : this;
    auto* menu = new ZRMenuWindow(target, makeZRID("popupmenu"), 0);
    ShowMenuParams params;
    params.alignment = PopupAlignment(target->convertToRoot(qk::Vec2T<int>{event.targetX - 1, event.targetY - 1}),
                                      Align::Bottom);
    params.source = &items;
    menu->show(params);
}

bool ZRLogWidget::onEvent(const WidgetEvent& event) {
    if (onEventTextSelectArea(event)) return true;
    if (event.type == EventType::Shortcut) {
        const uint32_t command = uint32_t(event.value);
        if (command == makeZRID("find")) {
            showHideSearchBox(true);
            return true;
        }
        if (command == makeZRID("close") && isSearchBoxVisible()) {
            showHideSearchBox(false);
            return true;
        }
        if (runCommand(command)) return true;
    }
    if (zoomByWheel(event)) return true;
    if (event.type == EventType::Click && event.targetId() == makeZRID("popupmenu") &&
        runCommand(uint32_t(event.value)))
        return true;
    if (event.type == EventType::ContextMenu) {
        showContextMenu(event);
        return true;
    }
    return ZRListViewVirtual::onEvent(event);
}

void ZRLogWidget::onProcess(const ProcessProps& props) {
    areaOnProcess(true);
    ZRListViewVirtual::onProcess(props);
    if (searcher.findMore() && isSearchBoxVisible()) searchBox->invalidateLayout(1);
}

void ZRLogWidget::onProcessAfterChildren() {
    ZRListViewVirtual::onProcessAfterChildren();
    serviceScroll();
    updateSearchHighlight();
    areaOnAfterProcess();
}

MouseCursor ZRLogWidget::onGetMouseCursor() {
    const MouseCursor own = ZRListViewVirtual::onGetMouseCursor();
    if (own.kind != 0 || own.isCustom()) return own;
    if (mouseSelecting) return MouseCursor(int32_t(MouseCursorKind::Text));
    return {};
}

// ---- Scrolling to text -------------------------------------------------------------

qk::EdgeInset ZRLogWidget::searchBoxInset() const {
    qk::EdgeInset inset{};
    inset.top = int16_t(std::min(visibleSearchBoxHeight(), 0x7FFF));
    return inset;
}

bool ZRLogWidget::scrollToTextPosNow(LogWidgetTextPos p) {
    if (rows().hasStructuralMutations()) return false;
    if (p.row < 0 || p.row >= source.getRowCount()) return true;
    ZRVirtualListRow* row = getRowWidget(p.row);
    if (row == nullptr) return false;
    ZRTextArea* area = rowTextArea(row);
    int lineTop = 0;
    int h = row->getRect().h;
    if (area != nullptr) {
        const int line = area->displayLineFromByte(p.offset);
        if (line < 0) return false;
        h = std::max(area->getLineHeightPixels(), 1);
        lineTop = area->getRectInRoot().y - row->getRectInRoot().y + line * h;
    }
    const qk::RectT<int> pad = getPaddingRect();
    const int y = row->getRectInRoot().y - getRectInRoot().y + lineTop;
    const int top = pad.y + h + visibleSearchBoxHeight();
    const int bottom = pad.y + pad.h - h;
    int delta = 0;
    if (y < top) delta = y - top;
    else if (y + h > bottom) delta = y + h - bottom;
    if (delta != 0) {
        const ScrollInfo info = getScrollInfo();
        scrollTo({info.x.position, info.y.position + delta}, true);
    }
    return true;
}

void ZRLogWidget::scrollToTextPos(LogWidgetTextPos p) {
    pendingScroll = false;
    if (scrollToTextPosNow(p)) return;
    scrollToIndex(source.getIndexChild(p.row, source.getRootIndex()), searchBoxInset());
    pendingScrollPos = p;
    pendingScrollRetries = 0;
    pendingScroll = true;
    invalidateLayout(1);
}

void ZRLogWidget::serviceScroll() {
    if (!pendingScroll) return;
    if (scrollToTextPosNow(pendingScrollPos)) {
        pendingScroll = false;
        return;
    }
    if (++pendingScrollRetries > kScrollRetries) {
        pendingScroll = false;
        return;
    }
    if (getRowWidget(pendingScrollPos.row) == nullptr && !rows().hasStructuralMutations())
        scrollToIndex(source.getIndexChild(pendingScrollPos.row, source.getRootIndex()), searchBoxInset());
    invalidateLayout(1);
}

// ---- Search highlight --------------------------------------------------------------

void ZRLogWidget::updateSearchHighlight() {
    const int first = firstVisibleRow(), last = lastVisibleRow();
    const bool moved = first != highlightFirstRow || last != highlightLastRow;
    if (searcher.getGeneration() == highlightGeneration && !(moved && !searcher.getSearchText().empty())) return;
    highlightGeneration = searcher.getGeneration();
    highlightFirstRow = first;
    highlightLastRow = last;
    if (first < 0) return;
    const std::vector<LogWidgetTextPos>& results = searcher.getResults();
    const int length = int(searcher.getSearchText().size());
    size_t next = size_t(std::lower_bound(results.begin(), results.end(), LogWidgetTextPos{first, 0}) - results.begin());
    for (int r = first; ZRVirtualListRow* row = getRowWidget(r); ++r) {
        ZRTextArea* area = rowTextArea(row);
        // The row's context highlighter shows the matches, the active one
        // in its second style; the area must not replace them with terms of
        // its own.
        if (area != nullptr) {
            area->setContextHighlighting(false);
            area->getContextHighlighter().clear();
        }
        for (; next < results.size() && results[next].row == r; ++next) {
            const bool isActive = searcher.getShowActive() && int(next) == searcher.getActiveResult();
            if (area != nullptr)
                area->getContextHighlighter().highlighter.ranges.push_back(
                    TextRange(results[next].offset, results[next].offset + length, isActive));
        }
        if (area != nullptr) area->invalidate();
    }
}

// ---- Selection across rows ---------------------------------------------------------

ItemIndex ZRLogWidget::getParentItemIndex(const ZRWidget* widget) {
    for (const ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (const auto* row = typedCast<ZRVirtualListRow>(w)) return row->itemIndex;
    return ItemIndex::kInvalidIndex;
}

int ZRLogWidget::rowOfSource(TextSelectSource* s) const {
    if (s == nullptr) return -1;
    const ItemIndex index = getParentItemIndex(s->getTextSelectSourceWidget());
    return index.source == &source && index.isValid() ? index.row : -1;
}

void ZRLogWidget::setStartTextSelectSource(int index, TextSelectSource* s, int offset, int offsetEnd) {
    TextSelectArea::setStartTextSelectSource(index, s, offset, offsetEnd);
    if (s == nullptr) {
        selStart = {};
        return;
    }
    selStart = {rowOfSource(s), offset, offsetEnd};
}

void ZRLogWidget::setStopTextSelectSource(int index, TextSelectSource* s, int offset) {
    TextSelectArea::setStopTextSelectSource(index, s, offset);
    if (s == nullptr) {
        selStop = {};
        return;
    }
    selStop = {rowOfSource(s), offset, offset};
}

void ZRLogWidget::onMouseSelectStart(TextSelectSource* s, int begin, int, bool) {
    const int row = rowOfSource(s);
    if (row >= 0) searcher.mouseSetCursor({row, begin});
}

void ZRLogWidget::onAddedTextSelectSource(TextSelectSource* added) {
    if (selStart.row < 0 || selStop.row < 0) return;
    const int row = rowOfSource(added);
    if (row < 0) return;
    const bool reversed = selStop.row < selStart.row;
    const SelectionEnd& lo = reversed ? selStop : selStart;
    const SelectionEnd& hi = reversed ? selStart : selStop;
    if (row < lo.row || row > hi.row) return;
    UpdateBlocker block(this);
    if (row == selStart.row) startSource = added;
    if (row == selStop.row) stopSource = added;
    const int loOffset = lo.from;
    const int hiOffset = reversed ? hi.to : hi.from;
    if (lo.row == hi.row) {
        added->textSelectSet(std::min(selStart.from, selStop.from), std::max(selStop.from, selStart.to));
    } else if (row == lo.row) {
        added->textSelectOffsetToEnd(std::max(loOffset, 0));
    } else if (row == hi.row) {
        if (hiOffset < 0) added->textSelectAll();
        else added->textSelectSet(0, hiOffset);
    } else {
        added->textSelectAll();
    }
}

void ZRLogWidget::textSelectAll() {
    TextSelectArea::textSelectAll();
    const int count = source.getRowCount();
    if (count == 0) return;
    selStart = {0, -1, -1};
    selStop = {count - 1, -1, -1};
}

void ZRLogWidget::textSelect(LogWidgetTextPos start, LogWidgetTextPos stop) {
    textSelectNone();
    selStart = {start.row, start.offset, start.offset};
    selStop = {stop.row, stop.offset, stop.offset};
}

qk::ImmutableString ZRLogWidget::textSelectGetText() {
    const int count = source.getRowCount();
    if (selStart.row < 0 || selStop.row < 0 || selStart.row >= count || selStop.row >= count) return {};
    std::string out;
    if (selStart.row == selStop.row) {
        const qk::ImmutableString line = source.getRowText(selStart.row);
        const int length = int(line.size());
        const int first = std::min(selStart.from, selStop.from);
        const int last = std::max(selStop.from, selStart.to);
        if (first < 0 && last < 0) return line;
        const int b = first < 0 ? std::clamp(last, 0, length) : std::clamp(first, 0, length);
        const int e = first < 0 || last < 0 ? length : std::clamp(last, b, length);
        return line.substrCopy(size_t(b), size_t(e - b));
    }
    const bool reversed = selStop.row < selStart.row;
    const int firstRow = reversed ? selStop.row : selStart.row;
    const int firstOffset = reversed ? selStop.from : selStart.from;
    const int lastRow = reversed ? selStart.row : selStop.row;
    const int lastOffset = reversed ? selStart.to : selStop.from;
    const qk::ImmutableString head = source.getRowText(firstRow);
    out.append(head.view().substr(std::min(size_t(std::max(firstOffset, 0)), head.size())));
    for (int r = firstRow + 1; r < lastRow; ++r) {
        out += '\n';
        out.append(source.getRowText(r).view());
    }
    out += '\n';
    const qk::ImmutableString tail = source.getRowText(lastRow);
    out.append(lastOffset < 0 ? tail.view() : tail.view().substr(0, std::min(size_t(lastOffset), tail.size())));
    return qk::ImmutableString(out);
}

} // namespace zr
