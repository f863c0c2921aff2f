/*
 * Checks a window layout tree from text to nodes and back: reading, writing, normalising,
 * integrity checks, edits, moves and clearing. Most tests share a fixture whose registry maps
 * window names to ids, whose set holds the tree and whose log captures integrity errors. Layout
 * text goes through the registry into the set, and the tests then inspect nodes by walking from
 * the root or from the two dock handles. Trees are also built node by node, in which case the dock
 * handles have to be set by hand before the integrity check accepts them.
 */
#include "window_manager/zr_window_registry.h"
#include "window_manager/zr_windowset.h"

#include "zr/resource/capture_log.h"
#include "zr/resource/parser/zr_node.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {
namespace {

using Kind = WindowSetNodeKind;
using AutoDelete = WindowSetNodeData::AutoDelete;

// A registry knowing two window types.
WindowRegistry makeRegistry() {
    WindowRegistry registry;
    // Static storage keeps the two tag addresses valid after this function returns, and using two
    // elements gives each type a distinct address. Every registry made here shares the same pair.
    static int tags[2];
    registry.registerInternal("Design", {}, &tags[0], {});
    registry.registerInternal("Source Editor", {}, &tags[1], {});
    return registry;
}

// Tabs give the nesting depth, and a node's fields come before its child items. The round-trip
// test compares the writer's output with this text byte for byte, so field order and the choice of
// fields that appear both matter. Other tests reach nodes by position: the DockContainer is the
// root's first child and the floating window its last.
const char* const kEditing = "item DockContainer\n"
                             "\titem Layout\n"
                             "\t\taxis y\n"
                             "\t\titem Layout\n"
                             "\t\t\titem Window\n"
                             "\t\t\t\tid Design\n"
                             "\t\titem DockContainerMain\n"
                             "\t\t\titem Tabs\n"
                             "\t\t\t\ttab-index 1\n"
                             "\t\t\t\titem Window\n"
                             "\t\t\t\t\tid Design\n"
                             "\t\t\t\titem Window\n"
                             "\t\t\t\t\tid Source Editor\n"
                             "item Window\n"
                             "\tid Source Editor\n"
                             "\trect 40 60 400 300\n";

// The tree as one line per node: kind, then the fields a test cares about.
std::string shape(WindowSet& set, const WindowSetNode& node, int depth = 0) {
    std::string out;
    // Walks the children in order, each parent before its own subtree. The node passed in is not
    // printed, so passing the root yields text that starts with its first child at depth 0, and
    // every level below adds one space.
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        const WindowSetNodeData& d = c.data();
        out += std::string(size_t(depth), ' ') + std::string(WindowSetNodeData::kindToStr(d.kind)) + " g" +
               std::to_string(int(d.gravity)) + " a" + std::to_string(int(d.autoDelete)) + "\n";
        out += shape(set, c, depth + 1);
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so names the registry picks up while reading in
// one test do not reach the next.
struct WindowSetModel : ::testing::Test {
    bool read(std::string_view text) { return set.fromStringData(text, registry); }
    std::string integrityMessage() {
        // Clearing first makes the last message belong to this check and not to an earlier one.
        // The expectation is non-fatal: if the set turns out to be sound, the function still
        // returns an empty string when nothing was logged, and the caller's comparison fails as
        // well.
        log.clear();
        EXPECT_FALSE(set.testIntegrity(log.logger));
        return log.texts().empty() ? std::string() : log.texts().back();
    }

    WindowRegistry registry = makeRegistry();
    WindowSet set;
    test::CaptureLog log;
};

TEST_F(WindowSetModel, ReadingThenWritingGivesTheSameItems) {
    ASSERT_TRUE(read(kEditing));
    EXPECT_EQ(set.toString(registry).toString(), kEditing);
    // The floating window follows the DockContainer under the root, so it is the last child.
    const WindowSetNode floating = set.rootNode().last();
    EXPECT_EQ(floating.data().rect, (WindowSetNodeData::Rect{40, 60, 400, 300}));
    EXPECT_EQ(floating.data().regId, makeZRID("Source Editor"));
    EXPECT_EQ(set.dockContainerMainNode().first().data().tabIndex, 1);
}

TEST_F(WindowSetModel, WrittenSetCarriesItsNameAndOnlyStoredFields) {
    ASSERT_TRUE(read(kEditing));
    set.setName("Editing");
    WindowSetNode tabs = set.dockContainerMainNode().first();
    tabs.first().data().rect = {1, 2, 3, 4}; // docked: not written
    tabs.first().data().dragScale = 0.5;
    WindowSetNode floating = set.rootNode().last();
    floating.data().viewport = true;
    floating.data().uiState = qk::ImmutableString("scroll=3");
    // The caller owns the returned node, hence the unique_ptr.
    std::unique_ptr<ZRNode> node(set.writeWindowSet(registry));
    EXPECT_EQ(node->getName(), "window_layout");
    EXPECT_EQ(node->getValue().getAsString().toString(), "Editing");
    qk::ImmutableString text;
    ASSERT_TRUE(node->writeString(text));
    const std::string written = text.toString();
    // The next item follows directly after drag-scale, so this one search shows both that the
    // scale is written and that the docked window's rect is not.
    EXPECT_NE(written.find("\t\t\t\titem Window\n\t\t\t\t\tid Design\n\t\t\t\t\tdrag-scale 0.5\n\t\t\t\titem Window"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("item Window\n\tid Source Editor\n\tviewport 1\n\trect 40 60 400 300\n\tui-state scroll=3\n"),
              std::string::npos)
        << written;

    // Through text, as files carry it: "viewport 1" comes back as a number.
    ZRNode parsed;
    ASSERT_TRUE(parsed.readStringData(written, NodeReadFlags::None, log.logger));
    // The written text does not bring the set's name back as the node's value, so it is put in by
    // hand before reading. The name, the set id and the root's regId checked below all derive from
    // it.
    parsed.getValue().setString(qk::ImmutableString("Editing"));
    WindowSet back;
    ASSERT_TRUE(back.readWindowSet(parsed, registry));
    EXPECT_EQ(back.getName().toString(), "Editing");
    EXPECT_EQ(back.getId(), makeZRID("Editing"));
    EXPECT_EQ(back.rootNode().data().regId, back.getId());
    EXPECT_TRUE(back.rootNode().last().data().viewport);
    EXPECT_EQ(back.rootNode().last().data().uiState.toString(), "scroll=3");
    EXPECT_EQ(back.dockContainerMainNode().first().first().data().dragScale, 1.0); // not read back
}

TEST_F(WindowSetModel, ReadingNormalisesTheDockPathAndItsSideLayouts) {
    // Four children on the path layout, the main layout third: the fourth
    // goes; the outer layout of the side keeps its content's auto-delete.
    ASSERT_TRUE(read("item DockContainer\n"
                     "\titem Layout\n"
                     "\t\titem Layout\n"
                     "\t\t\titem Window\n"
                     "\t\titem Layout\n"
                     "\t\t\titem Layout\n"
                     "\t\t\t\titem Window\n"
                     "\t\titem DockContainerMain\n"
                     "\t\t\titem Layout\n"
                     "\t\t\t\titem Window\n"
                     "\t\titem Layout\n"
                     "\t\t\titem Window\n"
                     "\t\titem Layout\n"
                     "\t\t\titem Window\n"));
    // Gravity is a bit sum: left 1, right 2, top 4, bottom 8. A side layout lacks the bit that
    // faces the main container, so the one before it on the default X axis gets 1+4+8 = 13 and the
    // one after it 2+4+8 = 14. Other nodes keep 15, all four bits.
    EXPECT_EQ(shape(set, set.rootNode()), "DockContainer g15 a0\n"
                                          " Layout g15 a2\n"
                                          "  Layout g13 a1\n"
                                          "   Layout g15 a2\n"
                                          "    Window g15 a0\n"
                                          "  DockContainerMain g15 a0\n"
                                          "   Layout g15 a2\n"
                                          "    Window g15 a0\n"
                                          "  Layout g14 a1\n"
                                          "   Window g15 a0\n");
}

TEST_F(WindowSetModel, ReadingRefusesBrokenStructures) {
    EXPECT_FALSE(read("item DockContainer\n\titem Bogus\n"));
    EXPECT_EQ(set.rootNode().childCount(), 1); // what was read stays
    // A set needs a DockContainer, and the next case shows that it needs a DockContainerMain
    // inside it too; a floating window alone is not enough.
    EXPECT_FALSE(read("item Window\n\tid Design\n"));
    EXPECT_FALSE(read("item DockContainer\n\titem Layout\n"));
    // Here the text itself cannot be parsed, because the quote never closes, whereas the cases
    // above parse and fail on their structure.
    EXPECT_FALSE(set.fromStringData("item \"unterminated\n", registry));
    std::string deep = "item DockContainer\n\titem DockContainerMain\n";
    // Adds 78 nested layouts, at depths 2 to 79, below the DockContainerMain at depth 1.
    for (int depth = 2; depth < 80; ++depth) deep += std::string(size_t(depth), '\t') + "item Layout\n";
    EXPECT_FALSE(read(deep)); // refused, not recursed into without end
}

TEST_F(WindowSetModel, ValuesOfTheWrongShapeKeepTheField) {
    // Bad field values do not make the read fail; the field just keeps its default. A rect with
    // three numbers is dropped whole and not filled in part.
    ASSERT_TRUE(read("item DockContainer\n\titem DockContainerMain\n\t\taxis z\n"
                     "item Window\n\tid Design\n\trect 1 2 3\n\tviewport yes\n\tgravity sideways\n"
                     "item Window\n\tid Design\n\tgravity top left\n\tauto-delete zero\n"));
    const WindowSetNodeData& odd = set.rootNode().first().next().data();
    EXPECT_EQ(set.dockContainerMainNode().data().axis, LayoutAxis::X);
    EXPECT_EQ(odd.rect, WindowSetNodeData::Rect{});
    EXPECT_FALSE(odd.viewport);
    EXPECT_EQ(odd.gravity, Gravity::All);
    // "top left" adds up to 4+1 = 5, so several words on one line combine.
    EXPECT_EQ(set.rootNode().last().data().gravity, Gravity(5));
    EXPECT_EQ(set.rootNode().last().data().autoDelete, AutoDelete::Zero);
}

TEST_F(WindowSetModel, UnregisteredWindowTypesKeepTheirNames) {
    ASSERT_TRUE(read("item DockContainer\n\titem DockContainerMain\n\t\titem Window\n\t\t\tid Plugin Pane\n"));
    const ZRID pluginId = makeZRID("Plugin Pane");
    // Reading an unregistered name records it in the registry, which is how the id can be turned
    // back into its name when the set is written again.
    ASSERT_NE(registry.findUnknownId(pluginId), nullptr);
    EXPECT_EQ(registry.findName(pluginId).toString(), "Plugin Pane");
    EXPECT_NE(set.toString(registry).toString().find("id Plugin Pane\n"), std::string::npos);

    // A type nobody knows writes an empty id and reads back as none.
    set.dockContainerMainNode().first().data().regId = 1234;
    WindowSet back;
    ASSERT_TRUE(back.fromStringData(set.toString(registry).view(), registry));
    EXPECT_EQ(back.dockContainerMainNode().first().data().regId, 0u);
}

// Each text breaks one structural rule. The messages are compared in full, so any change to their
// wording or punctuation has to be made here as well.
TEST_F(WindowSetModel, IntegrityFailuresNameTheSetAndTheFault) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n\t\t\titem Layout\n",
         "Illegal node kind in tab container"},
        {"item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n\t\t\titem Window\n\t\t\t\titem Window\n",
         "Windows cannot have children."},
        {"item DockContainer\n\titem DockContainerMain\n\t\titem Layout\n\t\t\tgravity left\n",
         "Wrong gravity inside content layout."},
        {"item DockContainer\n\titem DockContainerMain\n\t\titem DockContainer\n",
         "Illegal node kind inside content layout."},
        {"item DockContainer\n\titem Tabs\n\t\titem DockContainerMain\n",
         "Illegal Node Type Tabs. Nodes between dock container and dock container must be of Kind::Layout,"},
        {"item DockContainer\n\titem DockContainerMain\nitem Layout\n", "Illegal node type as child of root: Layout"},
        {"item DockContainer\n\titem DockContainerMain\nitem Window\n\titem Window\n",
         "Nodes of Kind::Window cannot have children"},
        {"item DockContainer\n\titem DockContainerMain\nitem ContainerWindow\n\titem Tabs\n\t\titem Tabs\n",
         "Illegal node kind in tab container"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(read(c.text));
        // A failed read leaves its tree in the set, so the check can be run again on the same
        // fault with a logger attached to capture the message.
        EXPECT_EQ(integrityMessage(), std::string("[WindowSet] ") + c.message);
    }
    // The set still holds the tree of the last table entry, so the message expected next depends
    // on which case comes last. Only the prefix changes once the set has a name.
    set.setName("Edit");
    EXPECT_EQ(integrityMessage(), "[WindowSet Edit] Illegal node kind in tab container");
    EXPECT_EQ(log.messages().back().level, LogLevel::Error);
}

// The tree grows one step at a time, and each step cures the fault just reported and exposes the
// next, so the order of the steps matters. Node handles taken earlier stay usable while more nodes
// are appended.
TEST_F(WindowSetModel, IntegrityChecksTheDockPathBuiltInCode) {
    set.clear();
    EXPECT_EQ(integrityMessage(), "[WindowSet] No DockContainer found");
    WindowSetNode dock = set.appendNode(set.rootNode(), Kind::DockContainer);
    EXPECT_EQ(integrityMessage(), "[WindowSet] WindowSet has a DockContainer but DockContainer not set");
    // Appending a node of this kind does not set the handle; code that builds a tree by hand has
    // to do it, and likewise for the DockContainerMain below.
    set.setDockContainer(dock);
    WindowSetNode path = set.appendNode(dock, Kind::Layout);
    // With the Y axis, a layout before the main container counts as the top side and one after it
    // as the bottom side.
    path.data().axis = LayoutAxis::Y;
    EXPECT_EQ(integrityMessage(), "[WindowSet] No DockContainerMain");
    WindowSetNode top = set.appendNode(path, Kind::Layout);
    WindowSetNode main = set.appendNode(path, Kind::DockContainerMain);
    EXPECT_EQ(integrityMessage(), "[WindowSet] WindowSet has a DockContainerMain but DockContainerMain not set");
    set.setDockContainerMain(main);
    // 13 is left, top and bottom (1+4+8), which suits a left side. A top side must lack the bottom
    // bit: 1+2+4 = 7.
    top.data().gravity = Gravity(13);
    EXPECT_EQ(integrityMessage(), "[WindowSet] Side layout (top) has wrong gravity (left top bottom). Should be "
                                  "(left right top)");
    top.data().gravity = Gravity(7);
    EXPECT_TRUE(set.testIntegrity(log.logger));
    // 11 is left, right and bottom (1+2+8), correct for a bottom side. Two of them are added, so
    // the first is no longer the last child and the check fails on position, not on gravity.
    set.appendNode(path, Kind::Layout).data().gravity = Gravity(11);
    set.appendNode(path, Kind::Layout).data().gravity = Gravity(11);
    EXPECT_EQ(integrityMessage(), "[WindowSet] Side layout (bottom) has to be last");
    // The doubled bottom side is still there, yet the child count of the DockContainer is what
    // gets reported.
    set.appendNode(dock, Kind::Layout);
    EXPECT_EQ(integrityMessage(), "[WindowSet] DockContainer may only have one child");
}

TEST_F(WindowSetModel, TreeEditsKeepTheDockHandlesTrue) {
    ASSERT_TRUE(read(kEditing));
    const WindowSetNode main = set.dockContainerMainNode();
    // The search starts at the side layout, whose subtree holds only a Window, and goes on to its
    // next sibling, where the Tabs node is found.
    EXPECT_EQ(WindowSet::findNodeOfKind(set.rootNode().first().first().first(), Kind::Tabs),
              main.first()); // from a side branch on past its subtree

    // Removes the path layout and its side layout, leaving the main container directly under the
    // DockContainer. The node handle taken before the edit still refers to it.
    set.deleteOuterDockContainer();
    EXPECT_EQ(set.dockContainerNode().childCount(), 1);
    EXPECT_EQ(set.dockContainerNode().first(), main);
    EXPECT_TRUE(set.testIntegrity(log.logger));

    set.deleteFloatingWindows();
    EXPECT_EQ(set.rootNode().childCount(), 1);
    // Deleting the subtree that holds both dock nodes also resets both stored handles, so neither
    // is left pointing at a removed node.
    set.deleteSubtree(set.dockContainerNode());
    EXPECT_EQ(set.getDockContainer(), WindowSet::kNone);
    EXPECT_EQ(set.getDockContainerMain(), WindowSet::kNone);
    EXPECT_FALSE(WindowSet::findNodeOfKind(set.rootNode(), Kind::Window).isValid());
}

TEST_F(WindowSetModel, AutoDeleteSpreadsThroughLayoutsOnly) {
    WindowSetNode outer = set.appendNode(set.rootNode(), Kind::Layout);
    WindowSetNode tabs = set.appendNode(outer, Kind::Tabs);
    WindowSetNode inTabs = set.appendNode(tabs, Kind::Layout);
    WindowSetNode inner = set.appendNode(outer, Kind::Layout);
    // Starts at the root, which is not a Layout itself, and still reaches the layouts below it.
    // The walk stops at Tabs, so the layout inside them keeps its Never.
    WindowSet::setAutoDelRecursive(set.rootNode(), AutoDelete::Zero);
    EXPECT_EQ(outer.data().autoDelete, AutoDelete::Zero);
    EXPECT_EQ(inner.data().autoDelete, AutoDelete::Zero);
    EXPECT_EQ(inTabs.data().autoDelete, AutoDelete::Never);
}

TEST_F(WindowSetModel, ClearLeavesAFreshRoot) {
    ASSERT_TRUE(read(kEditing));
    set.setName("Editing");
    set.clear();
    EXPECT_EQ(set.rootNode().childCount(), 0);
    EXPECT_EQ(set.rootNode().kind(), Kind::Root);
    EXPECT_EQ(set.getId(), 0u);
    EXPECT_TRUE(set.getName().empty());
    EXPECT_EQ(set.getDockContainer(), WindowSet::kNone);
}

TEST(WindowSetNodeData, MovingHandsTheWidgetAndStateOver) {
    WindowSetNodeData from;
    from.uiState = qk::ImmutableString("state");
    from.regId = 7;
    // The UI state is handed over and left empty in the source, while the plain id is copied and
    // stays 7 on both sides.
    WindowSetNodeData to = std::move(from);
    EXPECT_EQ(to.uiState.toString(), "state");
    EXPECT_EQ(to.regId, 7u);
    EXPECT_TRUE(from.uiState.empty());
    EXPECT_EQ(from.regId, 7u);
    EXPECT_EQ(WindowSetNodeData::kindToStr(Kind::None), "");
    // A value outside the enumeration gives an empty name, just as None does.
    EXPECT_EQ(WindowSetNodeData::kindToStr(Kind(42)), "");
}

TEST(WindowSetKindText, OnlyTheSevenNamesParse) {
    // Starts as true so that the failed lookup has to write false itself. The fallback passed in
    // is also None, so the flag is what tells a miss from a match.
    bool found = true;
    EXPECT_EQ(EnumInfo<Kind>::fromString("root", Kind::None, found), Kind::None);
    EXPECT_FALSE(found);
    EXPECT_EQ(EnumInfo<Kind>::fromString("ContainerWindow", Kind::None, found), Kind::ContainerWindow);
    EXPECT_TRUE(found);
}

} // namespace
} // namespace zr
