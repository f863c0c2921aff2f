#pragma once

#include "qk/math/color.h"
#include "qk/math/edge_inset.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace css {
class CSSVariables;
}

// Shows where a picked widget sits: four see-through bands from its margin
// in to its content, plus a dark tag naming it with its inner size. Lives
// as the last child of the widget's root, ignores the pointer, and skips the
// rectangle of one widget (the inspector itself).
class InspectOverlay : public ZRWidget {
    ZR_TYPED_OBJECT(InspectOverlay, ZRWidget)

public:
    InspectOverlay();

    std::string_view cssTypeName() const override { return "InspectOverlay"; }

    // The four box colours from the theme's custom properties; names that
    // are missing or hold no colour keep the colour they had.
    void setPalette(const css::CSSVariables& vars);
    // Highlights the target (null hides the overlay) and keeps the area of
    // `excluded` free.
    void follow(ZRWidget* target, ZRWidget* excluded);
    void placeOnTop(ZRWidget* root);
    // The excluded widget's rectangle in the overlay's coordinates; empty
    // without one or when it lies in another root.
    qk::RectT<int> excludedRect() const;
    // `a` without `b` as at most four rectangles; their count.
    static int subtract(const qk::RectT<int>& a, const qk::RectT<int>& b, qk::RectT<int>* out);

    ZRWidget* getTarget() const { return target.get(); }
    const qk::ImmutableString& getLabel() const { return label; }
    qk::Color getMarginColor() const { return marginColor; }
    qk::Color getBorderColor() const { return borderColor; }
    qk::Color getPaddingColor() const { return paddingColor; }
    qk::Color getContentColor() const { return contentColor; }

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    void paintBoxes(DrawList* list, const qk::RectT<int>& excludedArea) const;
    void paintLabel(DrawList* list, const qk::RectT<int>& excludedArea);

    WidgetSafePtrT<ZRWidget> target;
    WidgetSafePtrT<ZRWidget> excluded;
    qk::EdgeInset margin;
    qk::EdgeInset border;
    qk::EdgeInset paddingInset;
    qk::ImmutableString label;
    qk::Color marginColor{246, 178, 107, 46};
    qk::Color borderColor{253, 216, 168, 51};
    qk::Color paddingColor{183, 214, 160, 51};
    qk::Color contentColor{111, 168, 220, 46};
};

} // namespace zr
