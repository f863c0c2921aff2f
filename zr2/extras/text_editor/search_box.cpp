/*
 * Builds the find box's widgets from a text layout and turns its events into searches on the
 * Searcher it owns. onEvent maps events to commands: find searches for the field's text from a
 * remembered anchor, while next and previous step from the caret. The Searcher's changed signal
 * only marks the count label dirty, and onProcess rewrites it later. The match markers are
 * attached to the editor's engine when the box is shown and detached when it closes or is
 * destroyed.
 */
#include "text_editor/search_box.h"

#include "qk/string/format.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/find_box_command.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/style_edit.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

namespace {

// The constructor finds the toggle, find, count and layout widgets by these ids, so a renamed id
// must change there too.
const char* const kLayout = R"zr(ZRBoxLayout
	axis x
	main-axis-distribution preferred
	main-axis-align end
	ignore-direct-input 1
	spacing 0
	cross-axis-align start
	cross-axis-size gravity
	ZRToggleContainer
		id toggle
		value 1
		toggle drawer-top
		lp
			pref-width 450
		ignore-direct-input 1
		always-clip true
		ZRBoxLayout
			css-class search-window
			id layout
			ZREditField
				id find
				placeholder Find
				lp
					pref-width 200
				gravity left right top bottom
				focus-select-all 0
				ZRBoxLayout
					gravity right top bottom
					padding 2
					cross-axis-size available
					ZRLabel
						id count
						squeezable 1
						css-class badge
						ignore-input 1
						text "No Results"
			ZRBoxLayout
				gravity left top
				ZRButton
					padding 3 8 3 8
					id match_case
					css-class: "group-button group-single"
					tooltip "Match Case"
					auto-repeat 1
					toggle-mode 1
					toggle-on-down 1
					focusable 0
					ZRIcon
						css-class: "icon search case-sensitive"
				ZRSeparator
					gravity top bottom
				ZRButton
					id prev
					css-class: "flat narrow"
					tooltip "Previous Match"
					auto-repeat 1
					ZRIcon
						css-class: "icon arrow prev"
				ZRButton
					id next
					css-class: "flat narrow"
					tooltip "Next Match"
					auto-repeat 1
					ZRIcon
						css-class: "icon arrow next"
				ZRButton
					id close
					css-class: "flat narrow"
					tooltip "Close (Escape)"
					focusable 0
					ZRIcon
						css-class: "icon remove"
	ZRWidget
		lp
			width 20
		ignore-input 1
)zr";

bool isKeyEvent(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::KeyPressed ||
           type == EventType::KeyChar;
}

} // namespace

SearchBox::SearchBox(ZREditFieldCustom& target) : searcher(target), editor(target) {
    setIgnoreDirectInput(true);
    // The widget types are registered first because the reader has to create them by name from the
    // layout text.
    registerDefaultWidgets();
    registerEditFieldWidgets();
    if (WidgetsReader* reader = ZRSystem::getWidgetsReader()) reader->loadStringData(this, kLayout);
    toggle = findWidget<ZRToggleContainer>(makeZRID("toggle"));
    findField = findWidget<ZREditField>(makeZRID("find"));
    countLabel = findWidget<ZRLabel>(makeZRID("count"));
    layout = findWidget<ZRBoxLayout>(makeZRID("layout"));
    changeSlot.setCallback(this, &SearchBox::onSearchChange);
    changeSlot.connect(searcher.changed);
}

SearchBox::~SearchBox() {
    // Cut the signal before anything else goes, so that no change reaches a half-destroyed box.
    changeSlot.disconnect();
    linkMarkers(false);
}

void SearchBox::linkMarkers(bool on) {
    // Asks the highlighter rather than a separate flag, so repeated calls neither add it twice nor
    // remove it twice.
    if (on == isMarkerLinked()) return;
    if (on) editor.engine().addSyntaxHighlighter(&searcher.getMarkers(), false);
    else editor.engine().removeSyntaxHighlighter(&searcher.getMarkers());
}

void SearchBox::showHide(bool show) {
    if (show) {
        linkMarkers(true);
        // Reopening searches at once for the text still in the field, which may move the editor's
        // caret to a match.
        find(true);
        if (toggle != nullptr) toggle->setValue(1);
        if (findField != nullptr) {
            setFocusedWidget(findField, 0);
            findField->engine().selectionSelectAll();
        }
        return;
    }
    if (toggle != nullptr) toggle->setValue(0);
    // Also forgets the anchor, so the next opening searches from wherever the caret is then.
    searcher.findClear();
    linkMarkers(false);
    setFocusedWidget(&editor, 0);
}

void SearchBox::find(bool jump) {
    StyleEdit& edit = editor.engine();
    TextOfs at;
    // A caret still where the last search left it means the user is refining the text. With the
    // caret at 10, typing a finds 12 to 13; typing ab then goes back to 10 and can match at 12
    // again, which a search from 13 would miss.
    if (edit.caret.pos == searcher.anchorPosition && searcher.anchorGlobalOffset >= 0 &&
        edit.textOfsSetGlobalOfs(at, searcher.anchorGlobalOffset, false)) {
        // Each new text is searched from where the search began.
        edit.caretPlace(at.block, at.ofs, false, false);
    } else {
        searcher.anchorPosition = edit.caret.pos;
        searcher.anchorGlobalOffset = edit.caretGetGlobalOfs();
    }
    searcher.findText(findField != nullptr ? findField->getText() : qk::ImmutableString());
    if (jump) {
        const int start = searcher.anchorGlobalOffset;
        searcher.findNext(false);
        // findNext moved the anchor offset to the end of the match; putting the start back keeps
        // the next keystroke searching from the same place.
        searcher.anchorGlobalOffset = start;
        // No match, as with an empty field: the caret returns to the start with nothing selected,
        // and the anchor follows it so that further typing still counts as the same search.
        if (searcher.getCount() == 0) {
            edit.caretSetGlobalOfs(start, false, false);
            edit.selectionSelectNothing();
            searcher.anchorPosition = edit.caret.pos;
            editor.checkCaretChange(true);
        }
    }
    updateLabel();
}

void SearchBox::cmdClose() { showHide(false); }

void SearchBox::cmdFindNext() {
    searcher.findNext(false);
    updateLabel();
}

void SearchBox::cmdFindPrev() {
    searcher.findNext(true);
    updateLabel();
}

void SearchBox::cmdMatchCase(bool on) {
    if (on == matchCase) return;
    matchCase = on;
    // Takes effect only when the markers are rebuilt, hence the new search.
    searcher.setMatchCase(on);
    find(true);
}

void SearchBox::updateLabel() {
    labelDirty = false;
    if (countLabel == nullptr) return;
    if (searcher.getCount() < 1) {
        countLabel->setText(qk::ImmutableString("None"));
        return;
    }
    char text[48];
    qk::snPrintf(text, sizeof text, "%d of %d", searcher.getCurrent() + 1, searcher.getCount());
    countLabel->setText(qk::ImmutableString(text));
}

qk::Vec2T<int> SearchBox::getLayoutSize() {
    if (layout == nullptr) return {0, 0};
    const PreferredSize size = layout->getPreferredSize(SizeConstraints());
    return {size.prefWidth, size.prefHeight};
}

void SearchBox::onSearchChange() {
    // Several changes before the next onProcess cost one label update.
    if (labelDirty) return;
    labelDirty = true;
    invalidateLayout(1);
}

void SearchBox::onProcess(const ProcessProps&) {
    if (labelDirty) updateLabel();
}

bool SearchBox::onEvent(const WidgetEvent& event) {
    switch (findBoxCommand(event)) {
    case FindBoxCommand::Prev: cmdFindPrev(); return true;
    case FindBoxCommand::Next: cmdFindNext(); return true;
    case FindBoxCommand::Close: cmdClose(); return true;
    case FindBoxCommand::MatchCase: cmdMatchCase(event.target->getValue() != 0); return true;
    case FindBoxCommand::Find: find(true); return true;
    case FindBoxCommand::None: break;
    }
    // Keys typed in the box are its own.
    return isKeyEvent(event.type);
}

} // namespace zr
