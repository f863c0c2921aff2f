/*
 * Loads an SVG file into a parsed shape document and text runs, and paints both from one retained
 * draw list. Loading only marks the content as changed; the next onPaint converts it in document
 * units, so direct painting under a new scale needs no rebuild. onPaint then draws that list under
 * the widget's scale or, with cacheAsBitmap, renders it into a texture and draws one quad, falling
 * back to the direct way when that fails. The widget owns the draw list handles and the render
 * target, and its destructor frees them.
 */
#include "zr/controls/zr_svg_widget.h"

#include "zr/controls/zr_svg_class_filter.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace zr {

namespace {

// The content list nests in the widget's list; the bitmap list is drawn
// only into the render target.
constexpr DrawListFlags kContentListFlags = 3, kBitmapListFlags = 0;
// Resolution factors at or below this count as not set, and bitmapPixelSize takes 1 for them.
constexpr float kMinResolutionFactor = 0.01f;

// Returns false when the file cannot be opened, is larger than an int can count, or yields fewer
// bytes than its size. The limit is there because the text scans take their length as an int.
// After a short read, out already has its full size, so it must not be used on false.
bool readWholeFile(std::string_view path, std::vector<char>& out) {
    std::unique_ptr<FileSystemFileI> file(VirtualFileSystem::instance().openRead(path));
    if (!file) return false;
    const uint64_t size = file->size();
    if (size > uint64_t(INT32_MAX)) return false;
    out.resize(size_t(size));
    return file->read(out.data(), 1, out.size()) == out.size();
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2. The result must fit an int, which
// bitmapPixelSize ensures by capping its input.
int roundSide(double v) { return int(std::floor(v + 0.5)); }

} // namespace

ZRSVGWidget::~ZRSVGWidget() {
    freeRenderTarget();
    // The manager may already be gone, and a handle is freed only while it is live.
    if (DrawListManager* lists = DrawListManager::current()) {
        if (lists->isLive(contentDrawList)) lists->free(contentDrawList);
        if (lists->isLive(bitmapDrawList)) lists->free(bitmapDrawList);
    }
}

void ZRSVGWidget::releaseDocument() {
    // The runs hold offsets into the pool, so the two are emptied together. The gradients can
    // stay, as no run is left to index them.
    textRuns.clear();
    textPool.clear();
    if (!document) return;
    document.reset();
    contentChanged = true;
    filePath = qk::ImmutableString();
}

void ZRSVGWidget::setImageFilePath(const qk::ImmutableString& path) {
    // Noted before the release drops the document: an unreadable file asks for a new layout only
    // if there was a document to size the widget.
    const bool hadDocument = document != nullptr;
    releaseDocument();
    // Set after the release, which can clear it, and kept even when the file cannot be read.
    filePath = path;
    std::vector<char> text;
    if (!readWholeFile(path.view(), text)) {
        if (hadDocument) invalidateLayout(3, true);
        return;
    }
    // Gradients first: the runs' fills refer to them.
    parseSvgGradients(text.data(), int(text.size()), gradients);
    extractSvgTextRuns(text.data(), int(text.size()), textRuns, textPool, gradients);
    // When this gives no document the runs still paint, but displaySize is zero and the preferred
    // size comes from ZRWidget.
    document = svg::parse(std::string_view(text.data(), text.size()));
    contentChanged = true;
    invalidateLayout(3, true);
}

void ZRSVGWidget::setParams(const Params& newParams) {
    params = newParams;
    hiddenClasses = newParams.hiddenClasses != nullptr ? newParams.hiddenClasses : "";
    // params holds a raw pointer, so it is turned from the caller's text to the widget's own copy.
    // The string is assigned first because that can move its buffer. Null stays null instead of
    // becoming an empty text.
    params.hiddenClasses = newParams.hiddenClasses != nullptr ? hiddenClasses.c_str() : nullptr;
    contentChanged = true;
    if (document) invalidate();
}

// Leaves contentChanged alone: the content list is in document units, and the scale is applied
// when it is painted.
void ZRSVGWidget::setScale(double newScale) {
    if (newScale == scale) return;
    scale = newScale;
    if (document) invalidateLayout(3, true);
}

void ZRSVGWidget::clear() { releaseDocument(); }

// May be called with no target held. With the handle reset, the next cached paint creates a target
// and draws it in full.
void ZRSVGWidget::freeRenderTarget() {
    if (renderTarget != kNoHandle) ZRSystem::destroyRenderTarget(renderTarget);
    renderTarget = kNoHandle;
    renderTargetWidth = renderTargetHeight = 0;
}

// One visible shape or one run with text, outside the hidden classes, is enough. rebuildContent
// stores the negated answer for onPaint.
bool ZRSVGWidget::hasDrawableContent() const {
    if (document)
        for (const svg::Shape& shape : document->shapes)
            if (shape.visible && !params.hides(shape.classes)) return true;
    for (const SvgTextRun& run : textRuns)
        if (run.textLength > 0 && !params.hides(svgPoolText(textPool, run.classOffset, run.classLength)))
            return true;
    return false;
}

// 24 units at scale 1.5 and uiScale 2 give 72. The result is left unrounded, since the layout and
// the bitmap size round it in their own way.
qk::Vec2T<double> ZRSVGWidget::displaySize() const {
    if (!document) return {0, 0};
    const double factor = scale * double(uiScale);
    return {double(document->width) * factor, double(document->height) * factor};
}

qk::Vec2T<int> ZRSVGWidget::bitmapPixelSize(qk::Vec2T<double> size, float resolutionFactor) {
    const double r = resolutionFactor > kMinResolutionFactor ? double(resolutionFactor) : 1.0;
    // The cap at 1e9 comes before the conversion to int, which is undefined for a double out of
    // range. A side of 100.4 at factor 1.5 is 150.6 and gives 151; 10000 at factor 1 ends at 8192.
    // The sides are clamped separately, so a long picture can lose its aspect ratio in the bitmap;
    // the quad in paintCachedBitmap stretches it back.
    auto side = [r](double v) { return std::clamp(roundSide(std::min(v * r, 1e9)), 1, kMaxBitmapSide); };
    return {side(size.x), side(size.y)};
}

// Needs a live contentDrawList, which onPaint ensures before any call.
void ZRSVGWidget::rebuildContent() {
    DrawList* content = DrawListManager::current()->list(contentDrawList);
    contentChanged = false;
    content->reset();
    if (document) svgDocumentToDrawList(*document, params, *content);
    // Text goes in after all shapes, whatever their order in the document.
    svgTextRunsToDrawList(textRuns, textPool, gradients, params, *content);
    nothingDrawable = !hasDrawableContent();
}

void ZRSVGWidget::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    DrawListManager* lists = DrawListManager::current();
    if (lists == nullptr || list == nullptr) return;
    if (!lists->isLive(contentDrawList)) {
        contentDrawList = lists->alloc(kContentListFlags);
        // A new list is empty, so the content has to be converted again even if the document is
        // the same.
        contentChanged = true;
        if (!lists->isLive(contentDrawList)) return;
    }
    // Read before rebuildContent clears the flag, because the cached bitmap must also be redrawn
    // for new content.
    const bool changed = contentChanged;
    if (changed) rebuildContent();
    if (nothingDrawable) {
        freeRenderTarget();
        return;
    }
    // After one failed creation renderTargetFailed stays set, so later paints draw directly and do
    // not retry each frame. Text runs without a document have no size for a bitmap and are drawn
    // directly too.
    if (params.cacheAsBitmap && document && !renderTargetFailed &&
        paintCachedBitmap(list, changed, props.resolutionFactor))
        return;
    // Direct drawing does not use the texture, for instance once cacheAsBitmap is turned off.
    freeRenderTarget();
    const float factor = float(scale) * uiScale;
    list->pushState();
    list->transformScale(factor, factor);
    list->addDrawList(contentDrawList);
    list->popState();
}

bool ZRSVGWidget::paintCachedBitmap(DrawList* list, bool force, float resolutionFactor) {
    const qk::Vec2T<double> size = displaySize();
    // Leaves pictures under one unit a side to direct drawing. It also rules out a zero document
    // width or height in the divisions below.
    if (size.x < 1 || size.y < 1) return false;
    const qk::Vec2T<int> pixels = bitmapPixelSize(size, resolutionFactor);
    if (renderTarget == kNoHandle) {
        RenderTargetSpec spec;
        // The 16-bit casts lose nothing, as bitmapPixelSize returns at most 8192.
        spec.width = uint16_t(pixels.x);
        spec.height = uint16_t(pixels.y);
        renderTarget = ZRSystem::createRenderTarget(spec);
        if (renderTarget == kNoHandle) {
            renderTargetFailed = true;
            return false;
        }
        force = true;
    } else if (pixels.x != renderTargetWidth || pixels.y != renderTargetHeight) {
        ZRSystem::resizeRenderTarget(renderTarget, uint16_t(pixels.x), uint16_t(pixels.y));
        force = true;
        // In a zoom from 200 to 300 pixels, the first paint at 300 comes here; the next one at 300
        // takes the branch below and draws again from a rebuilt list. While the size keeps
        // changing, each paint comes here.
        bitmapApproximate = true;
    } else if (bitmapApproximate) {
        // The size held for a frame: a fresh content list is tessellated
        // at exactly this scale.
        bitmapApproximate = false;
        rebuildContent();
        force = true;
    }
    renderTargetWidth = uint16_t(pixels.x);
    renderTargetHeight = uint16_t(pixels.y);
    DrawListManager* lists = DrawListManager::current();
    if (force) {
        if (!lists->isLive(bitmapDrawList)) bitmapDrawList = lists->alloc(kBitmapListFlags);
        if (!lists->isLive(bitmapDrawList)) return false;
        DrawList* bitmap = lists->list(bitmapDrawList);
        bitmap->reset();
        // Each axis has its own factor, so the picture fills the rounded pixel size exactly: 100
        // units on 151 pixels scale by 1.51.
        bitmap->transformScale(float(pixels.x) / document->width, float(pixels.y) / document->height);
        bitmap->addDrawList(contentDrawList);
        // Cleared: a rebuilt page must not show over the previous one.
        ZRSystem::renderDrawListToTarget(bitmap, renderTarget, pixels, 1.0f, 0, true);
    }
    // A paint next frame, for the exact drawing once the size holds.
    if (bitmapApproximate) invalidate();
    const TextureHandle texture = ZRSystem::renderTargetTexture(renderTarget);
    if (texture == kInvalidTexture) return false;
    const float w = float(pixels.x), h = float(pixels.y);
    // The negative height reads the texture from its far edge back, which undoes the flip.
    const qk::RectT<float> source = ZRSystem::renderTargetTextureFlippedY() ? qk::RectT<float>(0, h, w, -h)
                                                                            : qk::RectT<float>(0, 0, w, h);
    // The quad has the display size, not the pixel size: a bitmap made at factor 2 covers half as
    // many units as it has pixels.
    list->fillQuad(qk::RectT<float>(0, 0, float(size.x), float(size.y)), source, texture);
    return true;
}

PreferredSize ZRSVGWidget::onCalculatePreferredContentSize(SizeConstraints constraints) {
    if (!document) return ZRWidget::onCalculatePreferredContentSize(constraints);
    const qk::Vec2T<double> size = displaySize();
    PreferredSize preferred;
    // Equal minimum, preferred and maximum leave the layout no room to stretch the picture.
    preferred.minWidth = preferred.prefWidth = preferred.maxWidth = roundSide(size.x);
    preferred.minHeight = preferred.prefHeight = preferred.maxHeight = roundSide(size.y);
    return preferred;
}

void ZRSVGWidget::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        const qk::ImmutableString path = node->getValueString("filepath", {}, logger);
        if (!path.empty()) setImageFilePath(path);
        setScale(node->getValueDouble("scale", scale, logger));
        // The attributes are gathered in a copy and set once. Each lookup gets the current value
        // as its default, so a missing attribute changes nothing.
        Params p = params;
        p.replaceFillWithStroke = node->getValueBool("replace-fill-with-stroke", p.replaceFillWithStroke, logger);
        p.noFill = node->getValueBool("no-fill", p.noFill, logger);
        p.noFillAntialias = node->getValueBool("no-fill-antialias", p.noFillAntialias, logger);
        p.noStroke = node->getValueBool("no-stroke", p.noStroke, logger);
        p.noStrokeAntialias = node->getValueBool("no-stroke-antialias", p.noStrokeAntialias, logger);
        p.overrideStrokeJoin = node->getValueBool("override-stroke-join", p.overrideStrokeJoin, logger);
        p.strokeJoin = node->getValueInt("stroke-join", p.strokeJoin, logger);
        p.widthMultiply = node->getValueFloat("width-multiply", p.widthMultiply, logger);
        setParams(p);
    }
    ZRWidget::onInflate(info);
}

// The sub-properties are function statics, so they outlive this call. hiddenClasses and
// cacheAsBitmap are not among them.
void RegisterTypeT<SvgRenderParams>::registerProperties(MultiPropertyBase& parent) {
    using Owner = SvgRenderParams;
    constexpr const char* kOwner = "SVGParams";
    static auto replaceFill = makeSubProperty<Owner>("replace-fill-with-stroke", &Owner::replaceFillWithStroke, kOwner);
    static auto noFill = makeSubProperty<Owner>("no-fill", &Owner::noFill, kOwner);
    static auto noFillAa = makeSubProperty<Owner>("no-fill-antialias", &Owner::noFillAntialias, kOwner);
    static auto noStroke = makeSubProperty<Owner>("no-stroke", &Owner::noStroke, kOwner);
    static auto noStrokeAa = makeSubProperty<Owner>("no-stroke-antialias", &Owner::noStrokeAntialias, kOwner);
    static auto overrideJoin = makeSubProperty<Owner>("override-stroke-join", &Owner::overrideStrokeJoin, kOwner);
    static auto join = makeSubProperty<Owner>("stroke-join", &Owner::strokeJoin, kOwner);
    static auto widthMultiply = makeSubProperty<Owner>("width-multiply", &Owner::widthMultiply, kOwner);
    for (PropertyBase* sub : std::initializer_list<PropertyBase*>{&replaceFill, &noFill, &noFillAa, &noStroke, &noStrokeAa,
                                                                 &overrideJoin, &join, &widthMultiply}) {
        attachSubProperty(parent, *sub);
        // Readable where they lie, but every write goes through setParams.
        sub->directRead = 1;
        // A direct write would leave contentChanged unset, and the old draw list would go on being
        // painted.
        sub->directWrite = 0;
    }
}

WidgetTypeProperties& ZRSVGWidget::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRSVGWidget";
        // Starts from a copy, so the additions below do not reach ZRWidget's own set.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto pathProp =
            makeProperty("filepath", &ZRSVGWidget::setImageFilePath, &ZRSVGWidget::getImageFilePath, kOwner);
        pathProp.hints |= HintFile;
        describeLayoutProperty(built, pathProp, "File Path", "SVG file path.");
        static auto scaleProp = makeProperty("scale", &ZRSVGWidget::setScale, &ZRSVGWidget::getScale, kOwner);
        // Bounds the slider only; setScale itself does not clamp.
        scaleProp.range.sliderRange = std::pair<double, double>(0.1, 10.0);
        describeLayoutProperty(built, scaleProp, "Scale", "SVG image scale.");
        static auto paramsProp = makeProperty("params", &ZRSVGWidget::setParams, &ZRSVGWidget::getParams, kOwner);
        describeLayoutProperty(built, paramsProp, "Rendering params", "SVG rendering parameters.");
        return built;
    }();
    return properties;
}

} // namespace zr
