/*
 * Drives a six-row tree view with synthetic keys and checks where the focus lands, what is
 * selected and which events the view records. Strokes enter either through the root widget,
 * starting from whatever holds the focus, or straight into the view as a hand-made event. Only the
 * first way runs a frame afterwards, so a test that sends directly runs its own when it needs one.
 * Positions are compared as path strings such as "1.0".
 */
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zr::test {
namespace {

using namespace modifier;
using R = ItemSelectReason;
using Mode = ItemSelectMode;

// Rows 0..5; row 1 has children 1.0..1.2, row 3 is disabled and row 5.
class TreeKeys : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(6);
        for (int k = 0; k < 3; ++k) source.add(source.find(idOf({1})), 100 + k, "child");
        source.find(idOf({3}))->flags = ItemFlags::Disabled;
        bind();
        frames();
        ZRWidget::setFocusedWidget(view, FocusReason(0));
    }
    // The focused widget is set through a static call rather than on the fixture, so it is cleared
    // before the base class takes the view down.
    void TearDown() override {
        ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
        TreeViewFixture::TearDown();
    }
    // Sends the key down and then up, and returns the result of the down call only. The frame at
    // the end lets a following stroke meet an updated tree.
    bool key(Key k, ModifierKeys modifiers = 0) {
        const bool handled = ZRWidget::invokeKey(root, k, false, modifiers, true, 0, 0, k);
        ZRWidget::invokeKey(root, k, false, modifiers, false, 0, 0, k);
        frames(1);
        return handled;
    }
    // Bypasses the root and the focus, so the result is the view's own answer. No frame runs here;
    // a shortcut's id travels in value.
    bool send(EventType type, Key k = Key::None, int32_t value = 0) {
        WidgetEvent e(type);
        e.key = k;
        e.value = value;
        return view->invokeEvent(e);
    }
    // Where a path points in the tree, "-" for nothing.
    std::string pathOf(const ItemIndex& i) {
        if (!i.isValid()) return "-";
        const ItemIndex parent = source.getIndexParent(i);
        if (parent.isRoot()) return std::to_string(i.row);
        return pathOf(parent) + "." + std::to_string(i.row);
    }
    std::string focus() { return pathOf(view->getFocusedIndex()); }
    // The selected paths in sorted order (the selection's own order
    // groups by parent in no fixed order).
    std::string selected() {
        std::vector<ItemIndex> all;
        view->getSelectedIndices(all);
        std::vector<std::string> paths;
        for (const ItemIndex& i : all) paths.push_back(pathOf(i));
        // Sorts as text, which puts "1" before "1.0" and "1.0" before "2". This matches tree order
        // only while row numbers have one digit: "10" would come before "2".
        std::sort(paths.begin(), paths.end());
        std::string out;
        for (const std::string& p : paths) out += (out.empty() ? "" : " ") + p;
        return out;
    }
};

struct Stroke {
    Key key;
    ModifierKeys modifiers = 0;
};

// Key x modifiers x select mode: where the focus lands, what is selected
// after it, and how many Changed events the owner heard.
TEST_F(TreeKeys, KeysModifiersAndModes) {
    struct Case {
        const char* what;
        Mode mode;
        bool cycle;
        int start;  // row focused first, -1: nothing
        std::vector<Stroke> strokes;
        std::string focus, selected;
        size_t changed;
    };
    // In the case that goes to the parent and then collapses, the first Right opens row 1 without
    // an event, the second enters 1.0 (one), the first Left returns to 1 (two) and the last Left
    // only closes it, hence 2.
    const std::vector<Case> cases = {
        {"down", Mode::Multi, false, 0, {{Key::Down}}, "1", "1", 1},
        {"down skips a disabled row", Mode::Multi, false, 2, {{Key::Down}}, "4", "4", 1},
        {"up skips it too", Mode::Multi, false, 4, {{Key::Up}}, "2", "2", 1},
        {"shift+down twice extends", Mode::Multi, false, 0, {{Key::Down, kShift}, {Key::Down, kShift}}, "2", "0 1 2",
         2},
        {"super+down moves only the focus", Mode::Multi, false, 0, {{Key::Down, kSuper}}, "1", "0", 0},
        {"ctrl+down moves nothing", Mode::Multi, false, 0, {{Key::Down, kCtrl}}, "0", "0", 0},
        {"single: shift+down selects like down", Mode::Single, false, 0, {{Key::Down, kShift}}, "1", "1", 1},
        {"down at the end stays", Mode::Multi, false, 5, {{Key::Down}}, "5", "5", 0},
        {"down at the end wraps when cycling", Mode::Multi, true, 5, {{Key::Down}}, "0", "0", 1},
        {"up at the top wraps to the last row", Mode::Multi, true, 0, {{Key::Up}}, "5", "5", 1},
        {"right expands, then enters", Mode::Multi, false, 1, {{Key::Right}, {Key::Right}}, "1.0", "1.0", 1},
        {"left goes to the parent, then collapses", Mode::Multi, false, 1,
         {{Key::Right}, {Key::Right}, {Key::Left}, {Key::Left}}, "1", "1", 2},
        {"left on a top-level row goes up", Mode::Multi, false, 2, {{Key::Left}}, "1", "1", 1},
        {"end sets, shift does not extend", Mode::Multi, false, 1, {{Key::End, kShift}}, "5", "5", 1},
        {"home", Mode::Multi, false, 4, {{Key::Home}}, "0", "0", 1},
        {"page down lands past the last row in view", Mode::Multi, false, 0, {{Key::PageDown}}, "5", "5", 1},
        {"down without a focus takes the first row", Mode::Multi, false, -1, {{Key::Down}}, "0", "0", 1},
        {"no-interact moves nothing", Mode::NoInteract, false, 0, {{Key::Down}}, "0", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start row is selected under Multi whatever the case's mode, so the NoInteract case
        // too begins with row 0 selected and focused. The case's own mode applies to its strokes
        // only.
        view->setSelectMode(Mode::Multi);
        // Cases share one view. The case that enters 1.0 leaves row 1 open, while the next one
        // relies on its first Right to open it.
        view->collapseAllRecursive();
        view->getSelectionSource().clearSelection(true);
        view->getSelectionSource().clearFocusIndex(true);
        if (c.start >= 0) view->selectIndex(source.at({c.start}), R::Unknown);
        frames(1);
        view->setSelectMode(c.mode);
        view->setArrowKeysCycle(c.cycle);
        // Cleared after the setup above, so that selecting the start row does not count towards
        // the expected number.
        view->changes.clear();
        for (const Stroke& s : c.strokes) key(s.key, s.modifiers);
        EXPECT_EQ(focus(), c.focus);
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(view->changes.size(), c.changed);
        for (const Heard& e : view->changes) EXPECT_EQ(ZRTreeView::idToSelectReason(uint32_t(e.value)), R::Key);
    }
}

// Arrows the view cannot act on are still taken unless told otherwise;
// page keys are always taken.
TEST_F(TreeKeys, WhichKeysAreConsumed) {
    // Row 5 is the last one, so Down has nowhere to go and only the consume setting decides the
    // result.
    view->selectIndex(source.at({5}), R::Unknown);
    frames(1);
    EXPECT_TRUE(key(Key::Down));
    view->setConsumeArrowKeys(false);
    EXPECT_FALSE(key(Key::Down));
    // Row 4 lies above and an Up press could move there; a release is refused even so.
    EXPECT_FALSE(send(EventType::KeyUp, Key::Up));
    // Home also moves the focus to row 0, which the next two lines depend on: Up is now stuck and
    // refused, while Down can move and is taken.
    EXPECT_TRUE(key(Key::Home));
    EXPECT_FALSE(key(Key::Up));
    EXPECT_TRUE(key(Key::Down));
    EXPECT_FALSE(key(Key::F1));
}

// Enter and Space open and close a parent; on a leaf they activate it as
// a double click would, and an auto-repeated Enter activates only once.
TEST_F(TreeKeys, EnterAndSpaceActivate) {
    view->selectIndex(source.at({1}), R::Unknown);
    frames(1);
    key(Key::Enter);
    EXPECT_TRUE(view->isIndexExpanded(source.at({1})));
    // Space is sent as KeyPressed, whereas Enter above already acts through the plain down and up
    // pair.
    EXPECT_TRUE(send(EventType::KeyPressed, Key::Space));
    frames(1);
    EXPECT_FALSE(view->isIndexExpanded(source.at({1})));
    // Opening and closing a parent must not be reported as clicks.
    EXPECT_TRUE(view->clicks.empty());

    view->selectIndex(source.at({4}), R::Unknown);
    frames(1);
    key(Key::Enter);
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0].count, 2);
    EXPECT_EQ(view->clicks[0].getItemIndex(), source.at({4}));
    // Built by hand because send() cannot set the repeat flag. The repeat is still taken, yet adds
    // no second click.
    WidgetEvent held(EventType::KeyDown);
    held.key = Key::Enter;
    held.repeat = true;
    EXPECT_TRUE(view->invokeEvent(held));
    EXPECT_EQ(view->clicks.size(), 1u);
}

// The select-all shortcut takes every visible row where keys may select.
TEST_F(TreeKeys, SelectAllShortcut) {
    const int32_t selectAll = int32_t(makeZRID("selectall"));
    view->setIndexExpanded(source.at({1}), true);
    frames(1);
    EXPECT_TRUE(send(EventType::Shortcut, Key::None, selectAll));
    // Row 3 is included although it is disabled and the arrow keys skip it; the children of row 1
    // count because it was expanded first.
    EXPECT_EQ(selected(), "0 1 1.0 1.1 1.2 2 3 4 5");
    EXPECT_FALSE(send(EventType::Shortcut, Key::None, selectAll + 1));
    // Emptied first, so that the final check shows the refused shortcut selected nothing.
    view->getSelectionSource().clearSelection(true);
    view->setSelectMode(Mode::NoInteract);
    EXPECT_FALSE(send(EventType::Shortcut, Key::None, selectAll));
    EXPECT_EQ(selected(), "");
}

// A key that a cell leaves alone navigates the tree as if the view had it.
TEST_F(TreeKeys, KeysFromCellsNavigate) {
    view->selectIndex(source.at({0}), R::Unknown);
    frames(1);
    ZRWidget* cell = view->getRowWidget(source.at({0}))->getInnerRow().getLastChild();
    ASSERT_NE(cell, nullptr);
    // Takes the focus off the view, so the key starts at the cell. Besides moving to row 1, the
    // view must get the focus back.
    ZRWidget::setFocusedWidget(cell, FocusReason(0));
    key(Key::Down);
    EXPECT_EQ(focus(), "1");
    EXPECT_EQ(ZRWidget::getFocusedWidget(), view);
}

} // namespace
} // namespace zr::test
