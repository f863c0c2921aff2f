/*
 * Checks the popup's rows, geometry and documentation panel with real key and pointer input. A
 * typed character reaches the editor widget's handler, which offers the event to the view first
 * and otherwise types it into the host's document. The host's controller then asks the word
 * provider for items and shows them through the view. The fixture itself is the view's anchor and
 * reports where the caret is. Input and animation need frames to take effect, so tests call settle
 * or fadeIn before they measure.
 */
#include "window_app.h"

#include "completion/completion_controller.h"
#include "text_editor/completion_menu_window.h"
#include "text_editor/completion_view_menu.h"
#include "extras/completion/completion_host.h"

#include "zr/controls/zr_label.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

// The completion popup in a real window: typed through XTest into a small
// editor host, rows picked and the grip dragged with the pointer.

namespace e2e {
namespace {

using Labels = std::vector<std::string>;

const char* const kScene = "ZRWidget\n"
                           "\tid editor\n"
                           "\tlp\n\t\twidth 800\n\t\theight 320\n";

// Must equal the .completion-menu background in the sheet below, since a captured pixel is
// compared with it.
constexpr uint32_t kMenuColour = 0x3060C0;

const char* const kSheet = "#root { background-color: #202020 }"
                           ".completion-menu { background-color: #3060c0 }"
                           ".completion-docs { background-color: #30a030 }";

// Offers fixed items, with documentation for some.
struct Words : zr::CompletionProvider {
    // The request's text is ignored and the answer is given before returning, so any narrowing or
    // ranking of rows happens outside the provider.
    void provideCompletions(const zr::CompletionRequest& r) override {
        zr::CompletionList list;
        for (const auto& [label, doc] : items) {
            zr::CompletionItem item;
            item.label = qk::ImmutableString(label);
            item.documentation = qk::ImmutableString(doc);
            item.kind = zr::CompletionItemKind::Keyword;
            list.items.push_back(item);
        }
        r.callback(list);
    }
    std::vector<std::pair<std::string, std::string>> items;
};

class CompletionPopupConcurrent : public WindowApp, public zr::ICompletionAnchor {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A failed ASSERT only leaves the function it is in, so set-up has to check for it before
        // using the window.
        if (HasFatalFailure()) return;
        open(800, 320, kScene, kSheet);
        if (HasFatalFailure()) return;
        viewport->root->setOwnStyleContext(&styles);
        editor = widget("editor");
        ASSERT_NE(editor, nullptr);
        editor->setIsFocusable(true);
        // Stands in for the caret: positionCompletionAligner gives it the caret's rectangle, and
        // the popup is placed by it.
        aligner = new zr::ZRWidget();
        editor->addChildRelative(aligner, zr::WidgetZRel::Before, nullptr);
        editor->addEventHandler([this](zr::ZRWidget*, const zr::WidgetEvent& e) { return onEditorEvent(e); }, 1);
        host.controller.addProvider(&words, 0);
        host.controller.setView(&view);
        view.setAnchor(this);
        // acceptSelected takes the controller's selected row, which may differ from the clicked
        // one, so the clicked row is selected first.
        view.setAcceptCallback([this](int row) {
            host.controller.setSelectedIndex(row);
            host.controller.acceptSelected();
        });
        settle();
        zr::ZRWidget::setFocusedWidget(editor, 0);
        settle();
    }
    void TearDown() override {
        // The view goes first, while the editor and aligner that its anchor hands out are still
        // there. The null checks that follow cover a set-up that stopped early.
        view.hide();
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
    }
    bool onEditorEvent(const zr::WidgetEvent& e) {
        // The view sees each event before the editor, so a key the popup uses does not end up in
        // the text as well.
        if (view.onHostEvent(e)) return true;
        // Limited to ASCII, where one character is one byte and the cast to char loses nothing.
        if (e.type == zr::EventType::KeyChar && e.character > 0 && e.character < 128) {
            host.type(std::string(1, char(e.character)));
            return true;
        }
        return false;
    }
    // Keys through XTest, then the popup's fade-in.
    void typeKeys(const std::vector<unsigned long>& keys) {
        for (unsigned long k : keys)
            tapKey(k);
        fadeIn();
    }
    void fadeIn() {
        settle();
        // Forty steps of 1/60 s advance the animations by about two thirds of a second.
        for (int i = 0; i < 40; ++i)
            step(1.0 / 60);
        settle();
    }
    zr::CompletionMenuWindow* menu() { return zr::typedCast<zr::CompletionMenuWindow>(view.getMenuIfOpen()); }
    // A rectangle of the root in window pixels.
    qk::RectT<int> inWindow(const qk::RectT<int>& r) {
        // Pointer positions and captured pixels are measured from the content area's corner, so
        // its offset within the root is taken off.
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x, r.y - content.y, r.w, r.h};
    }
    Labels rows() {
        Labels out;
        // Read from the item source and not from row widgets, so the list does not depend on which
        // rows have a widget.
        zr::CompletionItemSource& s = view.getItemSource();
        for (int r = 0; r < s.getNumChildren(s.getRootIndex()); ++r)
            out.push_back(s.getString(s.getIndexChild(r, s.getRootIndex()), 0).toString());
        return out;
    }

    // The anchor: the caret sits 8 px per byte along the editor's top line.
    zr::ZRWidget* completionHostWidget() override { return editor; }
    zr::ZRWidget* completionAligner() override { return aligner; }
    qk::DimensionConverter completionDimConv() override { return editor->dimConv(); }
    zr::CompletionRowStyle completionRowStyle() override { return {}; }
    int completionContentWidth() override { return editor->getRect().w; }
    // After two typed bytes the caret is at x = 10 + 8 * 2 = 26. The y comes from a field so that
    // a test can move the caret down.
    void positionCompletionAligner() override { aligner->setRect(int(10 + 8 * host.doc.caret), caretY, 2, 16); }

    zr::ZRWidget* editor = nullptr;
    zr::ZRWidget* aligner = nullptr;
    int caretY = 10;
    Words words;
    zr::test::CompletionHost host;
    zr::CompletionViewMenu view;
};

TEST_F(CompletionPopupConcurrent, TypingShowsTheRankedRowsAndAClickAcceptsThatRow) {
    words.items = {{"color", ""}, {"combo", ""}, {"count", ""}, {"beta", ""}};
    typeKeys({XK_c, XK_o});
    zr::CompletionMenuWindow* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(rows(), (Labels{"color", "combo", "count"}));
    EXPECT_EQ(m->getSelectedRowIdx(), 0);
    const qk::RectT<int> r = inWindow(m->getRectInRoot());
    const qk::RectT<int> caret = inWindow(aligner->getRectInRoot());
    // The -1 lets the popup overlap the caret's rectangle by one pixel.
    EXPECT_GE(r.y, caret.y + caret.h - 1) << "the popup opens below the caret";
    EXPECT_EQ(r.w, editor->dimConv().scaleInt(360));
    EXPECT_TRUE(nearColour(capture().at(r.x + r.w / 2, r.y + r.h - 3), kMenuColour, 8));

    typeKeys({XK_m});
    EXPECT_EQ(rows(), (Labels{"combo"})) << "the open popup refilters";
    typeKeys({XK_BackSpace});
    host.backspace(); // the host's own delete: the test editor has no key bindings
    fadeIn();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(rows(), (Labels{"color", "combo", "count"}));

    // Row 2 (count) under the pointer, not the selected row 0.
    zr::ZRWidget* third = menu()->getList().getRowWidget(2);
    ASSERT_NE(third, nullptr);
    const qk::RectT<int> rr = inWindow(third->getRectInRoot());
    click(rr.x + rr.w / 3, rr.y + rr.h / 2);
    fadeIn();
    // "count" is the clicked row. Accepting the selected row instead would have given "color".
    EXPECT_EQ(host.doc.text, "count");
    EXPECT_FALSE(host.controller.isActive());
    EXPECT_EQ(view.getMenuIfOpen(), nullptr);
}

TEST_F(CompletionPopupConcurrent, TheGripSetsTheWidthWithinItsLimitsAndReopeningKeepsIt) {
    words.items = {{"alpha", ""}, {"alps", ""}};
    typeKeys({XK_a});
    ASSERT_NE(menu(), nullptr);
    const qk::DimensionConverter conv = editor->dimConv();
    // Taken once, before the drag. Only the right edge moves, so r.x + n stays the pointer
    // position for a width of n.
    qk::RectT<int> r = inWindow(menu()->getRectInRoot());
    const int y = r.y + r.h / 2;
    pointerTo(r.x + r.w - 2, y);
    fadeIn();
    EXPECT_FLOAT_EQ(menu()->getGripAlpha(), 1.0f) << "hovering the grip shows it";
    button(1, true);
    settle();
    EXPECT_TRUE(menu()->isResizing());
    pointerTo(r.x + 200, y);
    fadeIn();
    EXPECT_EQ(menu()->getRect().w, 200) << "the pointer's x in the window is the new width";
    pointerTo(r.x + 20, y);
    fadeIn();
    EXPECT_EQ(menu()->getRect().w, conv.scaleInt(120)) << "no narrower than 120";
    // 799 is the last column of the 800 pixel window, so the drag asks for more width than the
    // popup may take.
    pointerTo(799, y);
    fadeIn();
    const int rootWidth = viewport->root->getRect().w;
    EXPECT_EQ(menu()->getRect().w, rootWidth - (menu()->getRect().x + conv.scaleInt(4)))
        << "stops 4 before the root's right edge";
    pointerTo(r.x + 250, y);
    fadeIn();
    button(1, false);
    settle();
    EXPECT_FALSE(menu()->isResizing());
    // The preferred width is kept in unscaled units, while the drag is measured in pixels.
    EXPECT_EQ(view.getPreferredWidth(), conv.unscaleInt(250));

    host.controller.cancel();
    fadeIn();
    EXPECT_EQ(view.getMenuIfOpen(), nullptr);
    // The space ends the word left by the cancelled popup, so the second a starts a new word and
    // opens the popup again.
    typeKeys({XK_space, XK_a});
    ASSERT_NE(menu(), nullptr);
    const zr::LayoutParams* lp = menu()->getLayoutParams();
    ASSERT_NE(lp, nullptr);
    // Equal minimum, maximum and preferred widths keep the layout from choosing another one.
    EXPECT_EQ(lp->minWidth, conv.unscaleInt(250));
    EXPECT_EQ(lp->maxWidth, conv.unscaleInt(250));
    EXPECT_EQ(lp->prefWidth, conv.unscaleInt(250));
    EXPECT_EQ(menu()->getRect().w, 250);
}

TEST_F(CompletionPopupConcurrent, TheDocumentationPanelFollowsTheSelectedRowOnTheSideWithRoom) {
    words.items = {{"alpha", "The first letter."}, {"alps", ""}};
    const qk::DimensionConverter conv = editor->dimConv();
    // Before the word is typed the caret is at x = 10 in the first case and at 10 + 8 * 60 = 490
    // in the second. There a popup 360 wide already reaches past the window's 800, so the panel
    // has to go on the left.
    struct Case {
        const char* name;
        std::string before; // text before the typed word: moves the caret right
        bool left;
    } const cases[] = {{"room on the right", "", false}, {"near the right edge", std::string(60, ' '), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This writes to the document directly and not through host.type, so the caret has to be
        // set along with the text.
        host.doc.text = c.before;
        host.doc.caret = int64_t(c.before.size());
        typeKeys({XK_a});
        ASSERT_NE(menu(), nullptr);
        zr::ZRTextArea* docs = view.getDocPanel();
        ASSERT_NE(docs, nullptr);
        EXPECT_EQ(docs->getParent(), menu()->getParent()) << "a sibling of the popup";
        EXPECT_EQ(docs->getText().toString(), "The first letter.");
        EXPECT_EQ(docs->getVisibility(), zr::Visibility::Visible);
        const qk::RectT<int> m = menu()->getRect();
        const int width = conv.scaleInt(260), gap = conv.scaleInt(4);
        const int x = c.left ? m.x - gap - width : m.x + m.w + gap;
        EXPECT_EQ(docs->getRect(), (qk::RectT<int>{x, m.y, width, m.h}));
        // The next row, "alps", has no documentation. The panel is hidden but still exists, and it
        // goes away when the completion is cancelled.
        host.controller.moveSelection(1);
        settle();
        EXPECT_EQ(docs->getVisibility(), zr::Visibility::Gone) << "a row without documentation hides it";
        host.controller.cancel();
        settle();
        EXPECT_EQ(view.getDocPanel(), nullptr);
    }
    words.items = {{"beta", ""}};
    typeKeys({XK_space, XK_b});
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(view.getDocPanel(), nullptr) << "never made without documentation";
}

TEST_F(CompletionPopupConcurrent, WithoutAnAnchorNothingShowsAndTheHeightUsesTheRoomAboveWhenBelowIsShort) {
    // This view never gets an anchor, so show has nowhere to place a popup and must leave it
    // hidden even though it has an item.
    zr::CompletionViewMenu bare;
    zr::CompletionModel model;
    zr::CompletionItem item;
    item.label = qk::ImmutableString("x");
    model.setItems({item});
    bare.refresh(model, 0);
    bare.show();
    EXPECT_FALSE(bare.isVisible());

    const qk::DimensionConverter conv = editor->dimConv();
    const int rootHeight = viewport->root->getRect().h;
    // At a scale of 1 with a root 320 high, the caret at 10 leaves 320 - (16 + 10 + 16) = 278
    // below it, just under the 280 limit. With the caret at 280 there is too little room below, so
    // the height comes from above: 280 - 16 = 264, which is over the minimum of 96.
    struct Case {
        int caretY;
        int want;
    } const cases[] = {
        {10, std::min(conv.scaleInt(280), rootHeight - (conv.scaleInt(16) + 10 + 16))},
        {rootHeight - 40, std::min(conv.scaleInt(280), std::max(conv.scaleInt(96), rootHeight - 40 - conv.scaleInt(16)))},
    };
    for (const Case& c : cases) {
        caretY = c.caretY;
        // No popup is open here to ask for the caret's position, so the test moves the aligner
        // itself before measuring.
        positionCompletionAligner();
        settle();
        EXPECT_EQ(view.preferBelowMaxHeight(), c.want) << c.caretY;
    }
}

} // namespace
} // namespace e2e
