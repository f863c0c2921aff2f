/*
 * Builds the row of chip, name field and two buttons, and switches it between choosing and naming.
 * The field's visibility is the naming state itself: beginNaming shows the field in place of the
 * chip, endNaming swaps them back and saves on commit, and both then refresh the buttons and the
 * layout. Looks are read, saved and deleted through the view, for this picker's mode.
 */
#include "zraudio/widgets/zr_look_picker.h"

#include "zr/controls/zr_button.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/widget/widget_event.h"
#include "zraudio/widgets/anlv_data.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_look_name_field.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

void append(ZRWidget* parent, ZRWidget* child) { parent->addChildRelative(child, WidgetZRel::Before, nullptr); }

} // namespace

ZRLookPicker::ZRLookPicker(ZRAnalyzerView* v, int m) : ZRBoxLayout(LayoutAxis::X), view(v), mode(m) {
    setSpacing(0);
    setCrossAxisAlign(CrossAxisAlign::Center);
    addCSSClass(makeZRID("analyzer-look"));
    chip = new ZRValueChip();
    chip->menuMode = true;
    append(this, chip);
    field = new ZRLookNameField();
    field->picker = this;
    field->setVisibility(Visibility::Gone);
    append(this, field);
    save = makeAction("SAVE", "Save the current look");
    del = makeAction("DEL", "Remove this look");
}

// The field loses its focus as it goes, after this picker and perhaps the
// view have gone: it must not call back.
ZRLookPicker::~ZRLookPicker() { field->picker = nullptr; }

ZRButton* ZRLookPicker::makeAction(const char* text, const char* tooltip) {
    auto* button = new ZRButton();
    button->setText(text);
    button->setTooltipText(tooltip);
    button->setIsFocusable(false);
    button->addCSSClass(makeZRID("analyzer-look-action"));
    append(this, button);
    return button;
}

bool ZRLookPicker::isNaming() const { return field->getVisibility() != Visibility::Gone; }

void ZRLookPicker::syncButtons() {
    const auto m = ZRAnalyzerView::Mode(mode);
    // Both buttons also disappear when the mode has no look folder. DEL is disabled rather than
    // hidden for a look that is not the user's, so the row keeps its width.
    const bool shown = !isNaming() && !view->lookFolder(m).empty();
    save->setVisibility(shown ? Visibility::Visible : Visibility::Gone);
    del->setVisibility(shown ? Visibility::Visible : Visibility::Gone);
    del->setState(WidgetState::Disabled, !view->isUserLook(m, view->currentLook(m)));
}

void ZRLookPicker::relayout() {
    invalidateLayout(2);
    view->relayoutOverlay(ZRAnalyzerView::Mode(mode));
}

void ZRLookPicker::beginNaming() {
    const auto m = ZRAnalyzerView::Mode(mode);
    const int i = view->currentLook(m);
    std::string proposal = view->lookName(m, i);
    // A user look proposes its own name, any other look a variant: "Warm" becomes "Warm 2".
    if (!view->isUserLook(m, i)) proposal += " 2";
    // The limit counts bytes and includes the suffix; the min keeps resize from padding a shorter
    // name with null characters.
    proposal.resize(std::min(proposal.size(), anlv::kMaxLookName));
    // Measured before the chip is hidden, so the field is at least as wide as the row was, and
    // wider if the run of capital Ms needs it.
    int width = getRect().w;
    if (FontPtr font = getFont())
        width = std::max(width, int(std::ceil(FontStash::textWidth(TextPaintConfig(font), "MMMMMMMMMMMMMMMM"))));
    LayoutParams size;
    // Layout parameters take density-independent units, while the rectangle and the text width are
    // in pixels.
    size.minWidth = size.prefWidth = dimConv().pxToDip(qk::Vec2T<int>{width, 0}).x;
    field->setLayoutParams(size);
    chip->setVisibility(Visibility::Gone);
    field->setVisibility(Visibility::Visible);
    field->setText(qk::ImmutableString(proposal));
    syncButtons();
    relayout();
    // The field must be visible and filled by now: from here on, losing the focus cancels the
    // naming.
    setFocusedWidget(field, 0);
    field->textSelectAll();
}

void ZRLookPicker::endNaming(bool commit) {
    // Makes a second call harmless, such as the focus loss that follows hiding the field after
    // Enter.
    if (!isNaming()) return;
    // Taken before the field is hidden, since hiding may end the edit.
    const qk::ImmutableString text = field->getText();
    field->setVisibility(Visibility::Gone);
    chip->setVisibility(Visibility::Visible);
    if (commit) view->saveLook(ZRAnalyzerView::Mode(mode), text.view());
    syncButtons();
    relayout();
}

bool ZRLookPicker::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.target == save) {
        beginNaming();
        return true;
    }
    if (event.type == EventType::Click && event.target == del) {
        const auto m = ZRAnalyzerView::Mode(mode);
        view->deleteLook(m, view->currentLook(m));
        return true;
    }
    return ZRBoxLayout::onEvent(event);
}

} // namespace zr
