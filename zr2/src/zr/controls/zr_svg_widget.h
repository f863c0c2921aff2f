#pragma once

#include "zr/controls/zr_svg_draw_list.h"
#include "zr/controls/zr_svg_text_runs.h"
#include "zr/graphics/image/svg_document.h"
#include "zr/resource/property/property_t.h"
#include "zr/widget/zr_widget.h"

#include <memory>
#include <string>
#include <vector>

namespace zr {

// Shows an SVG file: its shapes through the project's parser and its text
// runs through the scanner, converted once into a retained draw list in
// document units and painted under the widget's scale, or through a cached
// bitmap of at most 8192 pixels a side. Hidden classes leave out shapes and
// runs (one page of a multi-page panel at a time). UI thread only.
class ZRSVGWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSVGWidget, ZRWidget)

public:
    using Params = SvgRenderParams;
    static constexpr int kMaxBitmapSide = 8192;

    ZRSVGWidget() = default;
    ~ZRSVGWidget() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSVGWidget"; }

    // Loads through the virtual file system. A file that cannot be read
    // shows nothing; a document the parser refuses keeps its text runs.
    void setImageFilePath(const qk::ImmutableString& path);
    qk::ImmutableString getImageFilePath() const { return filePath; }
    // The hidden-class text is copied, so the caller's may go away.
    void setParams(const Params& newParams);
    const Params& getParams() const { return params; }
    void setScale(double newScale);
    double getScale() const { return scale; }
    void clear();
    void freeRenderTarget();
    bool hasDrawableContent() const;

    const svg::Document* getDocument() const { return document.get(); }
    const std::vector<SvgTextRun>& getTextRuns() const { return textRuns; }
    const SvgTextPool& getTextPool() const { return textPool; }
    uint16_t getRenderTarget() const { return renderTarget; }
    qk::Vec2T<int> getRenderTargetSize() const { return {renderTargetWidth, renderTargetHeight}; }
    // The bitmap's pixel size per side for a display size and resolution
    // factor: rounded, 1 to 8192.
    static qk::Vec2T<int> bitmapPixelSize(qk::Vec2T<double> displaySize, float resolutionFactor);

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    // Draws the cached bitmap, rendering it first when forced or resized,
    // and once more, from the picture's meshes made anew, at the first
    // paint after the size stopped changing: the picture a zoom ends on is
    // the one its size shows from the start. False when nothing was drawn
    // (the caller then paints directly).
    bool paintCachedBitmap(DrawList* list, bool force, float resolutionFactor);

private:
    void rebuildContent();
    void releaseDocument();
    qk::Vec2T<double> displaySize() const;

    bool contentChanged = false;
    bool nothingDrawable = false;
    bool renderTargetFailed = false;
    // The bitmap was last drawn for a new size, perhaps from meshes the
    // renderer kept for another scale (a close one, or while new ones were
    // made in the background); drawn again once the size holds.
    bool bitmapApproximate = false;
    uint16_t contentDrawList = kNoHandle;
    uint16_t bitmapDrawList = kNoHandle;
    uint16_t renderTarget = kNoHandle;
    uint16_t renderTargetWidth = 0, renderTargetHeight = 0;
    std::unique_ptr<svg::Document> document;
    double scale = 1.0;
    Params params;
    std::string hiddenClasses;
    qk::ImmutableString filePath;
    std::vector<SvgTextRun> textRuns;
    SvgTextPool textPool;
    std::vector<SvgGradient> gradients;
};

// The first eight members are reflected as sub-properties of "params".
template <> struct RegisterTypeT<SvgRenderParams> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};

} // namespace zr
