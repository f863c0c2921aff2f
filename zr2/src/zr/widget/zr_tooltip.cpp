#include "zr/widget/zr_tooltip.h"

#include "zr/input/input_state.h"
#include "zr/runtime/monitor_lookup.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/widget_animation.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr {

namespace {

// About one average character when the font is not known yet.
constexpr int kCharWidth = 8;
constexpr int kSizeCap = 30000;
// Opacity of a fully faded tooltip: above 0, so that it still paints.
constexpr float kFaded = 0.001f;
// Flags of popup windows: framework-drawn, not activated, on top, popup;
// and, as the tooltip ignores input, the pointer passes through its window
// to what lies below (a drag whose readout opens under the pointer goes on).
constexpr uint32_t kPopupWindowFlags = 59 | viewport_flag::kClickThrough;

} // namespace

ZRTooltip::ZRTooltip(ZRWidget* targetWidget) : target(targetWidget) {
    setIgnoreInput(true);
}

ZRTooltip::~ZRTooltip() {
    if (manager != nullptr && manager->getTooltip() == this) manager->forgetTooltip();
    // Its own window goes with it, at the next frame: the viewport's root
    // may still hold the tooltip.
    if (Viewport* own = ownViewport()) {
        own->destroyScheduled = true;
        ZRSystem::wakeMsgLoop();
    }
}

bool ZRTooltip::fade(float from, float to, bool deleteWhenDone) {
    AnimationManager* animations = AnimationManager::currentOrNull();
    if (animations == nullptr || animations->isBlocked() || animationsOff) return false;
    animations->startAnimation(new WidgetAnimationOpacity(this, from, to, deleteWhenDone), qk::Easing::SmoothStep,
                               ZRSystem::getOptions().tooltipDieAnimDuration, AnimationTimeStart::FirstUpdate);
    return true;
}

bool ZRTooltip::startAnimationsAdded() {
    return fade(kFaded, 1.0f, false);
}

bool ZRTooltip::startAnimationsDying() {
    return fade(1.0f, kFaded, true);
}

void ZRTooltip::setContentText(const qk::ImmutableString& value) {
    text = value;
    wrappedWidth = -1;
    invalidateLayout(2);
}

void ZRTooltip::onFontChanged() {
    wrappedWidth = -1;
    invalidateLayout(2);
}

namespace {

// The end of the UTF-8 character that starts at `at`.
size_t nextCharEnd(std::string_view s, size_t at) {
    ++at;
    while (at < s.size() && (uint8_t(s[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

} // namespace

void ZRTooltip::wrapText(int width) {
    wrappedWidth = width;
    lines.clear();
    const FontSpec font = getFontSpec();
    // Measured as painted: snapping moves glyphs and so widens lines.
    const uint32_t snap = uint32_t(textPixelSnap());
    WidgetString probe;
    probe.setFont(font);
    probe.setPixelSnap(snap);
    auto widthOf = [&](std::string_view candidate) {
        probe.setText(qk::ImmutableString(candidate));
        return probe.getWidth();
    };
    auto addLine = [&](std::string_view line) {
        lines.push_back(std::make_unique<WidgetString>());
        lines.back()->setFont(font);
        lines.back()->setPixelSnap(snap);
        // An empty line still takes a line's height.
        lines.back()->setText(qk::ImmutableString(line.empty() ? std::string_view(" ") : line));
    };
    // Cuts lines off the front of a word wider than a line; the rest stays.
    auto breakWord = [&](std::string_view word) {
        while (word.size() > 1 && widthOf(word) > width) {
            size_t cut = nextCharEnd(word, 0);
            for (size_t next = nextCharEnd(word, cut); next < word.size() && widthOf(word.substr(0, next)) <= width;
                 next = nextCharEnd(word, next))
                cut = next;
            addLine(word.substr(0, cut));
            word = word.substr(cut);
        }
        return std::string(word);
    };
    const std::string_view all = text.view();
    for (size_t start = 0; start < all.size();) {
        const size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view paragraph = all.substr(start, end - start);
        start = end + 1;
        std::string line;
        bool lineStarted = false;
        for (size_t at = 0; at <= paragraph.size();) {
            const size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (lineStarted && widthOf(line + ' ' + std::string(word)) > width) {
                addLine(line);
                lineStarted = false;
            }
            line = lineStarted ? line + ' ' + std::string(word) : breakWord(word);
            lineStarted = true;
        }
        addLine(line);
    }
}

PreferredSize ZRTooltip::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size;
    if (text.empty()) return size;
    const qk::EdgeInset pad = getPadding(), outer = getOuterInset();
    const int insets = pad.left + pad.right + outer.left + outer.right;
    const int room = constraints.width >= SizeConstraints::kNone ? SizeConstraints::kNone
                                                                 : std::max(1, int(constraints.width) - insets);
    if (room != wrappedWidth) wrapText(room);
    int width = 0, height = 0;
    for (const std::unique_ptr<WidgetString>& line : lines) {
        width = std::max(width, line->getWidth());
        height += line->getHeight();
    }
    size.minWidth = size.prefWidth = size.maxWidth = width;
    size.minHeight = size.prefHeight = size.maxHeight = height;
    size.dependency = 2;
    return size;
}

void ZRTooltip::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    const qk::RectT<int> box = getPaddingRect();
    if (text.empty() || box.w < 1 || box.h < 1) return;
    // The lines measured for a wider room stay as they are in any box at
    // least as wide as their widest line.
    int widest = 0;
    for (const std::unique_ptr<WidgetString>& line : lines)
        widest = std::max(widest, line->getWidth());
    if (wrappedWidth < 0 || box.w > wrappedWidth || box.w < widest) wrapText(box.w);
    int y = box.y;
    for (const std::unique_ptr<WidgetString>& line : lines) {
        const int height = line->getHeight();
        if (y >= box.y + box.h) break;
        line->paint(list, {box.x, y, box.w, height}, qk::Color(props.textColor), props.decoration, TextAlign::Left,
                    props.pixelSnap);
        y += height;
    }
}

void ZRTooltip::onProcess(const ProcessProps&) {
    if (parent == nullptr || placedSize.x < 0) return;
    if (placedRect().getSize() != placedSize) updateRect();
}

Viewport* ZRTooltip::ownViewport() const {
    // A viewport being freed has let go of its root before deleting it.
    const auto* root = typedCast<ZRViewportRoot>(ownRoot.get());
    Viewport* v = root != nullptr ? root->getViewport() : nullptr;
    return v != nullptr && v->root == root ? v : nullptr;
}

const ZRWidget* ZRTooltip::placementRoot() const {
    const ZRWidget* t = target.get();
    return t != nullptr ? t->getParentRoot() : parent;
}

bool ZRTooltip::enterTargetRoot() {
    ZRWidget* t = target.get();
    if (t == nullptr) return false;
    ZRWidget* root = t->getParentRoot();
    if (root == this || root == nullptr) return false;
    if (Viewport* own = ownViewport()) {
        ViewportMgr* mgr = ViewportMgr::current();
        if (mgr != nullptr && mgr->getOwnerViewport(own) == mgr->getContainingViewport(root)) return true;
        closeOwnViewport();
    }
    if (parent != root) {
        if (parent != nullptr) parent->removeChild(this, InvokeInfo::Internal);
        root->addChildRelative(this, WidgetZRel::Before, nullptr);
    }
    return true;
}

void ZRTooltip::openOwnViewport(const qk::RectT<int>& r) {
    ViewportMgr* mgr = ViewportMgr::current();
    if (mgr == nullptr || !mgr->hasPlatformWindows() || !ZRSystem::getOptions().popupsUsePlatformWindows) return;
    Viewport* owner = mgr->getContainingViewport(this);
    if (owner == nullptr) return;
    // The new window settles its content before it is returned; a refit
    // asked for meanwhile waits for the next frame, or it would open a
    // second window and leave this one behind.
    openingWindow = true;
    Viewport* own = mgr->platformCreateWindow(this, kPopupWindowFlags, owner, &r, PlatformWindowType::Tooltip);
    openingWindow = false;
    if (own == nullptr) return;
    ownRoot = own->root;
    sentSize = {-1, -1};
    // The move into the window cut the fade in short.
    startAnimationsAdded();
}

void ZRTooltip::moveOwnViewport(Viewport* own, const qk::RectT<int>& r) {
    ViewportMgr* mgr = ViewportMgr::current();
    const Viewport* owner = mgr != nullptr ? mgr->getOwnerViewport(own) : nullptr;
    if (owner == nullptr) return;
    const qk::Vec2T<int> offset = owner->pixelsToPoints(r.getPosition());
    const qk::Vec2T<int> pos{owner->pos.x + offset.x, owner->pos.y + offset.y};
    const qk::Vec2T<int> size = owner->pixelsToPoints(r.getSize());
    // A readout updated at every move mostly stays where it is, and a
    // tooltip that follows the pointer keeps its size.
    if (size != sentSize)
        mgr->platformSetWindowRect(own, pos, size);
    else if (pos != sentPos)
        mgr->platformSetWindowPos(own, pos);
    sentPos = pos;
    sentSize = size;
}

void ZRTooltip::closeOwnViewport() {
    Viewport* own = ownViewport();
    if (own == nullptr) return;
    ownRoot = nullptr;
    if (parent != nullptr) parent->removeChild(this, InvokeInfo::Internal);
    if (ViewportMgr* mgr = ViewportMgr::current()) mgr->scheduleDestruction(own);
}

bool ZRTooltip::show(qk::Vec2T<int> point) {
    anchorPoint = point;
    rectMode = false;
    if (!enterTargetRoot()) return false;
    updateRect();
    return true;
}

bool ZRTooltip::showAt(const qk::RectT<int>& r, TooltipPlacement where, int gapUnits) {
    if (!enterTargetRoot()) return false;
    anchorRect = r;
    anchorPoint = r.getPosition();
    rectMode = true;
    placement = where;
    gap = gapUnits;
    updateRect();
    return true;
}

bool ZRTooltip::retarget(ZRWidget* newTarget, const qk::ImmutableString& value, qk::Vec2T<int> point) {
    if (newTarget == nullptr || value.empty()) return false;
    if (newTarget != target.get()) target = newTarget;
    anchorPoint = point;
    rectMode = false;
    setContentText(value);
    if (!enterTargetRoot()) return false;
    updateRect();
    return true;
}

qk::RectT<int> ZRTooltip::placedRect() {
    return rectMode ? getAlignedRect(anchorRect, placement, gap) : getAlignedRect(anchorPoint);
}

void ZRTooltip::updateRect() {
    if (parent == nullptr || openingWindow) return;
    const qk::RectT<int> r = placedRect();
    placedSize = r.getSize();
    if (Viewport* own = ownViewport()) return moveOwnViewport(own, r);
    // A border drawn outside the box stays inside the placed rectangle.
    setOuterRect(r);
    openOwnViewport(r);
}

qk::Vec2T<int> ZRTooltip::offsetPx() const {
    const ContextOptions& o = ZRSystem::getOptions();
    const ZRWidget* root = placementRoot();
    const qk::DimensionConverter conv = root ? root->dimConv() : dimConv();
    return {conv.scaleInt(o.tooltipOffsetX), conv.scaleInt(o.tooltipOffsetY)};
}

int ZRTooltip::charWidthPx() {
    // Its style first: a tooltip is placed as soon as it is added.
    ensureCSSUpdated();
    const float fontPx = getFontSpec().getSize();
    return fontPx > 0 ? std::max(1, int(std::lround(fontPx / 2))) : kCharWidth;
}

qk::Vec2T<int> ZRTooltip::sizeWithin(int maxWidth, int maxHeight) {
    maxWidth = std::clamp(maxWidth, 1, kSizeCap);
    maxHeight = std::clamp(maxHeight, 0, kSizeCap);
    const PreferredSize pref = getPreferredSize(SizeConstraints{uint16_t(maxWidth), uint16_t(maxHeight)});
    return {std::min(pref.prefWidth, maxWidth), std::min(pref.prefHeight, maxHeight)};
}

namespace {

// Where a box of `length` goes along one axis from its place after the
// anchor (`after`) or before it (its far edge at `before`): after unless it
// does not fit there and the other side has more room, as GTK flips its
// menus; then kept inside [low, high).
int flipAndSlide(int after, int before, int length, int low, int high) {
    const int roomAfter = high - after, roomBefore = before - low;
    const int at = roomAfter < length && roomBefore > roomAfter ? before - length : after;
    return std::clamp(at, low, std::max(high - length, low));
}

} // namespace

qk::RectT<int> ZRTooltip::boundsAt(qk::Vec2T<int> point) const {
    const ZRWidget* root = placementRoot();
    const qk::RectT<int> rootBox{0, 0, root ? root->getRect().w : 0, root ? root->getRect().h : 0};
    ViewportMgr* mgr = ViewportMgr::current();
    if (root == nullptr || mgr == nullptr || !mgr->hasPlatformWindows() || !ZRSystem::getOptions().popupsUsePlatformWindows)
        return rootBox;
    // A tooltip of its own window may leave the window it tells of, but not
    // the monitor the user looks at.
    const Viewport* vp = mgr->getContainingViewport(root);
    qk::RectT<int> area;
    if (vp == nullptr || !monitorAreaInRoot(*vp, ZRSystem::getIO().monitors, point, area)) return rootBox;
    return area;
}

qk::RectT<int> ZRTooltip::getAlignedRect(qk::Vec2T<int> point) {
    const qk::RectT<int> b = boundsAt(point);
    const qk::Vec2T<int> off = offsetPx();
    const ContextOptions& o = ZRSystem::getOptions();
    const int e = charWidthPx();
    const int widthLimit = std::min({e * o.tooltipWrapChars, std::max(8 * e, b.w - 2 * off.x), kSizeCap});
    const qk::Vec2T<int> pref = sizeWithin(widthLimit, b.h);
    const int w = std::min(pref.x, b.w), h = std::min(pref.y, b.h);
    const int x = flipAndSlide(point.x + off.x, point.x - off.x, w, b.x, b.x + b.w);
    const int y = flipAndSlide(point.y + off.y, point.y - off.y, h, b.y, b.y + b.h);
    return {x, y, w, h};
}

qk::RectT<int> ZRTooltip::getAlignedRect(const qk::RectT<int>& r, TooltipPlacement where, int gapUnits) {
    const ZRWidget* root = placementRoot();
    const qk::RectT<int> b = boundsAt({r.x + r.w / 2, r.y + r.h / 2});
    const ContextOptions& o = ZRSystem::getOptions();
    const qk::DimensionConverter conv = root ? root->dimConv() : dimConv();
    if (gapUnits < 0) gapUnits = o.tooltipGap;
    const int g = gapUnits < -5554 ? gapUnits : conv.scaleInt(gapUnits);
    const int e = charWidthPx();
    const int widthLimit = std::min(e * o.tooltipWrapChars, std::max(8 * e, b.w));
    const qk::Vec2T<int> pref = sizeWithin(widthLimit, b.h);
    const int w = std::min(pref.x, b.w), h = std::min(pref.y, b.h);
    const int below = r.y + r.h + g, aboveTop = r.y - g - h;
    const int roomBelow = b.y + b.h - below, roomAbove = r.y - g - b.y;
    const bool above = where == TooltipPlacement::Above ? (roomAbove >= h || roomAbove >= roomBelow)
                                                        : (roomBelow < h && roomBelow < roomAbove);
    const int y = std::clamp(above ? aboveTop : below, b.y, std::max(b.y + b.h - h, b.y));
    // Left-aligned with the anchor, or right-aligned where that does not fit.
    const int x = flipAndSlide(r.x, r.x + r.w, w, b.x, b.x + b.w);
    return {x, y, w, h};
}

} // namespace zr
