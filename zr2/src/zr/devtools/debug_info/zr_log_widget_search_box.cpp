/*
 * Builds the find bar as a tree of widgets and turns its events into calls on the log widget's
 * searcher. Each command runs a search or moves the active result, then rewrites the count label
 * from the searcher's state. The searcher belongs to the log widget and can change without the
 * bar, so a pass over the last shown numbers keeps the label in step. The log widget is used
 * without a null check, so it has to exist as long as the bar is used.
 */
#include "zr/devtools/debug_info/zr_log_widget_search_box.h"

#include "qk/string/format.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/find_box_command.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_separator.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/text/zr_edit_field.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

// The id goes on before the child is added, so the child already carries it when it enters the
// tree.
template <class W> W* addTo(ZRWidget* parent, W* child, std::string_view id = {}) {
    if (!id.empty()) child->setID(makeZRID(id));
    parent->addChildRelative(child, WidgetZRel::Before, nullptr);
    return child;
}

// Starts from default layout parameters and replaces whatever the widget had, so further
// parameters have to be set after this call, not before.
void setPreferredWidth(ZRWidget* w, int width) {
    LayoutParams params;
    params.prefWidth = width;
    w->setLayoutParams(params);
}

ZRButton* addButton(ZRWidget* parent, std::string_view id, std::string_view classes, std::string_view tooltip,
                    bool repeat, bool focusable) {
    auto* button = addTo(parent, new ZRButton(), id);
    button->setCSSClassString(qk::ImmutableString(classes));
    button->setTooltipText(qk::ImmutableString(tooltip));
    button->setAutoRepeat(repeat);
    button->setIsFocusable(focusable);
    return button;
}

} // namespace

// This widget, the outer box and the toggle container each ignore direct input. One level that did
// not would catch the presses meant for the log behind it; the search window inside still takes
// its own.
ZRLogWidgetSearchBox::ZRLogWidgetSearchBox(ZRLogWidget* owner) : logWidget(owner) {
    setIgnoreDirectInput(true);
    auto* outer = addTo(this, new ZRBoxLayout(LayoutAxis::X));
    outer->setGravity(Gravity::All);
    outer->setMainAxisDistribution(LayoutDistribution::Preferred);
    outer->setMainAxisAlign(MainAxisAlign::End);
    outer->setIgnoreDirectInput(true);
    outer->setSpacing(0);
    outer->setCrossAxisAlign(CrossAxisAlign::Start);
    outer->setCrossAxisSize(CrossAxisSize::Gravity);

    toggle = addTo(outer, new ZRToggleContainer(), "toggle");
    toggle->setToggle(ZRToggleContainer::Toggle::DrawerTop);
    // The values are those of setDrawerOpen, 1 for open and 0 for shut, so a new bar starts open.
    toggle->setValue(1);
    setPreferredWidth(toggle, 450);
    toggle->setIgnoreDirectInput(true);
    toggle->setAlwaysClip(true);

    layout = addTo(toggle, new ZRBoxLayout(LayoutAxis::X), "layout");
    layout->setCSSClassString(qk::ImmutableString("search-window"));
    findField = addTo(layout, new ZREditField(), "find");
    findField->setPlaceholderText(qk::ImmutableString("Find"));
    setPreferredWidth(findField, 200);
    findField->setGravity(Gravity::All);
    findField->setFocusSelectAll(false);
    countLabel = addTo(layout, new ZRLabel(), "count");
    countLabel->setSqueezable(true);
    countLabel->setCSSClassString(qk::ImmutableString("badge"));
    countLabel->setIgnoreInput(true);
    // Stands only until the first update: shownActive starts at -1, which the clamped index in
    // onProcess can never equal, so the first pass calls updateLabel.
    countLabel->setText(qk::ImmutableString("No Results"));

    auto* buttons = addTo(layout, new ZRBoxLayout(LayoutAxis::X));
    // Not focusable, so a click on it leaves the keyboard focus in the search field. Its toggled
    // value is what onEvent hands to cmdMatchCase.
    ZRButton* matchCaseButton =
        addButton(buttons, "match_case", "group-button group-single", "Match Case", true, false);
    matchCaseButton->setToggleMode(true);
    matchCaseButton->setToggleOnMouseDown(true);
    addTo(buttons, new ZRSeparator());
    addButton(buttons, "prev", "flat narrow", "Previous Match", true, true);
    addButton(buttons, "next", "flat narrow", "Next Match", true, true);
    addButton(buttons, "close", "flat narrow", "Close (Escape)", false, false);

    // An empty strip of width 20 that keeps the bar off the end of the row. It ignores input
    // altogether.
    auto* spacer = addTo(outer, new ZRWidget());
    LayoutParams spacerSize;
    spacerSize.setWidth(20);
    spacer->setLayoutParams(spacerSize);
    spacer->setIgnoreInput(true);
}

void ZRLogWidgetSearchBox::setDrawerOpen(bool open) {
    toggle->setValue(open ? 1 : 0);
}

bool ZRLogWidgetSearchBox::isDrawerOpen() const {
    return toggle->getValue() != 0;
}

// A drawer that is gone counts as 0 whatever height its rectangle still holds.
int ZRLogWidgetSearchBox::drawerHeight() const {
    return toggle->getVisibility() == Visibility::Gone ? 0 : toggle->getRect().h;
}

// Measures the search window inside the drawer without constraints, so the result does not depend
// on how far the drawer has slid.
qk::Vec2T<int> ZRLogWidgetSearchBox::getLayoutSize() {
    const PreferredSize size = layout->getPreferredSize(SizeConstraints());
    return {size.prefWidth, size.prefHeight};
}

void ZRLogWidgetSearchBox::find() {
    logWidget->getSearcher().findText(findField->getText(), matchCase);
    updateLabel();
}

// Both numbers are stored before the early return, or onProcess would see a difference on each
// pass while there are no results. A negative active index is shown as the first: index 2 of 7
// results gives "3 of 7", index -1 gives "1 of 7".
void ZRLogWidgetSearchBox::updateLabel() {
    const LogSearcher& searcher = logWidget->getSearcher();
    shownCount = int32_t(searcher.getResults().size());
    shownActive = std::max(searcher.getActiveResult(), 0);
    if (shownCount == 0) {
        countLabel->setText(qk::ImmutableString("None"));
        return;
    }
    char text[48];
    qk::snPrintf(text, sizeof(text), "%d of %d", shownActive + 1, shownCount);
    countLabel->setText(qk::ImmutableString(text));
}

// Searching comes before opening, so the label is right when the drawer appears. Hiding drops the
// results but leaves the field's text, which is why showing again can repeat the search; the text
// is selected so that typing replaces it.
void ZRLogWidgetSearchBox::showHide(bool show) {
    if (show) {
        find();
        setDrawerOpen(true);
        setFocusedWidget(findField, 0);
        findField->textSelectAll();
        return;
    }
    setDrawerOpen(false);
    logWidget->getSearcher().findClear();
    setFocusedWidget(logWidget, 0);
}

void ZRLogWidgetSearchBox::cmdFindNext() {
    logWidget->getSearcher().findNext(true);
    updateLabel();
}

void ZRLogWidgetSearchBox::cmdFindPrev() {
    logWidget->getSearcher().findPrev(true);
    updateLabel();
}

// Without a change there is nothing to search again, and the active result stays where it is.
void ZRLogWidgetSearchBox::cmdMatchCase(bool on) {
    if (on == matchCase) return;
    matchCase = on;
    find();
}

void ZRLogWidgetSearchBox::cmdClose() {
    setDrawerOpen(false);
    logWidget->getSearcher().findClear();
    setFocusedWidget(logWidget, 0);
}

bool ZRLogWidgetSearchBox::onEvent(const WidgetEvent& event) {
    switch (findBoxCommand(event)) {
    case FindBoxCommand::Prev: cmdFindPrev(); return true;
    case FindBoxCommand::Next: cmdFindNext(); return true;
    case FindBoxCommand::Close: cmdClose(); return true;
    // The latch has already flipped when its event arrives, so the target's value is the new
    // state.
    case FindBoxCommand::MatchCase: cmdMatchCase(event.target->getValue() != 0); return true;
    case FindBoxCommand::Find: find(); return true;
    case FindBoxCommand::None: return false;
    }
    return false;
}

void ZRLogWidgetSearchBox::onProcess(const ProcessProps&) {
    const LogSearcher& searcher = logWidget->getSearcher();
    // The index is clamped just as in updateLabel. Compared raw, -1 would differ from the stored 0
    // and the label would be set again on each pass.
    if (int32_t(searcher.getResults().size()) != shownCount || std::max(searcher.getActiveResult(), 0) != shownActive)
        updateLabel();
}

} // namespace zr
