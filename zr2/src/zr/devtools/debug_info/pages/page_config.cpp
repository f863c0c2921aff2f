/*
 * Builds a settings window whose rows are bound to the live options of the running system. The
 * constructor loads the window's frame from resource text, empties the list in it and lets
 * buildRows fill it with titled sections. A section is an expander around a vertical layout, and
 * the add methods append one labelled row to it, create the matching control and bind that control
 * to a variable passed by reference. Rows and sections appear in the order of the calls.
 */
#include "zr/devtools/debug_info/pages/page_config.h"

#include "zr/containers/zr_expander.h"
#include "zr/controls/compound/zr_easing_select.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/pages/bind_widget.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_row.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

// Describes the window title and the list box that holds the sections. Lines without a tab start a
// new top-level entry, and deeper tabs belong to the line above them. The id main_layout must
// match the one the constructor looks up. The two expanders at the end don't stay: the constructor
// deletes them before it adds the real sections.
constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Config\n"
                                 "ZRListBox\n"
                                 "\tid main_layout\n"
                                 "\taxis x\n"
                                 "\tgravity all\n"
                                 "\tcolumn-distribution gravity\n"
                                 "\tparent-background 1\n"
                                 "\tcolumn-sizing full-adaptive\n"
                                 "\tcolumn-spacing 30\n"
                                 "\tscroll-axis-x\n"
                                 "\t\tscrollbar auto\n"
                                 "\t\talign start\n"
                                 "\t\tadapt-content shrink grow\n"
                                 "\t\tadapt-to-content pref min\n"
                                 "\tscroll-axis-y\n"
                                 "\t\tscrollbar on\n"
                                 "\t\talign start\n"
                                 "\t\tadapt-to-content pref min\n"
                                 "\tfont\n"
                                 "\t\tsize 12\n"
                                 "\theader\n"
                                 "\t\tpadding 0\n"
                                 "\tlp\n"
                                 "\t\tpref-width 583\n"
                                 "\t\tpref-height 293\n"
                                 "\tZRExpander\n"
                                 "\t\ttext Whatever\n"
                                 "\tZRExpander\n"
                                 "\t\ttext Whatever\n";

// Lower limit for a squeezed label, so that a narrow window can't shrink it away.
constexpr int kLabelMinWidth = 40;
// An upper limit for number fields; in a wide window they stop growing here and leave the rest of
// their box free.
constexpr int kEditMaxWidth = 150;
constexpr int kEasingWidth = 200;
constexpr Gravity kControlGravity = Gravity(7); // left, right and top

qk::ImmutableString text(const char* s) { return qk::ImmutableString(s); }

// Given to bindWidget as the callback for the bound control; it requests a repaint of that control
// and touches no other widget.
void repaint(ZRWidget* w) { w->invalidate(); }

} // namespace

PageConfig::PageConfig() {
    setCanActivate(true);
    // The widget types have to be registered before the text is loaded and before the lookup by
    // id.
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    list = findWidget<ZRListBox>(makeZRID("main_layout"));
    // Without the list there is nowhere to put sections, and buildRows would hand addSection a
    // null target, so the window stays empty.
    if (list == nullptr) return;
    ZRListBoxLayout& sections = list->getListLayout();
    // Removes the expanders that came with the resource text, so the list starts with the first
    // section of buildRows.
    sections.deleteAllChildren();
    // The layout gets its style classes by hand, because the list creates it and the resource text
    // has no entry for it.
    sections.addCSSClass(makeZRID("ZRBoxLayout"));
    sections.addCSSClass(makeZRID("sections-layout"));
    sections.setSpacing(1);
    list->resetColumns();
    // Comes last: it needs the list found above, emptied and with its columns reset.
    buildRows();
}

// Adds no handling of its own. The controls reach their variables through bindWidget, so a new row
// needs no case here.
bool PageConfig::onEvent(const WidgetEvent& event) { return ZRWindowPanel::onEvent(event); }

// Creates an expander with a vertical layout inside and returns the inner layout, not the
// expander. The add methods need that return value as their section; rows added to the expander
// itself would miss the layout and its style classes.
ZRWidget* PageConfig::addSection(ZRWidget* target, const qk::ImmutableString& title) {
    auto* expander = new ZRExpander();
    expander->setText(title);
    // The id comes from the title, so renaming a section also changes the id it can be found by.
    expander->setID(makeZRID(title.view()));
    auto* rows = new ZRListBoxLayout();
    rows->setAxis(LayoutAxis::Y);
    // Rows keep their preferred height along the vertical axis and take the available width across
    // it.
    rows->setMainAxisDistribution(LayoutDistribution::Preferred);
    rows->setCrossAxisSize(CrossAxisSize::Available);
    rows->addCSSClass(makeZRID("widget-inspector"));
    rows->addCSSClass(makeZRID("item-layout"));
    // Inserting before a null sibling appends at the end. The same call is used throughout for
    // rows, labels and controls, which is why the call order is the order on screen.
    expander->addContentChildRelative(rows, WidgetZRel::Before, nullptr);
    target->addContentChildRelative(expander, WidgetZRel::Before, nullptr);
    return rows;
}

// Returns a row that has no parent yet; the caller has to add it to a section, as startRow does.
ZRListRow* PageConfig::createRow() {
    auto* row = new ZRListRow();
    row->addCSSClass(makeZRID("widget-inspector"));
    row->addCSSClass(makeZRID("item-row"));
    return row;
}

void PageConfig::addTextField(ZRWidget* row, const qk::ImmutableString& label) {
    auto* field = new ZRLabel();
    field->setText(label);
    field->setTextAlign(TextAlign::Left);
    // Squeezing lets a long label give up width to the control beside it, down to the minimum set
    // below.
    field->setSqueezable(true);
    field->setGravity(Gravity::Default);
    LayoutParams params;
    params.minWidth = kLabelMinWidth;
    field->setLayoutParams(params);
    row->addChildRelative(field, WidgetZRel::Before, nullptr);
}

// Puts the label in first, so a control that the caller appends to the returned row comes after
// it.
ZRListRow* PageConfig::startRow(ZRWidget* section, const qk::ImmutableString& label) {
    ZRListRow* row = createRow();
    addTextField(row, label);
    section->addChildRelative(row, WidgetZRel::Before, nullptr);
    return row;
}

// Adds a box as the row's second child and returns it. The control then sits inside the box, where
// its own width limit applies, while the box itself can take the available width.
ZRWidget* PageConfig::controlBox(ZRListRow* row) {
    auto* box = new ZRBoxLayout();
    box->setMainAxisDistribution(LayoutDistribution::Available);
    row->addChildRelative(box, WidgetZRel::Before, nullptr);
    return box;
}

// Puts the check box straight into the row, without a control box, since it sets no width of its
// own.
void PageConfig::addBlCheck(ZRWidget* section, const qk::ImmutableString& label, bool& variable) {
    ZRListRow* row = startRow(section, label);
    auto* box = new ZRCheckBox();
    // Controls get their id from the label text, trailing spaces included. Changing a label
    // therefore changes the id used to find its control.
    box->setID(makeZRID(label.view()));
    box->setGravity(kControlGravity);
    row->addChildRelative(box, WidgetZRel::Before, nullptr);
    bindWidget<bool, ZRCheckBox>(box, variable, repaint, &bindings);
}

// Shows any integer option in an int field, whatever its own type T. Both limits must fit T: an
// unsigned short ends at 65535, and the largest limit used for one here is 2048.
template <typename T>
void PageConfig::addIntEdit(ZRWidget* section, const qk::ImmutableString& label, T& variable, int min, int max) {
    ZRWidget* box = controlBox(startRow(section, label));
    auto* edit = new ZRNumberEditInt();
    edit->setID(makeZRID(label.view()));
    edit->setGravity(kControlGravity);
    // The clamp and the drag range get the same limits, so dragging covers exactly the values that
    // can be typed.
    edit->setClamp({min, max});
    edit->setDragRange(qk::RangeT<int>{min, max});
    LayoutParams params;
    params.maxWidth = kEditMaxWidth;
    edit->setLayoutParams(params);
    box->addChildRelative(edit, WidgetZRel::Before, nullptr);
    bindWidget<T, ZRNumberEditInt>(edit, variable, repaint, &bindings);
}

// The template's body is in this source file, so the types used elsewhere must be instantiated
// here. An option of another integer type needs its own line, or a use from another source file
// would fail to link.
template void PageConfig::addIntEdit<unsigned short>(ZRWidget*, const qk::ImmutableString&, unsigned short&, int,
                                                     int);
template void PageConfig::addIntEdit<int>(ZRWidget*, const qk::ImmutableString&, int&, int, int);

// The counterpart of addIntEdit for double options, with the same box, width limit and matching
// clamp and drag range.
void PageConfig::addDblEdit(ZRWidget* section, const qk::ImmutableString& label, double& variable, double min,
                            double max) {
    ZRWidget* box = controlBox(startRow(section, label));
    auto* edit = new ZRNumberEditFloat();
    edit->setID(makeZRID(label.view()));
    edit->setGravity(kControlGravity);
    edit->setClamp({min, max});
    edit->setDragRange(qk::RangeT<double>{min, max});
    // Three decimals are enough for the finest limit in buildRows, the 0.001 of the page scroll
    // scale; with two it would show as 0.00.
    edit->setDigits(3);
    LayoutParams params;
    params.maxWidth = kEditMaxWidth;
    edit->setLayoutParams(params);
    box->addChildRelative(edit, WidgetZRel::Before, nullptr);
    bindWidget<double, ZRNumberEditFloat>(edit, variable, repaint, &bindings);
}

// Meant for values that are easier to set by sliding. The slider goes straight into the row and
// has no maximum width, unlike the number fields, so it can use the space of a wide window.
void PageConfig::addDbSlidr(ZRWidget* section, const qk::ImmutableString& label, double& variable, double min,
                            double max) {
    ZRListRow* row = startRow(section, label);
    auto* slider = new ZRNumberEditSlider();
    slider->setID(makeZRID(label.view()));
    slider->setGravity(kControlGravity);
    slider->setClamp({min, max});
    row->addChildRelative(slider, WidgetZRel::Before, nullptr);
    bindWidget<double, ZRNumberEditSlider>(slider, variable, repaint, nullptr);
}

// Offers a choice of easing curves for one animation. In buildRows it mostly follows the slider
// for the duration of the same animation.
void PageConfig::addAnimEasing(ZRWidget* section, const qk::ImmutableString& label, qk::Easing& variable) {
    ZRWidget* box = controlBox(startRow(section, label));
    box->setGravity(kControlGravity);
    auto* select = new ZREasingSelect();
    select->setID(makeZRID(label.view()));
    select->setGravity(kControlGravity);
    select->setMainAxisDistribution(LayoutDistribution::Equal);
    LayoutParams params;
    // Sets the width outright instead of capping it as the number fields do.
    params.setWidth(kEasingWidth);
    select->setLayoutParams(params);
    box->addChildRelative(select, WidgetZRel::Before, nullptr);
    bindWidget<qk::Easing, ZREasingSelect>(select, variable, repaint, &bindings);
}

// Lists all the settings. The variable s holds the current section: each addSection call replaces
// it, and the rows up to the next call go there. To add an option, put a call in the right block
// and pick the method by the option's type, with limits that the option can hold.
void PageConfig::buildRows() {
    // References, not copies: the rows bind to these very fields, and a local copy would end with
    // this method while the controls live on.
    ContextOptions& o = ZRSystem::getOptions();
    PlatformIO& io = ZRSystem::getIO();
    ZRWidget* s = addSection(list, text("System and Rendering"));
    // This flag lives in the process frame state and the next one in the platform IO; the other
    // rows of the section bind to the context options.
    addBlCheck(s, text("Continuous repaint"), ProcessFrameState::instance().continuousRepaint);
    addBlCheck(s, text("Vertical sync"), io.verticalSync);
    addBlCheck(s, text("Cache drawlists"), o.cacheDrawLists);
    addBlCheck(s, text("Enable viewports"), o.enableViewports);
    addIntEdit<unsigned short>(s, text("Max atlas item size X"), o.maxAtlasItemSizeX, 0, 2048);
    addIntEdit<unsigned short>(s, text("Max atlas item size Y"), o.maxAtlasItemSizeY, 0, 2048);
    // The lower limit is 32 here, while the two item sizes above may go down to 0.
    addIntEdit<unsigned short>(s, text("Min atlas size"), o.minAtlasSize, 32, 2048);
    addBlCheck(s, text("Show frame rate"), o.showFrameRate);
    addIntEdit<int>(s, text("Frame rate position"), o.frameRatePosition, 0, 3);
    addIntEdit<int>(s, text("Frame rate inset X"), o.frameRateInsetX, 0, 100);
    addIntEdit<int>(s, text("Frame rate inset Y"), o.frameRateInsetY, 0, 100);
    addBlCheck(s, text("Show render stats"), o.showRenderStats);

    s = addSection(list, text("Navigation and Focus"));
    addBlCheck(s, text("Arrow keys change focus"), o.arrowKeysChangeFocus);
    addBlCheck(s, text("Gamepad changes Tab focus"), o.gamepadChangesTabFocus);
    addBlCheck(s, text("Always show focus visible"), o.alwaysShowFocusVisible);
    addBlCheck(s, text("Ignore platform focus change"), o.ignorePlatformFocusChange);

    s = addSection(list, text("Viewports"));
    // Bound to the same variable as the row of that name in the first section, so there are two
    // controls for one option.
    addBlCheck(s, text("Enable viewports"), o.enableViewports);
    addIntEdit<int>(s, text("Mouse viewport drag threshold "), o.viewportDragThresholdMouse, 1, 50);
    addIntEdit<int>(s, text("Touch viewport drag threshold "), o.viewportDragThresholdTouch, 1, 50);
    addIntEdit<int>(s, text("Dock side dock preferred size"), o.dockSideDockPreferredSize, 0, 1000);

    s = addSection(list, text("Animation"));
    // The lower limit of 0.01 keeps the scale above zero; the durations further down may be 0.
    addDbSlidr(s, text("Animation duration scale"), o.animationDurationScale, 0.01, 10);
    addDbSlidr(s, text("Progress spinner speed"), o.spinnerTurnsPerSecond, 0.01, 10);

    s = addSection(list, text("Window"));
    addIntEdit<unsigned short>(s, text("Border mouse hit size"), o.windowBorderMouseHitSize, 1, 50);
    addIntEdit<unsigned short>(s, text("Border touch hit size"), o.windowBorderTouchHitSize, 1, 50);
    addIntEdit<unsigned short>(s, text("Undock mouse threshold"), o.undockMouseThreshold, 1, 50);
    addIntEdit<unsigned short>(s, text("Undock touch threshold"), o.undockTouchThreshold, 1, 50);
    addIntEdit<unsigned short>(s, text("Drag mouse threshold"), o.dragMouseThreshold, 1, 50);
    addIntEdit<unsigned short>(s, text("Drag touch threshold"), o.dragTouchThreshold, 1, 50);
    addDbSlidr(s, text("Anim duration Maximize"), o.windowAnimDurationMaximize, 0, 10);
    addAnimEasing(s, text("Anim easing Maximize"), o.windowAnimEasingMaximize);
    addDbSlidr(s, text("Anim duration Restore"), o.windowAnimDurationRestore, 0, 10);
    addAnimEasing(s, text("Anim easing Restore"), o.windowAnimEasingRestore);
    // The dock and undock durations end at 1, a tenth of the range for maximize and restore, so
    // the slider is finer for them.
    addDbSlidr(s, text("windowAnimDurationUndock"), o.windowAnimDurationUndock, 0, 1);
    addDbSlidr(s, text("windowAnimDurationDock"), o.windowAnimDurationDock, 0, 1);
    addAnimEasing(s, text("windowAnimEasingUndock"), o.windowAnimEasingUndock);
    addAnimEasing(s, text("windowAnimEasingDock"), o.windowAnimEasingDock);
    addDbSlidr(s, text("windowDockDragSwitchDelayTime"), o.windowDockDragSwitchDelayTime, 0, 1);
    addDbSlidr(s, text("windowAnimDurationDockButtons"), o.windowAnimDurationDockButtons, 0, 1);
    addAnimEasing(s, text("windowAnimEasingDockButtons"), o.windowAnimEasingDockButtons);
    addDbSlidr(s, text("windowAnimDurationDockRectFadeIn"), o.windowAnimDurationDockRectFadeIn, 0, 10);
    addDbSlidr(s, text("windowAnimDurationDockRectFadeOut"), o.windowAnimDurationDockRectFadeOut, 0, 10);
    addDbSlidr(s, text("listViewExpandAnimDuration"), o.listViewExpandAnimDuration, 0, 10);
    addAnimEasing(s, text("listViewExpandAnimEasing"), o.listViewExpandAnimEasing);
    addDbSlidr(s, text("treeViewExpandAnimDuration"), o.treeViewExpandAnimDuration, 0, 10);
    addAnimEasing(s, text("treeViewExpandAnimEasing"), o.treeViewExpandAnimEasing);
    addDbSlidr(s, text("toggleContainerDefaultAnimationDuration"), o.toggleContainerDefaultAnimationDuration, 0, 10);
    addAnimEasing(s, text("toggleContainerDefaultEasing"), o.toggleContainerDefaultEasing);

    s = addSection(list, text("Layout"));
    addIntEdit<unsigned short>(s, text("Layout gap hit width "), o.layoutGapHitWidth, 1, 50);
    addIntEdit<unsigned short>(s, text("Layout gap touch hit width "), o.layoutGapTouchHitWidth, 1, 50);

    s = addSection(list, text("Mouse, Touch and Gamepad Input"));
    // A double with a range of 0 to 3, while the distance below it is a whole number.
    addDblEdit(s, text("DoubleClick time"), o.doubleClickTime, 0, 3);
    addIntEdit<int>(s, text("DoubleClick max distance"), o.doubleClickMaxDistance, 0, 50);
    addIntEdit<unsigned short>(s, text("Mouse drag threshold "), o.itemDragThresholdMouse, 1, 50);
    addIntEdit<unsigned short>(s, text("Touch drag threshold"), o.itemDragThresholdTouch, 1, 50);
    addDbSlidr(s, text("Gamepad repeat interval"), o.gamepadRepeatInterval, 0, 1);
    addDbSlidr(s, text("Gamepad repeat start delay"), o.gamepadRepeatStartDelay, 0, 4);
    addDbSlidr(s, text("Touch multi click time"), o.touchMultiClickTime, 0, 3);
    addIntEdit<int>(s, text("Touch DoubleClick max distance"), o.touchDoubleClickMaxDistance, 0, 100);
    addIntEdit<int>(s, text("Touch Click max distance"), o.touchClickMaxDistance, 0, 100);

    s = addSection(list, text("Scrolling"));
    addDblEdit(s, text("Pagesize scroll scale"), o.pageSizeScrollScale, 0.001, 100);
    addIntEdit<int>(s, text("Fixed scroll line size"), o.pixelsPerLine, 1, 500);
    addIntEdit<int>(s, text("Pan mouse threshold distance"), o.mousePanThreshold, 1, 50);
    addIntEdit<int>(s, text("Pan touch threshold distance"), o.touchPanThreshold, 1, 50);
    addDblEdit(s, text("Wheel sensitivity"), o.wheelSensitivity, 0.01, 10);
    // Counted in seconds, whereas the delay in the next row is an integer in milliseconds: its
    // limit of 10000 is ten seconds.
    addDblEdit(s, text("Overlay scrollbar fade-out (s)"), o.overlayScrollbarFadeOut, 0, 5);
    addIntEdit<int>(s, text("Overlay scrollbar fade delay (ms)"), o.overlayScrollbarFadeDelayMs, 0, 10000);

    s = addSection(list, text("Menu"));
    addDblEdit(s, text("Menu open delay (s)"), o.menuOpenDelay, 0.01, 10);
    addDblEdit(s, text("Menu close delay (s)"), o.menuCloseDelay, 0.01, 10);
    addIntEdit<unsigned short>(s, text("Popup bottom edge padding ??"), o.popupMargin, 0, 50);
    addIntEdit<unsigned short>(s, text("Popup root bottom edge padding"), o.popupRootBottomEdgePadding, 0, 50);

    s = addSection(list, text("Button"));
    addDblEdit(s, text("Autoclick delay (s)"), o.autoClickDelay, 0.01, 10);
    addDblEdit(s, text("AutoClick interval (s)"), o.autoClickInterval, 0.01, 10);

    s = addSection(list, text("Select dropdown"));
    // Shares its label with a row under Scrolling but binds to an option of its own, so the two
    // can differ.
    addDblEdit(s, text("Wheel sensitivity"), o.dropdownWheelSensitivity, 0.01, 10);
    addDblEdit(s, text("Search max wait (s)"), o.dropdownSearchMaxWait, 0.01, 10);

    s = addSection(list, text("Tooltip"));
    addBlCheck(s, text("Follow mouse"), o.tooltipFollowMouse);
    // The limit of 120 is far above the 10 of the delays below, since this is how long the tooltip
    // stays and not how long it waits.
    addDblEdit(s, text("Show duration"), o.tooltipShowDuration, 0.01, 120);
    addDblEdit(s, text("Show delay"), o.tooltipShowDelay, 0.01, 10);
    addDblEdit(s, text("Hide delay"), o.tooltipHideDelay, 0, 10);
    addDblEdit(s, text("Switch delay"), o.tooltipSwitchDelay, 0.01, 10);
    addDblEdit(s, text("Gap grace time"), o.tooltipGapGraceTime, 0, 10);
    addIntEdit<int>(s, text("Hide distance"), o.tooltipHideDistance, 1, 1000);
    // A count of characters, not a width in pixels; the lower limit of 10 rules out zero.
    addIntEdit<int>(s, text("Wrap chars"), o.tooltipWrapChars, 10, 200);
    addDblEdit(s, text("Die anim duration"), o.tooltipDieAnimDuration, 0, 5);
    addDblEdit(s, text("Show anim duration"), o.tooltipDieAnimDuration, 0, 5);
}

} // namespace zr
