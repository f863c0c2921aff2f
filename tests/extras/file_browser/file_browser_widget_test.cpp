/*
 * Checks the file browser against real folders, with simulated clicks, keys and clock steps. Paths
 * can be set before the folders on the way to them are listed, so many tests look at the pending
 * selection first, then pump until it clears and look at the final one. Tests of linked widgets
 * give them one group id and check that a path set in one reaches the others. Folder paths end in
 * a slash except in the path field, and the expected strings depend on that.
 */
#include "file_browser/zr_file_browser_button_parent_dir.h"
#include "file_browser/zr_file_browser_path_edit.h"
#include "file_browser_widget_fixture.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

using Node = ItemNodeFileBrowser;
using Columns = FileBrowserColumnVisibility;

class FileBrowserWidget : public test::FileBrowserWidgetFixture {
protected:
    // Parses the text and hands its first node to the widget, so the text starts with the class
    // name and its keys follow on lines indented by a tab.
    void inflate(ZRWidget& w, const std::string& text) {
        ASSERT_TRUE(resource.readStringData(text, NodeReadFlags::None, systemLogger()));
        InflateInfo info;
        info.target = root;
        info.node = resource.getFirstChild();
        w.onInflate(info);
    }
    // One flag per column in the order name, ext, size, modified, created, true meaning hidden.
    // "name size" thus gives false, true, false, true, true.
    std::vector<bool> hiddenColumns(ZRFileBrowser* b) {
        std::vector<bool> out;
        for (const ListColumn& c : b->getColumnVector())
            out.push_back(c.getHidden());
        return out;
    }
    // The widgets of one group under a group root: a browser, a path field
    // and a parent-folder button.
    struct Group {
        ZRWidget* holder;
        ZRFileBrowser* browser;
        ZRFileBrowserPathEdit* edit;
        ZRFileBrowserButtonParentDir* button;
    };
    // Moves the fixture's browser from the root into a new group root, next to the other two
    // widgets. It needs the browser to be a direct child of the root, so a test can call it only
    // once. The holder goes under the root, where TearDown finds it.
    Group makeGroup(ZRID id) {
        Group g{};
        g.holder = new ZRWidget();
        g.holder->setRect(0, 0, 400, 300);
        g.holder->setIsGroupRoot(true);
        root->removeChild(browser);
        g.holder->addChildRelative(browser, WidgetZRel::Before, nullptr);
        g.browser = browser;
        g.edit = new ZRFileBrowserPathEdit();
        g.button = new ZRFileBrowserButtonParentDir();
        g.holder->addChildRelative(g.edit, WidgetZRel::Before, nullptr);
        g.holder->addChildRelative(g.button, WidgetZRel::Before, nullptr);
        for (ZRWidget* w : std::initializer_list<ZRWidget*>{g.browser, g.edit, g.button})
            w->setGroupID(id);
        root->addChildRelative(g.holder, WidgetZRel::Before, nullptr);
        return g;
    }

    ZRNode resource;
};

TEST_F(FileBrowserWidget, StartsAsAFolderTreeWithTheNameColumn) {
    // Seven names are expected, ordered from the base class to the browser itself; the zeroed
    // array has one slot to spare.
    const char* names[8] = {};
    browser->classNameList(names);
    const std::vector<std::string> expected = {"TypedObject",       "ZRWidget",      "ZRScrollContainerBase",
                                               "ZRScrollContainer", "ZRListBoxBase", "ZRTreeView",
                                               "ZRFileBrowser"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(names[i], expected[i].c_str());
    EXPECT_EQ(browser->cssTypeName(), "ZRTreeView");
    EXPECT_EQ(browser->getSyncType(), ZRValue::String);
    EXPECT_FALSE(browser->getShowFiles());
    EXPECT_TRUE(browser->getShowDirectories());
    EXPECT_TRUE(browser->getShowHidden());
    EXPECT_EQ(browser->getRootPath().view(), "/");
    EXPECT_EQ(hiddenColumns(browser), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_TRUE(browser->getColumnVector()[0].getExpand());
    EXPECT_EQ(browser->getSelectMode(), ItemSelectMode::Single);
    EXPECT_TRUE(browser->getEditingEnabled());

    // The dot folder is listed because hidden entries are on by default, and notes.txt is missing
    // because `show` is called without files.
    dir.mkdir(".hidden");
    dir.mkdir("docs");
    dir.write("notes.txt", "n");
    show(browser, false);
    EXPECT_EQ(test::childNames(browser->getFileSource().getRootItem()),
              (std::vector<std::string>{".hidden", "docs"}));
}

TEST_F(FileBrowserWidget, ColumnsFromResourceTextAndTheirKeywords) {
    struct Case {
        const char* text;
        std::vector<bool> hidden;
    } cases[] = {
        {"name size", {false, true, false, true, true}},
        {"sizes", {true, true, false, true, true}},
        {"ext created modified", {true, false, true, false, false}},
    };
    // All cases go to the same browser, so they also prove that a new "columns" list replaces the
    // previous one: after "name size", the keyword "sizes" hides the name column again.
    for (const Case& c : cases) {
        inflate(*browser, std::string("ZRFileBrowser\n\tcolumns ") + c.text + "\n");
        EXPECT_EQ(hiddenColumns(browser), c.hidden) << c.text;
    }
    // No "columns" key leaves them; the other keys set their switches.
    inflate(*browser, "ZRFileBrowser\n\tshow-files true\n\tread-only true\n\tmultiselect true\n");
    EXPECT_EQ(hiddenColumns(browser), cases[2].hidden);
    EXPECT_TRUE(browser->getShowFiles());
    EXPECT_TRUE(browser->getReadOnly());
    EXPECT_FALSE(browser->getEditingEnabled());
    EXPECT_EQ(browser->getSelectMode(), ItemSelectMode::Multi);

    qk::ImmutableString text;
    EnumInfo<Columns>::toString(Columns::All, text, " ");
    EXPECT_EQ(text.view(), "name ext size modified created");
    EnumInfo<Columns>::toString(Columns::None, text, " ");
    EXPECT_EQ(text.view(), "");
    bool parsed = false;
    // Unknown words and repeated spaces are skipped as long as one keyword is known, so this text
    // yields Size. With no known word, the passed default comes back and `parsed` is false.
    EXPECT_EQ(EnumInfo<Columns>::fromString("none  size  bogus", Columns::Name, parsed), Columns::Size);
    EXPECT_TRUE(parsed);
    EXPECT_EQ(EnumInfo<Columns>::fromString("bogus", Columns::Ext, parsed), Columns::Ext);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(EnumInfo<Columns>::getIndexFromValue(Columns::All), 7);
    // A value without an entry of its own has no index and gives -1.
    EXPECT_EQ(EnumInfo<Columns>::getIndexFromValue(Columns(3)), -1);
}

TEST_F(FileBrowserWidget, ASelectionWaitsForItsFoldersToLoad) {
    dir.write("a/b/c.txt", "c");
    dir.write("a/b/d.txt", "d");
    show(browser, true);
    const std::string file = at("a/b/c.txt");
    browser->setSelectedPath(file, true);
    // Only the top folder is listed so far, so there is no node for the file to focus. The path is
    // held as pending while "a" and then "a/b" load, and both the focus and the expanded folders
    // come from that.
    EXPECT_FALSE(browser->getFocusedIndex().isValid());
    EXPECT_TRUE(browser->hasPendingSelection());
    EXPECT_EQ(browser->getSelectedPath().view(), file) << "a pending path is the widget's path";
    ASSERT_TRUE(pump([&] { return !browser->hasPendingSelection(); }));
    EXPECT_EQ(browser->getSelectedFilePath().view(), file);
    EXPECT_TRUE(browser->isIndexExpanded(indexOf(browser, "a/b")));
    // A path that does not exist changes nothing.
    browser->setSelectedPath(at("missing.txt"), true);
    EXPECT_EQ(browser->getSelectedFilePath().view(), file);

    // Without files in the tree the folder is looked up; the file never comes.
    show(browser, false);
    browser->setSelectedPath(file, true);
    // Nothing will ever clear this pending path, as c.txt gets no node while files are off. The
    // test therefore waits a fixed time instead of for a condition.
    settleWork();
    EXPECT_TRUE(browser->hasPendingSelection());
    EXPECT_EQ(browser->getSelectedPath().view(), file);
}

TEST_F(FileBrowserWidget, ListModeShowsTheFileFolderAndTellsTheGroup) {
    dir.write("a/b/c.txt", "c");
    Group g = makeGroup(makeZRID("files"));
    browser->setShowFiles(true);
    // List mode must be on before the path is set: only then does the file's folder become the
    // root. The root, the field and the button are checked before any pumping, so they must change
    // within the call, while the file itself is still pending.
    browser->setIsTree(false);
    browser->setSelectedPath(at("a/b/c.txt"), true);
    EXPECT_EQ(browser->getRootPath().view(), at("a/b/"));
    EXPECT_EQ(g.edit->getText().view(), at("a/b")) << "the field shows no trailing slash";
    EXPECT_EQ(g.button->getText().view(), at("a/b/"));
    ASSERT_TRUE(pump([&] { return !browser->hasPendingSelection(); }));
    EXPECT_EQ(browser->getSelectedFilePath().view(), at("a/b/c.txt"));
    EXPECT_EQ(browser->getSelectedPath().view(), at("a/b/")) << "in list mode the path is the folder";

    // Up one folder: the browser shows it, and the field follows.
    WidgetEvent click(EventType::Click);
    // The button works from the path in its own text: "a/b/" loses its last part and becomes "a/",
    // which is then told to the group.
    g.button->invokeEvent(click);
    EXPECT_EQ(g.button->getText().view(), at("a/"));
    EXPECT_EQ(browser->getRootPath().view(), at("a/"));
    EXPECT_EQ(g.edit->getText().view(), at("a"));

    // Typing a folder path tells the group, with the trailing slash.
    g.edit->engine().setText(qk::ImmutableString(at("a/b")));
    EXPECT_EQ(browser->getRootPath().view(), at("a/b/"));
    EXPECT_EQ(g.button->getText().view(), at("a/b/"));

    // Nothing above the root.
    g.button->setText(qk::ImmutableString("/"));
    g.button->invokeEvent(click);
    EXPECT_EQ(g.button->getText().view(), "/");
    EXPECT_EQ(browser->getRootPath().view(), at("a/b/"));
}

TEST_F(FileBrowserWidget, ListModeEntersFoldersByDoubleClickAndEnter) {
    dir.mkdir("a/b");
    browser->setIsTree(false);
    show(browser);
    // The event carries the index of the row it hits, and the count of 2 makes it a double click.
    WidgetEvent twice(EventType::Click, indexOf(browser, "a"));
    twice.count = 2;
    browser->invokeEvent(twice);
    EXPECT_EQ(browser->getRootPath().view(), at("a/"));
    // Entering "a" changes the root at once but its listing comes later, so "a/b" has no index to
    // select until then. Enter acts on the selected row, which is why the selection precedes the
    // key.
    pump([&] { return node(browser, "a/b") != nullptr; });
    browser->selectIndex(indexOf(browser, "a/b"), ItemSelectReason::Unknown);
    WidgetEvent enter(EventType::KeyDown);
    enter.key = Key::Enter;
    browser->invokeEvent(enter);
    EXPECT_EQ(browser->getRootPath().view(), at("a/b/"));
}

TEST_F(FileBrowserWidget, TwoBrowsersOfAGroupFollowEachOther) {
    dir.mkdir("x/y");
    show(browser);
    ZRFileBrowser* other = addBrowser({0, 200, 300, 100});
    show(other);
    // The browsers are joined only after both have been shown, so showing one cannot affect the
    // other. "x" is then loaded in both, so that each has a node for "x/y".
    browser->setGroupID(makeZRID("pair"));
    other->setGroupID(makeZRID("pair"));
    ASSERT_TRUE(loadFolder(browser, "x"));
    ASSERT_TRUE(loadFolder(other, "x"));
    browser->selectIndex(indexOf(browser, "x/y"), ItemSelectReason::Click);
    frames();
    EXPECT_EQ(other->getSelectedFilePath().view(), at("x/y/"))
        << other->hasPendingSelection() << " " << other->getPendingPath().view();
    EXPECT_EQ(browser->getSelectedFilePath().view(), at("x/y/")) << "no echo back";
    // The reverse direction is checked without running a frame, so the first browser has to follow
    // within the call.
    other->selectIndex(indexOf(other, "x"), ItemSelectReason::Click);
    EXPECT_EQ(browser->getSelectedFilePath().view(), at("x/"));
}

TEST_F(FileBrowserWidget, RefreshBringsBackADeeperSelection) {
    dir.write("p/q/r.txt", "r");
    show(browser);
    browser->selectIndex(browser->getRootIndex(), ItemSelectReason::Unknown);
    // A refresh drops the loaded folders, so a selection below the root has to be kept as a
    // pending path until its folders are listed again. The root itself stays available.
    browser->refresh();
    EXPECT_FALSE(browser->hasPendingSelection()) << "the root needs no restoring";
    // Waits for the root listing after the refresh; without it "p" might have no node to load.
    show(browser);
    ASSERT_TRUE(loadFolder(browser, "p"));
    browser->selectIndex(indexOf(browser, "p/q"), ItemSelectReason::Unknown);
    browser->refresh();
    EXPECT_TRUE(browser->hasPendingSelection());
    ASSERT_TRUE(pump([&] { return !browser->hasPendingSelection(); }));
    EXPECT_EQ(browser->getSelectedFilePath().view(), at("p/q/"));
}

TEST_F(FileBrowserWidget, PeeksAtMostSixteenFoldersAScanVisibleRowsFirst) {
    for (int i = 0; i < 20; ++i)
        dir.mkdir("f" + std::to_string(i) + "/inner");
    // Twenty rows of 20 pixels take 400, so a browser 440 high shows them all, and the root is
    // made high enough to hold it. Every folder then counts as visible and is queued.
    root->setRect(0, 0, 400, 480);
    browser->setRect(0, 0, 300, 20 * 22);
    show(browser, false);
    frames();
    ASSERT_TRUE(browser->isPeekScanScheduled());
    EXPECT_EQ(browser->getPeekQueue().size(), 20u);
    const Node& top = browser->getFileSource().getRootItem();
    auto count = [&](uint32_t bits) {
        int n = 0;
        for (int32_t row = 0; row < top.childCount(); ++row)
            n += (top.childAt(row)->state & bits) != 0;
        return n;
    };
    // Counts folders whose peek is under way or has already found children, since a worker may
    // finish at any moment. Each folder holds "inner", so a finished peek keeps being counted and
    // the totals do not depend on timing.
    auto pending = [&] { return count(Node::kPeekPending | Node::kPeekHasChildren); };
    // After 0.2 seconds the scan is not yet due; at 0.3 it runs and takes 16 of the 20 folders.
    // The next step of 0.3 brings a second scan, which takes the remaining 4.
    advance(0.2);
    EXPECT_EQ(pending(), 0) << "a scan waits a quarter second";
    advance(0.1);
    EXPECT_EQ(pending(), 16);
    EXPECT_TRUE(browser->isPeekScanScheduled()) << "the queue still holds paths";
    advance(0.3);
    EXPECT_EQ(pending(), 20);
    EXPECT_TRUE(browser->getPeekQueue().empty()) << "folders already peeked leave the queue";
    EXPECT_FALSE(browser->isPeekScanScheduled());
    // The peek results come from workers, so this last check needs real pumping and not just the
    // simulated clock.
    EXPECT_TRUE(pump([&] { return count(Node::kPeekHasChildren) == 20; }));
}

TEST_F(FileBrowserWidget, SwitchingModesReappliesTheRootOnlyOnAChange) {
    Group g = makeGroup(makeZRID("files"));
    // The browser is still a tree here, and showing a folder in a tree leaves the field empty.
    // That makes the empty text below a valid sign that setting the same mode again told the group
    // nothing.
    show(browser);
    browser->setIsTree(true);
    EXPECT_EQ(g.edit->getText().view(), "") << "no change, nothing to tell";
    // This is a real change: the root becomes the path of the list and is told to the group, and
    // the field shows it without the trailing slash.
    browser->setIsTree(false);
    EXPECT_FALSE(browser->getIsTree());
    EXPECT_EQ(g.edit->getText().view(), dir.path()) << "the folder shown is the list's path";
}

} // namespace
} // namespace zr
