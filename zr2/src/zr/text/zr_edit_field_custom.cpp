/*
 * Puts widget settings, CSS values and selection requests onto one text engine, and turns the
 * engine's change reports back into events, notes and repaints. The mode setters here return early
 * when the value is unchanged; otherwise they update the engine first or last as the dependent
 * steps need, then refresh what hangs on it: layout, caret blink, clear button or paint. Edits
 * come back through onChange, which brings the tooltip note, caret snapshots and clear button up
 * to date before it sends the Changed event. The font reaches the engine once, through
 * setStyleEditFont, and the room above the first line is worked out again after it.
 */
#include "zr/text/zr_edit_field_custom.h"

#include "zr/runtime/zr_system.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_tooltip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace zr {

namespace {

// Indexed by the numeric value of EditType, so the order must follow the enum: Number is 6 and
// takes the seventh entry.
constexpr std::string_view kEditTypeClasses[] = {"edit-type-text",  "edit-type-search", "edit-type-password",
                                                 "edit-type-email", "edit-type-phone",  "edit-type-url",
                                                 "edit-type-number"};

// A scale of 1 stands for 96 dpi, so 1.25 gives 120 and 1.5 gives 144.
uint16_t dpiOf(float scale) { return uint16_t(std::lround(scale * 96.0f)); }

} // namespace

// The enum's underlying type is unsigned, so one upper bound covers every bad value: 7 or more
// yields 0 without reading the table.
ZRID editTypeClass(EditType type) {
    const size_t index = size_t(type);
    return index < std::size(kEditTypeClasses) ? makeZRID(kEditTypeClasses[index]) : ZRID(0);
}

ZREditFieldCustom::ContextState& ZREditFieldCustom::contextState() {
    // One list per UI context; tests without a context share one.
    static std::unordered_map<const void*, std::unique_ptr<ContextState>> states;
    // The first request from a context inserts an empty slot, filled just below. The state sits
    // behind its own pointer, so references handed out earlier stay valid while the map grows.
    std::unique_ptr<ContextState>& slot = states[ZRSystem::getCurrentContext()];
    if (!slot) slot = std::make_unique<ContextState>();
    return *slot;
}

ZREditFieldCustom::ZREditFieldCustom() {
    setIsFocusable(true);
    setWantLongClick(true);
    addChildRelative(&scrollbarX, WidgetZRel::Before, nullptr);
    addChildRelative(&scrollbarY, WidgetZRel::Before, nullptr);
    addChildRelative(&contentRoot, WidgetZRel::Before, nullptr);
    contentRoot.addChildRelative(&scrollRoot, WidgetZRel::Before, nullptr);
    contentRoot.setIgnoreDirectInput(true);
    contentRoot.setGravity(Gravity(5));
    scrollRoot.setGravity(Gravity::All);
    scrollbarX.setGravity(Gravity(11));
    scrollbarY.setGravity(Gravity(14));
    scrollbarY.setAxis(LayoutAxis::Y);
    scrollbarX.setVisibility(Visibility::Gone);
    scrollbarY.setVisibility(Visibility::Gone);
    placeContentRoot(true);
    placeholder.setTextAlign(TextAlign::Left);
    // The owner is set before the factory is handed to the engine below, so the engine is not
    // given a factory without its field.
    contentFactory.owner = this;
    // Transparent: painting derives the markers' colour from the text's.
    edit->whitespaceColor = qk::Color(0u);
    edit->setDpi(dpiOf(uiScale));
    edit->setListener(this);
    edit->setContentFactory(&contentFactory);
    scrollToInternal({0, 0}, true, true);
}

// The scroll bars and the two roots are members, so they are detached from their parents here and
// destroyed with the object, not deleted. The clear button came from new in setClearButton and has
// to be deleted by hand.
ZREditFieldCustom::~ZREditFieldCustom() {
    leaveTextSelectArea();
    // Embedded widgets and the clear button are children of parts that go
    // before the engine: the engine's contents must let go of them first.
    edit->setListener(nullptr);
    // The listener is already null here, so clearing the text cannot call back into a field that
    // is being torn down.
    edit->clear(false);
    if (ZRWidget* clear = findClearButton()) {
        contentRoot.removeChild(clear);
        delete clear;
    }
    // The parent is checked before each removal, so a part that no longer hangs where the
    // constructor put it is skipped.
    if (scrollbarY.getParent() == this) removeChild(&scrollbarY);
    if (scrollbarX.getParent() == this) removeChild(&scrollbarX);
    if (scrollRoot.getParent() == &contentRoot) contentRoot.removeChild(&scrollRoot);
    if (contentRoot.getParent() == this) removeChild(&contentRoot);
}

// ---- Text ------------------------------------------------------------------------

void ZREditFieldCustom::setText(const qk::ImmutableString& text, CaretPos pos) { edit->setText(text, pos); }

qk::ImmutableString ZREditFieldCustom::getText() const {
    qk::ImmutableString out;
    edit->getText(out);
    return out;
}

// ---- Modes -----------------------------------------------------------------------

void ZREditFieldCustom::setMultiline(bool on) {
    if (on == edit->multiline) return;
    if (on) updateScrollbarVisibility(true);
    placeContentRoot(true);
    edit->setMultiline(on);
    // This reads the engine's multiline flag, so it must come after setMultiline; before it, the
    // room would be worked out for the old mode.
    reserveRoomAboveFirstLine();
    scrollRoot.invalidateLayout(3);
}

void ZREditFieldCustom::setReadOnly(bool on) {
    if (on == edit->readOnly) return;
    edit->setReadOnly(on);
    // The clear button's state depends on the read-only flag, so it is refreshed after the engine
    // has the new value.
    updateClearButton();
    if (on) caretBlinkStop();
    else if (isFocused()) caretBlinkStart();
    invalidate();
}

void ZREditFieldCustom::setWrapping(bool on) {
    if (on == edit->wrapping) return;
    edit->setWrapping(on);
    // Wrapping changes the extent of the text, which matters to the layout when the field takes
    // its size from its content.
    if (edit->adaptToContent) scrollRoot.invalidateLayout(3);
}

void ZREditFieldCustom::setStyling(bool on) {
    if (on == edit->styling) return;
    edit->setStyling(on);
    // Tags are found when fragments are built: the text is cut anew.
    edit->reformat(true);
    invalidate();
}

void ZREditFieldCustom::setEditType(EditType type) {
    if (type == editType) return;
    // The old class is looked up from editType, so it has to go before the field is overwritten
    // below.
    removeCSSClass(editTypeClass(editType));
    addCSSClass(editTypeClass(type));
    editType = type;
    edit->setPassword(type == EditType::Password);
    invalidate();
}

void ZREditFieldCustom::setWhitespaceVisibility(WhiteSpaceVisibility v) {
    if (v == edit->whitespaceVisibility) return;
    edit->setWhitespaceVisibility(v);
    invalidate();
}

void ZREditFieldCustom::setTextAlign(TextAlign align) {
    if (align == edit->defaultAlign) return;
    edit->setAlign(align);
    invalidate();
}

void ZREditFieldCustom::setLineSpacing(float value) {
    if (value == edit->lineSpacing) return;
    edit->setLineSpacing(value);
}

void ZREditFieldCustom::setUseTextSelectArea(bool on) {
    if (on == useTextSelectArea) return;
    useTextSelectArea = on;
    // Leaving takes effect at once. Joining is left to onProcess, which adds the field to the area
    // on its next run.
    if (!on) leaveTextSelectArea();
}

// ---- Change check and font hand-off ----------------------------------------------------

void ZREditFieldCustom::checkCaretChange(bool notify) {
    // Compares the engine's caret and selection with the last snapshots and reports at most one
    // change. The selection comes first: if both it and the caret moved, as when a selection is
    // extended, only the selection id is sent.
    ZRID what = 0;
    if (!(edit->selection.start == selectionStartSnapshot) || !(edit->selection.stop == selectionStopSnapshot)) {
        what = kSelectionChangedId;
    } else if (!(edit->caret.pos == caretSnapshot)) {
        what = kCaretChangedId;
    } else {
        return;
    }
    // The snapshots are taken before the event goes out, so a handler that causes another check
    // does not get the same change again.
    caretSnapshot = edit->caret.pos;
    selectionStartSnapshot = edit->selection.start;
    selectionStopSnapshot = edit->selection.stop;
    edit->invokeHighlighterOnCaretChanged();
    // Even without an event the snapshots and the highlighter are up to date by now, so a later
    // notifying call reports only what moved since.
    if (!notify) return;
    WidgetEvent event(EventType::Edit);
    event.value = int32_t(what);
    invokeEvent(event);
}

void ZREditFieldCustom::setStyleEditFont() {
    // The flag makes this a one-time step until something clears it, so repeated calls cost
    // nothing.
    if (fontApplied) return;
    const FontSpec spec = getFontSpec();
    edit->setFont(spec);
    placeholder.setFont(spec);
    fontApplied = true;
    // The room depends on the font's ascender and line height, so it is computed once the engine
    // has the font.
    reserveRoomAboveFirstLine();
    checkCaretChange(true);
}

namespace {

// "65,535": digits in groups of three, whatever the locale.
std::string groupedDigits(int value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an insertion does not shift the places still to come: 1234567 has
    // seven digits, becomes 1234,567 at 4 and then 1,234,567 at 1. Numbers of three digits or
    // fewer skip the loop.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), 1, ',');
    return digits;
}

} // namespace

// A note stands in the tooltip's place while it lasts; a tooltip on show
// follows at once, so that no stale note stays before the user.
void ZREditFieldCustom::setNote(const qk::ImmutableString& note) {
    if (!noted && note.empty()) return;
    // The tooltip is saved only on the way into the noted state. A second note replaces the first
    // without being mistaken for the field's own tooltip, which returns when an empty note
    // arrives.
    if (!noted) tooltipBeforeNote = getTooltipText();
    noted = !note.empty();
    const qk::ImmutableString shown = noted ? note : tooltipBeforeNote;
    setTooltipText(shown);
    TooltipManager* tips = TooltipManager::current();
    ZRTooltip* tip = tips != nullptr ? tips->getTooltipWithTarget(this) : nullptr;
    if (tip == nullptr) {
        // With no tooltip on show there is nothing to replace, so the text is left to appear when
        // the pointer rests.
        if (tips != nullptr && !shown.empty()) tips->showWhenResting(this);
        return;
    }
    // An empty text closes the open tooltip; any other text replaces its content at the same
    // anchor point.
    if (shown.empty()) tips->killTooltipWithTarget(this);
    else tip->retarget(this, shown, tip->anchorPoint);
}

// A text cut at the field's bound leaves a note until an edit goes in whole.
void ZREditFieldCustom::noteCutInput() {
    // With a bound of 65535 a cut reads "Cut to 65,535 characters". Without a cut the empty note
    // brings the earlier tooltip back.
    if (edit->takeInputCut())
        setNote(qk::ImmutableString("Cut to " + groupedDigits(getMaxCharacters()) + " characters"));
    else
        setNote(qk::ImmutableString());
}

// Where a cut shows, so does a paste that brought nothing.
void ZREditFieldCustom::onPasteProblem(std::string_view problem) {
    setNote(qk::ImmutableString(problem));
}

void ZREditFieldCustom::onChange() {
    noteCutInput();
    if (edit->adaptToContent) scrollRoot.invalidateLayout(3);
    // Syncs the snapshots without an Edit event. When a key handler checks again after the edit,
    // it reports nothing unless the caret or selection moved after this point.
    checkCaretChange(false);
    updateClearButton();
    // Sent last, so a handler finds the note, snapshots and clear button already matching the new
    // text.
    WidgetEvent event(EventType::Changed);
    invokeEvent(event);
}

// The engine's rectangle is ignored and the whole viewport is repainted.
void ZREditFieldCustom::invalidate(const qk::RectT<int>&) { scrollRoot.invalidate(); }

// The room is 1.2 em less the ascender and less half of the extra line height, never below 0. At
// size 20 with ascender 18 and no extra spacing it is 24 - 18 = 6; if the line grows from 24 to
// 30, half of the 6 extra pixels already lies above the text and 3 remain.
void ZREditFieldCustom::reserveRoomAboveFirstLine() {
    // A Thai tone mark over sara am, from a fallback face, reaches 1.01 em
    // over the baseline, above the ascender of many interface fonts
    // (DejaVu's is 0.93 em); the rest leaves a pixel or two at small sizes.
    constexpr float kMarkAscentEm = 1.2f;
    Font* font = edit->font.get();
    int room = 0;
    if (edit->multiline && font != nullptr)
        room = std::max(0, int(std::lround(kMarkAscentEm * font->spec.getSize())) - int(font->ascender) -
                               (lineHeight() - int(std::lround(font->lineHeight))) / 2);
    // Written in every case, so a field turned back to one line, or one without a font, gets 0 and
    // not the former room.
    edit->paddingTop = room;
}

// Gives 0 until the engine has a font.
int ZREditFieldCustom::lineHeight() const { return edit->font ? edit->calculateLineHeight(edit->font.get()) : 0; }

// ---- CSS hooks -------------------------------------------------------------------------

void ZREditFieldCustom::applyCSSEffectiveLetterSpacing(float v) { edit->setLetterSpacing(v * uiScale); }
// CSS lengths come unscaled and the engine takes scaled ones: 2 at a scale of 1.5 becomes 3.
void ZREditFieldCustom::applyCSSEffectiveWordSpacing(float v) { edit->setWordSpacing(v * uiScale); }
// CSS gives a factor of the whole line, the engine wants the part beyond 1: 1.5 becomes 0.5. Zero
// or less stands for no extra spacing.
void ZREditFieldCustom::applyCSSEffectiveLineHeight(float lh) { edit->setLineSpacing(lh > 0 ? lh - 1.0f : 0.0f); }

void ZREditFieldCustom::applyCSSEffectiveTextTransform(uint8_t transform, uint16_t fontFeatures) {
    edit->setTextTransform(transform);
    edit->setFontFeatureHandle(fontFeatures);
}

bool ZREditFieldCustom::applyCSSLayoutAffecting(const css::ComputedStyle*) {
    // Marks the cached colours as stale, and the marker colour goes back to transparent so that it
    // is derived from the text again.
    colorsFresh = false;
    edit->whitespaceColor = qk::Color{0u};
    edit->styleChanged(this);
    return false;
}

MouseCursor ZREditFieldCustom::onGetMouseCursor() { return MouseCursor(int32_t(MouseCursorKind::Text)); }

// ---- Text select area ---------------------------------------------------------------

void ZREditFieldCustom::textSelectAll() { edit->selectionSelectAll(); }
void ZREditFieldCustom::textSelectNone() { edit->selectionSelectNothing(); }

int ZREditFieldCustom::textSelectGetTextOffset(qk::Vec2T<int> point) {
    return edit->caretGetGlobalOfs(convertToStyleEdit(point));
}

void ZREditFieldCustom::textSelectSet(int start, int end) {
    // The ends may come in either order: 7 and 3 select 3 to 7. The caret is placed at the higher
    // end first, because the selection below runs from the lower offset to the caret.
    const int lo = std::min(start, end), hi = std::max(start, end);
    edit->caretSetGlobalOfs(hi, true, false);
    TextOfs from;
    edit->textOfsSetGlobalOfs(from, lo, false);
    edit->selectionSelect(from, edit->caret.pos);
    edit->caretUpdateWantedX();
}

void ZREditFieldCustom::textSelectOffsetToEnd(int offset) {
    TextBlock* last = edit->lastBlock();
    // Without a block there is no end to select to, so caret and selection stay as they are.
    if (last == nullptr) return;
    TextOfs from;
    edit->textOfsSetGlobalOfs(from, offset, false);
    edit->caretPlace(last, last->length(), true, false);
    edit->selectionSelect(from, edit->caret.pos);
    edit->caretUpdateWantedX();
}

// Returns false with both offsets at -1 when nothing is selected. A selection whose ends coincide
// still counts and returns true with two equal offsets, so callers that need actual text must
// compare them.
bool ZREditFieldCustom::textSelectGet(int& start, int& end) {
    if (!edit->selectionIsSelected()) {
        start = end = -1;
        return false;
    }
    start = edit->textOfsGetGlobalOfs(edit->selection.start);
    end = edit->selection.stop == edit->selection.start ? start : edit->textOfsGetGlobalOfs(edit->selection.stop);
    return true;
}

void ZREditFieldCustom::onSelectionStart(bool shift) {
    if (!inTextSelectArea()) return;
    bool accepted = false;
    // A collapsed selection is reported by the caret's offset alone, a real one by both of its
    // ends.
    if (edit->selection.start == edit->selection.stop)
        accepted = invokeAreaSelectStart(edit->caretGetGlobalOfs(), shift);
    else
        accepted = invokeAreaSelectStart(edit->textOfsGetGlobalOfs(edit->selection.start),
                                         edit->textOfsGetGlobalOfs(edit->selection.stop), shift);
    // Once the area has taken over the selection, the engine's own drag ends; a state of 0 also
    // stops the auto-scroll tick.
    if (accepted) edit->selectState = 0;
}

// ---- Clear button ----------------------------------------------------------------------

void ZREditFieldCustom::setClearButton(bool on) {
    if (on == clearButton) return;
    if (on) {
        auto* button = new ZRWidget();
        button->addCSSClass(makeZRID("clear-btn"));
        button->setID(kClearButtonId);
        button->setIsFocusable(false);
        contentRoot.addChildRelative(button, WidgetZRel::Before, nullptr);
        // findClearButton returns null while this flag is off, so it is set before
        // updateClearButton looks for the new button.
        clearButton = true;
        updateClearButton();
    } else {
        // Looked up before the flag is cleared, since afterwards the search would return null and
        // the button would stay in the tree.
        ZRWidget* button = findClearButton();
        clearButton = false;
        if (button != nullptr) {
            contentRoot.removeChild(button);
            delete button;
        }
    }
    layoutTextArea();
}

// The button shows only while there is text and the field may be edited. Does nothing when the
// field has no clear button.
void ZREditFieldCustom::updateClearButton() {
    if (ZRWidget* button = findClearButton())
        button->setVisibility(edit->readOnly || edit->empty() ? Visibility::Invisible : Visibility::Visible);
}

// No pointer to the button is stored; it is found by its id among the direct children of the
// content root.
ZRWidget* ZREditFieldCustom::findClearButton() const {
    if (!clearButton) return nullptr;
    for (ZRWidget* w = contentRoot.getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (w->getID() == kClearButtonId) return w;
    return nullptr;
}

} // namespace zr
