#include "fixed_fonts_frame_fixture.h"
#include "zr/controls/value/zr_hsl_color_picker.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/list/zr_list_view.h"
#include "zr/model/menu_item.h"
#include "zr/model/tree_source.h"
#include "zr/model/string_item.h"
#include "zr/text/zr_text_area.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/shortcut_text.h"
#include "zr/widget/zr_tooltip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A tree of widgets made at one scale and brought to another while it is
// shown lays out as the same tree made at that scale: every widget at the
// same place and size, with the same padding, and scrolled content moved
// alike. Each case exercises something measured from the style, the fonts
// or the scale.

namespace zr::test {
namespace {

// Each widget shown, in tree order: its type, rectangle, padding and the
// translation of its children, one line each. Hidden widgets and those
// outside what their ancestors show (rows scrolled away, or kept beyond a
// list's end) show nothing; `clip` is the part shown, in the coordinates
// of the widget's parent.
void describe(const ZRWidget* w, qk::RectT<int> clip, int depth, std::string& out) {
    const qk::RectT<int>& r = w->getRect();
    const int left = std::max(clip.x, r.x), top = std::max(clip.y, r.y);
    const int right = std::min(clip.x + clip.w, r.x + r.w), bottom = std::min(clip.y + clip.h, r.y + r.h);
    if (w->getVisibility() != Visibility::Visible || right <= left || bottom <= top) return;
    const qk::EdgeInset& p = w->getPadding();
    const qk::Vec2T<int> t = w->getChildTranslation();
    out += std::string(size_t(depth) * 2, ' ') + std::string(w->cssTypeName()) + " " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + " pad " +
           std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.right) + "," +
           std::to_string(p.bottom) + " shift " + std::to_string(t.x) + "," + std::to_string(t.y) + "\n";
    // The shown part in the children's coordinates.
    const qk::RectT<int> inner{left - r.x - t.x, top - r.y - t.y, right - left, bottom - top};
    for (const ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        describe(c, inner, depth + 1, out);
}

// What a case builds: its top widget and what the widgets need to live.
struct Built {
    std::unique_ptr<ZRWidget> top;
    std::unique_ptr<ItemSource> source;
    // Lets go of the source before either goes.
    std::function<void()> detach;
};

constexpr const char* kNames[] = {"Init", "01 Clarinet", "02 Horn", "03 Bassoon", "04 Trumpet", "05 Trombone",
                                  "06 Bowed Bass", "07 Plucked Bass", "08 Bass Guitar", "09 Balalaika",
                                  "10 Harpsichord", "11 Strings", "12 Synthesizer", "13 Decaying Timbre",
                                  "14 Trio", "15 Bells", "16 Organ"};

void fillStrings(StringItemSource& items) {
    for (const char* name : kNames) items.addStringItem(new StringItem(qk::ImmutableString(name), 0));
}

ZRLabel* label(const char* text, const char* cls = "") {
    auto* l = new ZRLabel();
    l->setText(qk::ImmutableString(text));
    if (*cls != 0) l->setCSSClassString(qk::ImmutableString(cls));
    return l;
}

struct Case {
    const char* name;
    const char* sheet;
    std::function<Built()> build;
};

const Case kCases[] = {
    // Rows of a list: their height from the font, the gap between them from
    // the skin's spacing.
    {"ListRowsSkinSpacing", "",
     [] {
         auto list = std::make_unique<ZRListView>();
         fillStrings(list->getItems());
         list->setRect(0, 0, 300, 160);
         return Built{std::move(list), nullptr, nullptr};
     }},
    // The same with the gaps from a CSS gap.
    {"ListRowsCssGap", ".gaps { row-gap: 3px }",
     [] {
         auto list = std::make_unique<ZRListView>();
         fillStrings(list->getItems());
         list->setCSSClassString(qk::ImmutableString("gaps"));
         list->setRect(0, 0, 300, 160);
         return Built{std::move(list), nullptr, nullptr};
     }},
    // Rows of a tree view, whose scroll range comes from the row height it
    // estimates.
    {"TreeRows", "",
     [] {
         auto source = std::make_unique<TreeSource>();
         for (int i = 0; i < 17; ++i) source->add(&source->root, i, kNames[i]);
         auto view = std::make_unique<ZRTreeView>();
         view->setSource(source.get());
         view->setRect(0, 0, 300, 160);
         ZRTreeView* tree = view.get();
         return Built{std::move(view), std::move(source), [tree] { tree->setSource(nullptr); }};
     }},
    // Columns as wide as the texts their cells reported.
    {"ListColumns", "",
     [] {
         auto list = std::make_unique<ZRListBox>();
         list->setColumnDistribution(LayoutDistribution::Preferred);
         for (int i = 0; i < 4; ++i) {
             auto* row = new ZRListRow();
             row->addChildRelative(label(kNames[i + 1]), WidgetZRel::Before, nullptr);
             row->addChildRelative(label(kNames[i + 9]), WidgetZRel::Before, nullptr);
             list->getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
         }
         list->setRect(0, 0, 390, 160);
         return Built{std::move(list), nullptr, nullptr};
     }},
    // Padding and gaps of a box from its sheet, and a label's letter spacing.
    {"BoxPaddingAndLetterSpacing",
     ".box { padding: 7px 5px; column-gap: 9px } .spaced { letter-spacing: 2px; word-spacing: 3px }",
     [] {
         auto box = std::make_unique<ZRBoxLayout>(LayoutAxis::X);
         box->setCSSClassString(qk::ImmutableString("box"));
         box->addChildRelative(label("Bass Guitar", "spaced"), WidgetZRel::Before, nullptr);
         box->addChildRelative(label("Strings"), WidgetZRel::Before, nullptr);
         box->setRect(0, 0, 390, 60);
         return Built{std::move(box), nullptr, nullptr};
     }},
    // Text wrapped into lines at the width it has.
    {"WrappedText", "",
     [] {
         auto box = std::make_unique<ZRBoxLayout>(LayoutAxis::Y);
         auto* text = new ZRTextArea();
         text->setWordWrap(true);
         text->setText(qk::ImmutableString("On: a preset loads as it is selected - click it, or step with the "
                                           "arrow keys. Off: Enter or a double click loads it"));
         box->addChildRelative(text, WidgetZRel::Before, nullptr);
         box->addChildRelative(label("Rating"), WidgetZRel::Before, nullptr);
         box->setRect(0, 0, 160, 280);
         return Built{std::move(box), nullptr, nullptr};
     }},
    // A tooltip's text wrapped to its width.
    {"Tooltip", "",
     [] {
         auto box = std::make_unique<ZRBoxLayout>(LayoutAxis::Y);
         auto* tip = new ZRTooltip(nullptr);
         tip->setText(qk::ImmutableString("Mark the selected presets as favourites, or unmark them"));
         box->addChildRelative(tip, WidgetZRel::Before, nullptr);
         box->setRect(0, 0, 200, 280);
         return Built{std::move(box), nullptr, nullptr};
     }},
    // The colour picker's wheel beside its fields, in rows with gaps.
    {"ColourPicker", "",
     [] {
         auto picker = std::make_unique<ZRHslColorPicker>();
         picker->setRect(0, 0, 390, 260);
         return Built{std::move(picker), nullptr, nullptr};
     }},
    // A combo box as wide as its widest row's text.
    {"ComboBox", "",
     [] {
         auto box = std::make_unique<ZRBoxLayout>(LayoutAxis::X);
         auto* combo = new ZRComboBox();
         fillStrings(combo->getItems());
         box->addChildRelative(combo, WidgetZRel::Before, nullptr);
         box->addChildRelative(label("Bank"), WidgetZRel::Before, nullptr);
         box->setRect(0, 0, 390, 40);
         return Built{std::move(box), nullptr, nullptr};
     }},
    // A menu row's shortcut chips.
    {"MenuShortcutChips", "",
     [] {
         auto box = std::make_unique<ZRBoxLayout>(LayoutAxis::X);
         box->addChildRelative(MenuItemSource::createItemWidgetShortcut(makeShortcut('C', 1 | 2), {}, nullptr),
                               WidgetZRel::Before, nullptr);
         box->addChildRelative(label("Copy"), WidgetZRel::Before, nullptr);
         box->setRect(0, 0, 390, 40);
         return Built{std::move(box), nullptr, nullptr};
     }},
};

// Named in test lists by their names.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Change {
    float from, to;
};

class LiveScaleChange : public FixedFontsFrameFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        FixedFontsFrameFixture::SetUp();
        root->setRect(0, 0, 400, 300);
        styles.rootStyle.spacing = 3;
        styles.rootStyle.columnSpacing = 4;
        useSheet((std::string("* { font-family: \"DejaVu Sans\"; font-size: 13px } ") + GetParam().sheet).c_str());
    }
    void TearDown() override {
        drop();
        FixedFontsFrameFixture::TearDown();
    }
    void setScale(float scale) {
        viewport().dpiScale = scale;
        settleLayout();
    }
    void make() {
        built = GetParam().build();
        root->addChildRelative(built.top.get(), WidgetZRel::Before, nullptr);
        settleLayout();
    }
    // Frames until one leaves the layout as it was (a list places its cells
    // a frame after it measured its columns); at most twenty.
    void settleLayout() {
        settle();
        std::string last = layout();
        for (int i = 0; i < 20; ++i) {
            runFrame();
            std::string now = layout();
            if (now == last) return;
            last = std::move(now);
        }
        ADD_FAILURE() << "the layout did not come to rest";
    }
    void drop() {
        if (built.top) root->removeChild(built.top.get());
        if (built.detach) built.detach();
        built.top.reset();
        built.source.reset();
        built.detach = nullptr;
    }
    std::string layout() const {
        std::string out;
        describe(root, root->getRect(), 0, out);
        return out;
    }

    Built built;
};

TEST_P(LiveScaleChange, ATreeBroughtToAScaleLaysOutAsOneMadeAtIt) {
    for (const Change c : {Change{1.0f, 2.0f}, Change{2.0f, 1.0f}, Change{1.0f, 1.5f}, Change{1.5f, 1.25f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        setScale(c.from);
        make();
        const std::string before = layout();
        setScale(c.to);
        const std::string changed = layout();
        drop();
        make();
        EXPECT_EQ(changed, layout());
        EXPECT_NE(before, changed) << "the scale changed nothing";
        drop();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveScaleChange, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zr::test
