#pragma once

#include "qk/math/edge_inset.h"
#include "zr/layout/layout_enums.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <vector>

namespace zr {

class ZRListBoxBase;

// A row of a list box: its direct children are cells, reported to the list
// box's columns and placed over their column (or a span of columns). Without
// a list box it is an ordinary widget.
class ZRListRow : public ZRWidget {
    ZR_TYPED_OBJECT(ZRListRow, ZRWidget)

public:
    static constexpr int kUnset = -5555;

    ZRListRow();
    ~ZRListRow() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRListRow"; }

    void setListBox(ZRListBoxBase* box);
    ZRListBoxBase* getListBox() const { return listBox; }
    void setCrossAxisSize(CrossAxisSize size);
    CrossAxisSize getCrossAxisSize() const { return CrossAxisSize((rowFlags >> 1) & 3); }
    void setCrossAxisAlign(CrossAxisAlign align);
    CrossAxisAlign getCrossAxisAlign() const { return CrossAxisAlign((rowFlags >> 3) & 7); }
    void setIndent(uint16_t px);
    uint16_t getIndent() const { return indent; }

    int getChildColumnIdx(const ZRWidget* child) const;
    void setExcludeFromColumnLayout(ZRWidget* child, bool exclude);
    bool getExcludeFromColumnLayout(const ZRWidget* child) const;
    void setChildColumnSpan(ZRWidget* child, int span);
    int getChildColumnSpan(const ZRWidget* child) const;

    void validateLayout(ZRListBoxBase* box);
    void validateOffsetX(ZRListBoxBase* box);
    int getOffsetX() const { return offsetX; }
    // Forgets the version copy so the next pass places the cells again.
    void resetLayoutVersion();

    // Places container's children over box's columns; used by rows and the
    // header. extendLeft/Right widen cells into the gaps between columns.
    static void applyColumnLayout(ZRWidget* container, ZRListBoxBase* box, SizeConstraints constraints,
                                  const qk::EdgeInset& insets, int offset, CrossAxisSize crossSize,
                                  CrossAxisAlign crossAlign, int extendLeft, int extendRight);
    // Measures container's children, reports them to box's columns and
    // returns the container's preferred content size.
    static PreferredSize calculatePrefSizes(ZRWidget* container, ZRListBoxBase* box, SizeConstraints constraints,
                                            const qk::EdgeInset& insets, int offset);
    // Gives a child the cell value of column 0, span 1; clears it on removal.
    static void initCellValue(ZRWidget* child);
    static void clearCellValue(ZRWidget* child);

    // The item a derived row shows; the flat virtual list sets it.
    ItemIndex onGetItemIndex() override { return index; }
    const ItemIndex& getItemIndex() const { return index; }
    void setItemIndex(const ItemIndex& i) { index = i; }

    // Cells as the flat virtual list adds them: a column, or the rest of the row.
    struct Cell {
        ZRWidget* widget = nullptr;
        int column = 0;
        bool spansRest = false;
    };
    void addCell(ZRWidget* widget, int column, bool spansRest);
    const std::vector<Cell>& getCells() const { return cells; }

    void onProcess(const ProcessProps& props) override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onInflate(const InflateInfo& info) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    uint32_t getEditorHintsForChild(ZRWidget*) override { return listBox != nullptr ? 1 : 0; }

private:
    static constexpr uint32_t kDirty = 1u;
    uint16_t storedVersion() const { return uint16_t(rowFlags >> 16); }
    void storeVersion(uint16_t v) { rowFlags = (rowFlags & 0xFFFFu) | (uint32_t(v) << 16); }
    qk::EdgeInset cellInsets() const;
    void updateCellValue(ZRWidget* child, uint64_t mask, uint64_t bits);

    ZRListBoxBase* listBox = nullptr;
    int offsetX = kUnset;
    uint16_t indent = 0;
    uint32_t rowFlags = 4;
    ItemIndex index;
    std::vector<Cell> cells;
};

} // namespace zr
