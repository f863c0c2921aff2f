#include "text_editor/completion_view_menu.h"

#include "completion/completion_model.h"
#include "text_editor/completion_menu_window.h"

#include "zr/text/zr_text_area.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

constexpr int kDefaultWidthDp = 360;
constexpr int kMaxHeightDp = 280, kMinHeightDp = 96, kMarginDp = 16;
constexpr int kDocWidthDp = 260, kDocGapDp = 4;

} // namespace

CompletionViewMenu::~CompletionViewMenu() {
    destroyDocPanel();
    // The viewer base deletes the window after the rows are gone: unlink them.
    if (ZRMenuWindow* window = menuWindow.get()) window->setSource(nullptr, ItemIndex::kInvalidIndex);
    ItemSourceViewer::setSource(nullptr, nullptr, false);
}

int CompletionViewMenu::px(int dp) const {
    return anchor != nullptr ? anchor->completionDimConv().scaleInt(dp) : dp;
}

void CompletionViewMenu::selectSuppressed(int row) {
    suppressAccept = true;
    selectIndex(row, true);
    if (ZRMenuWindow* menu = getMenuIfOpen()) menu->selectIndex(getSelectedRow(), true);
    suppressAccept = false;
}

void CompletionViewMenu::refresh(const CompletionModel& model, int index) {
    selectedIndex = index;
    highlightTerm = qk::ImmutableString(model.getQuery());
    if (anchor != nullptr) itemSource.setRowStyle(anchor->completionRowStyle(), anchor->completionDimConv());
    itemSource.invokeBeforeSourceReset();
    itemSource.deleteAllItems();
    docs.clear();
    hasDocs = false;
    for (size_t r = 0; r < model.getResults().size(); ++r) {
        const CompletionItem& item = model.itemOfRow(int(r));
        itemSource.addRow(item);
        docs.push_back(item.documentation);
        hasDocs = hasDocs || !item.documentation.empty();
    }
    itemSource.invokeAfterSourceReset();
    if (!isVisible()) return;
    reposition();
    applyHighlightTerm();
    selectSuppressed(selectedIndex);
    updateDocPanel();
}

void CompletionViewMenu::setSelection(int index) {
    selectedIndex = index;
    if (isVisible()) selectSuppressed(index);
}

void CompletionViewMenu::show() {
    if (anchor == nullptr) return;
    if (isVisible()) {
        applyHighlightTerm();
        selectSuppressed(selectedIndex);
        updateDocPanel();
        return;
    }
    anchor->positionCompletionAligner();
    if (getSource() != &itemSource) ItemSourceViewer::setSource(&itemSource, nullptr, false);
    const qk::DimensionConverter conv = anchor->completionDimConv();
    LayoutParams lp;
    if (preferredWidth >= 1)
        lp.setWidth(preferredWidth);
    else
        lp.prefWidth = kDefaultWidthDp;
    lp.prefHeight = conv.unscaleInt(preferBelowMaxHeight());
    suppressAccept = true;
    selectIndex(selectedIndex, true);
    ZRMenuWindow* menu = openWindow(anchor->completionHostWidget(), anchor->completionAligner(), false, &lp, false);
    if (menu != nullptr) menu->selectIndex(getSelectedRow(), true);
    suppressAccept = false;
    applyHighlightTerm();
    updateDocPanel();
}

void CompletionViewMenu::hide() {
    destroyDocPanel();
    closeWindow();
}

void CompletionViewMenu::reposition() {
    ZRMenuWindow* menu = getMenuIfOpen();
    if (anchor == nullptr || menu == nullptr) return;
    anchor->positionCompletionAligner();
    menu->updateRect(false);
    positionDocPanel();
}

void CompletionViewMenu::applyHighlightTerm() {
    if (ZRMenuWindow* menu = getMenuIfOpen()) menu->getList().setHighlightTermOverride(highlightTerm);
}

// ---- Viewer callbacks ----------------------------------------------------------------

void CompletionViewMenu::onSelectedIndexChanged(bool byUser) {
    ZRMenuWindow* menu = getMenuIfOpen();
    if (menu != nullptr && menu->getSelectedRowIdx() != getSelectedRow()) menu->selectIndex(getSelectedRow(), true);
    updateDocPanel();
    if (byUser && !suppressAccept && acceptCallback) acceptCallback(getSelectedRow());
}

void CompletionViewMenu::onBeforeWindowShown(ZRMenuWindow* window) {
    window->addCSSClass(makeZRID("completion-menu"));
}

void CompletionViewMenu::onWindowDying(ZRMenuWindow*) {
    destroyDocPanel();
}

ZRMenuWindow* CompletionViewMenu::onCreateMenuWindow(ZRWidget* target, ZRID id, PopupWindowOptions options) {
    auto* window = new CompletionMenuWindow(target, id, options);
    window->widthCallback = [this](int width) {
        preferredWidth = anchor != nullptr ? anchor->completionDimConv().unscaleInt(width) : width;
        positionDocPanel();
    };
    return window;
}

bool CompletionViewMenu::onHostEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click || !isInputEventFromMenu(event)) return false;
    const ItemIndex& index = event.getItemIndex();
    const int row = index.isValid() ? index.row : getSelectedRow();
    if (row >= 0 && acceptCallback) acceptCallback(row);
    return true;
}

// ---- Height ----------------------------------------------------------------------------

int CompletionViewMenu::preferBelowMaxHeight() const {
    const int maxHeight = px(kMaxHeightDp);
    ZRWidget* aligner = anchor != nullptr ? anchor->completionAligner() : nullptr;
    ZRWidget* root = aligner != nullptr ? aligner->getParentRoot() : nullptr;
    if (root == nullptr) return maxHeight;
    const int margin = px(kMarginDp), minHeight = px(kMinHeightDp);
    const int y = aligner->getRectInRoot().y;
    const int below = root->getRect().h - (margin + y + aligner->getRect().h);
    if (below >= minHeight) return std::min(maxHeight, below);
    const int above = y - margin;
    if (below < above) return std::min(maxHeight, std::max(minHeight, above));
    return maxHeight;
}

// ---- Documentation panel -------------------------------------------------------------

void CompletionViewMenu::updateDocPanel() {
    const int row = getSelectedRow();
    if (hasDocs && row >= 0 && size_t(row) < docs.size() && !docs[size_t(row)].empty()) {
        ensureDocPanel();
        if (docPanel == nullptr) return;
        docPanel->setText(docs[size_t(row)]);
        docPanel->setVisibility(Visibility::Visible);
        positionDocPanel();
        return;
    }
    if (docPanel != nullptr) docPanel->setVisibility(Visibility::Gone);
}

void CompletionViewMenu::ensureDocPanel() {
    ZRMenuWindow* menu = getMenuIfOpen();
    if (docPanel != nullptr || menu == nullptr || menu->getParent() == nullptr) return;
    docPanel = new ZRTextArea();
    docPanel->setMultiline(true);
    docPanel->setWordWrap(true);
    docPanel->setTextSelectable(false);
    docPanel->setIsFocusable(false);
    docPanel->setIgnoreInput(true);
    docPanel->addCSSClass(kDocPanelClass);
    menu->getParent()->addChildRelative(docPanel, WidgetZRel::Before, nullptr);
}

void CompletionViewMenu::positionDocPanel() {
    ZRMenuWindow* menu = getMenuIfOpen();
    if (docPanel == nullptr || menu == nullptr) return;
    const int width = px(kDocWidthDp), gap = px(kDocGapDp);
    const qk::RectT<int> r = menu->getRect();
    ZRWidget* parent = menu->getParent();
    const int room = parent != nullptr ? parent->getRect().w : r.x + r.w + gap + width;
    int x = r.x + r.w + gap;
    if (room < x + width && r.x - width - gap >= 0) x = r.x - gap - width;
    docPanel->setRect(x, r.y, width, r.h);
}

void CompletionViewMenu::destroyDocPanel() {
    if (docPanel == nullptr) return;
    ZRTextArea* panel = docPanel;
    docPanel = nullptr;
    if (ZRWidget* parent = panel->getParent()) parent->removeChild(panel);
    delete panel;
}

} // namespace zr
