/*
 * Declares a header widget that keeps its layout state in a few plain fields and one packed word,
 * headerFlags. The inline getters shift their part out of that word, while setBits and
 * storeVersion write one part and leave its neighbours alone. Spacing, horizontal offset and sort
 * column each have a value that stands for nothing set. The overrides hook the header into the
 * widget's events, painting, child changes and layout.
 */
#pragma once

#include "zr/layout/layout_enums.h"
#include "zr/list/column_sizing.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

class ZRColumnButton;
class ZRListBoxBase;
struct ListColumn;

// The column header of a list box: one column button a column, placed over
// the same column geometry as the rows. It shows names and one sort arrow;
// what a click does is the views' business.
class ZRListHeader : public ZRWidget {
    ZR_TYPED_OBJECT(ZRListHeader, ZRWidget)

public:
    static constexpr int kUnset = -5555;
    static constexpr FocusReason kArrowKeyFocus = FocusReason(148);

    explicit ZRListHeader(ZRListBoxBase& listBox);
    ~ZRListHeader() override;

    std::string_view cssTypeName() const override { return "ZRListHeader"; }

    // Derived headers may make other button classes. Not yet added.
    virtual ZRWidget* createColumnHeaderButton(const ListColumn& column, int index);

    void setSortIndicator(int column, ColumnSort direction);
    int getSortIndicatorColumn() const { return sortIndicatorColumn; }
    ColumnSort getSortIndicatorDirection() const { return sortIndicatorDirection; }
    void resetHeader();

    void setSpacing(int spacing);
    // The flag decides, not the field: spacing may hold a number while this still answers kUnset,
    // because kSpacingSet is off.
    int getSpacing() const { return (headerFlags & kSpacingSet) != 0 ? spacing : kUnset; }
    int getCalculatedSpacing();
    int calculateSpacing() const;
    void setCrossAxisSize(CrossAxisSize size);
    // Bits 1 and 2 hold the size and bits 3 to 5 the alignment, so a new enumerator above 3 here,
    // or above 7 for the alignment, would not fit.
    CrossAxisSize getCrossAxisSize() const { return CrossAxisSize((headerFlags >> 1) & 3); }
    void setCrossAxisAlign(CrossAxisAlign align);
    CrossAxisAlign getCrossAxisAlign() const { return CrossAxisAlign((headerFlags >> 3) & 7); }
    void setNoLayoutOnResize(bool on) { setBits(kNoLayoutOnResize, on); }

    void validateLayout();
    void updateColumnWidgets();
    bool needsUpdateColumnWidgets() const;
    void validateOffsetX();
    int getOffsetX() const { return offsetX; }

    ZRColumnButton* getFocusedColumnButton() const;
    ZRColumnButton* getFirstFocusableColumnButton() const;
    ZRColumnButton* getLastFocusableColumnButton() const;
    ZRColumnButton* getNextFocusableColumnButton(ZRColumnButton* button, bool wrap) const;
    ZRColumnButton* getPrevFocusableColumnButton(ZRColumnButton* button, bool wrap) const;
    bool keyFocusNextButton(FocusReason reason);
    bool keyFocusPrevButton(FocusReason reason);

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

private:
    // These bits lie around the two packed enums, which take bits 1 to 5. A new flag must avoid
    // those and the sixteen version bits that start at kVersionShift.
    static constexpr uint32_t kDirty = 1u << 0, kSpacingSet = 1u << 6, kRefresh = 1u << 7,
                              kNoLayoutOnResize = 1u << 8;
    static constexpr int kVersionShift = 9;

    void setBits(uint32_t bits, bool on) { headerFlags = on ? headerFlags | bits : headerFlags & ~bits; }
    uint16_t storedVersion() const { return uint16_t(headerFlags >> kVersionShift); }
    // The old version is cleared before the new one is set, or the bits of both would mix. Version
    // 3 is stored as 3 << 9, which is 1536.
    void storeVersion(uint16_t v) {
        headerFlags = (headerFlags & ~(uint32_t(0xFFFF) << kVersionShift)) | (uint32_t(v) << kVersionShift);
    }
    bool reresolveSpacing();
    bool isOwnButton(const ZRWidget* w) const;
    bool moveFocus(ZRColumnButton* target, ZRColumnButton* current, FocusReason reason);

    // A reference is bound once, so the header stays with one list box, which must outlive each
    // use of it.
    ZRListBoxBase& listBox;
    int offsetX = kUnset;
    int spacing = kUnset;
    int sortIndicatorColumn = -1;
    ColumnSort sortIndicatorDirection = ColumnSort::Ascending;
    // The value 4 sets bit 2 only: the cross axis size starts as 2, the alignment as 0, and the
    // dirty bit is off.
    uint32_t headerFlags = 4;
};

} // namespace zr
