/*
 * Declares a grid widget that keeps a list of option texts, with optional image paths, and reports
 * the chosen one as a number. Most simple setters just store a flag that the event, layout and
 * paint methods read later. The selected, hovered and previous fields share one zero-based
 * numbering, in which -1 stands for no option. ZRSelectorBox builds one of these as the content of
 * its popup and copies its own options, range and flags into it.
 */
#pragma once

#include "qk/math/range.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/css_part.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// A grid of mutually exclusive options, each painted as a CSS box of its
// own ("ZRSelectorOption", with "selected" and "previous" classes). The
// value is the range minimum plus the selected index. Pointer, hover
// preview (optionally pending) and arrow keys select.
class ZRSelector : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSelector, ZRWidget)

public:
    // The grid area inside the padding rectangle and its margin.
    struct Grid {
        int x = 0, y = 0, w = 0, h = 0, m = 0;
    };

    ZRSelector();
    ~ZRSelector() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSelector"; }
    // The value is range.min plus an index, and range.min need not be whole, so it is carried as a
    // double.
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setOptions(const char* const* texts, int count);
    void setOptionImages(const char* const* paths, int count);
    int optionCount() const { return int(options.size()); }
    // Does no bounds check: i must lie between 0 and optionCount() - 1.
    const qk::ImmutableString& optionText(int i) const { return options[size_t(i)]; }

    void setColumns(int n);
    int columns() const { return columnsWanted; }
    void setFontSize(float size);
    float fontSize() const { return requestedFontSize; }
    float effectiveFontSize() const { return fontSizeUsed; }
    void setHorizontalFirst(bool on);
    bool horizontalFirst() const { return rowsFirst; }
    void setPreviousSelected(int i);
    int previousSelected() const { return previous; }
    // Stores the flag without touching the current selection, so turning it off leaves an index of
    // -1 as it is.
    void setAllowNoSelection(bool on) { allowNone = on; }
    bool allowNoSelection() const { return allowNone; }
    void setChangeOnHover(bool on) { hoverSelects = on; }
    bool changeOnHover() const { return hoverSelects; }
    void setPointerPending(bool on) { pointerMarksPending = on; }
    bool pointerPending() const { return pointerMarksPending; }
    // Keeps the selected index, so the reported value moves with the minimum: index 2 reads as 2
    // with a minimum of 0 and as 7 after setRange(5, 9).
    void setRange(double min, double max) { range = {min, max}; }
    void setValueRange(qk::RangeT<double> r) { range = r; }
    qk::RangeT<double> valueRange() const { return range; }
    void ensureParts();

    void setValueDouble(double v) override;
    // No selection reads as range.min, the same value as option 0. A caller that must tell the two
    // apart has to ask selectedIndex().
    double getValueDouble() const override { return range.min + (selected < 0 ? 0 : selected); }
    // Turns the index into a value first, so it takes the same path as a value set from outside:
    // with a minimum of 10, index 2 is passed on as 12.
    void setSelectedIndex(int i) { setValueDouble(range.min + i); }
    int selectedIndex() const { return selected; }
    int hoverIndex() const { return hovered; }
    void applySelection(int index, bool pending);
    void moveSelection(int dx, int dy);

    int columnCount() const;
    int rowCount() const;
    Grid grid() const;
    qk::RectT<int> contentRect() const;
    int indexAt(qk::Vec2T<int> point) const;
    // The cell (column, row) of option i in the fill order.
    qk::Vec2T<int> cellOf(int i) const;
    int indexOfCell(int column, int row) const;

    // Static and given its widget, so that other widgets can use it: ZRSelectorBox::onPaint draws
    // the chosen option's picture with it.
    static bool paintFittedImage(ZRWidget* widget, DrawList* list, std::string_view path, const qk::RectT<int>& r,
                                 qk::Color tint, uint16_t dpi);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onHoverChanged(bool hovered, bool touch) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;

private:
    void recomputeFont();
    // Clamps a candidate by the selection rules; changes raise Changed.
    void select(int candidate, bool pending);
    bool pointerOption(const WidgetEvent& event);
    bool onPointerMove(const WidgetEvent& event);
    bool inside(const WidgetEvent& event) const;
    void paintOption(DrawList* list, int i, const Grid& g, float cellW, float cellH, qk::Color base, FontPtr& font);

    std::vector<qk::ImmutableString> options;
    std::vector<qk::ImmutableString> optionImages;
    css::CSSPart optionPart;
    css::CSSPart selectedPart;
    css::CSSPart previousPart;
    bool partsReady = false;
    qk::RangeT<double> range{0.0, 1.0};
    int columnsWanted = 1;
    int selected = -1;
    int hovered = -1;
    int previous = -1;
    float fontSizeUsed = 12.0f;
    // Held apart from fontSizeUsed, so fontSize() returns the size asked for while
    // effectiveFontSize() returns the one in use.
    float requestedFontSize = 0.0f;
    bool rowsFirst = false;
    bool allowNone = false;
    bool hoverSelects = false;
    bool pointerMarksPending = false;
};

} // namespace zr
