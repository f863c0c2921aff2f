#include "zr/devtools/debug_info/pages/page_viewports.h"

#include "zr/containers/message_dialog.h"
#include "zr/containers/window_settings.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_check_box.h"
#include "zr/devtools/debug_info/debug_text_scope.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/pages/bind_widget.h"
#include "zr/devtools/debug_info/pages/viewport_test_windows.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Viewports\n"
                                 "\tpos 180 100\n"
                                 "\tsize 550 430\n"
                                 "ZRBoxLayout\n"
                                 "\taxis x\n"
                                 "\tdistribution gravity\n"
                                 "\tcss-class padding\n"
                                 "\tmain-axis-align start\n"
                                 "\tparent-background 1\n"
                                 "\tlp\n"
                                 "\t\tpref-width 333\n"
                                 "\tZRScrollContainer\n"
                                 "\t\tid options_scroll\n"
                                 "\t\tgravity top bottom left\n"
                                 "\t\tscroll-axis-x\n"
                                 "\t\t\tscrollbar off\n"
                                 "\t\t\tadapt-content shrink grow\n"
                                 "\t\t\tadapt-to-content min pref\n"
                                 "\t\tscroll-axis-y\n"
                                 "\t\t\tscrollbar auto\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\taxis y\n"
                                 "\t\t\tspacing 10\n"
                                 "\t\t\tcross-axis-size gravity\n"
                                 "\t\t\tcss-class ZRBox\n"
                                 "\t\t\tcross-axis-align start\n"
                                 "\t\t\tgravity top bottom left\n"
                                 "\t\t\tZRBoxLayout\n"
                                 "\t\t\t\tid checkbox_layout\n"
                                 "\t\t\t\taxis y\n"
                                 "\t\t\t\tcross-axis-size available\n"
                                 "\t\t\t\tspacing 10\n"
                                 "\t\t\t\tZRBoxLayout\n"
                                 "\t\t\t\t\taxis y\n"
                                 "\t\t\t\t\tZRCheckBox\n\t\t\t\t\t\ttext: \"Option 1\"\n"
                                 "\t\t\t\t\tZRCheckBox\n\t\t\t\t\t\ttext: \"Option 2\"\n"
                                 "\t\t\tZRWidget\n\t\t\t\tgravity top bottom left\n"
                                 "\t\t\tZRSeparator\n\t\t\t\tgravity left right top\n"
                                 "\t\t\tZRBoxLayout\n"
                                 "\t\t\t\taxis y\n"
                                 "\t\t\t\tgravity left right top\n"
                                 "\t\t\t\tZRLabel\n\t\t\t\t\ttext Owner\n\t\t\t\t\ttext-align left\n"
                                 "\t\t\t\tZRComboBox\n"
                                 "\t\t\t\t\tid owner-select\n"
                                 "\t\t\t\t\tgravity left right top\n"
                                 "\t\t\t\t\ttext-align left\n"
                                 "\t\t\t\t\tlp\n\t\t\t\t\t\tpref-width 132\n"
                                 "\t\t\t\t\titems\n"
                                 "\t\t\t\t\t\titem\n\t\t\t\t\t\t\ttext: \"No Owner\"\n\t\t\t\t\t\t\tid none\n"
                                 "\t\t\t\t\t\titem\n\t\t\t\t\t\t\ttext Main\n\t\t\t\t\t\t\tid main\n"
                                 "\t\t\t\t\t\titem\n\t\t\t\t\t\t\ttext This\n\t\t\t\t\t\t\tid this\n"
                                 "\t\t\tZRButton\n\t\t\t\ttext: \"Create Window\"\n\t\t\t\tid create\n"
                                 "\t\t\t\tgravity left right top\n"
                                 "\t\t\tZRButton\n\t\t\t\ttext: \"Circle (alpha)\"\n\t\t\t\tid create_circle\n"
                                 "\t\t\t\tgravity left right top\n"
                                 "\t\t\tZRButton\n\t\t\t\ttext: \"Destroy All\"\n\t\t\t\tid destroy_all\n"
                                 "\t\t\t\tgravity left right top\n"
                                 "\tZRStack\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tid monitors\n"
                                 "\t\t\t\tlp\n\t\t\t\t\tmax-width 10000\n\t\t\t\t\tmax-height 10000\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\taxis y\n"
                                 "\t\t\tmain-axis-align end\n"
                                 "\t\t\tcross-axis-align start\n"
                                 "\t\t\tZRWidget\n"
                                 "\t\t\tZRCheckBox\n\t\t\t\ttext: \"Show viewport order\"\n\t\t\t\tid show_order\n";

constexpr int kLabelFontDip = 16;
constexpr int kCircleDip = 220;
constexpr int kCascadeDip = 24;

// The window's own top-most setting decides whether its platform window
// stays on top: it follows the flag asked for.
void keepOnTopBy(ZRBaseWindow& window, uint32_t flags) {
    window.setWindowSetting(window_setting::kTopMost, (flags & viewport_flag::kTopMost) != 0);
}

void invalidateAll() {
    if (ViewportMgr* mgr = ViewportMgr::current()) mgr->invalidateAllViewports();
}

} // namespace

// ---- ZRViewportOptions -----------------------------------------------------------------

ZRViewportOptions::ZRViewportOptions() {
    setAxis(LayoutAxis::Y);
    setGravity(Gravity::All);
    setCrossAxisSize(CrossAxisSize::Available);
    setSpacing(10);
    for (int index = 1; index <= int(std::size(kViewportFlagNames)); ++index) addCheckbox(index);
}

void ZRViewportOptions::addCheckbox(int index) {
    if (index < 1 || index > int(std::size(kViewportFlagNames))) return;
    const ViewportFlagName& entry = kViewportFlagNames[index - 1];
    auto* box = new ZRCheckBox();
    box->setText(qk::ImmutableString(entry.name));
    box->setValue((flags & entry.bits) == entry.bits ? 1 : 0);
    box->getData().setInt(index);
    box->setID(kCheckboxId);
    addContentChildRelative(box, WidgetZRel::Before, nullptr);
}

bool ZRViewportOptions::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed || event.targetId() != kCheckboxId) return ZRBoxLayout::onEvent(event);
    const int index = event.target->getData().getInt();
    if (index >= 1 && index <= int(std::size(kViewportFlagNames))) {
        const uint32_t bits = kViewportFlagNames[index - 1].bits;
        flags = event.target->getValue() != 0 ? flags | bits : flags & ~bits;
    }
    return true;
}

// ---- ZRMonitorView ---------------------------------------------------------------------

void ZRMonitorView::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const std::vector<PlatformMonitor>& monitors = ZRSystem::getIO().monitors;
    if (list == nullptr || monitors.empty()) return;
    int left = monitors[0].rect.x, top = monitors[0].rect.y, right = left + monitors[0].rect.w;
    int bottom = top + monitors[0].rect.h;
    for (const PlatformMonitor& m : monitors) {
        left = std::min(left, m.rect.x);
        top = std::min(top, m.rect.y);
        right = std::max(right, m.rect.x + m.rect.w);
        bottom = std::max(bottom, m.rect.y + m.rect.h);
    }
    if (right <= left || bottom <= top) return;
    const qk::RectT<int> pad = getPaddingRect();
    // The desktop fits the view both ways, its thickest edge inside too.
    const float edge = dimConv().scaleFloat(3);
    const float s = std::max(0.0f, std::min((float(pad.w) - edge) / float(right - left),
                                            (float(pad.h) - edge) / float(bottom - top)));
    auto map = [&](const qk::RectT<int>& r) {
        return qk::RectT<float>(float(pad.x) + edge / 2 + s * float(r.x - left),
                                float(pad.y) + edge / 2 + s * float(r.y - top), s * float(r.w), s * float(r.h));
    };
    auto strokeRect = [&](const qk::RectT<float>& r, qk::Color c, float width) {
        list->beginPath();
        list->rect(r.x, r.y, r.w, r.h);
        list->strokePath(c, dimConv().scaleFloat(width), 0);
    };
    const qk::Color red(255, 0, 0, 255), blue(0, 0, 255, 255);
    for (const PlatformMonitor& m : monitors) {
        const qk::RectT<int>& r = m.rect;
        const qk::RectT<int>& w = m.workRect;
        const qk::RectT<int> strips[] = {
            {r.x, r.y, r.w, w.y - r.y},
            {r.x, w.y + w.h, r.w, r.y + r.h - (w.y + w.h)},
            {r.x, w.y, w.x - r.x, w.h},
            {w.x + w.w, w.y, r.x + r.w - (w.x + w.w), w.h},
        };
        for (const qk::RectT<int>& strip : strips)
            if (strip.w > 0 && strip.h > 0) list->fillQuad(map(strip), red.transparent(0.15f));
        strokeRect(map(w), red, 1);
        strokeRect(map(r), red, 3);
    }
    ViewportMgr* mgr = ViewportMgr::current();
    if (mgr == nullptr || orderedHandles == nullptr) return;
    for (uint16_t handle : *orderedHandles) {
        Viewport* v = mgr->getViewport(handle);
        if (v == nullptr) continue;
        const qk::RectT<float> box = map({v->pos.x, v->pos.y, v->size.x, v->size.y});
        list->fillQuad(box, blue.transparent(0.15f));
        strokeRect(box, blue, 2);
    }
}

// ---- PageViewports ---------------------------------------------------------------------

PageViewports::PageViewports() : monitorView(&orderedHandles) {
    setCanActivate(true);
    frameHook.setCallback(this, &PageViewports::onFrame);
    afterPaintHook.setCallback(this, &PageViewports::onFrameAfterPaint);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    if (ZRWidget* holder = findWidget<ZRWidget>(makeZRID("checkbox_layout"))) {
        holder->deleteAllChildren();
        holder->addContentChildRelative(&options, WidgetZRel::Before, nullptr);
    }
    FontSpec spec = getFontSpec();
    spec.setSize(float(dimConv().scaleInt(kLabelFontDip)));
    labelFont = FontManager::instance().getFont(spec, 7);
    if (auto* box = findWidget<ZRWidget>(makeZRID("show_order")))
        bindWidget<bool, ZRWidget>(box, showOrder, [](ZRWidget*) { invalidateAll(); }, nullptr);
    orderNumbers.assign(ViewportMgr::kHandles, 0);
    monitorView.setGravity(Gravity::All);
    if (ZRWidget* monitors = findWidget<ZRWidget>(makeZRID("monitors")))
        monitors->addContentChildRelative(&monitorView, WidgetZRel::Before, nullptr);
    getOrderedViewportList();
}

PageViewports::~PageViewports() {
    frameHook.disconnect();
    afterPaintHook.disconnect();
    invalidateAll();
    // The options and the map are members: unlink them so no one deletes them.
    for (ZRWidget* member : {static_cast<ZRWidget*>(&options), static_cast<ZRWidget*>(&monitorView)})
        if (ZRWidget* holder = member->getParent()) holder->removeChild(member, InvokeInfo::Internal);
}

void PageViewports::onVisibilityChanged() {
    if (getVisibility() == Visibility::Visible && getOpacity() > 0) {
        ContextSignals& signals = ZRSystem::getContextSignals();
        frameHook.connect(signals.beforeProcess);
        afterPaintHook.connect(signals.afterViewportPaint);
    } else {
        frameHook.disconnect();
        afterPaintHook.disconnect();
    }
    invalidateAll();
}

bool PageViewports::getOrderedViewportList() {
    ViewportMgr* mgr = ViewportMgr::current();
    if (mgr == nullptr) return false;
    const int n = mgr->getViewportCount() + 1;
    if (n <= 1) return false;
    bool changed = false;
    if (int(orderedHandles.size()) != n - 1) {
        orderedHandles.resize(size_t(n - 1));
        changed = true;
    }
    const int written = mgr->getOrderedViewportList(orderedHandles.data(), false);
    orderedHandles.resize(size_t(std::max(written, 0)));
    uint16_t k = uint16_t(n - 1);
    for (uint16_t handle : orderedHandles) {
        if (handle < orderNumbers.size() && orderNumbers[handle] != k) {
            orderNumbers[handle] = k;
            changed = true;
        }
        --k;
    }
    return changed;
}

void PageViewports::onFrame() {
    monitorView.invalidate();
    getOrderedViewportList();
    if (showOrder) invalidateAll();
}

void PageViewports::onFrameAfterPaint(DrawList* list, Viewport* viewport) {
    if (!showOrder || list == nullptr || viewport == nullptr || !viewport->paintedThisFrame || !labelFont) return;
    const std::string label = std::to_string(getOrderNumber(viewport->handle));
    ZRWidget* root = viewport->root;
    const qk::DimensionConverter conv = root != nullptr ? root->dimConv() : dimConv();
    const qk::Vec2T<int> pad{conv.scaleInt(6), conv.scaleInt(2)};
    qk::Vec2T<float> origin{float(pad.x + conv.scaleInt(10)), float(pad.y + conv.scaleInt(10))};
    qk::RectT<int> content{};
    if (root != nullptr) {
        ZRWidget* contentRoot = root->getContentRoot();
        content = (contentRoot != nullptr ? contentRoot : root)->getPaddingRectInRoot();
        origin.x += float(content.x);
        origin.y += float(content.y);
    }
    const TextPaintConfig config = FontStash::makeTextConfig(labelFont, qk::Color(0xFFFFFFFFu), 17);
    qk::RectT<float> box;
    FontStash::textBounds(config, origin, label, box);
    box = {box.x - float(pad.x), box.y - float(pad.y), box.w + 2 * float(pad.x), box.h + 2 * float(pad.y)};
    list->beginPath();
    list->roundedRect(box, conv.scaleFloat(4));
    list->fillPath(qk::Color(0, 0, 0, 255).transparent(0.8f), 4);
    list->strokePath(qk::Color(0xFFFFFFFFu), conv.scaleFloat(1.5f), 16);
    FontStash::drawText(list, config, origin, label);
    if (root == nullptr) return;
    DebugTextScope text(list, root);
    text.setOffset({conv.scaleInt(10), int(std::lround(box.y + box.h)) + conv.scaleInt(6) - content.y});
    text.backgroundColor = qk::Color(0xFF000000u);
    text.printf("Viewport handle: %u\n", unsigned(viewport->handle));
    text.printf("Position: (%d , %d)\n", viewport->pos.x, viewport->pos.y);
    text.printf("Size:     (%d x %d)\n", viewport->size.x, viewport->size.y);
}

bool PageViewports::canCreate() {
    ViewportMgr* mgr = ViewportMgr::current();
    if (mgr != nullptr && mgr->hasPlatformWindows()) return true;
    MessageDialog message(MessageDialogKind::Ok);
    message.title = qk::ImmutableString("Viewports not enabled");
    message.show(getParentRoot());
    return false;
}

void PageViewports::createWindow() {
    if (!canCreate()) return;
    ViewportMgr* mgr = ViewportMgr::current();
    const uint32_t flags = options.flags;
    Viewport* owner = nullptr;
    if (auto* select = findWidget<ZRComboBox>(makeZRID("owner-select"))) {
        const ZRID chosen = select->getSelectedID();
        if (chosen == makeZRID("main")) owner = mgr->getMainViewport();
        if (chosen == makeZRID("this")) owner = mgr->getContainingViewport(this);
    }
    ZRWidget* root = getParentRoot();
    auto* window = new ZRViewportTestWindow(qk::ImmutableString("Viewport Window"), flags);
    window->setRect(getRectInRoot(false));
    keepOnTopBy(*window, flags);
    root->addChildRelative(window, WidgetZRel::Before, nullptr);
    mgr->platformCreateWindow(window, flags, owner, nullptr);
    createdWindows.emplace_back(window);
}

void PageViewports::createCircleWindow() {
    if (!canCreate()) return;
    const int k = int(createdWindows.size() % 8);
    const int step = dimConv().scaleInt(kCascadeDip) * k;
    const int size = dimConv().scaleInt(kCircleDip);
    const qk::RectT<int> page = getRectInRoot(false);
    auto* window = new ZRCircleTestWindow();
    window->setRect(page.x + page.w + step - size - dimConv().scaleInt(20), page.y + step + dimConv().scaleInt(40), size,
                    size);
    constexpr uint32_t kCircleFlags = 0x51; // no decoration, top-most, transparent
    keepOnTopBy(*window, kCircleFlags);
    getParentRoot()->addChildRelative(window, WidgetZRel::Before, nullptr);
    ViewportMgr::current()->platformCreateWindow(window, kCircleFlags, nullptr, nullptr);
    createdWindows.emplace_back(window);
}

void PageViewports::destroyAllWindows() {
    for (WidgetSafePtrT<ZRWidget>& w : createdWindows)
        if (auto* window = typedCast<ZRWindow>(w.get()); window != nullptr && !window->isDying()) window->close();
    createdWindows.clear();
}

std::vector<ZRWidget*> PageViewports::getCreatedWindows() const {
    std::vector<ZRWidget*> out;
    for (const WidgetSafePtrT<ZRWidget>& w : createdWindows) out.push_back(w.get());
    return out;
}

bool PageViewports::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click) {
        const ZRID id = event.targetId();
        if (id == makeZRID("create")) {
            createWindow();
            return true;
        }
        if (id == makeZRID("create_circle")) {
            createCircleWindow();
            return true;
        }
        if (id == makeZRID("destroy_all")) {
            destroyAllWindows();
            return true;
        }
    }
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
