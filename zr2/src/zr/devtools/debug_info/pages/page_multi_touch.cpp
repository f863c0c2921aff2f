#include "zr/devtools/debug_info/pages/page_multi_touch.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle: \"Touch Input\"\n"
                                 "\tpos 180 100\n"
                                 "\tsize 550 430\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tdistribution gravity\n"
                                 "\tcss-class container-layout\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tid container_layout\n"
                                 "\t\tparent-background 1\n"
                                 "\t\tMultiTouchPainter\n"
                                 "\t\t\tid draw_container\n"
                                 "\t\t\tgravity all\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tpref-width 390\n"
                                 "\t\t\t\tpref-height 273\n"
                                 "\t\t\tZRWidget\n"
                                 "\t\t\t\tignore-input 1\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class toolbar\n"
                                 "\t\tgravity left right top\n"
                                 "\t\tZRButton\n"
                                 "\t\t\ttext Clear\n"
                                 "\t\t\tid clear_button\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tpref-width 89\n"
                                 "\t\tZRWidget\n"
                                 "\t\t\tgravity top bottom\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tpref-width 6\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tspacing 10\n"
                                 "\t\t\tZRCheckBox\n"
                                 "\t\t\t\ttext Lines\n"
                                 "\t\t\t\tid lines\n"
                                 "\t\t\t\tvalue 1\n"
                                 "\t\t\tZRCheckBox\n"
                                 "\t\t\t\ttext Dots\n"
                                 "\t\t\t\tid dots\n"
                                 "\t\t\t\tvalue 1\n";

constexpr FillFlags kFill = 4;
constexpr StrokeFlags kStroke = 0x15;

qk::Color rgb(uint32_t hex) { return qk::Color(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), 0xff); }

} // namespace

const std::array<qk::Color, MultiTouchPainter::kMaxTouches> MultiTouchPainter::kColors = {
    rgb(0xe6194b), rgb(0xf58230), rgb(0xffe119), rgb(0xd2f53c), rgb(0x3cb44b),
    rgb(0x46f0f0), rgb(0x0082c8), rgb(0x911eb4), rgb(0xf032e6), rgb(0x808080)};

MultiTouchPainter::MultiTouchPainter() = default;

float MultiTouchPainter::widthScale() const {
    const int w = getRect().w;
    return w < 2 ? 1.0f : float(w);
}

void MultiTouchPainter::clearPaths() {
    finished.clear();
    active.clear();
}

void MultiTouchPainter::scalePoints(std::span<const qk::Vec2T<float>> points, std::vector<qk::Vec2T<float>>& out,
                                    qk::Vec2T<float> offset, float scale) {
    out.clear();
    out.reserve(points.size());
    for (const qk::Vec2T<float>& p : points) out.push_back({offset.x + p.x * scale, offset.y + p.y * scale});
}

bool MultiTouchPainter::onTouch(const WidgetEvent& event) {
    if (event.touchId >= kMaxTouches) return false;
    const float w = widthScale();
    const qk::Vec2T<float> point{float(event.targetX) / w, float(event.targetY) / w};
    auto it = std::find_if(active.begin(), active.end(), [&](const Points& p) { return p.touchId == event.touchId; });
    if (it == active.end()) {
        if (event.type == EventType::TouchMove) return true;
        active.push_back({event.touchId, {point}});
    } else if (event.type == EventType::TouchMove) {
        it->points.push_back(point);
    } else {
        finished.push_back(*it);
        if (event.type == EventType::TouchUp) {
            active.erase(it);
            return true;
        }
        it->points.push_back(point);
    }
    invalidate();
    return true;
}

bool MultiTouchPainter::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::MouseMove:
        if (event.target != this || event.touch) break;
        pointerPos = {event.targetX, event.targetY};
        invalidate();
        return true;
    case EventType::HoverChanged:
        if (event.target != this || event.value != 0) break;
        pointerPos = {-9999, -9999};
        invalidate();
        return true;
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchMove:
        return onTouch(event);
    default: break;
    }
    return ZRWidget::onEvent(event);
}

void MultiTouchPainter::drawPoints(DrawList* list, std::span<const qk::Vec2T<float>> points, qk::Color color) {
    if (drawLines && points.size() > 1) {
        list->beginPath();
        list->polyline(points.data(), uint32_t(points.size()));
        list->strokePath(color, dimConv().scaleFloat(3), kStroke);
    }
    if (drawDots || points.size() == 1) {
        list->beginPath();
        const float r = dimConv().scaleFloat(4.5f);
        for (const qk::Vec2T<float>& p : points) list->circle(p, r);
        list->fillPath(color.lighten(0.2f), kFill);
    }
}

void MultiTouchPainter::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    if (list == nullptr) return;
    list->fillQuad(getPaddingRect(), qk::Color(0, 0, 0, 0x4d));
    const qk::RectT<int> r = getRect();
    list->pushState();
    list->intersectScissor(0, 0, float(r.w), float(r.h));
    std::vector<qk::Vec2T<float>> scaled;
    const float w = widthScale();
    for (const std::vector<Points>* strokes : {&finished, &active}) {
        for (const Points& stroke : *strokes) {
            if (stroke.points.empty()) continue;
            scalePoints(stroke.points, scaled, {0, 0}, w);
            drawPoints(list, scaled, strokeColor(stroke.touchId));
        }
    }
    list->beginPath();
    list->circle(pointerPos, 5);
    list->fillPath(rgb(0x4d4d4d), kFill);
    list->popState();
}

void MultiTouchPainter::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                        ZRWidget* firstChild) {
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
    ZRWidget* hovered = getHoveredWidget();
    if (list == nullptr || hovered != this) return;
    const qk::Vec2T<int> widgetPos = getMouseMoveWidgetPos();
    const qk::Vec2T<int> rootPos = getMouseMoveRootPos();
    auto marker = [&](qk::Vec2T<int> at, float radius, uint32_t hex) {
        list->beginPath();
        list->circle(at, dimConv().scaleFloat(radius));
        qk::Color c = rgb(hex);
        c.setA(0x80);
        list->fillPath(c, kFill);
    };
    marker(hovered->convertToAncestor(widgetPos, this), 20, 0x4d0000);
    marker(convertFromRoot(rootPos), 25, 0x004d00);
    marker(convertFromRoot(hovered->convertToRoot(widgetPos)), 15, 0x00004d);
}

PageMultiTouch::PageMultiTouch() {
    setCanActivate(true);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    painter.setGravity(Gravity::All);
    if (auto* holder = findWidget<ZRWidget>(makeZRID("container_layout")))
        holder->addContentChildRelative(&painter, WidgetZRel::Before, nullptr);
}

PageMultiTouch::~PageMultiTouch() {
    // The painter is a member: unlink it so no one deletes it.
    if (ZRWidget* holder = painter.getParent()) holder->removeChild(&painter, InvokeInfo::Internal);
}

bool PageMultiTouch::onEvent(const WidgetEvent& event) {
    const ZRID id = event.targetId();
    if (event.type == EventType::Changed && (id == makeZRID("lines") || id == makeZRID("dots"))) {
        (id == makeZRID("lines") ? painter.drawLines : painter.drawDots) = event.target->getValue() != 0;
        painter.invalidate();
        return true;
    }
    if (event.type == EventType::Click && id == makeZRID("clear_button")) {
        painter.clearPaths();
        invalidate();
        return true;
    }
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
