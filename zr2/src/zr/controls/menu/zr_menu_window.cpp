/*
 * Builds a popup menu around one embedded list and runs chains of such menus, where a submenu has
 * the menu that opened it as its owner. Row changes in a list start delayed opening and closing of
 * submenus and are then passed on to the first menu of the chain, which also applies most of the
 * closing rules. Hooks on events and focus changes of other widgets decide whether the pointer, a
 * key or the focus has left the chain. Several calls can delete the window they run in, so alive
 * watches and guards surround them, and counters and flags keep a menu from reacting to its own
 * actions.
 */
#include "zr/controls/menu/zr_menu_window.h"

#include "zr/controls/menu/zr_menu_button.h"
#include "zr/model/item_source.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/menu_trace.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

const ZRID kCloseSubMenu = makeZRID("CloseSubMenu");
const ZRID kOpenSubMenu = makeZRID("OpenSubMenu");
const ZRID kCloseMenu = makeZRID("CloseMenu");
// The reason onDie passes when it hands the focus back to an earlier menu or to the widget that
// had it before.
constexpr FocusReason kFocusGivenBack = 256;

// Raises a counter of a widget for as long as it lives, unless the widget
// went away meanwhile.
class CountGuard {
public:
    CountGuard(ZRWidget* owner, int32_t& counter) : owner(owner), counter(counter) { ++counter; }
    ~CountGuard() {
        // The counter is a member of the owner, so it may only be touched while the owner still
        // exists.
        if (owner.get() != nullptr) --counter;
    }
    CountGuard(const CountGuard&) = delete;
    CountGuard& operator=(const CountGuard&) = delete;

private:
    WidgetSafePtr owner;
    int32_t& counter;
};

// Sets a flag of a widget for as long as it lives and puts the old value
// back, unless the widget went away meanwhile.
class FlagGuard {
public:
    FlagGuard(ZRWidget* owner, bool& flag, bool value) : owner(owner), flag(flag), old(flag) { flag = value; }
    ~FlagGuard() {
        // Guards may nest on one flag: each restores what it found, so an inner guard does not
        // clear a flag the outer one still needs.
        if (owner.get() != nullptr) flag = old;
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    WidgetSafePtr owner;
    bool& flag;
    bool old;
};

// The menu button after (or before) button among the live menu buttons of
// its group, wrapping around.
ZRMenuButton* neighbourMenuButton(ZRMenuButton* button, bool next) {
    const ZRWidget* scope = button->getGroupRootWidget(true);
    std::vector<ZRMenuButton*> group;
    size_t self = 0;
    for (ZRWidget* w = const_cast<ZRWidget*>(scope); w != nullptr; w = w->findNextDeep(scope, 0)) {
        auto* b = typedCast<ZRMenuButton>(w);
        // A dying button is skipped unless it is the starting one, which must stay in the group
        // because its position is what the neighbour is counted from.
        if (b == nullptr || b->getGroupID() != button->getGroupID() || (b->isDying() && b != button)) continue;
        if (b == button) self = group.size();
        group.push_back(b);
    }
    if (group.size() < 2) return nullptr;
    // Going back adds size - 1 rather than subtracting 1, which would underflow the unsigned
    // index. In a group of 3 with self 0, back gives (0 + 2) % 3 = 2, the last button.
    return group[(self + (next ? 1 : group.size() - 1)) % group.size()];
}

bool isMenuButton(const ZRWidget* w) {
    return w != nullptr && typedCast<ZRMenuButton>(w) != nullptr;
}

// The menu button that w is or lies in, null when none.
const ZRWidget* menuButtonOf(const ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (isMenuButton(w)) return w;
    return nullptr;
}

} // namespace

ZRMenuWindow::ZRMenuWindow(ZRWidget* target, ZRID id, PopupWindowOptions options)
    : ZRPopupWindow(target, options), menuOptions(options),
      fitContentWidth(ZRSystem::getOptions().menuFitContentWidth) {
    setID(id);
    setPlatformWindowType(PlatformWindowType::PopupMenu);
    // Only a starting size; show works out the real placement.
    setRect(0, 0, 300, 10000);
    setIgnoreDirectInput(true);
    list.addCSSClass(makeZRID("menu-list"));
    list.setScrollAxisOptionsX(ScrollAxisOptions()
                                   .withScrollbar(ScrollbarMode::Off)
                                   .withAlignContent(AlignContent::Start)
                                   .withAdaptContent(AdaptContent::All)
                                   .withAdaptToContent(AdaptToContent::All));
    list.setScrollAxisOptionsY(ScrollAxisOptions()
                                   .withScrollbar(ScrollbarMode::Auto)
                                   .withAlignContent(AlignContent::Start)
                                   .withAdaptContent(AdaptContent::None)
                                   .withAdaptToContent(AdaptToContent::All));
    list.setGravity(Gravity::All);
    list.setSelectOnHover(true);
    list.setArrowKeysCycle(true);
    list.setPaintOverflowFadeout(false);
    list.setShowHeader(false);
    list.setClickMode(ListClickMode::Click);
    list.setStickToTop(true);
    list.setSelectMode(ItemSelectMode::Single);
    // Arrow keys must get past the list, since Left and Right are handled by the menu in
    // onEventKeyDown.
    list.setConsumeArrowKeys(false);
    list.setIsFocusable(true);
    list.setClickByKey(false);
    list.setItemClickCallback([this](ZRListViewVirtual&, const ItemIndex& index, bool) { onListviewItemClicked(index); });
    // The list is a member and not a separately allocated child, which is why the destructor takes
    // it out of the tree itself.
    addChildRelative(&list, WidgetZRel::Before, nullptr);
}

ZRMenuWindow::~ZRMenuWindow() {
    // Taking the list out moves the focus, which must not close a menu
    // that is already going.
    destroying = true;
    if (list.getParent() == this) removeChild(&list);
    list.setSource(nullptr, ItemIndex::kInvalidIndex);
    subMenuIndex.reset();
    subMenu = nullptr;
}

// ---- Showing -----------------------------------------------------------------------

bool ZRMenuWindow::show(const ShowMenuParams& params) {
    if (params.forwardInput) menuOptions |= popup_option::kForwardInputToTarget;
    // Building and focusing the list moves the focus about; until show returns,
    // onWidgetFocusChanged must not take that as a reason to close.
    CountGuard block(this, focusCloseBlock);
    invokeFontUpdates();
    list.setMaxVisibleRows(params.maxVisibleRows);
    setSource(params.source, params.rootIndex);
    list.selectIndex(params.selectIndex, ItemSelectReason::Unknown);
    PopupAlignment alignment = params.alignment;
    // A negative maximum width stands for the configured default, which is scaled here to the
    // display.
    if (alignment.maxWidth < 0) alignment.maxWidth = dimConv().scaleInt(ZRSystem::getOptions().menuMaxWidth);
    // Forgets the widest content seen so far, so that updateFitContentWidth measures afresh for
    // the new rows.
    fitWidth = 0;
    WidgetAliveWatch self(this);
    const bool shown = ZRPopupWindow::show(alignment);
    // Showing can run code that deletes the window; from here on members are touched only while
    // the watch holds.
    if (!self) return shown;
    if (params.focusList) setFocusedWidget(&list, 0);
    if (shown && self) takeHoverFromWidgetBehind();
    return shown;
}

void ZRMenuWindow::setSource(ItemSource* source, const ItemIndex& root) {
    list.setSource(source, root);
}

PreferredSize ZRMenuWindow::onCalculatePreferredSize(SizeConstraints constraints) {
    // The list alone determines the size. With 4 pixels of padding on each side, a preferred list
    // width of 200 becomes 208.
    PreferredSize size = list.getPreferredSize(constraints);
    // The padding widens every bound: a list as tall as its rows (most
    // menus) would otherwise cap the menu at its own height and lose rows.
    const int dw = padding.left + padding.right, dh = padding.top + padding.bottom;
    size.minWidth += dw, size.prefWidth += dw, size.maxWidth += dw;
    size.minHeight += dh, size.prefHeight += dh, size.maxHeight += dh;
    return size;
}

void ZRMenuWindow::onResized(qk::Vec2T<int> oldSize) {
    (void)oldSize;
    list.setRect(getPaddingRect());
}

// ---- Queries -----------------------------------------------------------------------

void ZRMenuWindow::selectIndex(int row, bool scrollIntoView) {
    // Selecting a row notifies handlers, and one of them may delete this window before the
    // scrolling.
    WidgetAliveWatch self(this);
    list.selectIndex(row, ItemSelectReason::Unknown);
    if (self && scrollIntoView) list.scrollToFocusedRow();
}

void ZRMenuWindow::selectIndex(const ItemIndex& index, bool scrollIntoView) {
    selectIndex(index, ItemSelectReason::Unknown, scrollIntoView);
}

void ZRMenuWindow::selectIndex(const ItemIndex& index, ItemSelectReason reason, bool scrollIntoView) {
    WidgetAliveWatch self(this);
    list.selectIndex(index, reason);
    if (self && scrollIntoView) list.scrollToFocusedRow();
}

qk::ImmutableString ZRMenuWindow::getSelectedItemText() {
    const ItemIndex index = list.getCurrentIndex();
    return index.isValid() ? index.source->getString(index, 0) : qk::ImmutableString();
}

ZRID ZRMenuWindow::getSelectedID() {
    const ItemIndex index = list.getCurrentIndex();
    return index.isValid() ? index.source->getID(index) : 0;
}

ZRMenuWindow* ZRMenuWindow::getPrecedingMenuWindow() const {
    // The chain is linked through window owners: openSubMenu makes the opening menu the owner of
    // the new one. The first menu has an owner of another kind or none, and gives null here.
    ZRBaseWindow* owner = getOwner();
    return owner != nullptr ? typedCast<ZRMenuWindow>(owner) : nullptr;
}

ZRMenuWindow* ZRMenuWindow::getFirstMenuWindow() {
    ZRMenuWindow* first = this;
    // The bound ends the walk even if owners should ever form a ring.
    for (int i = 0; i < 64; ++i) {
        ZRMenuWindow* before = first->getPrecedingMenuWindow();
        if (before == nullptr) break;
        first = before;
    }
    return first;
}

void ZRMenuWindow::setNoDeselect(bool on) {
    list.setSelectMode(on ? ItemSelectMode::SingleNoDeselect : ItemSelectMode::Single);
}

bool ZRMenuWindow::menuIsEventDestinationFor(const ZRWidget* w) const {
    // Asks this menu first and then each earlier one, so a submenu also accepts what belongs to
    // the menus before it.
    if (isEventDestinationFor(w)) return true;
    const ZRMenuWindow* before = getPrecedingMenuWindow();
    return before != nullptr && before->menuIsEventDestinationFor(w);
}

bool ZRMenuWindow::isFromSameMenu(const ZRWidget* w) const {
    if (w == nullptr) return false;
    if (menuIsEventDestinationFor(w)) return true;
    // The upward search misses menus opened after this one. For those, the menu enclosing w is
    // asked whether its own chain leads back here.
    for (const ZRWidget* p = w; p != nullptr; p = p->getParent())
        if (const auto* menu = typedCast<ZRMenuWindow>(p)) return menu->menuIsEventDestinationFor(this);
    return false;
}

bool ZRMenuWindow::isChildOfTarget(const ZRWidget* w) const {
    const ZRWidget* t = getTarget();
    return t != nullptr && w != nullptr && t->isAncestorOf(w);
}

bool ZRMenuWindow::isTargetCaptured() const {
    const ZRWidget* captured = getCapturedWidget();
    const ZRWidget* t = getTarget();
    return captured != nullptr && t != nullptr && (captured == t || t->isAncestorOf(captured));
}

bool ZRMenuWindow::shouldForwardInputToTarget() {
    // Submenus forward regardless of their options, which is why onCreateSubMenuWindow can pass 0.
    if (getPrecedingMenuWindow() != nullptr) return true;
    return (menuOptions & popup_option::kForwardInputToTarget) != 0;
}

// ---- Sub-menus ---------------------------------------------------------------------

bool ZRMenuWindow::rowHasSubMenu(const ItemIndex& row) {
    if (!row.isValid()) return false;
    // A row can lead to a submenu in two ways: a source of its own, or child rows in the same
    // source. openSubMenu tries them in the same order.
    return row.source->getSubSource(row) != nullptr || row.source->getHasChildren(row);
}

bool ZRMenuWindow::subMenuOpenFor(const ItemIndex& row) const {
    const ZRMenuWindow* open = subMenu.get();
    // A dying submenu counts as closed, so the same row can open a new one while the old one is
    // still going away.
    return open != nullptr && !open->isDying() && subMenuIndex == row;
}

void ZRMenuWindow::openSubMenu(bool selectFirst) {
    if (isDying()) return;
    // A close still waiting from an earlier row would otherwise hit the submenu opened now.
    deleteMessagesById(kCloseSubMenu);
    deleteMessagesById(kOpenSubMenu);
    if (getSource() == nullptr) return;
    const ItemIndex row = list.getCurrentIndex();
    if (!row.isValid()) return;
    ItemSource* source = row.source->getSubSource(row);
    // A separate source is shown from its top, hence the invalid root. Child rows reuse this
    // menu's source with the row itself as root.
    ItemIndex root = ItemIndex::kInvalidIndex;
    if (source == nullptr) {
        if (!row.source->getHasChildren(row)) return;
        source = row.source;
        root = row;
    }
    ZRWidget* anchor = list.getCurrentRowWidget();
    // The submenu is placed against the row's widget, so without one there is nothing to open it
    // at.
    if (anchor == nullptr) return;
    // Makes repeated calls harmless, such as a row click that has already opened the submenu
    // followed by the explicit call in the Enter handling.
    if (subMenuOpenFor(row)) return;
    if (ZRMenuWindow* old = subMenu.get(); old != nullptr && !old->isDying()) old->close();
    subMenu = nullptr;
    subMenuIndex.reset();

    ZRMenuWindow* sub = onCreateSubMenuWindow(anchor, makeZRID("submenu"));
    if (sub == nullptr) return;
    // Recorded before show, because events of the new menu compare themselves with subMenu and
    // read subMenuIndex while it is being shown.
    subMenu = sub;
    subMenuIndex = row;
    // Must come before show: without the owner the new window would behave as a first menu in its
    // closing rules and its placement.
    sub->setOwner(this);
    sub->subMenuOffset = subMenuOffset;
    sub->setDefaultOffset(subMenuOffset);
    sub->setDefaultBounds(getAlignment().bounds.get());
    savedSelectMode = list.getSelectMode();
    // While the submenu is open its row should stay selected; onMouseMoveElsewhere leaves a list
    // in this mode alone.
    list.setSelectMode(ItemSelectMode::SingleNoDeselect);

    ShowMenuParams params;
    params.alignment = PopupAlignment(Align::Right);
    params.alignment.target = anchor;
    params.rootIndex = root;
    params.source = source;
    params.maxVisibleRows = list.getMaxVisibleRows();
    // Opening by click or key starts on the first row; opening by delay passes -1, so no row is
    // chosen until the user moves.
    params.selectIndex = selectFirst ? 0 : -1;
    params.focusList = true;
    WidgetSafePtrT<ZRMenuWindow> alive(sub);
    sub->show(params);
    // Placement depends on where the first row lies, so it is run again once show has returned,
    // provided the submenu survived it.
    if (alive) alive->updateRect(false);
}

void ZRMenuWindow::closeSubMenu() {
    deleteMessagesById(kCloseSubMenu);
    if (ZRMenuWindow* open = subMenu.get(); open != nullptr && !open->isDying()) open->close();
    // Both are cleared together, since onMouseMoveElsewhere treats either one as a sign that a
    // submenu is in use.
    subMenu = nullptr;
    subMenuIndex.reset();
    list.setSelectMode(savedSelectMode);
}

void ZRMenuWindow::toggleSubMenu(bool selectFirst) {
    if (ZRMenuWindow* open = subMenu.get(); open != nullptr && !open->isDying())
        closeSubMenu();
    else
        openSubMenu(selectFirst);
}

void ZRMenuWindow::openSubMenuDelayed() {
    if (isDying()) return;
    // Each call restarts the wait, so the submenu opens only after the selection has rested on a
    // row.
    deleteMessagesById(kOpenSubMenu);
    postNewMessageDelayed(kOpenSubMenu, nullptr, ZRSystem::getOptions().menuOpenDelay);
}

void ZRMenuWindow::closeSubMenuDelayed() {
    // Unlike opening, a close already waiting keeps its time. If rows change at times 0, 100 and
    // 200, the close is counted from 0 and the open from 200.
    if (getMessageById(kCloseSubMenu) == nullptr) postNewMessageDelayed(kCloseSubMenu, nullptr, ZRSystem::getOptions().menuCloseDelay);
}

ZRMenuWindow* ZRMenuWindow::onCreateSubMenuWindow(ZRWidget* target, ZRID id) {
    // openSubMenu gives up quietly when this returns null.
    return new ZRMenuWindow(target, id, 0);
}

void ZRMenuWindow::onMessageReceived(Message* message) {
    if (message->id == kCloseSubMenu) closeSubMenu();
    else if (message->id == kOpenSubMenu) openSubMenu(false);
    else if (message->id == kCloseMenu) close();
}

void ZRMenuWindow::onListviewItemClicked(const ItemIndex& index) {
    menuTrace("menu %p ITEM CLICKED", static_cast<void*>(this));
    if (isDying()) return;
    if (rowHasSubMenu(index)) {
        // The new submenu takes the focus out of this list, which must not close this menu.
        CountGuard block(this, focusCloseBlock);
        openSubMenu(true);
        return;
    }
    ZRMenuWindow* first = getFirstMenuWindow();
    // The whole chain is about to go, so the count stays raised: focus changes before the message
    // arrives must not close it early. Posting lets the click finish while the list still exists.
    ++first->focusCloseBlock;
    first->postNewMessage(kCloseMenu, nullptr);
}

// ---- Placement ---------------------------------------------------------------------

int ZRMenuWindow::firstRowLead() {
    ZRWidget* row = list.getRowWidget(0);
    // Without a row widget the best estimate is the top of the list plus its padding.
    if (row == nullptr) return list.getRect().y + list.getPadding().top;
    int lead = 0;
    for (ZRWidget* w = row; w != nullptr && w != this; w = w->getParent()) {
        // Adds up offsets from the row to this window, including how far each parent shifts its
        // children. A row at 0 in a list shifting by 3 and lying at 4 gives 0 + 3 + 4 = 7.
        lead += w->getRect().y;
        if (ZRWidget* p = w->getParent()) lead += p->getChildTranslation().y;
    }
    return lead;
}

void ZRMenuWindow::updateRect(bool animate) {
    // Applies only to submenus without a viewport of their own. They are moved up by the lead so
    // that the first row, not the window edge, lines up with the opening row: a lead of 7 gives an
    // offset of -7.
    if (getPrecedingMenuWindow() != nullptr && getViewportHandle() == kNoViewport) {
        const int lead = firstRowLead();
        // A changed lead is a correction, so the menu jumps to its place instead of sliding there.
        if (-lead != lastLead) animate = false;
        PopupAlignment alignment = getAlignment();
        alignment.crossOffset = -lead;
        lastLead = -lead;
        ZRPopupWindow::updateRect(alignment, getTarget(), false);
    }
    ZRPopupWindow::updateRect(animate);
}

void ZRMenuWindow::updateFitContentWidth() {
    if (!fitContentWidth || isDying() || getParent() == nullptr) return;
    const int width = list.getPreferredSize({}).prefWidth;
    // The width only grows while the menu is shown, so it does not shrink when narrower rows come
    // into view.
    if (width <= fitWidth) return;
    menuTrace("menu %p fit width %d -> %d (rect %dx%d)", static_cast<void*>(this), fitWidth, width, getRect().w,
              getRect().h);
    fitWidth = width;
    int limited = width;
    const int maxWidth = getAlignment().maxWidth;
    // The maximum is for the window, so what surrounds the list is taken off first. With a maximum
    // of 400, a window of 220 and a list of 200, the list may get 400 - 20 = 380.
    if (maxWidth > 0) limited = std::min(limited, std::max(0, maxWidth - std::max(0, getRect().w - list.getOuterRect().w)));
    LayoutParams params = list.getLayoutParams() != nullptr ? *list.getLayoutParams() : LayoutParams();
    // Layout parameters are held in unscaled units, while the measured width is in scaled ones.
    const int dip = dimConv().unscaleInt(limited);
    // A larger minimum width that is already set is kept.
    if (params.minWidth == LayoutParams::kUnset || params.minWidth < dip) {
        params.minWidth = dip;
        list.setLayoutParams(params);
    }
}

void ZRMenuWindow::onProcess(const ProcessProps& props) {
    // Comes first because a new minimum width can invalidate the layout, which the next step can
    // then handle in the same pass.
    updateFitContentWidth();
    if (relayoutPending && !isDying()) {
        menuTrace("menu %p re-place from onProcess (rect %dx%d)", static_cast<void*>(this), getRect().w, getRect().h);
        relayoutPending = false;
        // Placing the window invalidates layout too; without the flag that would request another
        // placement on each pass.
        FlagGuard guard(this, inUpdateRect, true);
        updateRect(true);
    }
    ZRPopupWindow::onProcess(props);
    // The base class may have moved the rows, so a submenu whose first row no longer matches the
    // last offset is aligned again.
    if (getPrecedingMenuWindow() != nullptr && !isDying() && getViewportHandle() == kNoViewport &&
        -firstRowLead() != lastLead) {
        FlagGuard guard(this, inUpdateRect, true);
        updateRect(false);
    }
}

LayoutInvalidation ZRMenuWindow::onInvalidateLayout(LayoutInvalidation level) {
    // Only notes the need; the placement itself waits for onProcess, so several invalidations lead
    // to one placement.
    if (getParent() != nullptr && !inUpdateRect && level > 2 && !isDying()) relayoutPending = true;
    return ZRPopupWindow::onInvalidateLayout(level);
}

// ---- Events ------------------------------------------------------------------------

void ZRMenuWindow::dispatchForwarded(WidgetEvent& event) {
    // With the flag set, onEvent handles a key itself instead of sending it round again, which
    // would never end.
    FlagGuard guard(this, forwarding, true);
    invokeEvent(event);
}

bool ZRMenuWindow::onEvent(const WidgetEvent& event) {
    if (isDying()) return ZRPopupWindow::onEvent(event);
    const bool key =
        event.type == EventType::KeyDown || event.type == EventType::KeyUp || event.type == EventType::KeyPressed;
    // A key aimed at the menu goes out once more as a forwarded copy, and the original is reported
    // as handled whatever the copy led to.
    if (key && event.target == this && !forwarding) {
        WidgetEvent copy = event;
        dispatchForwarded(copy);
        return true;
    }
    switch (event.type) {
    case EventType::Click:
        if (onEventClick(event)) return true;
        break;
    case EventType::Wheel:
    case EventType::HoverChanged: return true;
    case EventType::Changed:
        if (onEventChanged(event)) return true;
        break;
    case EventType::KeyDown:
        if (onEventKeyDown(event)) return true;
        break;
    case EventType::KeyPressed: return onEventKeyPressed(event);
    case EventType::Shortcut:
        if (noCloseOnEsc) return false;
        close();
        return true;
    default: break;
    }
    return ZRPopupWindow::onEvent(event);
}

bool ZRMenuWindow::onEventClick(const WidgetEvent& event) {
    if (event.target != &list) return false;
    WidgetEvent click = event;
    click.itemIndex = event.itemIndex;
    dispatchForwarded(click);
    return true;
}

bool ZRMenuWindow::onEventKeyPressed(const WidgetEvent& event) {
    if (event.key != Key::GamepadA) return false;
    // The click may run a handler that deletes the menu. If it survives, openSubMenu does nothing
    // for a row without a submenu or with one already open.
    WidgetAliveWatch self(this);
    list.invokeRowClick(list.getCurrentIndex(), true);
    if (self) openSubMenu(true);
    return true;
}

bool ZRMenuWindow::switchToMenuButton(bool next) {
    ZRMenuWindow* first = getFirstMenuWindow();
    // Only the first menu hangs on a menu button; the target of a submenu is a row.
    auto* button = typedCast<ZRMenuButton>(first->getTarget());
    if (button == nullptr) return false;
    ZRMenuButton* to = neighbourMenuButton(button, next);
    if (to == nullptr || to == button) return false;
    openOtherMenuButton(to);
    return true;
}

void ZRMenuWindow::openOtherMenuButton(ZRMenuButton* to) {
    to->setValue(1);
    // Sending this event to another button is also what makes the open first menu close, through
    // the Menu case of onWidgetInvokeEvent.
    WidgetEvent menu(EventType::Menu);
    {
        FlagGuard guard(this, forwarding, true);
        to->invokeEvent(menu);
    }
    ZRWidget* focused = getFocusedWidget();
    if (auto* focusedList = typedCast<ZRListViewVirtual>(focused))
        if (typedCast<ZRMenuWindow>(focusedList->getParent()) != nullptr) focusedList->setValue(0);
}

bool ZRMenuWindow::onEventKeyDown(const WidgetEvent& event) {
    switch (event.key) {
    case Key::LeftAlt:
    case Key::RightAlt: close(); return true;
    case Key::Esc:
        // The cancel key: the owner may take it instead.
        if (noCloseOnEsc || event.modifierKeys != 0) return false;
        close();
        return true;
    case Key::Enter:
        // Ignoring repeats keeps a held key from clicking on through one submenu after another.
        if (event.modifierKeys != 0 || event.repeat) return false;
        {
            WidgetAliveWatch self(this);
            list.invokeRowClick(list.getCurrentIndex(), true);
            if (self) openSubMenu(true);
        }
        return true;
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::GamepadUp:
    // Nothing is left to do here: the list moves the selection, and the keys are only reported as
    // used.
    case Key::GamepadDown: return true;
    case Key::Left:
    case Key::GamepadLeft:
        if (ZRMenuWindow* before = getPrecedingMenuWindow()) {
            // This closes the very menu the code runs in, so nothing of it may be used afterwards.
            before->closeSubMenu();
            return true;
        }
        return switchToMenuButton(false);
    case Key::Right:
    case Key::GamepadRight: {
        if (event.modifierKeys != 0) return false;
        const bool valid = list.getCurrentIndex().isValid();
        WidgetAliveWatch self(this);
        if (valid) openSubMenu(true);
        if (!self) return true;
        // An open submenu uses up the key; otherwise Right moves to the next menu button. With
        // neither, the key still counts as handled if a row was current.
        if (subMenu.get() != nullptr) return true;
        return switchToMenuButton(true) || valid;
    }
    default: return false;
    }
}

bool ZRMenuWindow::onEventChanged(const WidgetEvent& event) {
    if (event.target != &list) return false;
    const ItemIndex row = list.getCurrentIndex();
    const bool hasSub = rowHasSubMenu(row);
    const bool openForRow = subMenuOpenFor(row);
    // The pointer has come back to the row whose submenu is open, so a close started on the way is
    // called off.
    if (openForRow) deleteMessagesById(kCloseSubMenu);
    // On the way into a submenu the pointer may cross other rows of the earlier menu. Selecting
    // the opening row there again raises its own change event, which calls off the waiting close.
    if (ZRMenuWindow* before = getPrecedingMenuWindow(); before != nullptr && before->subMenu.get() == this)
        before->list.selectIndex(before->subMenuIndex.get(), listIdToSelectReason(event.value));
    // Moving by key starts no timers, so arrowing through rows does not open submenus.
    if (!keyForwarding && !openForRow) {
        if (hasSub) {
            closeSubMenuDelayed();
            openSubMenuDelayed();
        } else if (row.isValid()) {
            deleteMessagesById(kOpenSubMenu);
            closeSubMenuDelayed();
        }
    }
    ZRMenuWindow* first = getFirstMenuWindow();
    WidgetAliveWatch alive(first);
    // Counted by hand because the block must end before the focus check below, which would
    // otherwise return at once.
    ++first->focusCloseBlock;
    WidgetEvent copy = event;
    // A row reached by dragOntoRow is selected through a simulated press, but is reported as
    // hovered.
    if (hoverSelect && list.getSelectOnHover()) copy.value = listSelectReasonToId(ItemSelectReason::Hover);
    first->dispatchForwarded(copy);
    if (!alive) return true;
    --first->focusCloseBlock;
    // Makes up for focus changes ignored during the dispatch: if the focus has ended up outside
    // the chain, the first menu closes now.
    first->onWidgetFocusChanged(getFocusedWidget(), true, 0);
    return true;
}

// ---- Closing rules -----------------------------------------------------------------

void ZRMenuWindow::onWidgetDelete(ZRWidget* w) {
    if (!destroying) ZRPopupWindow::onWidgetDelete(w);
}

void ZRMenuWindow::onWidgetDying(ZRWidget* w, bool& veto) {
    if (!destroying) ZRPopupWindow::onWidgetDying(w, veto);
}

void ZRMenuWindow::onWidgetFocusChanged(ZRWidget* w, bool focused, FocusReason reason) {
    (void)reason;
    // Closing, dying and blocked menus ignore the focus, as do menus being destroyed.
    if (destroying || focusCloseBlock > 0 || isDying() || isClosing()) return;
    if (focused && w != nullptr) {
        if (isFromSameMenu(w) || isChildOfTarget(w) || w == getTarget()) return;
        if ((menuOptions & popup_option::kKeepOpenForTarget) && isTargetCaptured()) return;
        // Submenus leave this to the first menu, which sees the same focus change.
        if (getPrecedingMenuWindow() == nullptr) close();
        return;
    }
    // Focus lost from inside the menu with no new holder closes the whole chain.
    if (!focused && w != nullptr && (w == this || isAncestorOf(w)) && getFocusedWidget() == nullptr)
        getFirstMenuWindow()->close();
}

bool ZRMenuWindow::dragOntoRow(ZRWidget* hovered) {
    ZRWidget* captured = getCapturedWidget();
    if (captured == nullptr || hovered == nullptr || captured == hovered || !list.isAncestorOf(hovered)) return false;
    // A press that began in the list stays with the list's own handling; only one brought in from
    // outside, such as from the menu button, is taken over.
    if (list.isAncestorOf(captured)) return false;
    pointerDragSelect = true;
    const ItemIndex row = list.findItemIndex(hovered);
    // A row that cannot be selected uses up the move, but the press stays where it was and can
    // still reach another row.
    if (!row.isValid() || (row.source->getFlags(row) & ItemFlags::NotSelectable) != 0) return true;
    // The press moves over to the row, so that letting go there chooses it.
    setCapturedWidget(nullptr, MouseButton::Left, false);
    FlagGuard guard(this, hoverSelect, true);
    WidgetSafePtr alive(hovered);
    invokeMouseDown(getParentRoot(), getMouseMoveRootPos(), hovered, MouseButton::Left, 1, 0, false);
    // The simulated press can rebuild the list, so the row is checked before it gets the hover
    // event.
    if (alive.get() != nullptr) {
        WidgetEvent hover(EventType::HoverChanged);
        hover.value = 1;
        alive->invokeEvent(hover);
    }
    return true;
}

void ZRMenuWindow::onMouseMoveElsewhere(ZRWidget* hovered) {
    if (!list.getSelectOnHover() || getCapturedWidget() != nullptr || hovered == nullptr) return;
    if (!list.getCurrentIndex().isValid()) return;
    // The selection marks the row of an open submenu and must stay while the pointer travels
    // there.
    if (subMenu.get() != nullptr || subMenuIndex.isValid() || isFromSameMenu(hovered)) return;
    if (list.getSelectMode() != ItemSelectMode::SingleNoDeselect) list.selectIndex(-1, ItemSelectReason::Hover);
}

void ZRMenuWindow::onWidgetInvokeEvent(ZRWidget* w, const WidgetEvent& event, bool& handled) {
    if (destroying || isDying() || isClosing() || w == this) return;
    switch (event.type) {
    case EventType::MouseDown: {
        const ZRWidget* button = menuButtonOf(w);
        if (button != nullptr && (button == getTarget() || isChildOfTarget(button))) {
            // The press on the menu's own button closes the chain and is used up, so that it does
            // not act on the button as well.
            setCancelClick(true);
            getFirstMenuWindow()->close();
            handled = true;
            return;
        }
        if (isFromSameMenu(w)) return;
        if ((menuOptions & popup_option::kKeepOpenForTarget) && (w == getTarget() || isChildOfTarget(w))) return;
        // The press is not marked as handled, so it closes the menu and still reaches the widget
        // under it.
        if (getPrecedingMenuWindow() == nullptr) close();
        return;
    }
    case EventType::Wheel:
    case EventType::ContextMenu:
        if (isFromSameMenu(w)) return;
        if (event.type == EventType::ContextMenu) close();
        else handled = true;
        return;
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchMove:
        if (!isFromSameMenu(w)) handled = true;
        return;
    case EventType::MouseMove: {
        ZRWidget* hovered = getHoveredWidget();
        auto* button = typedCast<ZRMenuButton>(hovered);
        // Hovering switches menus only between buttons with the same group ID and group root, and
        // not during a press.
        if (button != nullptr && getPrecedingMenuWindow() == nullptr && button != getTarget() &&
            getTarget() != nullptr && button->getGroupID() == getTarget()->getGroupID() &&
            button->getGroupRootWidget(true) == getTarget()->getGroupRootWidget(true) && getCapturedWidget() == nullptr) {
            openOtherMenuButton(button);
            return;
        }
        if (dragOntoRow(hovered)) {
            handled = true;
            return;
        }
        onMouseMoveElsewhere(hovered);
        return;
    }
    case EventType::MouseUp:
        pointerDragSelect = false;
        return;
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::KeyPressed:
        // Keys for the list are sent again as a copy with both flags set. keyForwarding lets the
        // copy through this hook and holds back the submenu timers; Tab goes its normal way.
        if (w == &list && !keyForwarding && event.key != Key::Tab) {
            WidgetEvent copy = event;
            FlagGuard keys(this, keyForwarding, true);
            FlagGuard fwd(this, forwarding, true);
            list.invokeEvent(copy);
            handled = true;
        }
        return;
    case EventType::Menu:
        if (isMenuButton(getTarget()) && w != getTarget() && getPrecedingMenuWindow() == nullptr) close();
        return;
    default: return;
    }
}

void ZRMenuWindow::onDie() {
    setIgnoreInput(true);
    // Delayed opens and closes must not arrive at a menu that is going away.
    deleteAllMessages();
    ZRWidget* focused = getFocusedWidget();
    const bool focusInside = focused != nullptr && (focused == this || isAncestorOf(focused));
    ZRWidget* captured = getCapturedWidget();
    const bool captureInside = captured != nullptr && (captured == this || isAncestorOf(captured));
    ZRMenuWindow* before = getPrecedingMenuWindow();
    // When an earlier menu stays, it gets the focus; when the whole chain goes, the widget focused
    // before the menu gets it.
    const bool beforeStays = before != nullptr && !before->isDying() && !before->isClosing();
    // Moving focus and capture can run handlers that delete widgets, so both are held by pointers
    // that are checked again before use.
    WidgetSafePtr target(getTarget());
    // The first menu of a closing chain knows where the focus came from.
    WidgetSafePtr back(beforeStays ? nullptr : getFirstMenuWindow()->getRestoreFocusTarget());
    if (focusInside && beforeStays) {
        setFocusedWidget(&before->list, kFocusGivenBack);
        before->list.setValue(before->list.getValue());
    }
    // A press still held inside the menu passes to the target instead of ending with the window.
    if (captureInside && target.get() != nullptr) setCapturedWidget(target.get(), MouseButton::Left, false);
    if (auto* button = typedCast<ZRMenuButton>(target.get())) {
        // Takes back the value openOtherMenuButton set to 1, so the button no longer shows as
        // open.
        button->setValue(0);
        setFocusVisible(false);
    }
    if (focusInside && !beforeStays && back.get() != nullptr) setFocusedWidget(back.get(), kFocusGivenBack);
    ZRPopupWindow::onDie();
}

} // namespace zr
