/*
 * Shows a gradient on a button and edits it through a popup holding a ZRGradientEditorPanel. A
 * click opens the popup or closes it; the panel starts from the swatch's gradient, and its Changed
 * events come back through onEvent, which puts the edited gradient into the swatch and sends the
 * button's own Changed. The swatch holds the gradient, so setGradient writes it first and then
 * brings an open panel into line.
 */
#include "zr/controls/value/panel/zr_gradient_button.h"

#include "zr/controls/value/design_units.h"
#include "zr/controls/value/panel/zr_gradient_editor_panel.h"

namespace zr {

namespace {

// A popup counts as closing when it or an ancestor is dying, so a click at that moment opens a new
// one.
bool closing(const ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (w->isDying()) return true;
    return false;
}

} // namespace

ZRGradientButton::ZRGradientButton() {
    addCSSClass(makeZRID("flat"));
    swatch.setGravity(Gravity::All);
    swatch.setIgnoreInput(true);
    getLayout().addChildRelative(&swatch, WidgetZRel::Before, nullptr);
}

ZRGradientButton::~ZRGradientButton() {
    popup = nullptr;
    // The swatch is a member, so it must leave the layout before its own destructor runs.
    if (ZRWidget* parent = swatch.getParent()) parent->removeChild(&swatch);
}

void ZRGradientButton::setGradient(const qk::Gradient& g) {
    if (sameGradient(g, swatch.getGradient())) return;
    swatch.setGradient(g);
    if (ZRPopupWindow* open = popup.get()) {
        if (auto* panel = open->findWidget<ZRGradientEditorPanel>(ZRGradientEditorPanel::kPanelId)) {
            // Holding the panel's events keeps this write from coming back through onEvent as a
            // user edit; the earlier flag is restored, not cleared, for nested holds.
            const bool wasHeld = panel->getFlag(wflag::kEventsSuspended);
            panel->setFlag(wflag::kEventsSuspended, true);
            panel->getEditor().setGradient(g);
            panel->setFlag(wflag::kEventsSuspended, wasHeld);
        }
    }
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRGradientButton::openPopup() {
    auto* window = new ZRPopupWindow(this, 0);
    auto* panel = new ZRGradientEditorPanel();
    panel->setID(ZRGradientEditorPanel::kPanelId);
    panel->setShowType(showType);
    panel->getEditor().setGradient(swatch.getGradient());
    window->addChildRelative(panel, WidgetZRel::Before, nullptr);
    PopupAlignment alignment(Align::Bottom);
    const int16_t margin = int16_t(designUnitsToPxInt(dimConv(), 2));
    alignment.targetPadding.top = margin;
    alignment.targetPadding.bottom = margin;
    window->show(alignment);
    popup = window;
}

bool ZRGradientButton::onEvent(const WidgetEvent& event) {
    ZRPopupWindow* open = popup.get();
    if (event.type == EventType::Changed && open != nullptr && event.target != nullptr &&
        event.target->getID() == ZRGradientEditorPanel::kPanelId) {
        if (auto* panel = typedCast<ZRGradientEditorPanel>(event.target)) {
            const qk::Gradient& edited = panel->getEditor().getGradient();
            if (!sameGradient(edited, swatch.getGradient())) {
                swatch.setGradient(edited);
                WidgetEvent changed(EventType::Changed);
                changed.inProgress = event.inProgress;
                invokeEvent(changed);
            }
        }
        return true;
    }
    // Clicks inside the popup, such as on Insert, go to the base class, so that they can't toggle
    // the popup being used.
    const bool inPopup = open != nullptr && (event.target == open || open->isAncestorOf(event.target));
    if (event.type != EventType::Click || inPopup) return ZRButton::onEvent(event);
    if (event.target != this && !isAncestorOf(event.target)) return ZRButton::onEvent(event);
    if (open != nullptr && !closing(open)) open->close();
    else openPopup();
    return true;
}

PreferredSize ZRGradientButton::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    size.prefWidth = designUnitsToPxInt(dimConv(), 64);
    size.prefHeight = designUnitsToPxInt(dimConv(), 10);
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

} // namespace zr
