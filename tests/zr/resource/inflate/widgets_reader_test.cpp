/*
 * Checks WidgetsReader from text or node tree to finished widgets, and its static helpers that
 * turn nodes into enums, scroll options, string items and menu items. The tree tests load into the
 * fixture's root and compare its shape, while small probe classes record what they could see at
 * the moments the reader called them. Tables of cases share one root, so their loops empty it
 * between rounds. The helper tests mostly parse a ZRNode tree and pass its nodes straight to the
 * reader, without building widgets. Classes are registered once per process, and the reader is a
 * fresh member of each test.
 */
#include "inflate_fixture.h"
#include "zr/containers/scroll_axis_options.h"
#include "zr/containers/zr_base_window.h"
#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/layout/zr_flex_box.h"
#include "zr/layout/zr_grid.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_enum_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

class RdBox : public ZRWidget {
    ZR_TYPED_OBJECT(RdBox, ZRWidget)
};

// A widget with a value of its own; registered with the Double kind.
class RdValue : public ZRWidget {
    ZR_TYPED_OBJECT(RdValue, ZRWidget)

public:
    // Counts its calls so that a test can tell which setter delivered a value; the stored number
    // alone would not show it.
    void setValue(int v) override {
        value = v;
        ++intWrites;
    }
    // Drops the fraction, so a stored 2.5 reads as 2 here and as 2.5 through getValueDouble.
    int getValue() const override { return int(value); }
    void setValueDouble(double v) override { value = v; }
    double getValueDouble() const override { return value; }

    double value = 0;
    int intWrites = 0;
};

// Notes what it saw while being built.
class RdProbe : public ZRWidget {
    ZR_TYPED_OBJECT(RdProbe, ZRWidget)

public:
    void onInflate(const InflateInfo& info) override {
        // Read before the base call, while the target is still in the state the reader left it in.
        targetSuspended = info.target->getFlag(wflag::kEventsSuspended);
        // The base call is what gives the widget its place under the target; RdOrphan leaves it
        // out and is never added.
        ZRWidget::onInflate(info);
    }
    // Records how many children exist when the reader reports them finished.
    void onChildrenInflated(const InflateInfo&) override { childrenWhenDone = getChildCount(); }
    void onFocusChanged(bool focused, FocusReason) override {
        // Only gaining the focus is recorded, so a later loss does not overwrite the count.
        if (focused) childrenWhenFocused = getChildCount();
    }

    bool targetSuspended = false;
    // Both counts start at -1 so that a call that never came differs from one that saw no
    // children.
    int childrenWhenDone = -1;
    int childrenWhenFocused = -1;
};

// Finds no place for itself: its inflation does not add it anywhere.
class RdOrphan : public ZRWidget {
    ZR_TYPED_OBJECT(RdOrphan, ZRWidget)

public:
    // Leaves out the base implementation, so the widget still has no parent afterwards. The reader
    // then has to delete it, or the fixture's live widget count would report a leak.
    void onInflate(const InflateInfo&) override {}
};

class WidgetsReaderTest : public test::InflateFixture {
protected:
    void SetUp() override {
        InflateFixture::SetUp();
        registerOnce<RdBox>(ZRValue::Null);
        registerOnce<RdValue>(ZRValue::Double);
        registerOnce<RdProbe>(ZRValue::Null);
        registerOnce<RdOrphan>(ZRValue::Null);
    }

    WidgetsReader reader;
};

TEST_F(WidgetsReaderTest, TextsBecomeTreesOfRegisteredClasses) {
    // Class names are matched with their exact letter case, so of "rdbox", "RDBOX" and "RdBox"
    // only the last creates a widget. Names that match nothing are no failure: the load still
    // answers true and logs nothing, as it does for an empty text.
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"RdBox\nRdValue\n", "RdBox RdValue"},
        {"RdBox\n\tRdValue\n\tRdBox\n\t\tRdValue\n", "RdBox(RdValue RdBox(RdValue))"},
        // An unregistered name skips its whole subtree, not its siblings.
        {"Unknown\n\tRdBox\nRdValue\n", "RdValue"},
        // Keywords never create widgets.
        {"RdBox\n\ttext hello\n\tlp\n\t\twidth 10\n\tid x\n", "RdBox"},
        {"rdbox\nRDBOX\nRdBox\n", "RdBox"},
        {"ZRWidget\n\tZRGrid\n\t\tZRFlexBox\n\tZRBoxLayout\n", "ZRWidget(ZRGrid(ZRFlexBox) ZRBoxLayout)"},
        // A widget that finds no place is dropped with its subtree.
        {"RdOrphan\n\tRdBox\nRdBox\n", "RdBox"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(reader.loadStringData(root, c.text));
        EXPECT_EQ(test::shapeOf(root), c.shape);
        EXPECT_TRUE(logged().empty()) << "unknown names pass silently";
        // The next case compares the whole tree below root, so widgets left from this one would
        // show up in its shape.
        root->deleteAllChildren();
    }
}

TEST_F(WidgetsReaderTest, KeywordsAndValuesReachEachWidget) {
    ASSERT_TRUE(reader.loadStringData(root, "RdValue\n"
                                            "\tid first\n"
                                            "\tvalue 2.5\n"
                                            "RdBox\n"
                                            "\tid second\n"
                                            "\tRdValue\n"
                                            "\t\tvalue 3\n"
                                            "\t\tid inner\n"));
    auto* first = typedCast<RdValue>(root->getChild(0));
    auto* box = typedCast<RdBox>(root->getChild(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(first->getID(), resourceId("first"));
    EXPECT_DOUBLE_EQ(first->value, 2.5);
    EXPECT_EQ(first->intWrites, 0) << "a Double class takes its value through setValueDouble";
    EXPECT_EQ(box->getID(), resourceId("second"));
    auto* inner = typedCast<RdValue>(box->getChild(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getID(), resourceId("inner"));
    // A whole number in the text also arrives as a double, since the class's kind decides and not
    // the way the number is written.
    EXPECT_DOUBLE_EQ(inner->value, 3);
    // The widget sits one level below the box, so the search has to go deeper than root's direct
    // children.
    EXPECT_EQ(root->findWidget<RdValue>(resourceId("inner")), inner);
}

TEST_F(WidgetsReaderTest, CallbackHearsOfTheReceiverFirstThenOfEveryWidgetWhenItsChildrenExist) {
    ZRNode tree;
    ASSERT_TRUE(tree.readStringData("RdBox\n\tRdValue\n\tUnknown\n\t\tRdBox\nRdProbe\n", NodeReadFlags::None));
    std::vector<std::string> heard;
    bool entryGiven = false;
    // Stores class name and node name together, which shows that a widget is reported with the
    // node it came from. The entry flag gathers over all calls, so one non-null entry would be
    // enough to fail the check below.
    WidgetsReader::Callback callback = [&](ZRWidget* w, const WidgetRegistryEntry* entry, ZRNode* node) {
        heard.push_back(std::string(w->className()) + ":" + std::string(node->getName()));
        entryGiven |= entry != nullptr;
        return true;
    };
    ZRWidget* first = reader.loadNodeTree(root, &tree, &callback);
    // The receiver comes first, paired with the nameless root node. After it children precede
    // their parent: RdValue is heard before the RdBox that holds it. Neither "Unknown" nor the
    // RdBox below it causes a call.
    EXPECT_EQ(heard, (std::vector<std::string>{"ZRWidget:", "RdValue:RdValue", "RdBox:RdBox", "RdProbe:RdProbe"}));
    EXPECT_FALSE(entryGiven);
    EXPECT_EQ(first, root->getFirstChild());
    EXPECT_EQ(test::shapeOf(root), "RdBox(RdValue) RdProbe");

    // One node alone, with its subtree.
    ZRWidget* one = reader.loadNode(root, tree.getFirstChild(), nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getParent(), root);
    EXPECT_EQ(test::shapeOf(one), "RdValue");
    // Walks to the "Unknown" node, the second child of the first RdBox node. With no class for
    // that name nothing is created and the answer is null.
    EXPECT_EQ(reader.loadNode(root, tree.getFirstChild()->getFirstChild()->getNextSibling(), nullptr), nullptr);
}

TEST_F(WidgetsReaderTest, EventsAreSuspendedWhileChildrenAreMadeAndTheFlagIsRestored) {
    // Both starting states are tried, because a reader that simply cleared the flag at the end
    // would pass with false and fail with true.
    for (bool before : {false, true}) {
        root->setFlag(wflag::kEventsSuspended, before);
        ASSERT_TRUE(reader.loadStringData(root, "RdProbe\n\tRdProbe\n"));
        auto* outer = typedCast<RdProbe>(root->getFirstChild());
        ASSERT_NE(outer, nullptr);
        auto* inner = typedCast<RdProbe>(outer->getFirstChild());
        ASSERT_NE(inner, nullptr);
        // The outer probe looked at root and the inner one at the outer probe, so the suspension
        // is seen at two levels of nesting.
        EXPECT_TRUE(outer->targetSuspended);
        EXPECT_TRUE(inner->targetSuspended);
        EXPECT_FALSE(outer->getFlag(wflag::kEventsSuspended));
        EXPECT_EQ(root->getFlag(wflag::kEventsSuspended), before);
        // The outer probe is told that its children are done when its one child is already in
        // place.
        EXPECT_EQ(outer->childrenWhenDone, 1);
        root->deleteAllChildren();
    }
}

TEST_F(WidgetsReaderTest, AutofocusFocusesOnceTheChildrenExist) {
    struct Case {
        const char* key;
        bool focused;
    } cases[] = {{"\tautofocus 1\n", true}, {"\tautofocus 0\n", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The focus is shared by all widgets, so it is cleared first; otherwise the outcome of the
        // previous case could decide this one.
        ZRWidget::setFocusedWidget(nullptr, 0);
        // The autofocus key stands before the two child nodes, so acting on it as soon as it is
        // read would focus a probe that has no children yet.
        const std::string text = std::string("RdProbe\n\tfocusable true\n") + c.key + "\tRdBox\n\tRdBox\n";
        ASSERT_TRUE(reader.loadStringData(root, text));
        auto* probe = typedCast<RdProbe>(root->getFirstChild());
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(ZRWidget::getFocusedWidget() == probe, c.focused);
        if (c.focused) {
            // A count of 2 shows that the focus waited for both children; -1 would mean that
            // onFocusChanged never reported it.
            EXPECT_EQ(probe->childrenWhenFocused, 2);
        }
        root->deleteAllChildren();
    }
}

TEST_F(WidgetsReaderTest, FilesAreReadAndMissingFilesCreateNothing) {
    EXPECT_FALSE(reader.loadFile(root, "/nonexistent/dir/widgets.txt"));
    EXPECT_EQ(root->getChildCount(), 0);

    // The reader opens files through the process-wide file system table, so the platform's own is
    // registered here for the load. It is handed over with new and is removed by
    // deleteAllFileSystems below, which keeps later tests from finding it.
    VirtualFileSystem::instance().registerFileSystem(new PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    test::TempDir dir;
    dir.write("widgets.zr2", "RdBox\n\tRdValue\n");
    EXPECT_TRUE(reader.loadFile(root, dir / "widgets.zr2"));
    EXPECT_EQ(test::shapeOf(root), "RdBox(RdValue)");
    VirtualFileSystem::instance().deleteAllFileSystems();

    // A null receiver gives false, unlike unknown or empty content, which counts as a successful
    // load.
    EXPECT_FALSE(reader.loadStringData(nullptr, "RdBox\n"));
}

TEST_F(WidgetsReaderTest, EnumKeywordsMatchExactly) {
    ZRNode tree;
    // Five ways of writing a value: a matching word, the same word in another letter case, a
    // number, no value and another matching word. The words that match win; the others, like a
    // path that does not exist, leave the default.
    ASSERT_TRUE(tree.readStringData("a center\nb Center\nc 3\nd\ne right\n", NodeReadFlags::None));
    struct Case {
        const char* path;
        TextAlign expected;
    } cases[] = {
        {"a", TextAlign::Center}, {"b", TextAlign::Left}, {"c", TextAlign::Left},
        {"d", TextAlign::Left},   {"e", TextAlign::Right}, {"missing", TextAlign::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WidgetsReader::getValueEnum(&tree, c.path, TextAlign::Left, nullptr), c.expected);
    }
    // Without a node the default comes back. It is Right here and not Left as above, so the result
    // cannot be mistaken for a fixed answer.
    EXPECT_EQ(WidgetsReader::getValueEnum<TextAlign>(nullptr, "a", TextAlign::Right, nullptr), TextAlign::Right);
}

TEST_F(WidgetsReaderTest, IdWrittenAsAChildKeepsTheOldIdAndWarns) {
    // After the colon, "name" is parsed as a child node of "id", so the id itself has no value to
    // apply. The widget is still created and keeps id 0.
    ASSERT_TRUE(reader.loadStringData(root, "RdBox\n\tid: name\n"));
    ASSERT_NE(root->getFirstChild(), nullptr);
    EXPECT_EQ(root->getFirstChild()->getID(), ZRID(0));
    const std::vector<std::string> lines = logged();
    // Asserted and not merely expected, because the next check reads element 0.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "`id` in a resource carries no value. A bare word after a colon is a child, not a value: "
                        "write `id name` or `id: \"name\"`.");
}

TEST_F(WidgetsReaderTest, TheProcessHasOneReader) {
    WidgetsReader* shared = ZRSystem::getWidgetsReader();
    ASSERT_NE(shared, nullptr);
    // Two calls must give the same pointer: the reader is shared, so state left in it would be
    // seen by its other users.
    EXPECT_EQ(shared, ZRSystem::getWidgetsReader());
    EXPECT_TRUE(shared->loadStringData(root, "ZRGrid\n"));
    EXPECT_NE(typedCast<ZRGrid>(root->getFirstChild()), nullptr);
}

TEST_F(WidgetsReaderTest, LayoutContainersFollowTheBaseWidgetInTableOrder) {
    // The fixture has already registered the defaults, so this second call shows that repeating it
    // is harmless. The count of ZRGrid entries below would be 2 if it added them again.
    registerDefaultWidgets();
    const auto& entries = WidgetRegistry::instance().getEntries();
    // Guards the loop below, which indexes the first four entries directly.
    ASSERT_GE(entries.size(), 4u);
    const char* expected[] = {"ZRWidget", "ZRBoxLayout", "ZRFlexBox", "ZRGrid"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[size_t(i)].name, expected[i]);
    int grids = 0;
    for (const WidgetRegistryEntry& e : entries)
        grids += e.name == "ZRGrid";
    EXPECT_EQ(grids, 1);
    const WidgetRegistryEntry* grid = WidgetRegistry::instance().getEntry("ZRGrid");
    ASSERT_NE(grid, nullptr);
    // Compares addresses: the entry has to refer to the class's one static table, not to an equal
    // copy of it.
    EXPECT_EQ(grid->typeProperties, &ZRGrid::staticTypeProperties());
    EXPECT_EQ(grid->typeId, ZRGrid::staticTypeId());
    // The Null kind marks a class without a value of its own, in contrast to RdValue with its
    // Double kind.
    EXPECT_EQ(grid->valueKind, uint32_t(ZRValue::Null));
    EXPECT_EQ(WidgetRegistry::instance().getEntry("ZRFlexBox")->typeProperties, &ZRFlexBox::staticTypeProperties());
    EXPECT_EQ(WidgetRegistry::instance().getEntry("ZRBoxLayout")->typeId, ZRBoxLayout::staticTypeId());
}

// A window whose content asks for 200 x 100.
class RdWindow : public ZRBaseWindow {
    ZR_TYPED_OBJECT(RdWindow, ZRBaseWindow)

public:
    // This size is used when the information gives no usable "size", which is where the 200 x 100
    // in the expected rectangles comes from. The constraints are ignored.
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        PreferredSize size;
        size.prefWidth = 200;
        size.prefHeight = 100;
        return size;
    }
};

TEST_F(WidgetsReaderTest, WindowInformationPlacesTheWindowInsideItsArea) {
    // Without a position the window is centred in its parent: (1000 - 400) / 2 = 300 and (800 -
    // 300) / 2 = 250. A window too far right is moved, not shrunk: 900 + 400 passes 1000, so x
    // becomes 1000 - 400 = 600. At a width of 1200 moving does not help, so it gets x 0 and width
    // 1000. A pair with too few, too many or non-numeric parts counts as absent, while "40px" is
    // read as 40.
    struct Case {
        const char* info;
        int parentW, parentH; // 0: no parent
        qk::RectT<int> rect;
    } cases[] = {
        {"\tsize 400 300\n", 0, 0, {0, 0, 400, 300}},
        {"\tsize 400 300\n", 1000, 800, {300, 250, 400, 300}},
        {"", 1000, 800, {400, 350, 200, 100}},
        // Pulled back so that the window ends at the right edge.
        {"\tsize 400 300\n\tposition 900 10\n", 1000, 800, {600, 10, 400, 300}},
        // Larger than its parent: clipped to it.
        {"\tsize 1200 300\n\tposition 50 50\n", 1000, 800, {0, 50, 1000, 300}},
        // Pairs of another shape; a word among numbers makes one text.
        {"\tsize 400\n\tposition 1 2 3\n", 1000, 800, {400, 350, 200, 100}},
        {"\tsize wide 300\n", 1000, 800, {400, 350, 200, 100}},
        {"\tsize 40px 30\n\tposition 0 0\n", 1000, 800, {0, 0, 40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        ZRWidget* host = root;
        // The parent needs its size before the load, because the placement is worked out from it.
        if (c.parentW > 0) root->setRect(0, 0, c.parentW, c.parentH);
        auto* window = new RdWindow();
        // Needed for the focus check below, which expects the load to focus the window.
        window->setIsFocusable(true);
        if (c.parentW > 0) host->addChildRelative(window, WidgetZRel::Before, nullptr);
        const std::string text = std::string("WindowInfo\n\ttitle: \"Settings\"\n") + c.info;
        // The receiver is the window itself: the WindowInfo node describes it and does not create
        // another widget.
        EXPECT_TRUE(reader.loadStringData(window, text));
        EXPECT_EQ(window->getText().view(), "Settings");
        EXPECT_EQ(window->getOuterRect(), c.rect);
        EXPECT_EQ(ZRWidget::getFocusedWidget(), window);
        // A placed window belongs to its host and goes with the host's children; one without a
        // parent has no owner, so the test deletes it.
        if (c.parentW > 0) host->deleteAllChildren();
        else delete window;
    }
}

TEST_F(WidgetsReaderTest, ScrollAxisKeysFillTheirFields) {
    // Several words under one key are combined: "shrink grow" gives All, and "min max" gives the
    // flag value 5. A switch accepts "yes" as well as "true".
    struct Case {
        const char* text;
        ScrollbarMode scrollbar;
        AdaptContent adaptContent;
        AdaptToContent adaptToContent;
        AlignContent align;
        bool overlay, autoHide;
    } cases[] = {
        {"", ScrollbarMode::Auto, AdaptContent::None, AdaptToContent::None, AlignContent::Start, false, false},
        {"scrollbar off\nadapt-content shrink grow\nadapt-to-content min max\nalign end\noverlay true\n"
         "auto-hide yes\n",
         ScrollbarMode::Off, AdaptContent::All, AdaptToContent(5), AlignContent::End, true, true},
        {"adapt-to-content all\nalign center\n", ScrollbarMode::Auto, AdaptContent::None, AdaptToContent::All,
         AlignContent::Center, false, false},
        // Unknown words and another letter case leave the fields alone.
        {"scrollbar Off\nadapt-content wide\nalign middle\n", ScrollbarMode::Auto, AdaptContent::None,
         AdaptToContent::None, AlignContent::Start, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The keys stand at the top level of the text, so the parsed root node itself plays the
        // part of the axis node.
        ZRNode node;
        ASSERT_TRUE(node.readStringData(c.text, NodeReadFlags::None));
        // Start from values other than the defaults so that untouched fields show.
        ScrollAxisOptions options =
            ScrollAxisOptions().withScrollbar(ScrollbarMode::Auto).withAdaptContent(AdaptContent::None);
        // Fills the caller's options in place and only where a key matches, so they are built anew
        // for each case.
        WidgetsReader::readScrollAxisOptions(InflateInfo(), &node, options);
        EXPECT_EQ(options.scrollbar, c.scrollbar);
        EXPECT_EQ(options.adaptContent, c.adaptContent);
        EXPECT_EQ(options.adaptToContent, c.adaptToContent);
        EXPECT_EQ(options.align, c.align);
        EXPECT_EQ(options.overlay, c.overlay);
        EXPECT_EQ(options.autoHide, c.autoHide);
    }
}

TEST_F(WidgetsReaderTest, StringItemsWithTheirSubItemsAndFlags) {
    // One item with three sub-items. The "other" node also holds a text, but its name is not
    // "item", so it must not become a fourth child.
    ZRNode tree;
    ASSERT_TRUE(tree.readStringData("item\n"
                                    "\ttext Fruit\n"
                                    "\tid fruit\n"
                                    "\timage 12\n"
                                    "\tcheck-kind radio\n"
                                    "\tchecked true\n"
                                    "\titem\n"
                                    "\t\ttext Apple\n"
                                    "\t\tselectable false\n"
                                    "\t\tdisabled true\n"
                                    "\titem\n"
                                    "\t\ttext -\n"
                                    "\t\thidden true\n"
                                    "\t\tno-value-change true\n"
                                    "\titem\n"
                                    "\t\ttext Pear\n"
                                    "\t\tcheck-kind Radio\n"
                                    "\tother\n"
                                    "\t\ttext not an item\n",
                                    NodeReadFlags::None));
    StringItemSource source;
    StringItem* fruit = WidgetsReader::readStringItem(InflateInfo(), tree.getFirstChild(), &source, nullptr);
    ASSERT_NE(fruit, nullptr);
    // Only the top item is entered in the source's root level; the sub-items hang from
    // fruit->children. A count of 4 would mean that they had been added twice.
    EXPECT_EQ(source.getNumChildren(source.getRootIndex()), 1);
    EXPECT_EQ(source.itemOf(source.getIndexChild(0, source.getRootIndex())), fruit);
    EXPECT_EQ(fruit->string.view(), "Fruit");
    EXPECT_EQ(fruit->id, resourceId("fruit"));
    EXPECT_EQ(fruit->image, ZRID(12));
    EXPECT_EQ(fruit->getCheckKind(), ItemCheckKind::Radio);
    EXPECT_TRUE(fruit->getFlag(StringItem::Checked));
    ASSERT_EQ(fruit->children.getCount(), 3);
    StringItem* apple = fruit->children.get(0);
    EXPECT_EQ(apple->parent, fruit);
    // The whole flag word is compared, so a stray bit fails as well. "selectable false" is stored
    // inverted, as NotSelectable.
    EXPECT_EQ(apple->flags, uint32_t(StringItem::NotSelectable | StringItem::Disabled));
    // A text of "-" alone turns the item into a separator, which is where a flag without a key of
    // its own comes from.
    EXPECT_EQ(fruit->children.get(1)->flags,
              uint32_t(StringItem::Separator | StringItem::Hidden | StringItem::NoValueChange));
    // A keyword in another letter case keeps the item's kind.
    EXPECT_EQ(fruit->children.get(2)->getCheckKind(), ItemCheckKind::None);

    // Neither a source nor a parent: nothing is kept.
    EXPECT_EQ(WidgetsReader::readStringItem(InflateInfo(), tree.getFirstChild(), nullptr, nullptr), nullptr);
}

TEST_F(WidgetsReaderTest, MenuItemsWithSubmenusShortcutsAndWidgets) {
    ZRNode tree;
    // The tree covers both ways to give a widget: as a value on Edit, and as child nodes below
    // Paste.
    ASSERT_TRUE(tree.readStringData("item\n"
                                    "\ttext Edit\n"
                                    "\tshortcut Ctrl+E\n"
                                    "\twidget \"ZRWidget\"\n"
                                    "\tsubmenu\n"
                                    "\t\titem\n"
                                    "\t\t\ttext Cut\n"
                                    "\t\titem\n"
                                    "\t\t\ttext Copy\n"
                                    "\t\t\tcheck-kind checkmark\n"
                                    "\t\titem\n"
                                    "\t\t\ttext Paste\n"
                                    "\t\t\twidget\n"
                                    "\t\t\t\tZRWidget\n"
                                    "\t\t\t\t\tid paste\n",
                                    NodeReadFlags::None));
    MenuItemSource source;
    MenuItem* edit = WidgetsReader::readMenuItem(InflateInfo(), tree.getFirstChild(), &source, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->string.view(), "Edit");
    EXPECT_EQ(edit->shortcutText.view(), "Ctrl+E");
    // The quotes stay in the stored text, so a quoted value is kept as it was written and not as
    // the bare word.
    EXPECT_EQ(edit->widgetResource.view(), "\"ZRWidget\"");
    // The submenu node adds no level of its own: its items become direct children of Edit.
    ASSERT_EQ(edit->children.getCount(), 3);
    const char* names[] = {"Cut", "Copy", "Paste"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(edit->children.get(i)->string.view(), names[i]);
        EXPECT_EQ(edit->children.get(i)->parent, edit);
    }
    EXPECT_EQ(edit->children.get(1)->getCheckKind(), ItemCheckKind::Checkmark);
    // A widget written as a subtree is kept as its resource text.
    MenuItem* paste = edit->children.get(2);
    // The subtree is written out again with its indentation counted from its own first node.
    // ZRWidget stood four tabs deep and now starts the line, and its id moves from five tabs to
    // one, so the text can be loaded by itself later.
    EXPECT_EQ(paste->widgetResource.view(), "ZRWidget\n\tid paste\n");
    // Edit's shortcut is not passed down: an item without the key has an empty one.
    EXPECT_TRUE(paste->shortcutText.empty());
}

} // namespace
} // namespace zr
