/*
 * Opens a menu below a button and keeps the button down meanwhile. A trigger sets the value to 1
 * and sends a Menu event to the button itself, whose handling calls openMenu, so a listener can
 * take part before the menu appears. No pointer to the window is kept: findMenuWindow looks it up
 * by its target each time. The widget focused before the press is remembered, to get the focus
 * back when the popup restores it.
 */
#include "zr/controls/menu/zr_menu_button.h"

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/layout/layout_properties.h"
#include "zr/model/item_properties.h"
#include "zr/resource/property/property_array.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_alive_watch.h"

namespace zr {

namespace {

constexpr FocusReason kPopupRestoreBit = 0x100;

} // namespace

ZRMenuButton::ZRMenuButton() {
    setToggleMode(true);
    // The button starts out showing its own items; the destructor undoes this link.
    ItemSourceViewer::setSource(&items, nullptr, false);
    setGroupID(makeZRID("menu_button"));
    // Keys are judged by isTrigger, so the button's usual click by key is switched off.
    setClickByKey(false);
    setIsFocusable(true);
}

WidgetTypeProperties& ZRMenuButton::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRButton::staticTypeProperties());
        // Reads and writes the top-level items as an array; the append hook adds an empty item for
        // the editor to fill.
        static auto list = makeArrayProperty<MenuItem, ZRMenuButton>(
            "items",
            [](ZRMenuButton* button, int row, const MenuItem& item) { writeTopLevelItem(button->items, row, item); },
            [](ZRMenuButton* button) { return topLevelItemsOf(button->items); }, "ZRMenuButton");
        list.appendHook = [](ZRMenuButton* button) { return button->items.addMenuItem(new MenuItem()).isValid(); };
        list.itemName = qk::ImmutableString("item");
        describeLayoutProperty(built, list, "Menu Items", "Menu items for the button.");
        return built;
    }();
    return properties;
}

ZRMenuButton::~ZRMenuButton() {
    priorFocusHint = nullptr;
    // items is a member and goes before the viewer base class, so the viewer has to let go of it
    // while it still exists.
    ItemSourceViewer::setSource(nullptr, nullptr, false);
}

ZRMenuWindow* ZRMenuButton::findMenuWindow() const {
    // Menus in the button's own root are tried first, then those in platform windows that are
    // children of the one holding the button.
    const ZRWidget* root = getParentRoot();
    if (root == nullptr) return nullptr;
    if (ZRMenuWindow* menu = menuIn(root)) return menu;
    // A menu too large for the window lives in a platform window of its
    // own, owned by the button's.
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* host = mgr != nullptr ? mgr->getContainingViewport(this) : nullptr;
    for (Viewport* v = host != nullptr ? mgr->getFirstChildViewport(host) : nullptr; v != nullptr;
         v = mgr->getNextSiblingViewport(v)) {
        if (v->root == nullptr) continue;
        if (ZRMenuWindow* menu = menuIn(v->root)) return menu;
    }
    return nullptr;
}

ZRMenuWindow* ZRMenuButton::menuIn(const ZRWidget* root) const {
    for (ZRWidget* w = root->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        auto* menu = typedCast<ZRMenuWindow>(w);
        // A dying menu does not count, so a button whose menu is just closing is treated as
        // closed.
        if (menu != nullptr && menu->getTarget() == this && !menu->isDying()) return menu;
    }
    return nullptr;
}

// Gives the hint out once; a second call returns null.
ZRWidget* ZRMenuButton::takePriorFocusHint() {
    ZRWidget* hint = priorFocusHint.get();
    priorFocusHint = nullptr;
    return hint;
}

ZRWidget* ZRMenuButton::resolveFocusRedirect(FocusReason reason) {
    // Only a restore by a popup is redirected. Any other focus request, or one without a living
    // hint, lands on the button.
    if ((reason & kPopupRestoreBit) != 0 && priorFocusHint.get() != nullptr) return takePriorFocusHint();
    return this;
}

void ZRMenuButton::onCaptureChanged(bool captured) {
    // Capture comes before the press moves the focus, so the earlier holder can still be seen.
    // With a menu already open the hint is left as it was.
    if (captured && findMenuWindow() == nullptr) {
        ZRWidget* focused = getFocusedWidget();
        ZRWidget* hint = focused;
        for (ZRWidget* w = focused; w != nullptr; w = w->getParent()) {
            if (auto* popup = typedCast<ZRPopupWindow>(w)) {
                // Focus inside a popup is replaced by the widget that popup would restore to, as
                // the popup may be gone by the time the hint is used.
                hint = popup->getRestoreFocusTarget();
                break;
            }
        }
        // Remembering the button itself would be pointless, since it is where the focus goes
        // without a hint.
        priorFocusHint = hint != this ? hint : nullptr;
    }
    ZRButton::onCaptureChanged(captured);
}

bool ZRMenuButton::isTrigger(const WidgetEvent& event) const {
    // A held key repeats, and without this it would trigger the menu again and again.
    if (event.repeat) return false;
    // A press on the label inside counts as one on the button.
    if (event.target != this && !(event.type == EventType::MouseDown && isAncestorOf(event.target))) return false;
    switch (event.type) {
    case EventType::KeyDown:
        if (event.modifierKeys != 0) return false;
        return event.key == Key::Enter ||
               (event.key == Key::Down && !ZRSystem::getOptions().menuKeyboardRestricted);
    case EventType::MouseDown: return event.button == MouseButton::Left;
    case EventType::KeyPressed: return event.key == Key::GamepadA;
    default: return false;
    }
}

bool ZRMenuButton::openMenu() {
    ItemSource* source = getSource();
    if (source == nullptr) return false;
    const ItemIndex root = source->getRootIndex();
    // A source that only says it may have children counts as having rows, though it reports none
    // yet. With no rows at all nothing opens and the caller sees false.
    const bool hasRows =
        source->getNumChildren(root) > 0 || (source->getFlags(root) & kItemMaybeChildrenMask) != 0;
    if (!hasRows) return false;
    auto* menu = new ZRMenuWindow(this, getID(), popup_option::kKeepOpenForTarget);
    // Dropped from its button, as a menu bar's menus are.
    menu->setPlatformWindowType(PlatformWindowType::DropdownMenu);
    ShowMenuParams params;
    params.alignment = PopupAlignment(Align::Bottom);
    params.source = source;
    params.focusList = true;
    menu->show(params);
    return true;
}

bool ZRMenuButton::onEvent(const WidgetEvent& event) {
    if (isTrigger(event)) {
        setCancelClick(true);
        setValue(1);
        setFocusVisible(false);
        // A listener of the Menu event may destroy the button, so the watch is asked before
        // anything else is touched.
        WidgetAliveWatch self(this);
        WidgetEvent menu(EventType::Menu);
        invokeEvent(menu);
        if (!self) return true;
        // A mouse press leaves the value at 1 and selects no row. After a key or gamepad trigger
        // the first row of the menu is selected, or the button is released again if no menu
        // opened.
        if (event.type == EventType::MouseDown) return false;
        if (ZRMenuWindow* open = findMenuWindow()) open->setValue(0);
        else setValue(0);
        return event.type == EventType::KeyDown;
    }
    switch (event.type) {
    case EventType::Menu:
        // Returns false even after opening, so the event is not marked as handled.
        if (event.target == this && openMenu()) return false;
        break;
    case EventType::Click:
        if (event.target == this) return false;
        break;
    case EventType::MouseMove:
        if (getCapturedWidget() == this) return true;
        break;
    case EventType::HoverChanged:
        if (event.target == this && event.value == 1 && getFocusedWidget() != nullptr) {
            if (typedCast<ZRMenuButton>(getFocusedWidget()) != nullptr && findMenuWindow() != nullptr) {
                setFocusedWidget(this, 0);
                return true;
            }
        }
        break;
    default: break;
    }
    return ZRButton::onEvent(event);
}

void ZRMenuButton::onInflate(const InflateInfo& info) {
    // Items are added to those already present and are read before the button's own attributes.
    if (ZRNode* list = info.node != nullptr ? info.node->getNodeInternal("items") : nullptr)
        for (ZRNode* child = list->getFirstChild(); child != nullptr; child = child->getNextSibling())
            if (child->getName() == "item") WidgetsReader::readMenuItem(info, child, &items, nullptr);
    ZRButton::onInflate(info);
}

} // namespace zr
