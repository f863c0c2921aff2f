/*
 * Holds either a still image or a running animation and draws it as a pattern fill over the
 * padding rectangle. The setters keep these two exclusive: a still replaces the animation, and
 * starting an animation empties the still. Measuring and painting both read the size through
 * imageSize, and placeImage turns that size and the fit into rectangles at paint time. Still
 * pictures are looked up at a dpi taken from the UI scale, so a scale change looks the same name
 * up again.
 */
#include "zr/controls/zr_image_widget.h"

#include "zr/dragdrop/drag_drop.h"
#include "zr/file/file_path.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/render_enum_keywords.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr int kLarge = 10000;

// Only the text is folded to lower case, and only for ASCII letters, so the suffix must be passed
// in lower case.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Leaves out untouched when no keyword matches. Callers load it with the current value first, so
// an unknown word changes nothing.
template <class E> bool keywordValue(std::string_view text, E& out) {
    for (const EnumInfoEntry& entry : EnumInfoDef<E>::kInfo) {
        if (entry.keyword != text) continue;
        out = E(entry.value);
        return true;
    }
    return false;
}

// The stretch rule: any size down to 0, the picture's as preferred.
PreferredSize stretchSize(int iw, int ih) {
    PreferredSize s;
    s.minWidth = s.minHeight = 0;
    s.prefWidth = iw, s.prefHeight = ih;
    // Taking the larger of the two keeps the maximum from falling below the preferred size for
    // pictures over 10000 pixels.
    s.maxWidth = std::max(iw, kLarge), s.maxHeight = std::max(ih, kLarge);
    return s;
}

} // namespace

// Divides by the picture's width and height and by the padding height, so the caller must rule out
// zero sizes first, as onPaint does. Take a 200 x 100 picture in a 100 x 100 padding at 0,0. Fit
// gets s = 100 * 100 / 200 = 50 and gives {0, 25, 100, 50} for both rectangles. Fill gets s = 200
// * 100 / 100 = 200, fills the whole padding and lays the pattern at {-50, 0, 200, 100}, so 50
// pixels are cut off at either side.
ImagePlacement placeImage(ImageFit fit, const qk::RectT<int>& p, qk::Vec2T<int> size) {
    const int iw = size.x, ih = size.y;
    const float r = float(iw) / float(ih), R = float(p.w) / float(p.h);
    switch (fit) {
        case ImageFit::None: return {{0, 0, iw, ih}, {0, 0, iw, ih}};
        case ImageFit::Stretch: return {p, p};
        case ImageFit::Fit: {
            qk::RectT<int> f;
            if (R > r) {
                const int s = iw * p.h / ih;
                f = {p.x + (p.w - s) / 2, p.y, s, p.h};
            } else {
                const int s = ih * p.w / iw;
                f = {p.x, p.y + (p.h - s) / 2, p.w, s};
            }
            return {f, f};
        }
        case ImageFit::Fill:
        default: {
            if (R >= r) {
                const int s = ih * p.w / iw;
                return {p, {p.x, p.y - (s - p.h) / 2, p.w, s}};
            }
            const int s = iw * p.h / ih;
            return {p, {p.x - (s - p.w) / 2, p.y, s, p.h}};
        }
    }
}

ZRImageWidget::ZRImageWidget() { setFlag(wflag::kTextSelectPress, true); }

ZRImageWidget::~ZRImageWidget() = default;

// A scale of 1.0 gives 96 and 1.5 gives 144.
unsigned short ZRImageWidget::dpi() const { return (unsigned short)std::lround(uiScale * 96.0f); }

void ZRImageWidget::dropAnimation() {
    if (animated) animated->stop();
    animated.reset();
}

qk::Vec2T<int> ZRImageWidget::imageSize() const {
    if (animated) return {animated->width, animated->height};
    return image.size();
}

void ZRImageWidget::setImage(const Image& next) {
    // The same picture is a change after all while an animation plays, because the animation hides
    // it.
    if (next.getImageRep() == image.getImageRep() && !animated) return;
    dropAnimation();
    image = next;
    invalidateLayout(3, true);
}

void ZRImageWidget::setImageFromMemory(std::string_view name, const unsigned char* bytes, int length) {
    dropAnimation();
    ImageManager& manager = ZRSystem::getImageManager();
    // The name is the lookup key. When the manager already has a picture for it at this dpi, the
    // bytes are not decoded, so new bytes need a new name to show up.
    Image next = manager.getImage(name, dpi());
    if (next.empty()) next = manager.loadImageFromMemory(name, bytes, length, dpi());
    if (next.getImageRep() == image.getImageRep()) return;
    image = next;
    invalidateLayout(3, true);
}

void ZRImageWidget::setImageFilePath(const qk::ImmutableString& path) {
    if (endsWithNoCase(path.view(), ".gif")) {
        auto gif = std::make_unique<AnimatedImage>();
        // The file is decoded into a local object first, so a failed load leaves the members alone
        // and the path goes on to the still-image branch below.
        if (gif->loadFromFile(FilePath(path.view()))) {
            image = Image();
            dropAnimation();
            animated = std::move(gif);
            animated->start(this);
            invalidateLayout(3, true);
            return;
        }
    }
    dropAnimation();
    const ImageRep* before = image.getImageRep();
    image = ZRSystem::getImageManager().getOrLoadImage(path.view(), dpi());
    if (image.getImageRep() != before) invalidateLayout(3, true);
}

qk::ImmutableString ZRImageWidget::getImageFilePath() const {
    if (animated || image.empty()) return {};
    return image.getImageRep()->name;
}

void ZRImageWidget::setFit(ImageFit f) {
    if (f == fit) return;
    fit = f;
    // The fit decides the preferred size as well as the placement, so it needs a new layout. The
    // blend mode below changes pixels only and gets by with a repaint.
    if (!image.empty() || animated) invalidateLayout(3, true);
}

void ZRImageWidget::setBlendMode(BlendMode mode) {
    if (mode == blendMode) return;
    blendMode = mode;
    if (!image.empty() || animated) invalidate();
}

bool ZRImageWidget::isAcceptedImageName(std::string_view name) {
    for (std::string_view ext : {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".svg"})
        if (endsWithNoCase(name, ext)) return true;
    return false;
}

// Once dropping is on, every drag event is consumed, even one with an unsuitable file. Only the
// first file of the list counts, and it is judged by its extension, not its contents.
bool ZRImageWidget::handleDropEvent(const WidgetEvent& e) {
    if (!autoAcceptDrop || !isDragEventType(e.type)) return false;
    DragDrop* drag = DragDrop::fromEvent(e);
    const std::vector<qk::ImmutableString>* files = drag != nullptr ? drag->getFileList() : nullptr;
    const qk::ImmutableString* first = files != nullptr && !files->empty() ? &files->front() : nullptr;
    const bool acceptable = first != nullptr && isAcceptedImageName(first->view());
    switch (e.type) {
        case EventType::DragEnter:
        case EventType::DragOver:
            if (drag) drag->setAcceptedDropEffect(acceptable ? 7 : 0);
            if (acceptable) setState(WidgetState::DropTarget, true);
            break;
        case EventType::DragLeave:
            if (drag) drag->setAcceptedDropEffect(acceptable ? 7 : 0);
            setState(WidgetState::DropTarget, false);
            break;
        default:
            // An unsuitable drop keeps the current picture, but the drop highlight is cleared
            // either way.
            if (acceptable) setImageFilePath(*first);
            setState(WidgetState::DropTarget, false);
            break;
    }
    return true;
}

bool ZRImageWidget::onEvent(const WidgetEvent& e) { return handleDropEvent(e); }

void ZRImageWidget::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    // An animation or a picture without a name cannot be looked up again and stays as it is.
    if (animated || image.empty() || image.getImageRep()->name.empty()) return;
    const qk::ImmutableString path = image.getImageRep()->name;
    const Image next = ZRSystem::getImageManager().getOrLoadImage(path.view(), dpi());
    // When the lookup yields nothing usable, the old picture stays, now at a dpi that does not
    // match the scale, rather than leaving the widget blank.
    if (next.empty() || next.size().x < 1) return;
    if (next.getImageRep() == image.getImageRep()) return;
    image = next;
    invalidateLayout(3, true);
}

void ZRImageWidget::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    ZRWidget::onPaint(list, props, clip);
    const qk::Vec2T<int> size = imageSize();
    const TextureHandle texture =
        animated ? animated->texture : (image.empty() ? TextureHandle(0xFFFF) : image.getImageRep()->texture);
    const qk::RectT<int> p = getPaddingRect();
    // 0xFFFF marks a missing texture. The size tests also protect the divisions in placeImage.
    if (texture == 0xFFFF || size.x < 1 || size.y < 1 || p.w < 1 || p.h < 1) return;
    if (blendMode != BlendMode::None) {
        // The state is saved here and restored after the fill, so the blend mode does not reach
        // whatever is drawn next.
        list->pushState();
        list->globalBlendMode(blendMode);
    }
    const ImagePlacement placed = placeImage(fit, p, size);
    const qk::RectT<int>& pat = placed.pattern;
    list->beginPath();
    list->rect(placed.filled);
    list->fillPath(list->createImagePattern(float(pat.x), float(pat.y), float(pat.w), float(pat.h), 0.0f, texture),
                   qk::Color(255, 255, 255, 255), 0);
    if (blendMode != BlendMode::None) list->popState();
}

// Fit and Fill prefer the largest size of the picture's shape that fits the constraints less the
// padding. For a 400 x 200 picture r is 2: room of 300 x 100 has ratio 3, so the height decides
// and the result is 200 x 100, while room of 100 x 100 has ratio 1, so the width decides and gives
// 100 x 50. With no constraint at all the picture's own size stands.
PreferredSize ZRImageWidget::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const PreferredSize base = ZRWidget::onCalculatePreferredContentSize(constraints);
    const qk::Vec2T<int> size = imageSize();
    const int iw = size.x, ih = size.y;
    if (iw < 1 || ih < 1) return base;
    if (fit == ImageFit::None) {
        PreferredSize s;
        s.minWidth = s.prefWidth = s.maxWidth = iw;
        s.minHeight = s.prefHeight = s.maxHeight = ih;
        return s;
    }
    if (fit == ImageFit::Stretch) return stretchSize(iw, ih);
    auto inner = [](int c, int pad) {
        return c == SizeConstraints::kNone ? SizeConstraints::kNone : std::clamp(c - pad, 0, SizeConstraints::kNone);
    };
    const int cw = inner(constraints.width, padding.left + padding.right);
    const int ch = inner(constraints.height, padding.top + padding.bottom);
    PreferredSize s = stretchSize(iw, ih);
    s.dependency = 3;
    if (cw == SizeConstraints::kNone && ch == SizeConstraints::kNone) return s;
    const double r = double(iw) / double(ih);
    // The division is done in double, so a height of 0 gives infinity or NaN instead of a trap,
    // and either branch then ends at a preferred size of 0 x 0.
    if (double(cw) / double(ch) >= r) {
        s.prefWidth = int(std::lround(r * ch));
        s.prefHeight = ch;
    } else {
        s.prefWidth = cw;
        s.prefHeight = int(cw / r + 0.5);
    }
    // The preferred size may have grown past the picture's own, so the maximum is raised again to
    // stay at or above it.
    s.maxWidth = std::max(s.prefWidth, std::max(iw, kLarge));
    s.maxHeight = std::max(s.prefHeight, std::max(ih, kLarge));
    return s;
}

void ZRImageWidget::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        const qk::ImmutableString path = node->getValueString("filepath", {}, logger);
        if (!path.empty()) setImageFilePath(path);
        // The current values serve as fallbacks, so a missing attribute keeps what the widget
        // already has.
        ImageFit f = fit;
        if (keywordValue(node->getValueString("fit", {}, logger).view(), f)) setFit(f);
        setAutoAcceptDrop(node->getValueBool("accept-drop", autoAcceptDrop, logger));
        const qk::ImmutableString blend = node->getValueString("blend-mode", {}, logger);
        BlendMode mode = blendMode;
        if (!blend.empty() && keywordValue(blend.view(), mode)) setBlendMode(mode);
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRImageWidget::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRImageWidget";
        // The table starts as a copy of the base class's and is filled once, on the first call.
        // Properties are bound to the ordinary setters, so a change made through them gets the
        // same tests and invalidation as one made in code.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto path =
            makeProperty("filepath", &ZRImageWidget::setImageFilePath, &ZRImageWidget::getImageFilePath, kOwner);
        path.hints |= HintFile;
        describeLayoutProperty(built, path, "File Path", "Image file path.");
        static auto fitProp = makeProperty("fit", &ZRImageWidget::setFit, &ZRImageWidget::getFit, kOwner);
        describeLayoutProperty(built, fitProp, "Fit", "Image fitting mode within the widget.");
        static auto drop =
            makeProperty("accept-drop", &ZRImageWidget::setAutoAcceptDrop, &ZRImageWidget::getAutoAcceptDrop, kOwner);
        describeLayoutProperty(built, drop, "Accept Drop", "Accept file drops.");
        static auto blend =
            makeProperty("blend-mode", &ZRImageWidget::setBlendMode, &ZRImageWidget::getBlendMode, kOwner);
        blend.emptyValue = BlendMode(0); // the renderer's default
        describeLayoutProperty(built, blend, "Blend Mode", "");
        return built;
    }();
    return properties;
}

} // namespace zr
