#pragma once

#include "zr/widget/zr_widget.h"
#include "zra/widgets/zoom_strip.h"

#include <vector>

namespace kvui {

// One base in every translation unit (a base chosen per file gave the
// class two layouts): the zoom panel pushes its fit scale through it.
using StatusStripBase = ZoomStrip;

// The instrument's black status row: controls 38 units high at 13 units from
// the top of a 64-unit row, a left row placed from the left end and a right
// row from the right end (24-unit margins), each cell with its own width and
// gap in row units. The children scale with the fit scale times the height
// factor, so text and CSS sizes follow the panel's fit, not its zoom.
class StatusStrip : public StatusStripBase {
    ZR_TYPED_OBJECT(StatusStrip, StatusStripBase)

public:
    struct Cell {
        zr::ZRWidget* widget = nullptr; // a child of the strip, not owned here
        double width = 0;
        double gap = 0;
    };

    static constexpr double kRowUnits = 64, kMargin = 24, kTop = 13, kControlHeight = 38;

    StatusStrip();

    // Makes the widget a child (when it is not one yet), appends its cell
    // and lays the row out again.
    void addLeft(zr::ZRWidget* widget, double width, double gap);
    void addRight(zr::ZRWidget* widget, double width, double gap);
    void layoutRow();
    // Gives the widget's cell a new width and lays the rows out again; false
    // when the widget has no cell or the width is the same.
    bool setCellWidth(const zr::ZRWidget* widget, double width);
    // The width in row units the widget's cell could take without reaching
    // its neighbours: for the innermost cell of the right row, all of the
    // free middle up to the left row (keeping the cell's gap); for any other
    // cell its width; 0 for a widget without a cell.
    double roomFor(const zr::ZRWidget* widget) const;

    const std::vector<Cell>& leftCells() const { return left; }
    const std::vector<Cell>& rightCells() const { return right; }

    std::string_view cssTypeName() const override { return "StatusStrip"; }
    float childUIScale() const override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    void onChildRemove(zr::ZRWidget* child, zr::InvokeInfo info) override;

    double heightFactor = 2618.0 / 3018.0;
    // The scale the zoom panel pushed, 0 while none did.
    float pinnedScale() const;

private:
    void add(std::vector<Cell>& row, zr::ZRWidget* widget, double width, double gap);

    std::vector<Cell> left;
    std::vector<Cell> right;
};

} // namespace kvui
