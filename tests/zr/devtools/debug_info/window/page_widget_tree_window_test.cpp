/*
 * Checks the widget tree page in a real window that also holds a pick target with known margin,
 * border and padding. A widget is chosen by arming the page and clicking, or directly through
 * selectWidget; the selection then feeds the header, the property rows and both CSS panels, while
 * the tree mirrors the widgets under root. Overlay colours are worked out by blending the four box
 * colours over a capture taken before arming. Input and tree changes take effect over frames, so
 * settle runs before most results are read.
 */
#include "page_window.h"

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/devtools/debug_info/pages/page_widget_tree.h"
#include "zr/list/zr_list_view.h"
#include "zr/text/zr_edit_field.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// The widget tree page in a real window: picking through XTest with the
// inspect overlay read back by pixels, and the mirrored tree following
// widgets made and deleted while it is shown.

namespace e2e {
namespace {

const char* const kSheet = ".target { margin: 8px; border: 4px solid #202020; padding: 6px;"
                           " background-color: #FFFFFF; }";

// These repeat the lengths in kSheet; the probe points, the overlay rectangle and the expected
// insets are computed from them, so both must change together.
constexpr int kMargin = 8, kBorder = 4, kPadding = 6;

// The colour `top` with alpha laid over an opaque 0xRRGGBB.
uint32_t over(uint32_t below, qk::Color top) {
    const float a = float(top.a()) / 255.0f;
    // Adding 0.5 before the cut to an integer rounds to the nearest step: 255 under a 0 with alpha
    // 128 gives 127.
    const auto mix = [a](uint32_t b, uint8_t t) { return uint32_t(float(b) * (1 - a) + float(t) * a + 0.5f); };
    return mix(below >> 16 & 0xFF, top.r()) << 16 | mix(below >> 8 & 0xFF, top.g()) << 8 | mix(below & 0xFF, top.b());
}

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

class PageWidgetTreeWindow : public PageWindow<zr::PageWidgetTree> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        // openWithPage would pass an empty sheet and add the page at once; here the window needs
        // kSheet, and the target has to be in root ahead of the page.
        open(640, 480, "ZRWidget\n\tid spacer\n\tlp\n\t\theight 40\n", kSheet);
        if (HasFatalFailure()) return;
        target = addPickTarget(root, 120, 60);
        zr::LayoutParams params;
        page = new zr::PageWidgetTree();
        params.setWidth(640);
        params.setHeight(300);
        page->setLayoutParams(params);
        root->addChildRelative(page, zr::WidgetZRel::Before, nullptr);
        settle();
        // Shown as a tab is: from hidden to visible.
        page->setVisibility(zr::Visibility::Gone);
        page->setVisibility(zr::Visibility::Visible);
        settle();
    }
    qk::RectT<int> targetRect() const { return target->getRectInRoot(false); }
    void hoverTarget() {
        const qk::RectT<int> r = targetRect();
        pointerTo(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }

    // Clicks into the field and types the text key by key (ASCII keysyms
    // are their characters).
    void typeInto(zr::ZRWidget* field, std::string_view text) {
        const qk::RectT<int> r = field->getRectInRoot(false);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
        // Through unsigned char first, so a char with the high bit set is not sign-extended into a
        // huge keysym.
        for (char c : text) tapKey((unsigned long)(unsigned char)c);
        settle();
    }

    PickTarget* target = nullptr;
};

TEST_F(PageWidgetTreeWindow, ArmedHoverDrawsTheFourBoxes) {
    ASSERT_TRUE(page->isConnected());
    const qk::RectT<int> r = targetRect();
    // One point in each band: content, padding, border, and the margin
    // below the widget.
    struct Probe {
        const char* band;
        int x, y;
        // How many overlay colours lie over each other at the point, counted from the margin
        // inwards: the outer boxes are filled beneath the inner ones, so the content has all 4.
        int layers;
    };
    const int cx = r.x + r.w / 2;
    // With a height of 60 the rows from r.y are: border 0 to 3, probed at 3; padding 4 to 9,
    // probed at 7; content probed at 30. The margin is probed 4 below the bottom edge, in the
    // middle of its 8.
    const Probe probes[] = {{"content", cx, r.y + r.h / 2, 4},
                            {"padding", cx, r.y + kBorder + kPadding / 2, 3},
                            {"border", cx, r.y + kBorder - 1, 2},
                            {"margin", cx, r.bottom() + kMargin / 2, 1}};
    // Taken before arming, since it supplies the uncovered colours that the overlay is blended
    // over.
    const Screenshot before = capture();
    page->setArmed(true);
    hoverTarget();
    ASSERT_EQ(zr::ZRWidget::getHoveredWidget(), target);
    zr::InspectOverlay* overlay = page->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getTarget(), target);
    EXPECT_EQ(overlay->getRect(), r.expand(kMargin, kMargin, kMargin, kMargin));
    const Screenshot after = capture();
    const qk::Color colours[] = {overlay->getMarginColor(), overlay->getBorderColor(), overlay->getPaddingColor(),
                                 overlay->getContentColor()};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.band);
        uint32_t expected = before.at(p.x, p.y);
        // The border point, for one, has 2 layers: the margin colour over the captured pixel, then
        // the border colour over that result.
        for (int i = 0; i < p.layers; ++i) expected = over(expected, colours[i]);
        EXPECT_TRUE(nearColour(after.at(p.x, p.y), expected, 3))
            << std::hex << after.at(p.x, p.y) << " vs " << expected << " " << saveLastFrame("inspect_boxes");
    }
    const int outside = r.right() + kMargin + 10;
    EXPECT_EQ(after.at(outside, r.y + 10), before.at(outside, r.y + 10)) << "nothing beyond the margin";

    // Over the page itself nothing is highlighted.
    const qk::RectT<int> own = page->getRectInRoot(false);
    pointerTo(own.x + own.w / 2, own.y + own.h / 2);
    settle();
    // The overlay object stays, hidden, so the pointer fetched earlier can still be asked.
    EXPECT_EQ(overlay->getVisibility(), zr::Visibility::Gone) << saveLastFrame("inspect_page");
}

TEST_F(PageWidgetTreeWindow, AClickPicksTheWidgetAndNeverReachesIt) {
    page->setArmed(true);
    hoverTarget();
    const qk::RectT<int> r = targetRect();
    click(r.x + r.w / 2, r.y + r.h / 2);
    settle();
    EXPECT_EQ(target->mouseEvents, 0) << "neither the press, the release nor the click";
    EXPECT_FALSE(page->isArmed());
    ASSERT_EQ(page->getSelectedWidget(), target) << saveLastFrame("inspect_pick");
    EXPECT_EQ(page->getHeader()->getText().view().substr(0, 8), "ZRWidget");
    EXPECT_NE(page->getHeader()->getText().view().find(".target"), std::string_view::npos);
    EXPECT_EQ(page->getStylesPanel().getWidget(), target) << "the rules and box model show the pick";
    EXPECT_EQ(page->getComputedPanel().getBoxModelView()->getMargin(), qk::EdgeInset(kMargin, kMargin, kMargin, kMargin));

    // The property side edits the picked widget.
    zr::PropertyTreeItemSource& properties = page->getPropertySource();
    zr::ItemIndex row;
    const zr::ItemIndex top = properties.getRootIndex();
    // Walks the rows depth first, as the property may be nested; there is no break, so the last
    // match would win. Without a match row stays invalid and the check below stops the test.
    for (zr::ItemIndex i = properties.getIndexFirstChild(top); i.isValid(); i = i.getNextPreOrder(false))
        if (lower(properties.getString(i, 0).view()) == "focusable") row = i;
    ASSERT_TRUE(row.isValid());
    ASSERT_FALSE(target->isFocusable());
    EXPECT_TRUE(properties.setVariantForNode(properties.nodeOf(row), zr::ZRValue().setBool(true)));
    EXPECT_TRUE(target->isFocusable());

    // Disarmed, clicks reach the application again.
    click(r.x + r.w / 2, r.y + r.h / 2);
    settle();
    EXPECT_GT(target->mouseEvents, 0);
}

// "name = value" of every declaration row of the styles panel.
std::vector<std::string> declarations(zr::PageWidgetTree& page) {
    std::vector<std::string> out;
    for (const zr::ItemSourceCSSRules::Row& row : page.getStylesPanel().getRulesSource().getRows())
        if (row.kind == zr::ItemSourceCSSRules::Kind::Declaration)
            out.push_back(std::string(row.first.view()) + " = " + std::string(row.second.view()));
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(PageWidgetTreeWindow, TheCSSTabsFollowTheSelection) {
    zr::CSSStylesPanel& styles = page->getStylesPanel();
    zr::CSSComputedPanel& computed = page->getComputedPanel();
    zr::ZRTabContainer* tabs = nullptr;
    // Climbs from the styles panel to the nearest tab container; typedCast gives null for other
    // widgets, and the climb goes on until one fits or the parents run out.
    for (zr::ZRWidget* w = styles.getParent(); w != nullptr && tabs == nullptr; w = w->getParent())
        tabs = zr::typedCast<zr::ZRTabContainer>(w);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabTitle(&styles).view(), "CSS Styles");
    EXPECT_EQ(tabs->getTabTitle(&computed).view(), "CSS Computed");
    ASSERT_NE(styles.getBoxModelView(), nullptr);
    ASSERT_NE(computed.getBoxModelView(), nullptr);
    EXPECT_TRUE(styles.getRulesSource().getRows().empty()) << "nothing selected yet";
    EXPECT_FALSE(styles.getBoxModelView()->hasWidget());

    page->selectWidget(target);
    settle();
    EXPECT_EQ(styles.getWidget(), target);
    EXPECT_EQ(computed.getWidget(), target);
    const std::vector<std::string> own = declarations(*page);
    // kSheet writes the colour in capitals but the row shows it in lower case, so the text
    // expected here cannot be copied from the sheet.
    EXPECT_TRUE(contains(own, "background-color = #ffffff")) << ::testing::PrintToString(own);
    const zr::ItemSourceCSSComputed& values = computed.getComputedSource();
    // A name that is not listed yields "(missing)", so the comparison fails with readable text.
    // The rows are held by reference, so each call reads the current ones.
    auto value = [&](std::string_view name) {
        for (const zr::CSSComputedRow& r : values.getItems())
            if (r.name.view() == name) return std::string(r.value.view());
        return std::string("(missing)");
    };
    // The sheet sets the shorthands margin and border; the computed rows list their single sides.
    EXPECT_EQ(value("margin-top"), "8px");
    EXPECT_EQ(value("border-left-width"), "4px");
    for (zr::CSSBoxModelView* view : {styles.getBoxModelView(), computed.getBoxModelView()}) {
        EXPECT_EQ(view->getMargin(), qk::EdgeInset(kMargin, kMargin, kMargin, kMargin));
        EXPECT_EQ(view->getBorder(), qk::EdgeInset(kBorder, kBorder, kBorder, kBorder));
        EXPECT_EQ(view->getPaddingValues(), qk::EdgeInset(kPadding, kPadding, kPadding, kPadding));
        // The size set by addPickTarget includes border and padding: 120 by 60 outside leaves 120
        // - 2 * (4 + 6) = 100 by 40 for the content.
        EXPECT_EQ(view->getBorderBoxSize(), (qk::Vec2T<int>(120, 60)));
    }

    // Another widget replaces the rules; the filter narrows them.
    auto* spacer = root->findWidget<zr::ZRWidget>(zr::makeZRID("spacer"));
    ASSERT_NE(spacer, nullptr);
    page->selectWidget(spacer);
    settle();
    EXPECT_EQ(styles.getWidget(), spacer);
    EXPECT_FALSE(contains(declarations(*page), "background-color = #ffffff"));
    EXPECT_EQ(styles.getBoxModelView()->getMargin(), qk::EdgeInset());
    page->selectWidget(target);
    settle();
    // The filter fields narrow the rows as they are typed into.
    auto* stylesFilter = styles.findWidget<zr::ZREditField>(zr::makeZRID("css_styles_filter"));
    auto* computedFilter = computed.findWidget<zr::ZREditField>(zr::makeZRID("css_computed_filter"));
    ASSERT_NE(stylesFilter, nullptr);
    ASSERT_NE(computedFilter, nullptr);
    // typeInto clicks at the field's place on screen, so its tab has to be the current one first.
    tabs->setCurrentPage(&styles, false);
    settle();
    typeInto(stylesFilter, "backgr");
    settle();
    EXPECT_EQ(declarations(*page), std::vector<std::string>{"background-color = #ffffff"}) << saveLastFrame("styles_filter");
    tabs->setCurrentPage(&computed, false);
    settle();
    typeInto(computedFilter, "margin-l");
    settle();
    ASSERT_EQ(values.getItems().size(), 1u) << saveLastFrame("computed_filter");
    EXPECT_EQ(values.getItems()[0].name.view(), "margin-left");

    // Deleting the inspected widget leaves the panels nothing to show.
    delete target;
    target = nullptr;
    settle();
    // Checked ahead of refresh: the panel gives up the deleted widget on its own.
    EXPECT_EQ(styles.getWidget(), nullptr);
    styles.refresh();
    EXPECT_TRUE(styles.getRulesSource().getRows().empty());
}

TEST_F(PageWidgetTreeWindow, WidgetsMadeAndDeletedWhileShownComeAndGo) {
    zr::ItemSourceWidgetTree& tree = page->getTreeSource();
    ASSERT_EQ(page->getTreeView()->getSource(), &tree);
    page->getTreeView()->expandAllRecursive(false);
    settle();
    std::vector<zr::ZRWidget*> made;
    for (int round = 0; round < 3; ++round) {
        // Even numbers go under the target and odd ones under root, five each, so the last one
        // made, number 9, is a child of root.
        for (int i = 0; i < 10; ++i) {
            auto* w = new zr::ZRWidget();
            (i % 2 == 0 ? static_cast<zr::ZRWidget*>(target) : root)->addChildRelative(w, zr::WidgetZRel::Before,
                                                                                       nullptr);
            made.push_back(w);
        }
        settle();
        page->selectWidget(made.back());
        settle();
        EXPECT_EQ(page->getSelectedWidget(), made.back());
        EXPECT_EQ(tree.getNumChildren(tree.makeIndex(target)), target->getChildCount());
        // The selected widget is among those deleted, and the test makes no call to tell the page
        // beforehand.
        for (zr::ZRWidget* w : made) delete w;
        // Emptied so that the next round neither selects nor deletes a widget that is gone.
        made.clear();
        settle();
        EXPECT_EQ(tree.getNumChildren(tree.makeIndex(target)), 0);
        EXPECT_EQ(page->getSelectedWidget(), nullptr) << "the picked row went with its widget";
    }
}

TEST_F(PageWidgetTreeWindow, HiddenItLetsGoOfTheContext) {
    page->setVisibility(zr::Visibility::Gone);
    EXPECT_FALSE(page->isConnected());
    // Armed all the same, to show that a page which is not connected does not intercept the click.
    page->setArmed(true);
    const qk::RectT<int> r = targetRect();
    click(r.x + r.w / 2, r.y + r.h / 2);
    settle();
    EXPECT_GT(target->mouseEvents, 0) << "no picking while hidden";
    EXPECT_EQ(page->getSelectedWidget(), nullptr);
}

} // namespace
} // namespace e2e
