#pragma once

#include "zr/containers/zr_scroll_container.h"
#include "zr/layout/layout_processor.h"
#include "zr/list/column_sizing.h"
#include "zr/list/list_column.h"
#include "zr/list/zr_list_header.h"

#include <span>

namespace zr {

class ZRListBoxLayout;
class ZRListRow;

// The base of every list and tree widget: a scroll container whose content
// is a vertical run of rows, sharing columns that it lays out once per pass.
// Rows report their cells' sizes here and place their cells at the x
// positions computed here; layoutVersion tells them when to do so again.
class ZRListBoxBase : public ZRScrollContainer {
    ZR_TYPED_OBJECT(ZRListBoxBase, ZRScrollContainer)

public:
    static constexpr int kUnset = -5555;

    ZRListBoxBase();
    ~ZRListBoxBase() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRListBoxBase"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    // ---- Added virtual operations -------------------------------------------
    virtual void setPaintRowSpaces(bool on) { paintRowSpaces = on; }
    // The widget that holds the rows.
    virtual ZRWidget* internalGetRowLayout() = 0;
    // Brackets process and resize handling so a view can defer building rows.
    virtual void suspendContentLayout(bool suspend) = 0;
    virtual void onRowSpacingChanged(int) {}

    // ---- Columns ----------------------------------------------------------------
    ListColumns& getColumns() { return columns; }
    const ListColumns& getColumns() const { return columns; }
    std::vector<ListColumn>& getColumnVector() { return columns.columns; }
    int getNumColumns() const { return columns.count(); }
    void setColumnParams(std::span<const ListColumn::Parameters> params);
    void setColumnParams(int index, const ListColumn::Parameters& params);
    void setColumnVisible(int index, bool visible);
    void resetColumns();
    void resetColumnPrefSize(int index);
    void resetAllColumnsPrefSize();
    void setRowColPreferredSize(int column, int min, int pref, int max, Gravity gravity);
    void validateColumnLayout();
    void validateColumnSumPrefSize();
    ListColumns::SumPrefSize getSumColumnsPrefSize();
    void setColumnsDirty();

    void setColumnSizing(ColumnSizing sizing);
    ColumnSizing getColumnSizing() const { return columnSizing; }
    static LayoutGapDrag toGapDrag(ColumnSizing sizing);
    void setColumnDistribution(LayoutDistribution distribution);
    LayoutDistribution getColumnDistribution() const { return columnDistribution; }
    void setUseCellGravity(bool on);
    bool getUseCellGravity() const { return useCellGravity; }

    // ---- Spacing (pixels; kUnset: the CSS gap, else the skin's) -------------------
    void setColumnSpacing(int spacing);
    int getColumnSpacing() const { return columnSpacingSet ? columnSpacing : kUnset; }
    void setRowSpacing(int spacing);
    int getRowSpacing() const { return rowSpacingSet ? rowSpacing : kUnset; }
    int getCalculatedColumnSpacing();
    int getCalculatedRowSpacing();
    int calculateColumnSpacing() const;
    int calculateRowSpacing() const;

    // ---- Header and painting flags --------------------------------------------------
    void setShowHeader(bool show);
    bool getShowHeader() const { return showHeader; }
    ZRListHeader& getHeader() { return header; }
    void setPaintColumnSpaces(bool on);
    bool getPaintColumnSpaces() const { return paintColumnSpaces; }
    bool getPaintRowSpaces() const { return paintRowSpaces; }

    // ---- Gap dragging (points in the list box; x values in row layout space) ----
    int hitTestGap(qk::Vec2T<int> point, bool touch);
    // Point in row layout coordinates.
    bool hitTestGapCheckWidget(qk::Vec2T<int> point) const;
    void gapDragStart(qk::Vec2T<int> point, int column);
    void gapDragMove(qk::Vec2T<int> point);
    void gapDragMove(int column, qk::Vec2T<int> point, int offset);
    void gapDragStop();
    bool isGapDragActive() const { return gapDragActive; }
    int getDragColumn() const { return dragColumn; }

    // ---- Rows ---------------------------------------------------------------------
    ZRListRow* getParentRowWidget(ZRWidget* widget) const;
    ZRListRow* getParentRowWidgetAndColumnIdx(ZRWidget* widget, int& column) const;
    void registerListLayout(ZRListBoxLayout* layout);
    void unregisterListLayout(ZRListBoxLayout* layout);
    void unregisterAllListLayouts();
    ZRListBoxLayout* getFirstListLayout() const { return listLayouts; }
    // The row layout's content origin in root coordinates, as of the last pass.
    qk::Vec2T<int> getContentOrigin() const { return contentOrigin; }

    // ---- Widget overrides -------------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    MouseCursor onGetMouseCursor() override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    ZRWidget* getContentRoot() override { return internalGetRowLayout(); }
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    void onUIScaleChanged(float scale) override;

protected:
    // Derived constructors call this once their row layout exists: the base
    // cannot reach their onRowSpacingChanged while it is being built.
    void resolveInitialSpacing();

private:
    LayoutProcessor::Params columnParams(int width, int height);
    void remeasureRows();
    void resetDragState();
    void updateContentOrigin();
    bool reresolveColumnSpacing();
    bool reresolveRowSpacing();
    static int scaledSpacing(int designUnits, float scale);

    ListColumns columns;
    ZRListHeader header;
    int rowSpacing = kUnset;
    int columnSpacing = kUnset;
    int dragColumn = -1;
    int dragOffset = 0;
    bool showHeader = false;
    bool gapDragActive = false;
    bool rowSpacingSet = false;
    bool columnSpacingSet = false;
    bool paintColumnSpaces = false;
    bool paintRowSpaces = false;
    bool useCellGravity = true;
    LayoutDistribution columnDistribution = LayoutDistribution::Gravity;
    ColumnSizing columnSizing = ColumnSizing::HeaderFixed;
    ZRListBoxLayout* listLayouts = nullptr;
    qk::Vec2T<int> contentOrigin{0, 0};
};

} // namespace zr
