/*
 * Shows the current option as a text label or picture and opens a popup window with a ZRSelector
 * grid to choose another. While the popup is open, the grid's Changed events come to onGridEvent,
 * which updates the selection as a preview and notes that a final event is owed. Once the window
 * is gone, onProcess calls finalizePopupChange, which keeps or reverts the preview and sends that
 * event. The label font is also settled in onProcess, over several passes if shrinking is on. The
 * option arrays are kept as plain pointers, so the caller must keep them alive.
 */
#include "zraudio/widgets/zr_selector_box.h"

#include "zr/containers/popup_alignment.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"
#include "zraudio/widgets/zr_selector.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Default for the "selected" attribute in onInflate. It lies far from usable indices, so a missing
// attribute can be told from a written 0 or -1.
constexpr int kAbsentSelection = -1000000;
const ZRID kLabelScaleVar = makeZRID("--zr-selectorbox-label-scale");

} // namespace

ZRSelectorBox::ZRSelectorBox() {
    setMultiline(true);
    setWordWrap(true);
    setTextSelectable(false);
    setTextAlign(TextAlign::Center);
    setVerticalAlign(2); // centred
    setIsFocusable(true);
}

ZRSelectorBox::~ZRSelectorBox() { popup = nullptr; }

// Keeps the array pointer, and refreshText borrows the strings themselves, so both must outlive
// their use here. Images are dropped because they belong to the old list, so setOptionImages has
// to come after this call. A selection past the end moves to the last option: index 5 with 3 new
// options becomes 2, and with none it becomes 0. No Changed event is sent.
void ZRSelectorBox::setOptions(const char* const* texts, int n) {
    options = texts;
    count = n;
    optionImages = nullptr;
    imageCount = 0;
    if (selected >= count) selected = std::max(count - 1, 0);
    refreshText();
}

void ZRSelectorBox::setOptionImages(const char* const* paths, int n) {
    optionImages = n >= 1 ? paths : nullptr;
    imageCount = n > 0 && paths != nullptr ? n : 0;
    refreshText();
}

void ZRSelectorBox::setShrinkToFit(bool on) {
    if (on == shrink) return;
    shrink = on;
    markLabelDirty();
    invalidate();
}

// The two flags go together: labelFontDirty makes onProcess call fitLabel, and labelFitFirstPass
// makes shrinking start again from the full target size instead of the last shrunken one.
void ZRSelectorBox::markLabelDirty() {
    labelFontDirty = true;
    labelFitFirstPass = true;
}

void ZRSelectorBox::refreshText() {
    const bool image = optionImages != nullptr && selected >= 0 && selected < imageCount &&
                       optionImages[selected] != nullptr && optionImages[selected][0] != 0;
    // An option with a usable image path gets an empty label, since onPaint draws its picture in
    // that place. A null text is shown as an empty string.
    if (!image && options != nullptr && selected >= 0 && selected < count)
        setText(qk::ImmutableString::borrowStatic(options[selected] != nullptr ? options[selected] : ""));
    else
        setText(qk::ImmutableString());
    markLabelDirty();
    invalidate();
}

void ZRSelectorBox::syncGrid(int index) {
    ZRSelector* grid = popupGrid();
    if (grid == nullptr) return;
    // Setting the grid's index can raise Changed, which comes back to onGridEvent. The flag makes
    // that handler ignore it, so a change that began in the box is not taken for a user's preview.
    syncingPopup = true;
    grid->setSelectedIndex(index);
    syncingPopup = false;
}

// Sends no Changed event itself, unlike the key and popup paths, so a host can set the value
// without hearing it back from here.
void ZRSelectorBox::setValueDouble(double v) {
    // std::clamp hands NaN through unchanged, and it has no meaning as an index, so it is turned
    // away before rounding.
    if (std::isnan(v)) return;
    // The inner clamp keeps huge values within int range before rounding, and the outer one picks
    // an existing option. With a minimum of 10 and 4 options, 12 gives index 2, and 99 gives 89
    // and then 3. With no options the upper bound is 0.
    const int candidate = std::clamp(roundPx(std::clamp(v - range.min, -1e9, 1e9)), 0, std::max(count, 1) - 1);
    if (candidate == selected) return;
    selected = candidate;
    refreshText();
    syncGrid(selected);
}

// ---- Popup ----

float ZRSelectorBox::currentFontSize() { return getFontSpec().getSize(); }

// Measures each option at the given size, which must be the size the grid will use, or the columns
// will not match the text. The result is at least 1, also when there are no options or no font.
float ZRSelectorBox::widestOptionWidth(float size) {
    float widest = 1.0f;
    if (options == nullptr || count <= 0) return widest;
    FontSpec spec = getFontSpec();
    spec.setSize(size);
    FontPtr font = FontManager::instance().getFont(spec, FontMissAll);
    if (!font) return widest;
    const TextPaintConfig config = FontStash::makeTextConfig(font, 0);
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, FontStash::textWidth(config, options[i] != nullptr ? options[i] : ""));
    return widest;
}

qk::Vec2T<int> ZRSelectorBox::popupSize(int n, int cols, float size, float widest, float uiScale) {
    cols = std::max(cols, 1);
    // Rounds up so that a partly filled last row gets its space: 5 options in 2 columns need 3
    // rows.
    const int rows = (n + cols - 1) / cols;
    const float inv = 1.0f / std::max(uiScale, 0.01f);
    // Sizes are worked out in scaled pixels, cut to whole numbers, then divided by the UI scale
    // and cut again. For 5 options in 2 columns, font size 12, widest text 72 and scale 2, the
    // width is 2 * 100 + 20 = 220, giving 110. The height is 3 * 25.2 + 16 = 91.6, cut to 91,
    // giving 45.
    return {int(inv * float(int(float(cols) * (widest + 28) + 20))), int(inv * float(int(float(rows) * (size * 2.1f) + 16)))};
}

ZRPopupWindow* ZRSelectorBox::openWindow() const {
    ZRPopupWindow* window = popup.get();
    return window != nullptr && !window->isDying() ? window : nullptr;
}

void ZRSelectorBox::closePopup() {
    if (ZRPopupWindow* window = openWindow()) window->close();
}

void ZRSelectorBox::openPopup() {
    if (isPopupOpen()) {
        closePopup();
        return;
    }
    if (options == nullptr || count < 1) return;
    // A popup that closed since the last onProcess may still owe its final event. It is settled
    // here, before savedIndex, which a revert needs, is overwritten below.
    if (popupChangePending) finalizePopupChange();
    const float size = std::max(currentFontSize(), popupMinFontSize());
    const int cols = std::max(columnsWanted, 1);
    // The option to return to if the popup closes without an accepted choice.
    savedIndex = selected;
    dragEntered = popupChangePending = popupAccepted = false;
    // Presses on the box itself keep the popup open, so the box can close it
    // as a toggle instead of seeing it close and opening a new one.
    auto* window = new ZRPopupWindow(this, popup_option::kKeepOpenForTarget | popup_option::kForwardInputToTarget);
    popup = window;
    // The box picks one of its options, as a combo box does.
    window->setPlatformWindowType(PlatformWindowType::Combo);
    window->addCSSClass(makeZRID("selector-popup"));
    auto* grid = new ZRSelector();
    grid->setOptions(options, count);
    if (optionImages != nullptr) grid->setOptionImages(optionImages, imageCount);
    grid->setColumns(cols);
    grid->setHorizontalFirst(rowsFirst);
    grid->setRange(range.min, range.max);
    grid->setFontSpec(getFontSpec());
    grid->setFontSize(size);
    // Lets the grid have no selection, for which onGridEvent falls back to savedIndex.
    grid->setAllowNoSelection(true);
    grid->setChangeOnHover(hoverPreviews);
    grid->setPointerPending(true);
    grid->setPreviousSelected(selected);
    grid->setGravity(Gravity::All);
    const qk::Vec2T<int> px = popupSize(count, cols, size, widestOptionWidth(size), uiScale);
    LayoutParams params;
    params.setWidth(px.x);
    params.setHeight(px.y);
    grid->setLayoutParams(params);
    window->addChildRelative(grid, WidgetZRel::Before, nullptr);
    popupSelector = grid;
    window->show(PopupAlignment(Align::Bottom));
    // Gives the grid the focus so that arrow keys and Enter reach it rather than the box; onKey
    // also declines keys while the popup is open.
    setFocusedWidget(grid, FocusReason(0));
}

// Does nothing while the popup is open or if no preview changed the selection. Opened on option 1
// with option 3 previewed, an accepted close stays on 3 and any other close returns to 1. Both end
// with a Changed event not marked pending, because listeners have already seen the preview.
void ZRSelectorBox::finalizePopupChange() {
    if (!popupChangePending || isPopupOpen()) return;
    if (!popupAccepted && selected != savedIndex) {
        selected = savedIndex;
        refreshText();
    }
    // Cleared before the event goes out, so a handler that opens the popup or calls back in here
    // does not finalize the same change twice.
    popupChangePending = popupAccepted = false;
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

// ---- Input ----

bool ZRSelectorBox::onKey(const WidgetEvent& e) {
    if (isPopupOpen() || options == nullptr || count < 1) return false;
    if (e.key == Key::Up || e.key == Key::Down) {
        // At either end the index stays put. The key still counts as handled, but no Changed event
        // is sent.
        const int next = std::clamp(selected + (e.key == Key::Up ? -1 : 1), 0, count - 1);
        if (next != selected) {
            selected = next;
            refreshText();
            WidgetEvent changed(EventType::Changed);
            invokeEvent(changed);
        }
        return true;
    }
    if (e.key == Key::Enter) {
        openPopup();
        // Marks the current option in the new grid, so a second Enter accepts it; onGridEvent
        // accepts Enter only with an index of 0 or more. Opening by a press leaves this step out.
        syncGrid(selected);
        return true;
    }
    return false;
}

// Handles a press on the box that is held and dragged onto the open grid, so that one gesture can
// open, choose and release. Returns false until the pointer lies inside the grid, which leaves
// earlier moves to the text area.
bool ZRSelectorBox::dragIntoGrid(const WidgetEvent& e) {
    ZRSelector* grid = popupGrid();
    if (grid == nullptr || e.target != this || !isPointerHeld(e)) return false;
    if (e.type != EventType::MouseMove && e.type != EventType::TouchMove) return false;
    const qk::Vec2T<int> at = convertToWidget({e.targetX, e.targetY}, grid);
    const qk::RectT<int>& r = grid->getRect();
    if (at.x < 0 || at.y < 0 || at.x >= r.w || at.y >= r.h) return false;
    // From here on a release outside the grid also closes the popup, without accepting. Before the
    // pointer has entered, such a release leaves it open.
    dragEntered = true;
    // Later moves and the release now go to the grid, where onGridEvent sees them with the grid as
    // target.
    setCapturedWidget(grid, MouseButton::Left, e.touch);
    // The move that crossed the border was aimed at the box, so it is sent again in grid
    // coordinates. Otherwise the option under the pointer would react only to the next move. Touch
    // moves are sent as MouseMove too, with the touch flag kept.
    WidgetEvent move = WidgetEvent::at(EventType::MouseMove, at.x, at.y, e.modifierKeys);
    move.target = grid;
    move.button = MouseButton::Left;
    move.touch = e.touch;
    grid->invokeEvent(move);
    return true;
}

bool ZRSelectorBox::onGridEvent(const WidgetEvent& e) {
    ZRSelector* grid = popupSelector;
    if (e.type == EventType::Changed) {
        if (syncingPopup) return true;
        // With nothing selected in the grid, the box shows the option it had when the popup
        // opened.
        const int i = grid->selectedIndex() >= 0 ? grid->selectedIndex() : savedIndex;
        if (i != selected) {
            selected = i;
            refreshText();
            WidgetEvent changed(EventType::Changed);
            changed.pending = e.pending;
            invokeEvent(changed);
            // Stays set even if a later preview returns to the saved option, since listeners that
            // got pending events still need the final one.
            popupChangePending = true;
        }
        return true;
    }
    if (e.type == EventType::KeyDown && e.key == Key::Enter) {
        // Enter without a selected option still closes the popup, but as not accepted, so
        // finalizePopupChange restores the saved option.
        popupAccepted = grid->selectedIndex() >= 0;
        closePopup();
        return true;
    }
    if (e.type == EventType::MouseUp) {
        const qk::RectT<int>& r = grid->getRect();
        const bool inside = e.targetX >= 0 && e.targetY >= 0 && e.targetX < r.w && e.targetY < r.h;
        if (inside || dragEntered) {
            popupAccepted = inside;
            closePopup();
        }
        return true;
    }
    return ZRTextArea::onEvent(e);
}

bool ZRSelectorBox::onEvent(const WidgetEvent& e) {
    // popupSelector keeps its old address after the popup has closed, so the open test has to come
    // first.
    if (isPopupOpen() && e.target == popupSelector) return onGridEvent(e);
    if (e.type == EventType::KeyDown && e.target == this && onKey(e)) return true;
    const bool press = (e.type == EventType::MouseDown && e.button == MouseButton::Left) ||
                       e.type == EventType::TouchDown;
    if (press && e.target == this) {
        setFocusedWidget(this, FocusReason(2));
        openPopup();
        return true;
    }
    if (dragIntoGrid(e)) return true;
    return ZRTextArea::onEvent(e);
}

// ---- Label ----

float ZRSelectorBox::labelTarget(int height) const {
    // With the default scale of 0.26, a height of 100 gives 26. A height of 20 gives 5.2, raised
    // to 7, and a height of 200 gives 52, lowered to 40.
    return std::clamp(getCSSVarFloatByHash(kLabelScaleVar, kDefaultLabelScale) * float(height), 7.0f, 40.0f);
}

void ZRSelectorBox::applyFontSize(float size) {
    // Differences under half a pixel are skipped to avoid needless font changes. The one-pixel
    // steps of fitLabel are large enough to pass.
    if (std::fabs(currentFontSize() - size) < 0.5f) return;
    FontSpec spec;
    spec.setSize(size / std::max(uiScale, 0.01f));
    setFontSpec(spec);
}

// Does one step per onProcess call and leaves labelFontDirty set until the size is settled. With
// shrinking on, the first pass applies the target size, and later passes take off one pixel while
// the wrapped lines are taller than the padding area. A target of 13 thus goes to 12, 11 and so
// on, and stops at 7 even if the text is still too tall.
void ZRSelectorBox::fitLabel() {
    const int h = getPaddingRect().h;
    // No usable height yet; the dirty flag stays set, so the next pass tries again.
    if (h <= 1) {
        invalidate();
        return;
    }
    const float target = labelTarget(h);
    if (!shrink || getText().empty()) {
        applyFontSize(target);
        labelFontDirty = labelFitFirstPass = false;
        return;
    }
    if (labelFitFirstPass) {
        labelFitFirstPass = false;
        applyFontSize(target);
        // Counting lines is left to the next pass, when the text can have been wrapped with the
        // new font.
        invalidate();
        return;
    }
    const float size = currentFontSize();
    if (float(getNumDisplayLines()) * getLineHeightPixels() > float(h) && size > 7.5f) {
        applyFontSize(size - 1);
        invalidate();
        return;
    }
    labelFontDirty = false;
}

void ZRSelectorBox::onProcess(const ProcessProps& props) {
    ZRTextArea::onProcess(props);
    // Polled here because the window can close by other ways than closePopup, and each of them
    // must still lead to the final event.
    if (popupChangePending && !isPopupOpen()) finalizePopupChange();
    if (labelFontDirty) fitLabel();
}

void ZRSelectorBox::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    ZRTextArea::onPaint(list, props, clip);
    if (optionImages == nullptr || selected < 0 || selected >= imageCount) return;
    const char* path = optionImages[selected];
    if (path == nullptr || path[0] == 0) return;
    const qk::RectT<int> p = getPaddingRect();
    // Leaves a tenth of the padding area free on each side: a width of 100 gives an inset of 10
    // and a picture 80 wide.
    const qk::RectT<int> box{p.x + p.w / 10, p.y + p.h / 10, p.w - 2 * (p.w / 10), p.h - 2 * (p.h / 10)};
    const qk::Color text(props.textColor);
    // The picture takes the text colour as its tint. A fully transparent one would hide it, so
    // opaque white is used instead.
    ZRSelector::paintFittedImage(this, list, path, box, text.a() != 0 ? text : qk::Color(0xFFFFFFFFu),
                                 uint16_t(std::lround(uiScale * 96)));
}

void ZRSelectorBox::onResized(qk::Vec2T<int> oldSize) {
    ZRTextArea::onResized(oldSize);
    // The target font size depends on the height, and the wrapping on the width, so the fit starts
    // over.
    markLabelDirty();
}

// ---- Resources and properties ----

void ZRSelectorBox::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = info.logger != nullptr ? *info.logger : systemLogger();
        // Each attribute takes the present setting as its default, so one that is missing from the
        // node changes nothing.
        setColumns(node->getValueInt("columns", columnsWanted, logger));
        setHorizontalFirst(node->getValueBool("horizontal-first", rowsFirst, logger));
        setChangeOnHover(node->getValueBool("change-on-hover", hoverPreviews, logger));
        setShrinkToFit(node->getValueBool("shrink-to-fit", shrink, logger));
        if (ZRNode* r = node->getNode("range"))
            setValueRange({r->getValueDouble("min", range.min, logger), r->getValueDouble("max", range.max, logger)});
        const int index = node->getValueInt("selected", kAbsentSelection, logger);
        // The index is clamped to the option count at this moment, so it needs setOptions to have
        // been called before; with no options it becomes 0.
        if (index != kAbsentSelection) setValueDouble(range.min + index);
    }
    ZRTextArea::onInflate(info);
}

WidgetTypeProperties& ZRSelectorBox::staticTypeProperties() {
    // Built once, on the first call, from a copy of the text area's properties. The property
    // objects are static as well, so they last as long as the table they are added to.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRSelectorBox";
        WidgetTypeProperties built(ZRTextArea::staticTypeProperties());
        using B = ZRSelectorBox;
        static auto cols = makeProperty("columns", &B::setColumns, &B::columns, kOwner);
        static auto hFirst = makeProperty("horizontal-first", &B::setHorizontalFirst, &B::horizontalFirst, kOwner);
        static auto hover = makeProperty("change-on-hover", &B::setChangeOnHover, &B::changeOnHover, kOwner);
        static auto fit = makeProperty("shrink-to-fit", &B::setShrinkToFit, &B::shrinkToFit, kOwner);
        static auto rangeProp = makeProperty("range", &B::setValueRange, &B::valueRange, kOwner);
        static auto sel = makeProperty("selected", &B::setSelectedIndex, &B::selectedIndex, kOwner);
        cols.displayName = qk::ImmutableString("Columns");
        hFirst.displayName = qk::ImmutableString("Horizontal First");
        hover.displayName = qk::ImmutableString("Change On Hover");
        fit.displayName = qk::ImmutableString("Shrink To Fit");
        rangeProp.displayName = qk::ImmutableString("Value Range");
        sel.displayName = qk::ImmutableString("Selected Index");
        for (PropertyBase* p : std::initializer_list<PropertyBase*>{&cols, &hFirst, &hover, &fit, &rangeProp, &sel})
            built.add(*p);
        return built;
    }();
    return properties;
}

} // namespace zr
