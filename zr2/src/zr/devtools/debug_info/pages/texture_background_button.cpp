/*
 * Offers a choice of texture backgrounds through a button that shows the current one as a swatch.
 * A click opens a menu whose rows come from the source, and the chosen row comes back to onEvent
 * as a click carrying the row's id. Both that path and a colour change in the picker end in
 * choose(), which updates the swatch and raises "background_changed". The custom colour lives in
 * the source alone, so menu rows and the button's swatch read the same value.
 */
#include "zr/devtools/debug_info/pages/texture_background_button.h"

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/value/color_picker_popup.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

constexpr const char* kNames[] = {"Light checkerboard", "Dark checkerboard", "Black", "White", "Custom..."};
// Must equal the length of kNames and the number of TextureBackground values: the source's
// constructor loops up to it and onEvent uses it as the highest valid row id.
constexpr int kKinds = 5;

// Id 1 gives LightChecker (0) and id 5 gives Custom (4). Other ids would produce a value without
// an enumerator, so onEvent checks the range before it calls this.
TextureBackground kindOfId(ZRID id) {
    return TextureBackground(id - 1);
}

} // namespace

// ---- Preview ---------------------------------------------------------------------

void TextureBackgroundPreview::setBackground(TextureBackground newKind, qk::Color newColour) {
    kind = newKind;
    colour = newColour;
    invalidate();
}

PreferredSize TextureBackgroundPreview::onCalculatePreferredContentSize(SizeConstraints) {
    const qk::DimensionConverter conv = dimConv();
    PreferredSize ps;
    // Minimum, preferred and maximum are equal, which asks the layout for a fixed swatch of 20 by
    // 14 scaled units.
    ps.minWidth = ps.prefWidth = ps.maxWidth = conv.scaleInt(20);
    ps.minHeight = ps.prefHeight = ps.maxHeight = conv.scaleInt(14);
    return ps;
}

void TextureBackgroundPreview::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>& clip) {
    if (list == nullptr) return;
    paintTextureBackground(list, getPaddingRect(), clip, kind, colour, dimConv().scaleInt(4));
}

// ---- Source ----------------------------------------------------------------------

TextureBackgroundSource::TextureBackgroundSource() {
    for (int i = 0; i < kKinds; ++i)
        addStringItem(new StringItem(qk::ImmutableString(kNames[i]), ZRID(i + 1)), true);
}

TextureBackgroundSource::~TextureBackgroundSource() {
    // Announced from this destructor, while the object is still a full TextureBackgroundSource;
    // once the base destructor runs, virtual calls no longer reach createItemWidget here.
    invokeBeforeSourceDelete();
}

ZRWidget* TextureBackgroundSource::createItemWidget(const ItemIndex& index, int, ZRWidget* reuse,
                                                    ItemSourceViewer*, int&) {
    const StringItem* item = itemOf(index);
    if (item == nullptr || item == &getRootItem()) return nullptr;
    // A row is reused only if it is a box layout whose first child is a swatch followed by a text
    // area. If that chain breaks, text stays null and a fresh row is built.
    auto* row = typedCast<ZRBoxLayout>(reuse);
    auto* preview = row != nullptr ? typedCast<TextureBackgroundPreview>(row->getFirstChild()) : nullptr;
    auto* text = preview != nullptr ? typedCast<ZRTextArea>(preview->getNextSibling()) : nullptr;
    if (text == nullptr) {
        row = new ZRBoxLayout();
        row->setAxis(LayoutAxis::X);
        preview = new TextureBackgroundPreview();
        text = new ZRTextArea();
        text->setTextSelectable(false);
        text->setTextAlign(TextAlign::Left);
        row->addChildRelative(preview, WidgetZRel::Before, nullptr);
        row->addChildRelative(text, WidgetZRel::Before, nullptr);
    }
    // Done for reused rows as well, since they may have shown another item or an older custom
    // colour.
    preview->setBackground(kindOfId(item->id), customColour);
    text->setText(item->string);
    return row;
}

// ---- Button ----------------------------------------------------------------------

TextureBackgroundButton::TextureBackgroundButton() {
    setTooltipText(qk::ImmutableString("Texture background"));
    setCSSClassString(qk::ImmutableString("group-button group-single"));
    preview.setIgnoreInput(true);
    // Sets the swatch directly instead of through choose(), so construction raises no event.
    preview.setBackground(kind, source.getCustomColour());
    getLayout().addChildRelative(&preview, WidgetZRel::Before, nullptr);
}

TextureBackgroundButton::~TextureBackgroundButton() {
    if (ZRPopupWindow* open = popup.get()) open->close();
    popup = nullptr;
    // The swatch is a member, not a heap child, so it must leave its parent before it is destroyed
    // with this object.
    if (ZRWidget* parent = preview.getParent()) parent->removeChild(&preview);
}

void TextureBackgroundButton::setBackground(TextureBackground newKind) {
    choose(newKind);
}

void TextureBackgroundButton::choose(TextureBackground chosen) {
    // Kind and swatch are updated before the event goes out, so a handler that calls
    // getBackground() gets the new choice. The event is raised even when the kind stays the same,
    // which is how a new custom colour is reported.
    kind = chosen;
    preview.setBackground(kind, source.getCustomColour());
    WidgetEvent changed(EventType::Custom);
    changed.value = int32_t(makeZRID("background_changed"));
    invokeEvent(changed);
}

void TextureBackgroundButton::openMenu() {
    auto* menu = new ZRMenuWindow(this, makeZRID("background_menu"), 0);
    ShowMenuParams params;
    params.alignment = PopupAlignment(Align::Bottom);
    params.source = &source;
    // This is the zero-based kind, not the row id: White is passed as 3 although its row has id 4.
    params.selectIndex = int32_t(kind);
    menu->show(params);
}

bool TextureBackgroundButton::onEvent(const WidgetEvent& event) {
    bool pressedOutside = false;
    // An open picker sees the event first. If a press outside it ended the picker, the click is
    // cancelled so that the same press does not also open the menu.
    if (closeColorPickerPopupOnEvent(popup.get(), event, pressedOutside)) {
        if (pressedOutside) setCancelClick(true);
        return true;
    }
    // Tested before the general click below, which also accepts descendants as targets and would
    // open the menu again instead of taking the choice.
    if (event.type == EventType::Click && event.targetId() == makeZRID("background_menu")) {
        const ZRID id = ZRID(event.value);
        if (id < 1 || id > ZRID(kKinds)) return true;
        choose(kindOfId(id));
        // The stored custom colour is already applied by choose(); the picker only refines it. One
        // that is still open is kept rather than doubled.
        if (kind == TextureBackground::Custom && popup.get() == nullptr)
            popup = openColorPickerPopup(this, source.getCustomColour(), {false, true, true});
        return true;
    }
    if (event.type == EventType::Click && (event.target == this || isAncestorOf(event.target))) {
        openMenu();
        return true;
    }
    if (event.type == EventType::Changed && event.target != nullptr &&
        event.target->getID() == makeZRID(kColorPickerId)) {
        auto* picker = typedCast<ZRColorPicker>(event.target);
        if (picker == nullptr) return false;
        // The colour has to be stored first, because choose() reads it back from the source for
        // the swatch.
        source.setCustomColour(picker->getColor());
        choose(TextureBackground::Custom);
        return true;
    }
    return ZRButton::onEvent(event);
}

} // namespace zr
