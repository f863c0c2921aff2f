/*
 * Checks how a menu's item source turns items into four columns of cells (icon, text, shortcut,
 * arrow), how it answers clicks and which flags it reports. Tests hand items to one source and
 * query it by the index the add returned, so a result can depend on the whole tree. Icon and
 * shortcut cells are also built directly through static helpers, which take a null pointer to
 * create a widget or an existing one to refresh. The last test needs no source and covers copying
 * of items.
 */
#include "../widget/widget_fixture.h"
#include "recording_viewer.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_separator.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zr {
namespace {

using test::Log;

bool hasClass(const ZRWidget* widget, const char* name) { return widget->getCSSNode().hasClass(makeZRID(name)); }

bool hidden(MenuItemSource& src, int column) {
    ColumnParameters params;
    src.getColumnParams(column, params);
    return params.getHidden();
}

class MenuSource : public test::WidgetFixture {
protected:
    ItemIndex add(MenuItem* item) { return src.addMenuItem(item, true); }
    // Drops the span the call writes back, so a test that checks spans calls createItemWidget
    // itself. The caller takes the returned widget and must delete it or give it to a parent.
    ZRWidget* cell(const ItemIndex& index, int column, ZRWidget* reuse = nullptr) {
        int span = 1;
        return src.createItemWidget(index, column, reuse, nullptr, span);
    }
    MenuItemSource src;
};

// A column stays visible as long as one item in the tree has something to put in it. Text column 1
// is visible in each case; the other three depend on the items.
TEST_F(MenuSource, ColumnsNoItemNeedsAreHidden) {
    StringItemSource emptySub;
    struct Case {
        const char* name;
        std::function<MenuItem*()> make;
        bool iconHidden, shortcutHidden, arrowHidden;
    };
    // The Checkable flag alone shows the icon column, as the check mark is drawn there.
    // makeShortcut(0, 1) carries a modifier but no key, so there is nothing to print and the
    // shortcut column stays hidden.
    const Case cases[] = {
        {"plain", [] { return new MenuItem(qk::ImmutableString("a"), 0u); }, true, true, true},
        {"image",
         [] {
             auto* m = new MenuItem(qk::ImmutableString("a"), 0u);
             m->image = 5;
             return m;
         },
         false, true, true},
        {"checkable", [] { return new MenuItem(qk::ImmutableString("a"), ItemFlags::Checkable); }, false, true, true},
        {"shortcut text", [] { return new MenuItem(qk::ImmutableString("a"), 1, qk::ImmutableString("F1"), 0); }, true,
         false, true},
        {"shortcut key", [] { return new MenuItem(qk::ImmutableString("a"), 1, makeShortcut('K', 0), 0); }, true,
         false, true},
        {"modifiers only", [] { return new MenuItem(qk::ImmutableString("a"), 1, makeShortcut(0, 1), 0); }, true,
         true, true},
        {"sub-source", [&] { return new MenuItem(qk::ImmutableString("a"), &emptySub); }, true, true, false},
    };
    // Emptying the source first keeps an earlier case's item from holding a column open. The clear
    // after the loop also drops the item that points at emptySub while emptySub still exists.
    for (const Case& c : cases) {
        src.deleteAllItems();
        add(c.make());
        EXPECT_EQ(hidden(src, 0), c.iconHidden) << c.name;
        EXPECT_FALSE(hidden(src, 1)) << c.name;
        EXPECT_EQ(hidden(src, 2), c.shortcutHidden) << c.name;
        EXPECT_EQ(hidden(src, 3), c.arrowHidden) << c.name;
    }
    // Nested items count, and any add recomputes the mask.
    src.deleteAllItems();
    const ItemIndex file = add(new MenuItem(qk::ImmutableString("File"), 0u));
    EXPECT_TRUE(hidden(src, 3));
    // One nested add changes two answers: File now has a child, which needs the arrow, and Open
    // brings a shortcut text, which needs column 2.
    src.addItem(file, new MenuItem(qk::ImmutableString("Open"), 2, qk::ImmutableString("Ctrl+O"), 0), true);
    EXPECT_FALSE(hidden(src, 3)) << "an item with children gets the arrow";
    EXPECT_FALSE(hidden(src, 2)) << "a nested shortcut shows the column";
    // A check kind given through the flag call shows the icon column.
    EXPECT_TRUE(hidden(src, 0));
    src.setItemFlag(file, ItemFlags::Checkable, true);
    EXPECT_FALSE(hidden(src, 0));
}

TEST_F(MenuSource, CheckCellsFollowTheFlags) {
    struct Case {
        uint32_t flags;
        bool checkmark, radio, unchecked;
    };
    const Case cases[] = {
        {ItemFlags::Checkable, true, false, true},
        {ItemFlags::Checkable | ItemFlags::Checked, true, false, false},
        {ItemFlags::Checkable | ItemFlags::Radio, false, true, true},
        {ItemFlags::Checkable | ItemFlags::Radio | ItemFlags::Checked, false, true, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZRWidget> icon(MenuItemSource::createItemWidgetIcon(c.flags, 0, nullptr));
        ASSERT_NE(typedCast<ZRIcon>(icon.get()), nullptr);
        EXPECT_EQ(hasClass(icon.get(), "menu-checkmark"), c.checkmark) << c.flags;
        EXPECT_EQ(hasClass(icon.get(), "menu-radio"), c.radio) << c.flags;
        EXPECT_EQ(hasClass(icon.get(), "unchecked"), c.unchecked) << c.flags;
        EXPECT_EQ(icon->getVisibility(), Visibility::Visible);
        // The same widget turned into a plain icon loses every mark.
        MenuItemSource::createItemWidgetIcon(0, 0, icon.get());
        EXPECT_FALSE(hasClass(icon.get(), "menu-checkmark") || hasClass(icon.get(), "menu-radio") ||
                     hasClass(icon.get(), "unchecked"));
        EXPECT_EQ(icon->getVisibility(), Visibility::Invisible) << "no image, no icon";
    }

    // A row refresh after a flag change updates the cell in place.
    const ItemIndex item = add(new MenuItem(qk::ImmutableString("Wrap"), ItemFlags::Checkable));
    // Stands in for the row widget of a view. The cells are added in column order, icon then text,
    // because the refresh gets only the row and has to find them inside it.
    ZRWidget row;
    ZRWidget* icon = cell(item, 0);
    row.addChildRelative(icon, WidgetZRel::Before, nullptr);
    row.addChildRelative(cell(item, 1), WidgetZRel::Before, nullptr);
    EXPECT_TRUE(hasClass(icon, "unchecked"));
    // Changing the flag alters the item and not the widget: row is not attached as a viewer, so
    // the cell keeps its old classes until the update call.
    src.setItemFlag(item, ItemFlags::Checked, true);
    src.onUpdateItemRowWidget(ItemSource::IndexChanged, item, &row, nullptr);
    EXPECT_TRUE(hasClass(icon, "unchecked")) << "only data changes refresh";
    src.onUpdateItemRowWidget(ItemSource::DataChanged, item, &row, nullptr);
    EXPECT_FALSE(hasClass(icon, "unchecked"));
    EXPECT_TRUE(hasClass(icon, "menu-checkmark"));
    // The refresh must reuse the cell, or the icon pointer read above would already be stale.
    EXPECT_EQ(row.getChild(0), icon);
    row.deleteAllChildren();
}

TEST_F(MenuSource, ShortcutsWithAKeyBecomeChipsThatShrinkOnRefresh) {
    std::unique_ptr<ZRWidget> w(
        MenuItemSource::createItemWidgetShortcut(makeShortcut('K', 1 | 2 | 4), qk::ImmutableString("ignored"), nullptr));
    auto* box = typedCast<ZRBoxLayout>(w.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(hasClass(box, "shortcut-chips"));
    // The expected labels come from appendShortcutChips, so the test fixes their number and order
    // without spelling out key names.
    qk::SmallVector<qk::ImmutableString, 6> expected;
    appendShortcutChips(makeShortcut('K', 1 | 2 | 4), expected, true);
    // With fewer than two chips the shrink to one below would prove nothing.
    ASSERT_GE(expected.size(), 2u);
    ASSERT_EQ(box->getChildCount(), int(expected.size()));
    for (int i = 0; i < box->getChildCount(); ++i) {
        auto* chip = typedCast<ZRLabel>(box->getChild(i));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->getText(), expected[size_t(i)]) << "chips in order";
    }
    ZRWidget* firstChip = box->getChild(0);
    // 'K' without modifiers needs one chip, so the refresh keeps the first label and deletes the
    // rest. It returns the widget it was given, which w still owns.
    EXPECT_EQ(MenuItemSource::createItemWidgetShortcut(makeShortcut('K', 0), {}, box), box);
    EXPECT_EQ(box->getChildCount(), 1) << "surplus chips are deleted";
    EXPECT_EQ(box->getChild(0), firstChip) << "chips are reused";

    // Without a key the text is shown, and an empty text hides the cell.
    std::unique_ptr<ZRWidget> text(MenuItemSource::createItemWidgetShortcut(0, qk::ImmutableString("F1"), nullptr));
    auto* label = typedCast<ZRLabel>(text.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText().view(), "F1");
    EXPECT_EQ(label->getVisibility(), Visibility::Visible);
    MenuItemSource::createItemWidgetShortcut(0, {}, label);
    EXPECT_EQ(label->getVisibility(), Visibility::Invisible);
}

TEST_F(MenuSource, SeparatorsAndCustomWidgetsSpanTheRow) {
    const ItemIndex sep = add(MenuItem::createSeparator());
    auto* custom = new MenuItem(qk::ImmutableString("custom"), 0u);
    custom->widgetResource = qk::ImmutableString("ZRWidget\n");
    const ItemIndex withWidget = add(custom);
    for (const ItemIndex& index : {sep, withWidget}) {
        for (int column : {0, 2, 3}) EXPECT_EQ(cell(index, column), nullptr);
        // Starts at 1 so that the 0 written back, which stands for the full row, is plainly the
        // callee's doing.
        int span = 1;
        std::unique_ptr<ZRWidget> w(src.createItemWidget(index, 1, nullptr, nullptr, span));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(span, 0);
        // Compares two truth values: the separator row must give a ZRSeparator, and the row with
        // widgetResource must give something else.
        EXPECT_EQ(typedCast<ZRSeparator>(w.get()) != nullptr, index == sep);
    }
}

// The return value says whether the click was used up, which is separate from whether the action
// ran. A disabled item or a separator swallows the click and runs nothing; an item with a
// sub-source or children leaves it unconsumed even when it has an action.
TEST_F(MenuSource, ClicksRunActionsOnlyOnEnabledLeaves) {
    int runs = 0;
    StringItemSource sub;
    struct Case {
        const char* name;
        uint32_t flags;
        bool withAction, withSubSource, withChild;
        bool consumed;
        int runsAfter;
    };
    const Case cases[] = {
        {"enabled", 0, true, false, false, true, 1},
        {"disabled", ItemFlags::Disabled, true, false, false, true, 0},
        {"separator", ItemFlags::Separator, true, false, false, true, 0},
        {"no action", 0, false, false, false, false, 0},
        {"sub-menu source", 0, true, true, false, false, 0},
        {"nested items", 0, true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        src.deleteAllItems();
        runs = 0;
        auto* item = new MenuItem(qk::ImmutableString("x"), 1, c.flags);
        if (c.withAction) item->action = [&runs] { ++runs; };
        if (c.withSubSource) item->subSource = &sub;
        const ItemIndex index = add(item);
        if (c.withChild) src.addItem(index, new MenuItem(qk::ImmutableString("y"), 0u), true);
        EXPECT_EQ(src.onItemClick(index, nullptr, nullptr, ModifierKeys{}), c.consumed) << c.name;
        EXPECT_EQ(runs, c.runsAfter) << c.name;
    }
}

// The disabled state is worked out when the flags are read, not stored in the item: the same item
// changes its answer as the sub-source changes, with no edit on src in between.
TEST_F(MenuSource, EmptySubMenusReadAsDisabledUnlessChildrenMayCome) {
    // A sub-source whose root reports flags of its own.
    class Pending : public StringItemSource {
    public:
        uint32_t getFlags(const ItemIndex& index) override {
            return index.id == ItemIndex::kRootId ? rootFlags : StringItemSource::getFlags(index);
        }
        uint32_t rootFlags = 0;
    };
    Pending sub;
    const ItemIndex item = add(new MenuItem(qk::ImmutableString("Recent"), &sub));
    EXPECT_EQ(src.getFlags(item) & ItemFlags::Disabled, uint32_t(ItemFlags::Disabled));
    for (uint32_t rootFlags : {uint32_t(ItemFlags::ChildrenUnknown), uint32_t(ItemFlags::MayHaveChildren)}) {
        sub.rootFlags = rootFlags;
        EXPECT_EQ(src.getFlags(item) & ItemFlags::Disabled, 0u) << rootFlags;
    }
    sub.rootFlags = 0;
    sub.addStringItem(new StringItem(qk::ImmutableString("a.txt"), 0), true);
    EXPECT_EQ(src.getFlags(item) & ItemFlags::Disabled, 0u);
    // The setter refuses ChildrenUnknown and returns false, and the full flag value, not just the
    // Disabled bit, must still be 0.
    EXPECT_FALSE(src.setItemFlag(item, ItemFlags::ChildrenUnknown, true));
    EXPECT_EQ(src.getFlags(item), 0u);
}

TEST(MenuItem, CopiesKeepTheRowDataButNotImageWidgetOrChildren) {
    int runs = 0;
    MenuItem original(qk::ImmutableString("Save"), 7, qk::ImmutableString("Ctrl+S"), ItemFlags::Checkable);
    original.image = 3;
    original.widgetResource = qk::ImmutableString("ZRWidget\n");
    original.tag = ZRValue(qk::ImmutableString("t"));
    original.action = [&runs] { ++runs; };
    original.children.add(new MenuItem(qk::ImmutableString("child"), 0u));
    MenuItem copy(original);
    EXPECT_EQ(copy.string.view(), "Save");
    EXPECT_EQ(copy.id, ZRID(7));
    EXPECT_EQ(copy.shortcutText.view(), "Ctrl+S");
    EXPECT_EQ(copy.flags, uint32_t(ItemFlags::Checkable));
    EXPECT_EQ(copy.tag.getAsString().view(), "t");
    EXPECT_EQ(copy.image, ZRID(0));
    EXPECT_TRUE(copy.widgetResource.empty());
    EXPECT_EQ(copy.children.getCount(), 0);
    // Both lambdas hold a reference to the same counter, so one call each gives 2; a copy that
    // took the action away from the original would fail here.
    copy.action();
    original.action();
    EXPECT_EQ(runs, 2) << "the action is cloned";

    MenuItem target(qk::ImmutableString("old"), 0u);
    target.image = 9;
    // Assignment differs from copy construction: a new copy has image 0, while the target keeps
    // its own 9 and does not take the original's 3.
    target = original;
    EXPECT_EQ(target.string.view(), "Save");
    EXPECT_EQ(target.image, ZRID(9)) << "assignment keeps the target's image";

    std::unique_ptr<MenuItem> sep(MenuItem::createSeparator());
    EXPECT_EQ(sep->string.view(), "-");
    EXPECT_EQ(sep->flags, uint32_t(ItemFlags::Separator));
    // The constructor reads no meaning into the text: the same dash that createSeparator stores
    // leaves the flags at 0.
    MenuItem dash(qk::ImmutableString("-"), 0u);
    EXPECT_EQ(dash.flags, 0u) << "only resource text makes separators";
}

} // namespace
} // namespace zr
