/*
 * Checks that edits of resource text and of its parsed tree stay in step, and that serialized
 * values read back unchanged. The edit tests cut or insert nodes in small texts, then compare the
 * offsets kept in the tree with those of a fresh parse of the new text. The text tests serialize
 * small trees and look at the exact output, in several cases parsing it again. The round-trip
 * tests inflate text into widgets, change them through their setters and let the serializer
 * rewrite the matching nodes.
 */
#include "support/runtime_fixture.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// Records every edit the hooks hear of.
class RecordingSerializer : public PropertySerializer {
public:
    RecordingSerializer() : PropertySerializer(qk::DimensionConverter{96, 96}) {}
    // A cut is logged as start and exclusive end: removing the four bytes of "a 1\n" at the front
    // gives "-0:4".
    void onContentRemoved(int start, int end) override { edits.push_back("-" + std::to_string(start) + ":" + std::to_string(end)); }
    void onContentInserted(int at, std::string_view text) override {
        edits.push_back("+" + std::to_string(at) + ":" + std::string(text));
    }
    // The kind tells outcomes apart: the tests below see 1 after a property was created and 2
    // after an existing one was rewritten.
    void onUpdateComplete(int kind) override { edits.push_back("done" + std::to_string(kind)); }
    std::vector<std::string> edits;
};

// Every node's name with the text its recorded offsets point at, so a test
// sees at once whether the tree still matches the text.
std::string positions(ZRNode* node, std::string_view text) {
    // Walks the descendants depth first and leaves the start node out, so "a 1\nb 2\n" read into a
    // root gives "a=1;b=2;".
    std::string out;
    for (ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const ParserPosition& p = c->getPosition();
        // An offset past the end makes substr throw, so a badly stale one fails the test too; a
        // negative one turns into a huge size_t and throws as well.
        out += std::string(text.substr(size_t(p.nameOffset), size_t(p.nameLength))) + "=" +
               std::string(text.substr(size_t(p.valueOffset), size_t(p.valueLength))) + ";";
        out += positions(c, text);
    }
    return out;
}

std::string expectedPositions(std::string_view text) {
    ZRNode fresh;
    fresh.readStringData(text, NodeReadFlags::None);
    return positions(&fresh, text);
}

struct PropertySerializerEdits : ::testing::Test {
    // The table loops call this once per case on one tree, so their comparisons rely on a read
    // replacing the nodes of the read before.
    std::string read(const char* text) {
        tree.readStringData(text, NodeReadFlags::None);
        return text;
    }
    ZRNode tree;
    RecordingSerializer serializer;
};

TEST_F(PropertySerializerEdits, CutsRemoveWholeLinesOrOnePairOfACompactLine) {
    // Paths run from the root down, joined by '>'. A cut node takes its children along: cutting b
    // in the second case drops the nine bytes of its line and of c's line, which moves d from
    // offset 19 to 10.
    struct Case {
        const char* text;
        const char* path;
        const char* expected;
    } cases[] = {
        {"top\n\tonly 1\nnext 2\n", "top>only", "top\nnext 2\n"},
        {"top\n\ta 1\n\tb\n\t\tc 2\n\td 3\n", "top>b", "top\n\ta 1\n\td 3\n"},
        {"lp: a: 1, b: 2\nz 1\n", "lp>b", "lp: a: 1\nz 1\n"},
        {"lp: a: 1, b: 2, c: 3\n", "lp>b", "lp: a: 1, c: 3\n"},
        // The first pair takes its separator along.
        {"lp: a: 1, b: 2\n", "lp>a", "lp: b: 2\n"},
        // The first line of a text leaves no empty line behind.
        {"first 1\nsecond 2\n", "first", "second 2\n"},
        {"first 1", "first", ""},
        {"# note\nfirst 1\nsecond 2", "second", "# note\nfirst 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = read(c.text);
        ZRNode* node = tree.getNode(c.path);
        ASSERT_NE(node, nullptr);
        qk::ImmutableString out(text);
        // Changes out in place and takes the node out of the tree, so the pointer must not be used
        // afterwards.
        serializer.cutAndDeleteNode(node, out);
        EXPECT_EQ(out.view(), c.expected);
        EXPECT_EQ(positions(&tree, out.view()), expectedPositions(out.view()));
    }
}

TEST_F(PropertySerializerEdits, InsertsGoInAtLineStartsAndKeepTheTreeInStep) {
    // A null before appends behind the parent's last child, otherwise the new node goes in front
    // of the named one. An empty parent path stands for the root itself, whose children take no
    // indent.
    struct Case {
        const char* text;
        const char* parent;
        const char* before;
        const char* expected;
    } cases[] = {
        {"top\n\ta 1\nz 2\n", "top", nullptr, "top\n\ta 1\n\tnew 5\n\t\tsub x\nz 2\n"},
        {"top\n\ta 1\nz 2\n", "top", "top>a", "top\n\tnew 5\n\t\tsub x\n\ta 1\nz 2\n"},
        // No line feed at the end: one is put first.
        {"top\n\ta 1", "top", nullptr, "top\n\ta 1\n\tnew 5\n\t\tsub x\n"},
        {"", "", nullptr, "\nnew 5\n\tsub x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = read(c.text);
        ZRNode* parent = *c.parent ? tree.getNode(c.parent) : &tree;
        ZRNode* before = c.before ? tree.getNode(c.before) : nullptr;
        // Has a child of its own, so the insert must write a subtree and indent it by the parent's
        // depth: under top the node gets one tab and sub two.
        ZRNode* node = ZRNode::create("new");
        node->getValue().setInt(5);
        ZRNode* sub = ZRNode::create("sub");
        sub->getValue().setString(qk::ImmutableString("x"));
        node->addChild(sub);
        const qk::ImmutableString out = serializer.insertNodeAndUpdateSource(text, parent, node, before);
        EXPECT_EQ(out.view(), c.expected);
        EXPECT_EQ(node->getParent(), parent);
        EXPECT_EQ(positions(&tree, out.view()), expectedPositions(out.view()));
    }
}

TEST_F(PropertySerializerEdits, HooksHearOfEveryChange) {
    const std::string text = read("a 1\nb 2\n");
    qk::ImmutableString out(text);
    serializer.cutNodeFromSource(tree.getNode("a"), out);
    // Cutting from the source alone leaves the node in the tree, so it can be looked up again and
    // its line written elsewhere. The remaining text is four bytes long, hence the insert at 4.
    serializer.writeInsertedNode(tree.getNode("a"), int(out.view().size()), out);
    EXPECT_EQ(out.view(), "b 2\na 1\n");
    EXPECT_EQ(serializer.edits, (std::vector<std::string>{"-0:4", "+4:a 1\n"}));
}

TEST(PropertySerializerText, ValuesAreWrittenPlainWithEscapes) {
    ZRNode node;
    node.setName("name");
    // C++ escapes come on top of the tested ones: the first text is three characters long with one
    // backslash, and is written with two.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\\b", "name a\\\\b\n"},
        {"two\nlines", "name two\\nlines\n"},
        {"say \"hi\" 'x'\t", "name say \\\"hi\\\" \\'x\\'\\t\n"},
    };
    for (const Case& c : cases) {
        node.getValue().setString(qk::ImmutableString(c.text));
        EXPECT_EQ(PropertySerializer::serializeNodeTree(&node).view(), c.expected);
    }
    node.getValue().setInt(-3);
    ZRNode* child = ZRNode::create("list");
    // The value takes the array over, so the test does not delete it. On the line the items are
    // joined by a blank.
    auto* items = new ZRValueArray();
    items->addValue()->setInt(1);
    items->addValue()->setString(qk::ImmutableString("a b"));
    child->getValue().setArray(items, ZRValue::TakeOwnership);
    node.addChild(child);
    EXPECT_EQ(PropertySerializer::serializeNodeTree(&node, "\r\n").view(), "name -3\r\n\tlist 1 a b\r\n");

    // What is written reads back as the same text.
    ZRNode back;
    node.getValue().setString(qk::ImmutableString("tab\there \\ \"q\" end"));
    back.readStringData(PropertySerializer::serializeNodeTree(&node).view(), NodeReadFlags::None);
    EXPECT_EQ(back.getValueString("name").view(), "tab\there \\ \"q\" end");
}

// Every byte but NUL comes back from the text as it was written, control
// bytes included; none of them is written raw.
TEST(PropertySerializerText, ControlBytesAreEscapedAndReadBackExactly) {
    std::string everyByte;
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // not end.
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    // The split literal is needed since a C++ hex escape swallows as many hex digits as follow. It
    // makes the byte 1f and the letter f, written as \x1ff; for that to read back, the reader has
    // to stop after two digits.
    struct Case {
        const char* name;
        std::string text;
        const char* starts; // how the written line begins
    } cases[] = {
        {"every byte from 1", everyByte, "name \\x01\\x02"},
        {"after a leading blank, quoted", " " + everyByte, "name: \" \\x01"},
        {"escape then a hex digit", std::string("\x1f" "f\x7f" "A"), "name \\x1ff\\x7fA"},
        {"quotes and backslashes", "\"'\\\\\"", "name \\\"\\'\\\\\\\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRNode node;
        node.setName("name");
        node.getValue().setString(qk::ImmutableString(c.text));
        // Shows that the line feed among the tested bytes did not break the line: this child must
        // still be found under name after reading.
        node.addChild(ZRNode::create("after"));
        const qk::ImmutableString written = PropertySerializer::serializeNodeTree(&node);
        const std::string_view line = written.view().substr(0, written.view().find('\n'));
        EXPECT_EQ(line.substr(0, std::string_view(c.starts).size()), c.starts);
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // below 0x20. They may be written raw, so the check lets them pass.
        for (char b : line)
            EXPECT_FALSE((unsigned char)b < 0x20 || b == 0x7F) << "raw byte " << int(b);
        ZRNode back;
        ASSERT_TRUE(back.readStringData(written.view(), NodeReadFlags::None));
        ASSERT_NE(back.getNode("name"), nullptr);
        EXPECT_EQ(back.getNode("name")->getValue().stringValue().toString(), c.text);
        EXPECT_NE(back.getNode("name>after"), nullptr);
    }
}

// No escape brings a NUL back: written as one, the text ends there but the
// line and the lines after it stay readable.
TEST(PropertySerializerText, ANulIsWrittenAsItsEscape) {
    ZRNode node;
    node.setName("name");
    // The explicit length keeps the NUL and the b behind it; built from the bare literal, the view
    // would end after a.
    node.getValue().setString(qk::ImmutableString(std::string_view("a\0b", 3)));
    node.addChild(ZRNode::create("after"));
    const qk::ImmutableString written = PropertySerializer::serializeNodeTree(&node);
    EXPECT_EQ(written.view(), "name a\\0b\n\tafter\n");
    ZRNode back;
    ASSERT_TRUE(back.readStringData(written.view(), NodeReadFlags::None));
    EXPECT_EQ(back.getValueString("name").view(), "a");
    EXPECT_NE(back.getNode("name>after"), nullptr);
}

// The plain form types what it reads and drops leading blanks: texts that
// would come back as something else go in quotes after a colon.
TEST(PropertySerializerText, StringsThePlainFormWouldChangeAreQuoted) {
    // Quotes inside a text do not by themselves call for the outer pair: the last case stays plain
    // with its quotes escaped, while the one beginning with 3 gets both.
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"1 2", "name: \"1 2\"\n"},
        {"10, 20", "name: \"10, 20\"\n"},
        {"12", "name: \"12\"\n"},
        {"1.50", "name: \"1.50\"\n"},
        {"true", "name: \"true\"\n"},
        {"no", "name: \"no\"\n"},
        {"  lead", "name: \"  lead\"\n"},
        {"", "name: \"\"\n"},
        {"3 \"q\"", "name: \"3 \\\"q\\\"\"\n"},
        {"plain words", "name plain words\n"},
        {"\"quoted\" words", "name \\\"quoted\\\" words\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZRNode node;
        node.setName("name");
        node.getValue().setString(qk::ImmutableString(c.text));
        ZRNode* child = ZRNode::create("inner");
        child->getValue().setString(qk::ImmutableString("4 5"));
        node.addChild(child);
        const qk::ImmutableString text = PropertySerializer::serializeNodeTree(&node);
        // The + 1 keeps the line feed. Without a line feed, npos + 1 is 0 and the comparison fails
        // on an empty line.
        EXPECT_EQ(text.view().substr(0, text.view().find('\n') + 1), c.written);
        ZRNode back;
        ASSERT_TRUE(back.readStringData(text.view(), NodeReadFlags::None));
        ZRNode* read = back.getNode("name");
        ASSERT_NE(read, nullptr);
        // Checked next to the text because a 12 read as a number could still print as the same two
        // characters.
        EXPECT_EQ(read->getValue().getType(), ZRValue::String);
        EXPECT_EQ(read->getValue().stringValue().view(), c.text);
        // Children below a quoted line stay its children.
        ASSERT_NE(read->getNode("inner"), nullptr);
        EXPECT_EQ(read->getNode("inner")->getValue().stringValue().view(), "4 5");
        EXPECT_EQ(read->getChildCount(), 1);
    }
}

// The reader knows no exponents: such numbers are written out in full.
TEST(PropertySerializerText, DoublesAreWrittenWithoutExponents) {
    // The large value has its six digits filled up with fifteen zeros. The .0 behind them marks it
    // as a double, which the type check after reading depends on.
    struct Case {
        double value;
        const char* written;
    } cases[] = {
        {0.5, "name 0.5\n"},
        {1e-06, "name 0.000001\n"},
        {-2.5e-07, "name -0.00000025\n"},
        {1.23456e+20, "name 123456000000000000000.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ZRNode node;
        node.setName("name");
        node.getValue().setDouble(c.value);
        const qk::ImmutableString text = PropertySerializer::serializeNodeTree(&node);
        EXPECT_EQ(text.view(), c.written);
        ZRNode back;
        ASSERT_TRUE(back.readStringData(text.view(), NodeReadFlags::None));
        EXPECT_EQ(back.getNode("name")->getValue().getType(), ZRValue::Double);
        EXPECT_DOUBLE_EQ(back.getNode("name")->getValue().getDouble(), c.value);
    }
}

TEST(PropertySerializerText, LineStartsAndIndentLevels) {
    // In "ab\ncd" the line feed is at 2, the second line starts at 3 and the text ends at 5. With
    // no further line feed the search gives the end of the text, and a start already past the end
    // comes back unchanged.
    EXPECT_EQ(PropertySerializer::findNextLineStart("ab\ncd", 0), 3);
    EXPECT_EQ(PropertySerializer::findNextLineStart("ab\ncd", 3), 5);
    EXPECT_EQ(PropertySerializer::findNextLineStart("ab\ncd", 9), 9);
    EXPECT_EQ(PropertySerializer::findPrevLineStart("ab\ncd", 4), 3);
    // A position on the line feed itself yields the start of the line behind it, so the result can
    // be greater than the argument.
    EXPECT_EQ(PropertySerializer::findPrevLineStart("ab\ncd", 2), 3);
    EXPECT_EQ(PropertySerializer::findPrevLineStart("ab\ncd", 1), 0);
    EXPECT_EQ(PropertySerializer::findPrevLineStart("", 4), 0);
    ZRNode root;
    root.readStringData("a\n\tb\n\t\tc 1\n", NodeReadFlags::None);
    EXPECT_EQ(PropertySerializer::calculateIndentLevel(root.getNode("a")), 0);
    EXPECT_EQ(PropertySerializer::calculateIndentLevel(root.getNode("a>b>c")), 2);
    // The end lies just before the line feed: with children that is behind the 1 of c, at 10, and
    // without them behind the name a, at 1.
    EXPECT_EQ(PropertySerializer::getNodeEndPosition(root.getNode("a"), true), 10);
    EXPECT_EQ(PropertySerializer::getNodeEndPosition(root.getNode("a"), false), 1);
}

// An owner with one scaled dimension.
struct Holder : TypedObject {
    void setSize(int v) { size = v; }
    int getSize() const { return size; }
    int size = 0;
};

TEST(PropertySerializerText, ScaledDimensionsAreWrittenInDesignUnits) {
    static auto size = makeProperty("size", &Holder::setSize, &Holder::getSize, "Holder");
    size.hints |= HintScaledDimension;
    // Pixels are turned back by src / dst and rounded to a whole number: 21 * 96 / 192 is 10.5 and
    // gives 11, 15 * 96 / 144 gives 10. The values -5555 and -6000 pass through unscaled.
    struct Case {
        uint16_t src, dst;
        int px;
        int written;
    } cases[] = {
        {96, 192, 20, 10}, {96, 96, 20, 20}, {96, 192, -5555, -5555}, {96, 192, 0, 0},
        {96, 192, 21, 11}, {96, 144, 15, 10}, {96, 192, -6000, -6000},
    };
    for (const Case& c : cases) {
        Holder holder;
        holder.size = c.px;
        PropertySerializer serializer(qk::DimensionConverter{c.src, c.dst});
        ZRNode node;
        node.setName("size");
        serializer.setNodeValueRecursive(&node, PropertyContext(&holder, &size, 0));
        EXPECT_EQ(node.getValue().getInt(), c.written) << c.px << " at " << c.dst;
    }
}

// Resource text inflated into widgets, edited through the widgets' reflected
// properties and written back.
class PropertySerializerRoundTrip : public test::RuntimeFixture {
protected:
    // Registration has to come before the tests load text, since widget names and property
    // keywords are looked up in the registry.
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        root = new ZRWidget();
    }
    // The widgets go first, then the state kept for the context, and the base fixture last.
    void TearDown() override {
        delete root;
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // Keeps the text in source because the tree's offsets refer to it and later updates start from
    // it. The widget is added below root, so tests that load twice empty root in between.
    ZRWidget* load(const char* text) {
        source = text;
        tree.readStringData(source, NodeReadFlags::None);
        return autowidgetLoadNodeTree(root, &tree);
    }
    PropertyContext contextOf(ZRWidget* widget, const char* keyword) {
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        return props.context.getChildContext(props.ownProps.getProp(keyword), 0);
    }
    // owner must stand for a composite such as lp, since the cast result is used without a test
    // for null.
    PropertyContext memberOf(const PropertyContext& owner, const char* keyword) {
        const auto* multi = typedCast<MultiPropertyBase>(owner.property);
        return owner.getChildContext(multi->getSubProps()->getProp(keyword), 0);
    }
    // Makes the result of one update the start of the next, so several in a row also show that the
    // offsets stay right. With keep set, a property missing from the text is not added.
    void update(PropertySerializer& serializer, const PropertyContext& ctx, bool keep = false) {
        source = std::string(serializer.updatePropertyInSource(source, tree.getFirstChild(), ctx, keep).view());
        EXPECT_EQ(positions(&tree, source), expectedPositions(source));
    }

    ZRWidget* root = nullptr;
    ZRNode tree;
    std::string source;
};

TEST_F(PropertySerializerRoundTrip, ChangedPropertiesRewriteOnlyTheirLines) {
    ZRWidget* panel = load("# the panel\n"
                           "ZRWidget\n"
                           "\tid panel\n"
                           "\topacity 0.5\n"
                           "\t# size\n"
                           "\tlp\n"
                           "\t\twidth 100\n"
                           "\t\theight 20\n"
                           "\ttooltip \"Hello there\"\n"
                           "\tZRWidget\n"
                           "\t\tid inner\n");
    ASSERT_NE(panel, nullptr);
    panel->setOpacity(0.25f);
    LayoutParams lp = *panel->getLayoutParams();
    lp.setWidth(150);
    panel->setLayoutParams(lp);
    panel->setTooltipText(qk::ImmutableString("Bye"));

    RecordingSerializer serializer;
    // The new opacity is one byte longer than the old, so the lp and tooltip updates already work
    // at shifted offsets.
    update(serializer, contextOf(panel, "opacity"));
    update(serializer, memberOf(contextOf(panel, "lp"), "width"));
    update(serializer, contextOf(panel, "tooltip"));
    EXPECT_EQ(source, "# the panel\n"
                      "ZRWidget\n"
                      "\tid panel\n"
                      "\topacity 0.25\n"
                      "\t# size\n"
                      "\tlp\n"
                      "\t\twidth 150\n"
                      "\t\theight 20\n"
                      "\ttooltip Bye\n"
                      "\tZRWidget\n"
                      "\t\tid inner\n");
    EXPECT_EQ(serializer.edits.back(), "done2");

    // The text reads back into the changed values.
    root->deleteAllChildren();
    ZRWidget* again = load(source.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->getOpacity(), 0.25f);
    EXPECT_EQ(again->getLayoutParams()->prefWidth, 150);
    EXPECT_EQ(again->getTooltipText().view(), "Bye");
}

TEST_F(PropertySerializerRoundTrip, MissingPropertiesAreKeptOutOrCreatedAboveChildWidgets) {
    const char* text = "ZRWidget\n\tid panel\n\tZRWidget\n\t\tid inner\n";
    ZRWidget* panel = load(text);
    ASSERT_NE(panel, nullptr);
    panel->setOpacity(0.5f);
    RecordingSerializer serializer;
    update(serializer, contextOf(panel, "opacity"), true);
    EXPECT_EQ(source, text);
    EXPECT_TRUE(serializer.edits.empty());

    // Tells child widgets from property nodes by whether the name is a registered widget. The new
    // opacity line goes in front of the first node accepted, here the inner ZRWidget.
    serializer.nodePredicate = [](ZRNode* node) { return WidgetRegistry::instance().getEntry(node->getName()) != nullptr; };
    update(serializer, contextOf(panel, "opacity"));
    EXPECT_EQ(source, "ZRWidget\n\tid panel\n\topacity 0.5\n\tZRWidget\n\t\tid inner\n");
    EXPECT_EQ(serializer.edits.back(), "done1");

    // Without a predicate a new node goes last.
    PropertySerializer plain(qk::DimensionConverter{96, 96});
    panel->setTooltipText(qk::ImmutableString("tip"));
    update(plain, contextOf(panel, "tooltip"));
    EXPECT_EQ(source, "ZRWidget\n\tid panel\n\topacity 0.5\n\tZRWidget\n\t\tid inner\n\ttooltip tip\n");

    // A missing composite is written with its non-empty members.
    LayoutParams lp;
    lp.setWidth(40);
    panel->setLayoutParams(lp);
    // The text has no lp node yet, so an update of its member width has to write the parent too.
    update(plain, memberOf(contextOf(panel, "lp"), "width"));
    ZRNode back;
    back.readStringData(source, NodeReadFlags::None);
    EXPECT_EQ(back.getValueInt("ZRWidget>lp>width", 0), 40);
}

TEST_F(PropertySerializerRoundTrip, CompactPairsComeBackAsLinesOfTheirOwn) {
    ZRWidget* panel = load("ZRWidget\n\tlp: width: 100, height: 20\n\tid panel\n");
    ASSERT_NE(panel, nullptr);
    LayoutParams lp = *panel->getLayoutParams();
    lp.setHeight(30);
    panel->setLayoutParams(lp);
    PropertySerializer serializer(qk::DimensionConverter{96, 96});
    // The pair is cut out of the compact line and comes back one level below lp, while width stays
    // in compact form.
    update(serializer, memberOf(contextOf(panel, "lp"), "height"));
    EXPECT_EQ(source, "ZRWidget\n\tlp: width: 100\n\t\theight 30\n\tid panel\n");

    lp.setWidth(120);
    panel->setLayoutParams(lp);
    // With its last pair gone, the lp line keeps its colon and must still read back as the parent
    // of the lines below.
    update(serializer, memberOf(contextOf(panel, "lp"), "width"));
    // In front of the first member that is a line of its own.
    EXPECT_EQ(source, "ZRWidget\n\tlp:\n\t\twidth 120\n\t\theight 30\n\tid panel\n");
    ZRNode back;
    back.readStringData(source, NodeReadFlags::None);
    EXPECT_EQ(back.getValueInt("ZRWidget>lp>width", 0), 120);
    EXPECT_EQ(back.getValueInt("ZRWidget>lp>height", 0), 30);
}

// An id keeps only its hash. It is written as the name the lookup gives
// where that name gives the id back, else as the number; the text reads
// back as the same id either way.
TEST_F(PropertySerializerRoundTrip, IdsAreWrittenAsTheNameTheyWereMadeFrom) {
    // In the second case the lookup answers with a name that makes a different id, so the name is
    // not used. In the last the name consists of digits and goes in quotes, since a bare 42 would
    // be read as a number.
    struct Case {
        const char* name;
        const char* lookedUp;
        // Null: written as the number.
        const char* line;
    };
    const Case cases[] = {
        {"apply_button", "apply_button", "\tid apply_button\n"},
        {"apply_button", "cancel_button", nullptr},
        {"apply_button", "", nullptr},
        {"42", "42", "\tid: \"42\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.lookedUp);
        root->deleteAllChildren();
        tree.deleteChildren();
        ZRWidget* panel = load("ZRWidget\n\tid panel\n");
        ASSERT_NE(panel, nullptr);
        panel->setID(makeZRID(c.name));
        PropertySerializer serializer(qk::DimensionConverter{96, 96});
        // The lambda captures this string by reference and gives out a view into it, so it has to
        // live until the update has run. An empty name leaves idName unset and so stands for
        // having no lookup.
        const std::string lookedUp = c.lookedUp;
        if (!lookedUp.empty()) serializer.idName = [&](ZRID) { return std::string_view(lookedUp); };
        update(serializer, contextOf(panel, "id"));
        if (c.line != nullptr) EXPECT_EQ(source, std::string("ZRWidget\n") + c.line);
        else EXPECT_EQ(source.find(c.name), std::string::npos) << source;
        root->deleteAllChildren();
        ZRWidget* again = load(source.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getID(), makeZRID(c.name)) << source;
    }
}

TEST_F(PropertySerializerRoundTrip, ScaledRectIsWrittenBackInDesignUnits) {
    // Set before loading, so that the rect is taken over at two pixels per unit: left 1 becomes 2,
    // the edit makes it 12, and the widget's own converter turns that back into 6.
    root->invokeUIScaleUpdate(2.0f, true);
    ZRWidget* panel = load("ZRWidget\n\trect 1 2 30 40\n");
    ASSERT_NE(panel, nullptr);
    PropertySerializer serializer(panel->dimConv());
    GravityRect g = panel->getGravityRect();
    g.left += 10;
    panel->setRectFromGravityRect(g);
    update(serializer, contextOf(panel, "rect"));
    EXPECT_EQ(source, "ZRWidget\n\trect 6 2 30 40\n");
    root->invokeUIScaleUpdate(1.0f, true);
}

} // namespace
} // namespace zr
