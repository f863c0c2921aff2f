/*
 * Binds a multiline edit field, its decorators, a find box and completion to whichever text engine
 * `edit` points at. Decorators have no on/off flags of their own: being linked into the engine is
 * the state, so moving to another engine means reading the getters, unlinking, switching and
 * linking again. Keys go to an active completion list first and to the base field after that, and
 * text changes are then reported back to the completion controller. Completion is wired on first
 * use, so code that touches it checks completionWired or calls ensureCompletionWired().
 */
#include "text_editor/zr_text_editor.h"

#include "completion/completion_provider.h"
#include "text_editor/search_box.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/style_edit.h"

#include <cmath>

namespace zr {

template <> struct EnumInfoDef<CaretStyle> {
    // An entry's position must equal its enum value, because onInflate() casts the index it finds:
    // "block" at index 2 becomes CaretStyle(2). The entry count of 4 is written out there too and
    // must grow with this table.
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "none"}, {0, 1, "line"}, {0, 2, "block"}, {0, 3, "block-outline"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

namespace {

constexpr qk::Color kGutterBackground{0xff262223u};
constexpr ZRID kFind = makeZRID("find");
constexpr ZRID kClose = makeZRID("close");

bool commandHeld(ModifierKeys modifiers) { return (modifiers & (modifier::kCtrl | modifier::kSuper)) != 0; }

} // namespace

WidgetTypeProperties& ZRTextEditor::staticTypeProperties() {
    // The lambda runs once, on the first call, and starts from the base field's properties, so the
    // four below come on top of the inherited ones.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRTextEditor";
        using E = ZRTextEditor;
        WidgetTypeProperties built(ZREditField::staticTypeProperties());
        static auto highlight =
            makeProperty("line-highlight", &E::setCurrentLineHighlight, &E::getCurrentLineHighlight, kOwner);
        describeLayoutProperty(built, highlight, "Line Highlight", "Set whether the current line is highlighted");
        static auto guides = makeProperty("indent-guides", &E::setShowIndentGuides, &E::getShowIndentGuides, kOwner);
        describeLayoutProperty(built, guides, "Indent Guides", "Set whether indentation guides are shown");
        static auto caret = makeProperty("caret-style", &E::setCaretStyle, &E::getCaretStyle, kOwner);
        describeLayoutProperty(built, caret, "Caret Style", "Set how the style of the caret");
        static auto numbers = makeProperty("line-numbers", &E::setShowLineNumbers, &E::getShowLineNumbers, kOwner);
        describeLayoutProperty(built, numbers, "Line Numbers", "Set whether line numbers are shown");
        return built;
    }();
    return properties;
}

ZRTextEditor::ZRTextEditor() {
    setMultiline(true);
    setEnableWheelZoom(true);
    setPaintOverflowFadeout(true);
    // The aligner is an unseen widget that marks the caret's place for the completion popup. It
    // sits in the scroll root, takes no focus or input, and gets its rectangle from
    // positionCompletionAligner().
    aligner.setIsFocusable(false);
    aligner.setIgnoreInput(true);
    aligner.setVisibility(Visibility::Invisible);
    getScrollRoot()->addChildRelative(&aligner, WidgetZRel::Before, nullptr);
    searchBox = new SearchBox(*this);
    searchBox->setGravity(Gravity::LeftRight);
    addChildRelative(searchBox, WidgetZRel::Before, nullptr);
    // Toggle value 0 is the closed state; isSearchWindowVisible() takes 1 as open.
    if (searchBox->getToggle() != nullptr) searchBox->getToggle()->setValue(0);
    searchBox->setVisibility(Visibility::Invisible);
    setGravity(Gravity::All);
    gutterPadding.width = px(20);
    // The search markers are left out here; setStyleEdit() passes true for them only when the box
    // had them linked.
    linkDecorators(*edit, true, true, true, false);
}

ZRTextEditor::~ZRTextEditor() {
    for (CompletionProvider* provider : providers) delete provider;
    providers.clear();
    // The decorators are members of this editor while the engine may belong to someone else and
    // live on, so each linked one must leave the engine's lists before it is destroyed.
    unlinkDecorators(*edit);
    if (searchBox != nullptr && searchBox->isMarkerLinked()) edit->removeSyntaxHighlighter(&searchBox->getSearcher().getMarkers());
    edit->setListener(nullptr);
    // A borrowed engine is let go here, so the rest of the teardown works on the field's own one.
    edit = &styleEdit;
    // The box searches this editor: it goes before the members it uses.
    if (searchBox != nullptr) {
        removeChild(searchBox);
        delete searchBox;
        searchBox = nullptr;
    }
    // The aligner is held by value and is destroyed before the base class part, so its parent must
    // not keep a pointer to it.
    if (aligner.getParent() != nullptr) aligner.getParent()->removeChild(&aligner);
}

int ZRTextEditor::px(int designUnits) const {
    // Scales with rounding to nearest: 6 units from 96 to 120 dpi give (720 + 48) / 96 = 8, where
    // plain division would give 7. A source dpi of 0 returns the input unscaled and so avoids
    // dividing by zero.
    const qk::DimensionConverter dims = dimConv();
    if (dims.srcDpi == dims.dstDpi || dims.srcDpi == 0) return designUnits;
    return (designUnits * dims.dstDpi + dims.srcDpi / 2) / dims.srcDpi;
}

// ---- Decorators ------------------------------------------------------------------

void ZRTextEditor::linkDecorators(StyleEdit& engine, bool numbers, bool highlight, bool guides, bool markers) {
    // The gutter padding has no getter of its own. It is linked and unlinked together with the
    // line numbers, and getShowLineNumbers() stands for both.
    if (numbers) {
        engine.addGutterDecorator(&lineNumbers, true);
        engine.addGutterDecorator(&gutterPadding, false);
    }
    if (highlight) engine.addSyntaxHighlighter(&lineHighlighter, true);
    if (guides) engine.addSyntaxHighlighter(&indentGuides, false);
    if (markers && searchBox != nullptr) engine.addSyntaxHighlighter(&searchBox->getSearcher().getMarkers(), false);
}

// Asks the getters what is linked, so it must run while the decorators still belong to this
// engine. It leaves the search markers alone; both callers remove those themselves.
void ZRTextEditor::unlinkDecorators(StyleEdit& engine) {
    if (getShowLineNumbers()) {
        engine.removeGutterDecorator(&lineNumbers);
        engine.removeGutterDecorator(&gutterPadding);
    }
    if (getCurrentLineHighlight()) engine.removeSyntaxHighlighter(&lineHighlighter);
    if (getShowIndentGuides()) engine.removeSyntaxHighlighter(&indentGuides);
}

void ZRTextEditor::setCurrentLineHighlight(bool on) {
    // The early return keeps a decorator from being linked twice, or removed when it is not
    // linked. The two setters below rely on the same test.
    if (on == getCurrentLineHighlight()) return;
    if (on) edit->addSyntaxHighlighter(&lineHighlighter, true);
    else edit->removeSyntaxHighlighter(&lineHighlighter);
}

void ZRTextEditor::setShowIndentGuides(bool on) {
    if (on == getShowIndentGuides()) return;
    if (on) edit->addSyntaxHighlighter(&indentGuides, false);
    else edit->removeSyntaxHighlighter(&indentGuides);
}

void ZRTextEditor::setShowLineNumbers(bool on) {
    if (on == getShowLineNumbers()) return;
    if (on) {
        edit->addGutterDecorator(&lineNumbers, true);
        edit->addGutterDecorator(&gutterPadding, false);
        return;
    }
    edit->removeGutterDecorator(&lineNumbers);
    edit->removeGutterDecorator(&gutterPadding);
}

void ZRTextEditor::setCaretStyle(CaretStyle style) {
    if (style == edit->caret.style) return;
    edit->caret.style = style;
    updateCaretColor();
    edit->caretUpdatePos();
}

// The present colour is handed in as the fallback, so a style without this variable leaves the
// caret as it was.
void ZRTextEditor::updateCaretColor() { edit->caret.color = getCSSVarColor("--text-editor-caret", edit->caret.color); }

// ---- Engine ------------------------------------------------------------------------

void ZRTextEditor::setStyleEdit(StyleEdit* engine) {
    StyleEdit* next = engine != nullptr ? engine : &styleEdit;
    // Also covers passing null while the own engine is already shown: nothing is unlinked and the
    // scroll position stays.
    if (next == edit) return;
    // These must be read before unlinkDecorators(), since the getters report whether a decorator
    // is linked and would all say no afterwards.
    const bool numbers = getShowLineNumbers();
    const bool highlight = getCurrentLineHighlight();
    const bool guides = getShowIndentGuides();
    const bool markers = searchBox != nullptr && searchBox->isMarkerLinked();
    unlinkDecorators(*edit);
    if (markers) edit->removeSyntaxHighlighter(&searchBox->getSearcher().getMarkers());
    // The old engine must stop calling into this editor and its content factory before `edit`
    // moves on, as it may outlive both.
    edit->setListener(nullptr);
    edit->setContentFactory(nullptr);
    edit = next;
    // A scale of 1 means 96 dpi, so 1.25 gives 120.
    edit->setDpi(uint16_t(std::lround(uiScale * 96.0f)));
    edit->setListener(this);
    edit->setContentFactory(&contentFactory);
    linkDecorators(*edit, numbers, highlight, guides, markers);
    // Cleared before setStyleEditFont(), because the flag was about the previous engine.
    fontApplied = false;
    setStyleEditFont();
    layoutTextArea();
    // The rectangle itself has not changed; the call makes the base class run its padding handling
    // again, now against the new engine.
    onPaddingRectChanged(getPaddingRect());
    // Scrolls to the offsets stored in the new engine, so a text comes back at the place where it
    // was last shown.
    scrollToInternal({edit->scrollX, edit->scrollY}, true, true);
    checkCaretChange(true);
    // setEdit() also drops the cached block, which belongs to the old engine. If completion is not
    // wired yet, ensureCompletionWired() will pick up the current engine later.
    if (completionWired) document.setEdit(edit);
}

// ---- Search box --------------------------------------------------------------------

void ZRTextEditor::layoutSearchBox() {
    if (searchBox == nullptr) return;
    const qk::RectT<int> pad = getPaddingRect();
    searchBox->setRect(pad.x, pad.y, pad.w, searchBox->getLayoutSize().y);
}

void ZRTextEditor::showHideSearchWindow(bool show) {
    if (searchBox == nullptr) return;
    // The box is made visible and given its rectangle before showHide(true) runs. When hiding,
    // visibility is not changed here.
    if (show) {
        searchBox->setVisibility(Visibility::Visible);
        layoutSearchBox();
    }
    searchBox->showHide(show);
}

// Visibility alone is not enough, as hiding goes through the box's toggle: the box must also have
// some opacity and its toggle must stand at 1.
bool ZRTextEditor::isSearchWindowVisible() const {
    if (searchBox == nullptr || searchBox->getVisibility() != Visibility::Visible) return false;
    if (searchBox->getOpacity() <= 0.0f) return false;
    return searchBox->getToggle() != nullptr && searchBox->getToggle()->getValue() == 1;
}

// ---- Completion ----------------------------------------------------------------------

void ZRTextEditor::addCompletionProvider(CompletionProvider* provider) {
    if (provider == nullptr) return;
    ensureCompletionWired();
    // The destructor deletes every entry of this list, so a provider must be added only once and
    // must be allocated with new.
    providers.push_back(provider);
    completion.addProvider(provider, 0);
}

void ZRTextEditor::ensureCompletionWired() {
    if (completionWired) return;
    // Set before the calls below, so a nested call to this method returns at once.
    completionWired = true;
    document.setEdit(edit);
    completion.setDocument(&document);
    completion.setView(&popup);
    popup.setAnchor(this);
    // Picking a row in the popup ends in the same acceptSelected() as Enter and Tab, after the
    // controller has been told which row is meant.
    popup.setAcceptCallback([this](int row) {
        completion.setSelectedIndex(row);
        completion.acceptSelected();
    });
}

void ZRTextEditor::textChangedForCompletion() {
    if (!completionWired) return;
    // The document may still hold a block from before the edit, so its cache is dropped before the
    // controller reads the text again.
    document.refresh();
    completion.afterTextChanged();
}

CompletionRowStyle ZRTextEditor::completionRowStyle() {
    CompletionRowStyle style;
    style.font = getFontSpec();
    return style;
}

int ZRTextEditor::completionContentWidth() { return getContentRoot()->getPaddingRect().w; }

// Updates the caret first, then spans the aligner from 6 units above it to 4 below. With a caret
// 18 high at unscaled dpi, the height is 4 + 6 + 18 = 28. The width is 250 units, or the content
// width if that is smaller.
void ZRTextEditor::positionCompletionAligner() {
    edit->caretUpdatePos();
    const int left = edit->paddingLeft + edit->gutterWidth + edit->caret.x;
    const int top = edit->caret.y + edit->paddingTop - px(6);
    const int width = std::min(px(250), getContentRoot()->getPaddingRect().w);
    aligner.setRect(left, top, width, px(4) + px(6) + edit->caret.height);
}

// ---- Input ----------------------------------------------------------------------------

bool ZRTextEditor::onKeyPressed(Key key, ModifierKeys modifiers, int extra) {
    if (completionWired && completion.isActive()) {
        switch (key) {
        case Key::Enter:
        case Key::Tab:
            // If nothing could be accepted, the key goes on to the field and acts as a normal
            // Enter or Tab.
            if (completion.acceptSelected()) return true;
            break;
        case Key::Esc: completion.cancel(); return true;
        case Key::Up: completion.moveSelection(-1); return true;
        case Key::Down: completion.moveSelection(1); return true;
        // A page is eight rows. The sum is not limited here: from row 3, PageUp asks
        // setSelectedIndex() for row -5.
        case Key::PageUp: completion.setSelectedIndex(completion.getSelectedIndex() - 8); return true;
        case Key::PageDown: completion.setSelectedIndex(completion.getSelectedIndex() + 8); return true;
        case Key::Left:
        case Key::Right:
        case Key::Home:
        // These keys only notify the controller and then still reach the field, which moves the
        // caret.
        case Key::End: completion.onCaretMoved(); break;
        default: break;
        }
    }
    if (key == Key::Space && commandHeld(modifiers)) {
        // Manual completion works before any provider was added, so the wiring may have to happen
        // here.
        ensureCompletionWired();
        document.refresh();
        completion.triggerManual();
        return true;
    }
    const bool handled = ZREditField::onKeyPressed(key, modifiers, extra);
    edit->caretUpdatePos();
    // These two keys change text on this path, so completion is told here; typed characters are
    // reported by onKeyChar().
    if (key == Key::Delete || key == Key::Backspace) textChangedForCompletion();
    return handled;
}

bool ZRTextEditor::onKeyChar(int character, ModifierKeys modifiers) {
    // beforeType() takes a single char, so only codes 1 to 127 are passed, and it must run before
    // the field inserts the character. Other characters are still reported after the insertion.
    if (completionWired && completion.isActive() && character >= 1 && character <= 127)
        completion.beforeType(char(character));
    const bool handled = ZREditField::onKeyChar(character, modifiers);
    textChangedForCompletion();
    return handled;
}

bool ZRTextEditor::onEvent(const WidgetEvent& event) {
    // The popup sees each event before the shortcuts and the field do, and may consume it.
    if (completionWired && popup.onHostEvent(event)) return true;
    if (event.type == EventType::Shortcut) {
        // Any shortcut ends a running completion, even one that this editor does not handle
        // itself.
        if (completionWired) completion.cancel();
        const ZRID command = ZRID(uint32_t(event.value));
        // Close is consumed only while the box is open; otherwise the base class gets it.
        if (command == kClose && isSearchWindowVisible()) {
            showHideSearchWindow(false);
            return true;
        }
        if (command == kFind) {
            showHideSearchWindow(true);
            return true;
        }
    }
    return ZREditField::onEvent(event);
}

// ---- Layout, style and paint ------------------------------------------------------------

void ZRTextEditor::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZREditField::onPaddingRectChanged(oldPaddingRect);
}

void ZRTextEditor::onResized(qk::Vec2T<int> oldSize) {
    // The base class goes first, so that the box is laid out after the field has dealt with its
    // new size.
    ZREditField::onResized(oldSize);
    layoutSearchBox();
}

void ZRTextEditor::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Each current value serves as the default, so an attribute missing from the node changes
        // nothing.
        setCurrentLineHighlight(node->getValueBool("line-highlight", getCurrentLineHighlight(), logger));
        setShowIndentGuides(node->getValueBool("indent-guides", getShowIndentGuides(), logger));
        const int style = EnumTable{EnumInfoDef<CaretStyle>::kInfo, 4, false}.indexFromKeyword(
            node->getValueStringRaw("caret-style", qk::ImmutableString()).view());
        // A negative index means the keyword is not in the table, and the caret style then stays.
        if (style >= 0) setCaretStyle(CaretStyle(style));
        setShowLineNumbers(node->getValueBool("line-numbers", getShowLineNumbers(), logger));
    }
    ZREditField::onInflate(info);
}

bool ZRTextEditor::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    const bool result = ZREditField::applyCSSLayoutAffecting(style);
    lineHighlighter.color = getCSSVarColor("--text-editor-line-highlight-background", lineHighlighter.color);
    indentGuides.color = getCSSVarColor("--text-editor-indent-guide-foreground", indentGuides.color);
    lineNumbers.color = getCSSVarColor("--text-editor-line-number-foreground", lineNumbers.color);
    lineNumbers.activeColor = getCSSVarColor("--text-editor-line-number-active-foreground", lineNumbers.activeColor);
    edit->whitespaceColor = getCSSVarColor("--text-editor-tag-whitespace", edit->whitespaceColor);
    updateCaretColor();
    return result;
}

void ZRTextEditor::drawGutterBg(DrawList* list, const qk::RectT<int>& rect) {
    // Looked up at each paint with a fixed fallback, so unlike the colours above it keeps no
    // earlier value.
    drawRectFill(list, rect, getCSSVarColor("--text-editor-gutter-background", kGutterBackground));
}

void registerTextEditorWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRTextEditor")) return;
    registry.registerWidget<ZRTextEditor>(ZRValue::String);
}

} // namespace zr
