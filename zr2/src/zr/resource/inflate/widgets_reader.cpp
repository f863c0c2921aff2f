/*
 * Builds widgets by letting each new widget read its own node in onInflate, then going on to the
 * node's children. createChildren calls createWidget for each child node, and that calls
 * createChildren again one level down until the nodes run out. Only the outermost createChildren
 * reads the WindowInfo keys, after the children exist, so that the window can be fitted to its
 * content. Widgets may be deleted on the way, so they are tested through WidgetSafePtr.
 */
#include "zr/resource/inflate/widgets_reader.h"

#include "zr/containers/scroll_axis_options.h"
#include "zr/containers/zr_base_window.h"
#include "zr/resource/inflate/inflate_steps.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

bool WidgetsReader::loadFile(ZRWidget* widget, std::string_view path) {
    ZRNode root;
    return widget != nullptr && root.readFile(path, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

bool WidgetsReader::loadStringData(ZRWidget* widget, std::string_view text) {
    ZRNode root;
    return widget != nullptr && root.readStringData(text, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

bool WidgetsReader::loadRoot(ZRWidget* widget, ZRNode& root) {
    // Taken from the content root because createWidget makes that the target of the new widgets.
    makeWidgetDefaultsCurrent(widget->getContentRoot());
    createChildren(widget, &root, nullptr, nullptr, true);
    return true;
}

void WidgetsReader::createChildren(ZRWidget* widget, ZRNode* node, const Callback* callback, ZRWidget** first,
                                   bool windowInfo) {
    EventsSuspendedScope suspended(widget);
    WidgetSafePtr alive(widget);
    for (ZRNode* child = node->getFirstChild(); child != nullptr && alive; child = child->getNextSibling()) {
        ZRWidget* made = createWidget(widget, child, callback);
        // Only loadNodeTree passes first; it keeps the first widget made and ignores nodes that
        // gave none.
        if (first != nullptr && *first == nullptr) *first = made;
    }
    auto* window = windowInfo ? typedCast<ZRBaseWindow>(alive.get()) : nullptr;
    if (window != nullptr) readWindowInfo(window, node);
}

ZRWidget* WidgetsReader::loadNodeTree(ZRWidget* widget, ZRNode* node, const Callback* callback) {
    if (widget == nullptr || node == nullptr) return nullptr;
    makeWidgetDefaultsCurrent(widget->getContentRoot());
    // Runs before the children are made; unlike in the reflection inflater, the callback is also
    // passed on and hears of each widget below.
    if (callback != nullptr && *callback) (*callback)(widget, nullptr, node);
    ZRWidget* first = nullptr;
    createChildren(widget, node, callback, &first, true);
    return first;
}

ZRWidget* WidgetsReader::loadNode(ZRWidget* widget, ZRNode* node, const Callback* callback) {
    if (widget == nullptr || node == nullptr) return nullptr;
    // Does not set the defaults first: the new widget starts from whatever font and scale are
    // current.
    return createWidget(widget, node, callback);
}

ZRWidget* WidgetsReader::createWidget(ZRWidget* parent, ZRNode* node, const Callback* callback) {
    if (parent == nullptr || node == nullptr) return nullptr;
    const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry(node->getName());
    if (entry == nullptr || entry->factory == nullptr) return nullptr;
    InflateInfo info;
    info.reader = this;
    info.target = parent->getContentRoot();
    info.node = node;
    info.valueKind = entry->valueKind;
    info.logger = &ZRSystem::getLogger();
    info.addAsContent = true;
    info.callback = callback;
    ZRWidget* widget = entry->factory();
    if (widget == nullptr) return nullptr;
    // onInflate has to add the widget to info.target itself; nothing here does so, and a widget
    // still without a parent afterwards is deleted.
    widget->onInflate(info);
    // A widget that found no place would be lost: nothing else owns it.
    if (widget->getParent() == nullptr) {
        delete widget;
        return nullptr;
    }
    WidgetSafePtr alive(widget);
    // Comes after onInflate, so the children start from the font and scale the widget has once its
    // node is read.
    makeWidgetDefaultsCurrent(widget);
    createChildren(widget, node, callback, nullptr, false);
    if (!alive) return nullptr;
    finishInflatedWidget(widget, info);
    return alive.get();
}

qk::ImmutableString WidgetsReader::keywordAt(ZRNode* node, std::string_view path, Logger* logger) {
    if (node == nullptr) return {};
    // Without a logger, problems on the way to the key are not reported.
    ZRNode* found = node->getNodeFollowRef(path, logger != nullptr ? *logger : ZRSystem::getNullLogger());
    return found != nullptr ? found->getValue().getAsString() : qk::ImmutableString();
}


namespace {

// A pair of dimension texts, each converted or left at its fallback; false
// for a value of another shape.
bool readPair(ZRNode* node, std::string_view path, const qk::DimensionConverter& conv, int& a, int& b) {
    ZRNode* found = node->getNodeFollowRef(path, ZRSystem::getLogger());
    const ZRValueArray* pair = found != nullptr ? found->getValue().getArray() : nullptr;
    // Leaves before touching a or b, so a missing or odd-shaped entry keeps both values of the
    // caller.
    if (pair == nullptr || pair->count() != 2) return false;
    a = conv.getPxFromString(pair->getValue(0)->getAsString().view(), a);
    b = conv.getPxFromString(pair->getValue(1)->getAsString().view(), b);
    return true;
}

} // namespace

void WidgetsReader::readWindowInfo(ZRBaseWindow* window, ZRNode* node) {
    if (window == nullptr || node == nullptr) return;
    SanctionedMeasureScope measuring;
    const qk::ImmutableString title = node->getValueString("WindowInfo>title", {}, ZRSystem::getLogger());
    if (!title.empty()) window->setText(title);

    const qk::DimensionConverter conv = window->dimConv();
    // The fitted size is the fallback for each side: a size entry replaces only what it can
    // convert.
    qk::RectT<int> r = window->getResizeToFitContentRect(0);
    readPair(node, "WindowInfo>size", conv, r.w, r.h);
    const ZRWidget* parent = window->getParent();
    // Without a parent the window's own size counts as the space, so centring gives 0.
    const int availW = parent != nullptr ? parent->getRect().w : r.w;
    const int availH = parent != nullptr ? parent->getRect().h : r.h;
    if (!readPair(node, "WindowInfo>position", conv, r.x, r.y)) {
        // Centres the window: 300 wide in a parent of 800 gives x = 250.
        r.x = (availW - r.w) / 2;
        r.y = (availH - r.h) / 2;
    }
    // Pulls the window back inside: x = 700 with width 300 in 800 becomes 500. A window 1000 wide
    // would get -200, which the outer max raises to 0.
    r.x = std::max(0, std::min(r.x, availW - r.w));
    r.y = std::max(0, std::min(r.y, availH - r.h));
    if (r.x < availW && r.y < availH && availW > 0 && availH > 0 && r.w > 0 && r.h > 0) {
        // Cuts what still sticks out: the 1000 wide window at x = 0 becomes 800 wide.
        r.w = std::min(r.x + r.w, availW) - r.x;
        r.h = std::min(r.y + r.h, availH) - r.y;
    } else {
        // With no space or no size the rect is emptied, so no negative width or height reaches the
        // window.
        r.w = r.h = 0;
    }
    window->setOuterRect(r);
    // Size limits go to the native window, which windows do not own yet.
    window->ensureFocus(0, false);
}

void WidgetsReader::readScrollAxisOptions(const InflateInfo& info, ZRNode* node, ScrollAxisOptions& options) {
    (void)info;
    if (node == nullptr) return;
    // Each enum option hands over its present value as the default, so the caller's settings must
    // be in options beforehand.
    options.scrollbar = getValueEnum(node, "scrollbar", options.scrollbar, nullptr);
    bool found = false;
    options.adaptContent = EnumInfo<AdaptContent>::fromString(keywordAt(node, "adapt-content", nullptr).view(),
                                                              options.adaptContent, found);
    options.adaptToContent = EnumInfo<AdaptToContent>::fromString(
        keywordAt(node, "adapt-to-content", nullptr).view(), options.adaptToContent, found);
    options.align = getValueEnum(node, "align", options.align, nullptr);
    // The switches are written only when their node exists; otherwise they keep the caller's
    // value.
    if (ZRNode* overlay = node->getNodeInternal("overlay")) options.overlay = overlay->getValue().getBool();
    if (ZRNode* autoHide = node->getNodeInternal("auto-hide")) options.autoHide = autoHide->getValue().getBool();
}


} // namespace zr
