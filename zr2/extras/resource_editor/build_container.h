#pragma once

#include "qk/string/immutable_string.h"
#include "zr/widget/zr_css_root_widget.h"

#include <string_view>

namespace zr {

// The widget the resource editor builds the edited widgets under: a style
// root of its own, so a preview sheet styles only them, and it takes no
// input, since the design surface above it handles the pointer. Its render
// transform is the design view's zoom: the widgets are laid out at their
// own size and drawn scaled.
class BuildContainer : public ZRCSSRootWidget {
    ZR_TYPED_OBJECT(BuildContainer, ZRCSSRootWidget)

public:
    static constexpr double kMinZoom = 1e-5;
    static constexpr double kMaxZoom = 1e5;

    BuildContainer();
    std::string_view cssTypeName() const override { return "BuildContainer"; }

    void setZoom(double zoom);
    double getZoom() const;
    // The padding rectangle in unzoomed units.
    qk::RectT<int> getScaledPaddingRect() const;
    // Set: the first child fills the container; clear: it gets its own size.
    void setAdaptToContainer(bool on) { adaptToContainer = on; }
    bool getAdaptToContainer() const { return adaptToContainer; }
    // Loads the preview style sheet in place of any earlier one; false, with
    // none left, when it cannot be read. An empty path only clears.
    bool setPreviewCSSPath(std::string_view path);
    void clearPreviewCSS();
    const qk::ImmutableString& getPreviewCSSPath() const { return previewCSSPath; }

    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    bool adaptToContainer = false;
    qk::ImmutableString previewCSSPath;
};

} // namespace zr
