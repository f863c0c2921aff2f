#pragma once

#include "zr/model/list_mutations.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

class ZRListViewVirtual;
class ZRVirtualListRow;

// Where a row sits in the container's own coordinates: its top (or bottom,
// for bottom-up stacking), its extent (height plus row spacing) and height.
struct RowExtent {
    int32_t position = 0;
    int32_t extent = 0;
    int32_t height = 0;
};

// The content of a virtual list: row widgets only for the rows in the
// viewport and a cache extent around it, stacked in their own coordinates
// and shifted into the viewport by `translation`. Rows it has not measured
// count with the average height of those it has, which also sizes the
// scroll range. Source changes that the list queued are applied here,
// keeping the rows in view where they were when possible.
class ZRListViewVirtualContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRListViewVirtualContainer, ZRWidget)

public:
    enum class UpdateAlign : uint8_t { Start = 0, End = 1, Keep = 2 };
    enum class FillFrom : uint8_t { Start = 0, End = 1 };

    ZRListViewVirtualContainer(ZRListViewVirtual& list, bool columnLayout);
    ~ZRListViewVirtualContainer() override;

    std::string_view cssTypeName() const override { return "ZRListViewVirtualContainer"; }

    void setNoLayoutOnResize(bool on) { noLayoutOnResize = on; }
    bool getNoLayoutOnResize() const { return noLayoutOnResize; }
    void setCacheExtent(int designUnits);
    int getCacheExtent() const { return cacheExtent; }
    int getCacheExtentPx() const { return cacheExtentPx; }

    ZRVirtualListRow* getRowWidget(const ItemIndex& index) const;
    ZRVirtualListRow* getRowWidget(int row) const;
    ZRVirtualListRow* firstRowWidget() const;
    ZRVirtualListRow* lastRowWidget() const;
    ZRVirtualListRow* firstRowInView() const;
    ZRVirtualListRow* lastRowInView() const;
    ZRVirtualListRow* firstVisibleRow() const;
    ZRVirtualListRow* lastVisibleRow() const;
    int getFirstRowIdx() const { return firstRowIdx; }
    int getLastRowIdx() const { return lastRowIdx; }
    int getRowWidgetCount() const;

    void removeAllRowWidgets();
    void updateRowBoundary();
    UpdateAlign getUpdateAlign() const;
    qk::RectT<int> getLayoutRect() const;
    qk::EdgeInset getScrollPadding() const;
    void scrolled();
    void drainScrollCorrection();

    ListMutations& getMutations() { return mutations; }
    bool hasStructuralMutations() const {
        return mutations.fullReset || !mutations.removals.empty() || !mutations.insertions.empty();
    }
    void resetRowIndexes() { firstRowIdx = lastRowIdx = -1; }
    void processListMutations();
    void processLayout();

    // Read by the list for scrolling and page navigation.
    double getAvgRowHeight() const { return avgRowHeight; }
    double getRowsMeasured() const { return rowsMeasured; }
    int32_t getTranslation() const { return translation; }
    int64_t getContentHeight() const { return contentHeight; }
    int64_t getLayoutScrollPos() const { return layoutScrollPos; }
    bool getNeedsRelayout() const { return needsRelayout; }
    bool getAtTop() const { return atTop; }
    bool getAtBottom() const { return atBottom; }
    int viewportHeight() const { return std::max(1, rect.h); }

    bool layoutFromBottom = false;
    bool stickToBottom = false;
    bool stickToTop = false;

    void addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                          InvokeInfo info = InvokeInfo::Normal) override;
    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onUIScaleChanged(float oldScale) override;
    bool onScrollCorrection(ZRWidget* widget, qk::Vec2T<int> delta) override;
    qk::Vec2T<int> getChildTranslation() const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

private:
    struct Overhang {
        RowExtent first, last;
        int64_t topEdge = 0, bottomEdge = 0;
        bool firstAtTop = false, lastAtBottom = false;
    };
    class ProcessingScope;

    ItemIndex rootIndex() const;
    void validateColumns();
    int rowCount() const;
    int64_t clampedScrollPos() const;
    int rowSpacing() const;
    // Measures a row and gives its extent and height (both 0 when gone).
    RowExtent measureRow(ZRVirtualListRow* row) const;
    int extentOf(const ZRVirtualListRow* row) const;
    int bottomOf(const ZRVirtualListRow* row) const;
    void placeRow(ZRVirtualListRow* row, int y, int height);
    void giveBack(ZRVirtualListRow* row);
    ZRVirtualListRow* newRow(const ItemIndex& index, ZRVirtualListRow* before);
    void clearAll();
    void emptyForNoRows();

    void layoutFromScrollInfo();
    void fillFromStart(int firstRow, double fraction, int64_t w0, int64_t windowEnd, int64_t o, int64_t t);
    void fillFromEnd(int lastRow, double fraction, bool fractional, int64_t w0, int64_t windowEnd, int64_t o,
                     int64_t t);
    void layoutFixEdges(FillFrom from);
    void fixEdgeRuleBottom();
    void fixEdgeRuleTop();
    void fillEnd();
    void fillStart();
    void trimEdges(bool beforeFill);
    int layoutValidate();
    void updateScrollInfo();
    Overhang getOverhang() const;
    void calcAvgRowHeight();
    int calcVisibleOffsetFromFirst() const;

    void updateRowIndex(ZRVirtualListRow* row, const ItemIndex& index);
    void reindexFrom(ZRVirtualListRow* from, ZRVirtualListRow* stop, int firstRow);
    void restackFrom(ZRVirtualListRow* from, int y);
    void updateRemove(const RowRemoval& removals, UpdateAlign align, bool restack);
    void rebuildFromEdge(const RowInsertion& insertions, bool fromEnd);
    void updateInsert(const RowInsertion& insertions);
    void updateChanged(const RowDataChange& changes);

    ListMutations mutations;
    ZRListViewVirtual& listView;
    double rowsMeasured = 0;
    double avgRowHeight = 0;
    int32_t translation = 0;
    int32_t firstRowIdx = -1;
    int32_t lastRowIdx = -1;
    int64_t contentHeight = 0;
    int32_t cacheExtentPx = 0;
    int32_t cacheExtent = 0;
    int64_t layoutScrollPos = 0;
    int32_t lastViewportHeight = 0;
    int32_t pendingScrollCorrection = 0;
    uint16_t seenLayoutVersion = 0xFFFF;
    bool needsRelayout = false;
    bool noLayoutOnResize = false;
    bool atTop = true;
    bool atBottom = true;
    bool columnLayout = false;
    bool processing = false;
};

} // namespace zr
