/*
 * Shows the document's build container on a zoomable, scrollable surface and lets the user select,
 * nudge and test the widgets in it. The container belongs to the document; the pane places it
 * inside its content widget, which sits in the scroll container, and gives it back on destruction.
 * Toolbar changes arrive as Changed events and set the sizing target, background, zoom or adapt
 * mode, while edit commands go to the document with this pane as origin. When the pane sets a
 * control itself, updatingControls keeps the resulting event from being taken for user input.
 */
#include "resource_editor/window_designer.h"

#include "resource_editor/resource_editor_data.h"
#include "resource_editor/zr_grid_scroll_container.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/controls/menu/show_menu_params.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/value/zr_number_edit_dropdown.h"
#include "zr/controls/zr_button.h"
#include "zr/model/menu_item.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_css_root_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

using namespace sizing_target;

// Apart from kPopupMenu and kZoomCommand, the ids down to kSizingIds must match the id lines of
// kPaneResource: controls are looked up and their events told apart by them.
constexpr ZRID kPopupMenu = makeZRID("popupmenu");
constexpr ZRID kTest = makeZRID("test");
constexpr ZRID kAutoTest = makeZRID("auto_test");
constexpr ZRID kScrollContainer = makeZRID("scroll_container");
constexpr ZRID kZoomSlider = makeZRID("zoom_slider");
constexpr ZRID kSelectBackground = makeZRID("select_background");
constexpr ZRID kAdaptToContainer = makeZRID("adapt_to_container");
constexpr ZRID kZoomCommand = makeZRID("zoom");
constexpr ZRID kSizingIds[4] = {makeZRID("sizing_button_rect"), makeZRID("sizing_button_min"),
                                makeZRID("sizing_button_pref"), makeZRID("sizing_button_max")};
// Runs parallel to kSizingIds and sizingButtons: one index names the same target in all three, and
// index 0 is the rect.
constexpr SizingTarget kSizingBits[4] = {kRect, kMin, kPref, kMax};
// The background choices, in the order of the combo box's rows.
constexpr ZRID kBackgroundIds[] = {makeZRID("--app-bg"),  makeZRID("--window-bg"), makeZRID("--container-bg"),
                                   makeZRID("--edit-bg"), makeZRID("--text"),      makeZRID("White"),
                                   makeZRID("Black")};
// A row of kBackgroundIds counted from 0, so 1 is the window background.
constexpr int kDefaultBackground = 1;
// Zoom limits in percent; the zoom functions work with factors, where 100 percent is 1.
constexpr double kZoomMin = 25, kZoomMax = 800, kZoomPower = 4.0;
constexpr int kPreviewCssPriority = 800;
constexpr uint32_t kStayOnTop = 1024;

const char* const kPaneResource = R"(WindowInfo
	title: "Design"
	pos 180 100
	size 600 400
ZRBoxLayout
	axis y
	gravity all
	css-class container-layout
	ZRBoxLayout
		css-class toolbar
		main-axis-align end
		spacing 20
		ZRButton
			id test
			text: "Test"
		ZRBoxLayout
			css-class: "ZRWidget overlay-background"
			ZRButton
				id auto_test
				text: "AUTO"
		ZRLabel
			text: "Sizing"
		ZRBoxLayout
			css-class button-group
			ZRButton
				id sizing_button_rect
				css-class group-button
				text: "Rect"
				toggle-mode true
			ZRButton
				id sizing_button_min
				css-class group-button
				text: "Min"
				toggle-mode true
			ZRButton
				id sizing_button_pref
				css-class group-button
				text: "Pref"
				toggle-mode true
			ZRButton
				id sizing_button_max
				css-class group-button
				text: "Max"
				toggle-mode true
		ZRButton
			id snap_button
			css-class: "group-button group-single"
			text: "Snap"
			toggle-mode true
		ZRNumberEditDropdown
			id zoom_slider
	ZRBoxLayout
		main-axis-align end
		ZRLabel
			text: "Background:"
		ZRComboBox
			id select_background
			items
				item: "App Background"
					id --app-bg
				item: "Window Background"
					id --window-bg
				item: "Container Background"
					id --container-bg
				item: "Edit Background"
					id --edit-bg
				item: "Text Color"
					id --text
				item: "White"
					id White
				item: "Black"
					id Black
		ZRButton
			id adapt_to_container
			css-class glyph-btn
			toggle-mode true
	ZRGridScrollContainer
		id scroll_container
		gravity all
)";

// Relative luminance of an sRGB colour.
double luminance(qk::Color c) {
    // Undoes the sRGB curve before the channels are weighted. A mid grey of 128 gives about 0.216,
    // not 0.5.
    auto channel = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r()) + 0.7152 * channel(c.g()) + 0.0722 * channel(c.b());
}

// The amount is a fraction of the full channel range. Darkening 20 by 0.1 gives 20 - 25.5, which
// is held at 0; without the clamp the cast to eight bits would wrap to a bright value. Alpha is
// kept.
qk::Color shifted(qk::Color c, double amount) {
    auto move = [amount](uint8_t v) { return uint8_t(std::clamp(std::lround(v + amount * 255.0), 0L, 255L)); };
    return qk::Color(move(c.r()), move(c.g()), move(c.b()), c.a());
}

// Scales the alpha the colour already has instead of replacing it: 0.3 on an alpha of 100 gives
// 30.
qk::Color withAlpha(qk::Color c, double alpha) {
    return qk::Color(c.r(), c.g(), c.b(), uint8_t(std::lround(alpha * c.a())));
}

// A widget counts as inside itself; a null on either side gives false.
bool isInside(const ZRWidget* ancestor, const ZRWidget* widget) {
    return ancestor != nullptr && widget != nullptr && (ancestor == widget || ancestor->isAncestorOf(widget));
}

} // namespace

WindowDesigner::WindowDesigner(ResourceEditorData& data) : ResEditWindowBase(data), content(data, this) {}

WindowDesigner::~WindowDesigner() {
    // The build container belongs to the document and outlives the pane.
    BuildContainer& build = getDocument().getBuildContainer();
    // The container may have been moved under another parent since onInit, and then it is not this
    // pane's to remove.
    if (build.getParent() == &content) content.removeChild(&build);
    // The content is a member of the pane, not a widget allocated on its own, so it must leave its
    // parent before the members are destroyed; the tree would otherwise still point to it.
    if (content.getParent() != nullptr) content.getParent()->removeChild(&content);
}

// The resource is loaded before the lookups, which find nothing until its widgets exist. A control
// that is not found stays null, and the code below works around it.
void WindowDesigner::onInit() {
    loadResourceString(qk::ImmutableString(kPaneResource));
    scrollContainer = findWidget<ZRGridScrollContainer>(kScrollContainer);
    backgroundSelect = findWidget<ZRComboBox>(kSelectBackground);
    zoomSlider = findWidget<ZRNumberEditDropdown>(kZoomSlider);
    for (int i = 0; i < 4; ++i)
        sizingButtons[i] = findWidget<ZRButton>(kSizingIds[i]);
    if (ZRWidget* adapt = findWidget<ZRWidget>(kAdaptToContainer)) adapt->setTooltipText(qk::ImmutableString("Adapt to container"));
    if (ZRWidget* snap = findWidget<ZRWidget>(makeZRID("snap_button"))) snap->setState(WidgetState::Disabled, true);
    if (scrollContainer != nullptr) {
        scrollContainer->setIsFocusable(true);
        ZRWidget* root = scrollContainer->getContentRoot();
        content.setRect(root->getPaddingRect());
        scrollContainer->setContent(&content);
        const ScrollAxisOptions axis =
            ScrollAxisOptions().withScrollbar(ScrollbarMode::Auto).withAlignContent(AlignContent::Center);
        scrollContainer->setScrollAxisOptions(axis.withAdaptContent(AdaptContent::None));
    }
    BuildContainer& build = getDocument().getBuildContainer();
    // A widget has one parent, so the container is taken from its previous place before it is
    // added here.
    if (ZRWidget* old = build.getParent()) old->removeChild(&build);
    build.setRect(content.getPaddingRect());
    content.addChildRelative(&build, WidgetZRel::Before, nullptr);
    if (zoomSlider != nullptr) {
        // Setting range and value can raise Changed events, which handleChanged ignores while this
        // flag is set. The same guard surrounds the other places where the pane sets its own
        // controls.
        updatingControls = true;
        zoomSlider->setClamp({kZoomMin, kZoomMax});
        zoomSlider->setPower(kZoomPower);
        zoomSlider->setFormatString(qk::ImmutableString("%.f %%"));
        zoomSlider->setValueDouble(100);
        updatingControls = false;
    }
    updateSizingTargetButtons();
    if (backgroundSelect != nullptr) {
        updatingControls = true;
        backgroundSelect->setValue(kDefaultBackground);
        updatingControls = false;
    }
    // Called directly, because the guard above kept the combo box's own change from applying it.
    applySelectedBackground();
    if (scrollContainer != nullptr) gestures.setTargetWidget(scrollContainer);
    build.setAdaptToContainer(false);
    // Something may already be selected when the pane opens. Calling the handler by hand sets the
    // sizing buttons for it, and the null origin lets it scroll into view.
    onSelectedWidgetChanged(nullptr);
}

void WindowDesigner::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    applySelectedBackground();
    ResEditWindowBase::onPaddingRectChanged(oldPaddingRect);
}

// A new style of the pane may come with other values of the theme's
// variables (the desktop turned to the other colour scheme, say): the
// surface takes the chosen one again, or it keeps the old scheme's face
// under widgets that have taken the new scheme's text colour.
bool WindowDesigner::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    const bool changed = ResEditWindowBase::applyCSSLayoutAffecting(style);
    applySelectedBackground();
    return changed;
}

// ---- Sizing target -----------------------------------------------------------------

void WindowDesigner::pushSizingTarget() {
    content.updateSelectedWidget(getSizingTarget(), rectNotSettable);
}

// Two choices are remembered, one for widgets whose rect can be set and one for the rest. A change
// goes to the one in force and leaves the other as it was for a later selection.
void WindowDesigner::setSizingTarget(SizingTarget target) {
    SizingTarget& active = rectNotSettable ? sizingWithoutRect : sizingWithRect;
    if (active == target) return;
    active = target;
    pushSizingTarget();
}

// Changes the given bits and leaves the others: switching kMin off in kRect | kMin leaves kRect.
void WindowDesigner::setSizingTargetFlag(SizingTarget bits, bool on) {
    setSizingTarget(on ? getSizingTarget() | bits : getSizingTarget() & ~bits);
}

void WindowDesigner::updateSizingTargetButtons() {
    updatingControls = true;
    const SizingTarget active = getSizingTarget();
    for (int i = 0; i < 4; ++i) {
        if (sizingButtons[i] == nullptr) continue;
        sizingButtons[i]->setValue((active & kSizingBits[i]) != 0 ? 1 : 0);
    }
    // The Rect button stays visible but cannot be pressed while the selected widget's rect is not
    // settable.
    if (sizingButtons[0] != nullptr) sizingButtons[0]->setState(WidgetState::Disabled, rectNotSettable);
    updatingControls = false;
}

// The rect can be set only if nothing above the widget decides it: top-level widgets in the build
// container are ruled out, and so are those whose parent sets bit 1 in its hints for them.
bool WindowDesigner::canSetRect(ZRWidget* widget) const {
    if (widget == nullptr) return false;
    ZRWidget* parent = widget->getParent();
    if (parent == nullptr || parent == &getDocument().getBuildContainer()) return false;
    if (parent->getEditorHintsForChild(widget) & 1) return false;
    // The direct parent may be an inner part of a selectable widget. That owner is then asked
    // about the part as well, since its hint on the part also holds for what lies inside.
    ZRWidget* owner = getDocument().findSelectableWidget(parent);
    return owner == nullptr || owner == parent || (owner->getEditorHintsForChild(parent) & 1) == 0;
}

// ---- Background, zoom, adapt ---------------------------------------------------------

void WindowDesigner::setAdaptToContainer(bool on) {
    if (scrollContainer != nullptr) {
        const AdaptContent adapt = on ? AdaptContent::Grow : AdaptContent::None;
        scrollContainer->setScrollAxisOptionsX(scrollContainer->getScrollAxisOptionsX().withAdaptContent(adapt));
        scrollContainer->setScrollAxisOptionsY(scrollContainer->getScrollAxisOptionsY().withAdaptContent(adapt));
    }
    getDocument().getBuildContainer().setAdaptToContainer(on);
}

void WindowDesigner::setScrollContainerBackgroundFromId(ZRID id) {
    // White is also the fallback for a theme variable that cannot be resolved.
    qk::Color colour = qk::Color(255, 255, 255, 255);
    if (id == makeZRID("Black")) colour = qk::Color(0, 0, 0, 255);
    else if (id != makeZRID("White")) colour = getCSSVarColorByHash(id, colour);
    if (scrollContainer != nullptr) scrollContainer->setBackground(colour);
    updateTheme();
}

void WindowDesigner::applySelectedBackground() {
    const int row = backgroundSelect != nullptr ? backgroundSelect->getValue() : kDefaultBackground;
    const int count = int(sizeof(kBackgroundIds) / sizeof(kBackgroundIds[0]));
    // A row outside the table, such as -1 for no choice, falls back to row 0; without a combo box
    // the default row is used.
    setScrollContainerBackgroundFromId(kBackgroundIds[row >= 0 && row < count ? row : 0]);
}

// Derives grid and marker colours from the theme and the current background, so it must run again
// after either changes.
void WindowDesigner::updateTheme() {
    const qk::Color accent = getCSSVarColor("--accent", qk::Color(255, 255, 255, 255));
    const qk::Color text = getCSSVarColor("--text", qk::Color(100, 100, 100, 100));
    const qk::Color background = scrollContainer != nullptr ? scrollContainer->getBackground() : qk::Color();
    if (scrollContainer != nullptr) {
        Grid& grid = scrollContainer->getGrid();
        // A fully transparent background has no brightness to go by, so the grid gets translucent
        // greys that show on light and dark alike.
        if (background.a() == 0) {
            const qk::Color grey[3] = {qk::Color(128, 128, 128, 0x26), qk::Color(128, 128, 128, 0x4E),
                                       qk::Color(128, 128, 128, 0x80)};
            for (int i = 0; i < 3; ++i)
                grid.levels[i].color = grey[i];
        } else {
            // Grid lines move away from the background: darker on a light one, lighter on a dark
            // one. On white, level 1 becomes 255 - 17.85, rounded to 237; on black, level 2
            // becomes 23. The limit of 0.1 lies between the greys 89 and 90.
            const bool light = luminance(background) > 0.1;
            const double steps[3] = {0.03, 0.07, light ? 0.1 : 0.09};
            for (int i = 0; i < 3; ++i)
                grid.levels[i].color = shifted(background, light ? -steps[i] : steps[i]);
        }
        scrollContainer->setBackground(background);
        scrollContainer->invalidate();
    }
    theme.cornerMarks = qk::Color(0, 0, 0, 255);
    theme.parent = withAlpha(text, 0.3);
    theme.primary = accent;
    theme.secondary = withAlpha(accent, 0.7);
    theme.hover = withAlpha(text, 0.7);
    theme.handleFill = qk::Color(255, 255, 255, 255);
    theme.handleStroke = accent;
    content.invalidate();
}

void WindowDesigner::onZoomSliderChanged() {
    if (zoomSlider == nullptr || scrollContainer == nullptr) return;
    const qk::RectT<int> r = scrollContainer->getScrollRoot()->getPaddingRect();
    // Turns percent into a factor, 250 into 2.5, and zooms about the middle of the visible area.
    zoomSmooth(scrollContainer, zoomSlider->getValueDouble() * 0.01, {r.x + r.w / 2, r.y + r.h / 2});
}

// ---- Selection -----------------------------------------------------------------------

void WindowDesigner::onSelectedWidgetChanged(Origin origin) {
    ZRWidget* primary = getDocument().getPrimarySelectedWidget();
    // Worked out first, because the buttons and the sizing target sent to the content both depend
    // on it.
    rectNotSettable = !canSetRect(primary);
    updateSizingTargetButtons();
    pushSizingTarget();
    // A selection made in this pane needs a repaint but no scrolling, which would move the surface
    // under the pointer. One made elsewhere is brought into view if it lies in the content.
    if (origin == this) {
        invalidate();
    } else if (primary != nullptr && scrollContainer != nullptr && content.isAncestorOf(primary)) {
        scrollDescendantIntoViewSmooth(scrollContainer, primary, ScrollIntoViewAlign::Nearest,
                                       ScrollIntoViewAlign::Nearest, -1);
    }
}

// ---- Test window ------------------------------------------------------------------------

void WindowDesigner::openTestWindow(bool automatic) {
    ZRWidget* parentRoot = getParentRoot();
    if (parentRoot == nullptr) return;
    auto* window = new ZRDockWindow();
    window->setWindowSetting(kStayOnTop, true);
    ZRWidget* target = window->getContentRoot();
    BuildContainer& build = getDocument().getBuildContainer();
    // An extra CSS root is put in between only if the preview has a style sheet or inherits
    // styles; it repeats those settings so the test looks like the preview.
    if (!build.getPreviewCSSPath().empty() || build.styleRoot().inheritCSS) {
        auto* css = new ZRCSSRootWidget();
        css->setGravity(Gravity::All);
        css->setRect(target->getPaddingRect());
        target->addChildRelative(css, WidgetZRel::Before, nullptr);
        css->setInheritCSS(build.styleRoot().inheritCSS);
        if (!build.getPreviewCSSPath().empty()) css->loadCSS(build.getPreviewCSSPath().view(), kPreviewCssPriority);
        target = css;
    }
    const std::string_view text = getDocument().getSource().view();
    if (automatic) autowidgetLoadStringData(target, text);
    else ZRSystem::getWidgetsReader()->loadStringData(target, text);
    // Measured after loading, as the size depends on the content.
    const qk::RectT<int> fit = window->getResizeToFitContentRect(WindowResizeFit(0));
    const qk::RectT<int> area = parentRoot->getRect();
    // Centres the window but never starts it left of the area. In an area of 1000 at 0, a width of
    // 400 gives x = 300, while a width of 1200 gives 0 and is then clipped to 1000. The same holds
    // for y.
    const int x = std::max(area.x, std::min(area.x + (area.w - fit.w) / 2, area.x + area.w - fit.w));
    const int y = std::max(area.y, std::min(area.y + (area.h - fit.h) / 2, area.y + area.h - fit.h));
    window->setRect(qk::RectT<int>(x, y, fit.w, fit.h).clip(area));
    parentRoot->addChildRelative(window, WidgetZRel::Before, nullptr);
}

// ---- Events ----------------------------------------------------------------------------------

void WindowDesigner::handleChanged(const WidgetEvent& event) {
    if (updatingControls) return;
    const ZRID id = event.targetId();
    for (int i = 0; i < 4; ++i) {
        // The button already has its new value when the event arrives, so the flag follows that
        // value instead of being flipped here.
        if (id != kSizingIds[i] || event.target == nullptr) continue;
        setSizingTargetFlag(kSizingBits[i], event.target->getValue() != 0);
        return;
    }
    if (id == kSelectBackground) applySelectedBackground();
    else if (id == kZoomSlider) onZoomSliderChanged();
    else if (id == kAdaptToContainer && event.target != nullptr) setAdaptToContainer(event.target->getValue() != 0);
}

bool WindowDesigner::handleKeyDown(const WidgetEvent& event) {
    ZRWidget* contentRoot = scrollContainer != nullptr ? scrollContainer->getContentRoot() : nullptr;
    // Keys count only when they come from the surface. Delete pressed in a toolbar field, such as
    // the zoom value, must not remove the selected widgets.
    const bool inside = isInside(contentRoot, event.target) || event.target == scrollContainer;
    if (!inside) return false;
    if (event.key == Key::Delete) {
        getDocument().cmdDelete(this);
        return true;
    }
    // Nudging needs Super alone among the low four modifier bits. The result is false even after a
    // nudge, so the key still goes on to the base class.
    if ((event.modifierKeys & 0xF) != modifier::kSuper) return false;
    switch (event.key) {
    case Key::Up: content.nudge(NudgeDirection::Up); break;
    case Key::Down: content.nudge(NudgeDirection::Down); break;
    case Key::Left: content.nudge(NudgeDirection::Left); break;
    case Key::Right: content.nudge(NudgeDirection::Right); break;
    default: break;
    }
    return false;
}

void WindowDesigner::handleContextMenu(const WidgetEvent& event) {
    if (!isInside(&content, event.target)) return;
    // The id and the shared menu source are what onEvent later recognises a chosen row by.
    auto* menu = new ZRMenuWindow(event.target, kPopupMenu, 0);
    ShowMenuParams params;
    params.alignment = PopupAlignment(qk::Vec2T<int>{event.targetX - 1, event.targetY - 1}, Align::Bottom);
    params.source = editContextMenuSource();
    menu->show(params);
}

bool WindowDesigner::onEvent(const WidgetEvent& event) {
    ResourceEditorData& doc = getDocument();
    // Gestures come first, ahead of selection and commands. Cancelling the click keeps a press
    // that was used up by a gesture from also acting as one.
    if (gestures.handleEvent(event)) {
        setCancelClick(true);
        return true;
    }
    // The edit menu's rows come back as clicks on the menu, or as clicks
    // forwarded to the widget it opened over.
    const bool fromMenu = event.type == EventType::Click &&
                          (event.targetId() == kPopupMenu ||
                           (event.itemIndex.isValid() && event.itemIndex.source == editContextMenuSource()));
    if (fromMenu || event.type == EventType::Shortcut) {
        ZRID command = ZRID(event.value);
        // An event without a command id in its value may still name its row, and the id is then
        // read from the menu source. Commands not listed here fall through to the rest of the
        // method.
        if (command == 0 && event.itemIndex.isValid()) command = event.itemIndex.source->getID(event.itemIndex);
        switch (command) {
        case makeZRID("delete"): doc.cmdDelete(this); return true;
        case makeZRID("duplicate"): doc.cmdDuplicate(this); return true;
        case makeZRID("paste"): doc.cmdPaste(this); return true;
        case makeZRID("copy"): doc.cmdCopy(); return true;
        case makeZRID("cut"): doc.cmdCut(this); return true;
        default: break;
        }
    }
    // The mouse acts on press, but touch waits for the finished click, as a touch that begins here
    // may turn into scrolling.
    const bool press = (event.type == EventType::MouseDown && !event.touch) || (event.type == EventType::Click && event.touch);
    if (press && scrollContainer != nullptr && event.target == scrollContainer->getScrollRoot()) {
        // A press on the empty surface around the widgets selects the top-level widget, or clears
        // the selection if the document has none.
        ZRWidget* root = doc.getBuildContainer().getFirstChild();
        if (root != nullptr) doc.setSelectedWidget(root, this, true);
        else doc.clearSelectedWidgets(this, true);
        return true;
    }
    switch (event.type) {
    case EventType::Changed: handleChanged(event); break;
    case EventType::KeyDown:
        if (handleKeyDown(event)) return true;
        break;
    case EventType::ContextMenu: handleContextMenu(event); break;
    case EventType::Custom:
        // The surface reports a zoom made on it, and the slider follows: a factor of 1.5 shows as
        // 150. Without the guard the slider's change would start another zoom.
        if (event.targetId() == kScrollContainer && ZRID(event.value) == kZoomCommand && zoomSlider != nullptr) {
            updatingControls = true;
            zoomSlider->setValueDouble(doc.getBuildContainer().getZoom() * 100);
            updatingControls = false;
            return true;
        }
        break;
    case EventType::Click:
        if (event.targetId() == kTest) {
            openTestWindow(false);
            return true;
        }
        if (event.targetId() == kAutoTest) {
            openTestWindow(true);
            return true;
        }
        break;
    default: break;
    }
    // Changed and ContextMenu events also reach the base class after being handled above.
    return ResEditWindowBase::onEvent(event);
}

} // namespace zr
