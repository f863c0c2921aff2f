/*
 * Parses small texts into a tree and checks how a value such as @>a leads to another node. The
 * fixture holds one plain root and one log, so a test reads a text, follows a path and looks at
 * both the node returned and the messages. Named trees can be found by name once constructed,
 * which lets a text read into the plain root refer to them. The last tests cover change listeners
 * and how @if and @else branches are picked.
 */
#include "zr/resource/parser/zr_node_ref_tree.h"

#include "zr/resource/capture_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

struct ResourceRefTree : ::testing::Test {
    bool read(std::string_view text) { return root.readStringData(text, NodeReadFlags::None, log.logger); }
    ZRNode* follow(std::string_view path) { return ZRNodeRefTree::followNodeRef(root.getNode(path), log.logger); }

    test::CaptureLog log;
    ZRNode root;
};

// The first step sets the start: @> is the root, @.. the parent of the referring node and @. that
// node itself. From up, the four .. steps pass y, x and deep and reach the root, where b is 2.
TEST_F(ResourceRefTree, ReferenceForms) {
    ASSERT_TRUE(read("a 1\nb 2\ndeep\n\tx\n\t\ty\n\t\t\tto-top: @>a\n\t\t\tto-sibling: @..>z\n\t\t\tz 3\n"
                     "\t\t\tto-self: @.>w\n\t\t\t\tw 4\n\t\t\tto-root: @>\n\t\t\tup: @..>..>..>..>b\n"));
    EXPECT_EQ(follow("deep>x>y>to-top")->getValue().getInt(), 1);
    EXPECT_EQ(follow("deep>x>y>to-sibling")->getValue().getInt(), 3);
    EXPECT_EQ(follow("deep>x>y>to-self")->getValue().getInt(), 4);
    EXPECT_EQ(follow("deep>x>y>to-root"), &root);
    EXPECT_EQ(follow("deep>x>y>up")->getValue().getInt(), 2);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceRefTree, ChainsAreFollowedAndLoopsCut) {
    ASSERT_TRUE(read("a: @>b\nb: @>c\nc 5\nx: @>y\ny: @>x\nself: @>self\n"));
    EXPECT_EQ(follow("a"), root.getNode("c"));
    EXPECT_TRUE(log.messages().empty());

    // x leads to y and y back to x; the walk gives up and returns the node it was started from,
    // not the last one reached.
    EXPECT_EQ(follow("x"), root.getNode("x"));
    ASSERT_EQ(log.texts(), std::vector<std::string>{
                               "ZRNodeRefTree::ResolveNode - Reference loop detected on request '@>y' from node '@>x'"});
    EXPECT_EQ(log.messages()[0].pos.line, 5); // at the value of y, met twice

    log.clear();
    EXPECT_EQ(follow("self"), root.getNode("self"));
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(ResourceRefTree, FailedReferencesLeaveTheReferringNode) {
    ASSERT_TRUE(read("miss: @>nothing\ntree: @nosuch>x\nkey: '@key'\nn 5\n"));
    // A failed lookup returns the node passed in, not null, so only the log tells it from a plain
    // value such as n.
    EXPECT_EQ(follow("miss"), root.getNode("miss"));
    EXPECT_EQ(follow("tree"), root.getNode("tree"));
    EXPECT_EQ(follow("key"), root.getNode("key")); // a language key, not a reference
    EXPECT_EQ(follow("n"), root.getNode("n"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "ZRNodeRefTree::ResolveNode - Node not found on request '@>nothing'",
                               "ZRNodeRefTree::ResolveNode - No tree found for request '@nosuch>x' from node "
                               "'@nosuch>x'"}));
    EXPECT_EQ(log.messages()[0].pos.line, 1);
    // The text 'miss: ' is six characters long, so columns count from 0 while lines count from 1.
    EXPECT_EQ(log.messages()[0].pos.column, 6); // the value's column

    ZRNode orphan;
    // Without a parent, .. has nowhere to go: one message, and the orphan itself comes back.
    orphan.getValue().setString(qk::ImmutableString("@..>b"));
    log.clear();
    EXPECT_EQ(ZRNodeRefTree::followNodeRef(&orphan, log.logger), &orphan);
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(ResourceRefTree, NamedTreesAreFoundByName) {
    ZRNodeRefTree settings("settings");
    ASSERT_TRUE(settings.getRoot().readStringData("compact 1\nsizes\n\tsmall 20\n", NodeReadFlags::None, log.logger));
    EXPECT_EQ(ZRNodeRefTree::getRefTree("settings"), &settings);
    EXPECT_EQ(ZRNodeRefTree::getRefTree("Settings"), nullptr);

    // settings must be filled before this read, because the read itself decides the @if: compact
    // is 1, so height 20 stays and 28 goes.
    ASSERT_TRUE(read("h: @settings>sizes>small\n@if @settings>compact\n\theight 20\n@else\n\theight 28\n"));
    EXPECT_EQ(root.getValueInt("h", 0, log.logger), 20);
    EXPECT_EQ(root.getValueInt("height", 0, log.logger), 20);
    EXPECT_EQ(settings.getValue("sizes>small", log.logger).getInt(), 20);
    EXPECT_EQ(ZRNodeRefTree::getValueFromTree("@settings>compact", log.logger).getInt(), 1);
    EXPECT_TRUE(log.messages().empty());

    EXPECT_TRUE(settings.getValue("none", log.logger).isNull());
    EXPECT_TRUE(ZRNodeRefTree::getValueFromTree("@settings>none", log.logger).isNull());
    EXPECT_TRUE(ZRNodeRefTree::getValueFromTree("plain", log.logger).isNull());
    EXPECT_EQ(log.texts()[0], "ZRNodeRefTree::getValue - Request not found: 'none'");

    {
        ZRNodeRefTree shadow("settings");
        EXPECT_EQ(ZRNodeRefTree::getRefTree("settings"), &settings); // the first registered wins
    }
}

TEST_F(ResourceRefTree, SetValueCreatesAndNotifies) {
    struct Listener : RefTreeListener {
        void onRefTreeChanged(ZRNodeRefTree* tree, std::string_view path) override {
            calls.push_back(std::string(tree->getName().view()) + ":" + std::string(path));
            if (other != nullptr) tree->removeListener(other); // removal during the walk is safe
        }
        std::vector<std::string> calls;
        Listener* other = nullptr;
    };
    ZRNodeRefTree tree("t");
    Listener first;
    Listener second;
    // first is called before second and takes it off the list, so second never hears of the
    // change.
    first.other = &second;
    tree.addListener(&first);
    tree.addListener(&second);
    ZRValue value;
    value.setInt(7);
    tree.setValue("a>b", value);
    EXPECT_EQ(tree.getValue("a>b", log.logger).getInt(), 7);
    EXPECT_EQ(first.calls, std::vector<std::string>{"t:a>b"});
    EXPECT_TRUE(second.calls.empty());
}

TEST_F(ResourceRefTree, ConditionBranches) {
    struct Case {
        const char* text;
        const char* kept;
    };
    // An @else is the opposite of the branch before it, even if that is an @else too: after @if 1
    // the first @else is dropped and the second kept, giving 1 3. A lone @else is kept, a plain
    // node in between does not break the pairing, and a reference that is not found counts as
    // false.
    const Case cases[] = {
        {"@if 0\n\tv 1\n@else\n\tv 2\n@else\n\tv 3\n", "2"},
        {"@if 1\n\tv 1\n@else\n\tv 2\n@else\n\tv 3\n", "1 3"},
        {"@else\n\tv 9\n", "9"},
        {"@if 1\n\tv 1\nplain 0\n@else\n\tv 2\n", "1"},
        {"@if yes\n\tv 1\n", "1"}, // a bool word counts as its number
        {"@if 1\n\t@if 0\n\t\tv 1\n\t@else\n\t\tv 2\n", "2"},
        {"@if @>missing\n\tv 1\n@else\n\tv 2\n", "2"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(read(c.text));
        std::string kept;
        // Only direct children of the root are visited, so a v is found only if its branch was
        // dissolved into the level of the outermost @if.
        for (ZRNode* node = root.getFirstChild(); node != nullptr; node = node->getNextSibling()) {
            if (node->getName() == "v") kept.append(kept.empty() ? "" : " ").append(node->getValue().getAsString().view());
        }
        EXPECT_EQ(kept, c.kept) << c.text;
    }
}

} // namespace
} // namespace zr
