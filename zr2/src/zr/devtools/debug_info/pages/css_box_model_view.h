#pragma once

#include "qk/math/edge_inset.h"
#include "zr/graphics/font/font.h"
#include "zr/widget/preferred_size.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// The CSS box model of one widget drawn as four nested boxes (margin,
// border, padding, content), each band labelled with its four edge values
// and the content size in the middle, then two lines with the border-box
// size, the layout dependency flags and the min / preferred / max sizes.
// All values are in the inspected widget's design units; the view keeps
// the snapshot taken by setWidget and ignores input.
class CSSBoxModelView : public ZRWidget {
    ZR_TYPED_OBJECT(CSSBoxModelView, ZRWidget)

public:
    // Cell and box sizes of the diagram in pixels.
    struct Layout {
        float cellWidth = 0, cellHeight = 0;
        float centreWidth = 0, centreHeight = 0;
        float totalWidth = 0, totalHeight = 0;
    };

    CSSBoxModelView();
    ~CSSBoxModelView() override;

    ZRID cssTypeId() const override { return makeZRID("CSSBoxModelView"); }
    std::string_view cssTypeName() const override { return "CSSBoxModelView"; }

    // Takes the measurements of the widget; null shows "(no selection)".
    void setWidget(ZRWidget* widget);

    Font* diagramFont();
    Layout computeLayout(Font* font);

    bool hasWidget() const { return shown; }
    const qk::EdgeInset& getMargin() const { return margin; }
    const qk::EdgeInset& getBorder() const { return border; }
    const qk::EdgeInset& getPaddingValues() const { return paddingValues; }
    qk::Vec2T<int> getContentSize() const { return contentSize; }
    qk::Vec2T<int> getBorderBoxSize() const { return borderBoxSize; }
    const PreferredSize& getMeasuredSize() const { return measured; }
    // The two lines under the diagram.
    qk::ImmutableString borderBoxLine() const;
    qk::ImmutableString preferredSizeLine() const;

    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    void clear();
    float scale() const;

    qk::EdgeInset margin;
    qk::EdgeInset border;
    qk::EdgeInset paddingValues;
    qk::Vec2T<int> contentSize;
    qk::Vec2T<int> borderBoxSize;
    PreferredSize measured;
    bool shown = false;
    FontPtr font;
    int fontPixelSize = 0;
};

} // namespace zr
