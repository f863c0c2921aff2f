#include "resource_editor/node_syntax_highlighter.h"

#include "resource_editor/resource_editor_data.h"
#include "support/runtime_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/style_edit.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

using H = NodeSyntaxHighlighter;

// A page of the debug window as the program writes it: a leading window
// node, a comment, nested layouts, numbers, quoted and plain strings, a
// colour, compact properties and a class nobody registered. Value ranges
// are the parser's: quotes belong to the value, and so does the comma that
// ends a compact value.
constexpr const char* kPage = "WindowInfo\n"
                              "\ttitle Log\n"
                              "# the log and its tool bar\n"
                              "ZRBoxLayout\n"
                              "\tcss-class container-layout\n"
                              "\tgravity all\n"
                              "\tZRLabel\n"
                              "\t\tid log\n"
                              "\t\ttext \"Hello\"\n"
                              "\t\tpref-width 535\n"
                              "\tZRBoxLayout\n"
                              "\t\tspacing: 10, opacity: 0.5\n"
                              "\t\t# buttons\n"
                              "\t\tZRButton\n"
                              "\t\t\ttext Clear\n"
                              "\t\t\tbackground-color: #ff0000\n"
                              "\t\tFancyGauge\n"
                              "\t\t\tvalue 12\n";

// Every fragment of the engine that is not white space, as "text:class",
// one line per block; the empty line after a final break is left out.
std::vector<std::string> tokenTable(StyleEdit& engine) {
    std::vector<std::string> lines;
    for (TextBlock* b = engine.firstBlock(); b != nullptr; b = b->nextBlock()) {
        if (b->nextBlock() == nullptr && b != engine.firstBlock() && b->str.empty()) break;
        std::string line;
        for (const TextFragment& f : b->fragments) {
            if (f.kind != FragmentKind::Text || f.len == 0) continue;
            if (!line.empty()) line += ' ';
            line += std::string(b->str.view().substr(f.ofs, f.len)) + ":" + std::to_string(H::classOf(f));
        }
        lines.push_back(line);
    }
    return lines;
}

class NodeSyntaxHighlighterTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
        highlighter.link(nullptr, &doc->getCommentLines(), doc.get());
    }
    void TearDown() override {
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    std::vector<std::string> colour(std::string_view text) {
        doc->loadFromString(text);
        highlighter.updateFragmentColors(doc->getRoot(), *doc);
        return tokenTable(*doc);
    }

    std::unique_ptr<ResourceEditorData> doc;
    H highlighter;
};

TEST_F(NodeSyntaxHighlighterTest, ClassesFollowTheParsedTree) {
    const std::vector<std::string> expected = {
        "WindowInfo:3",
        "title:3 Log:6",
        "#:1 the:1 log:1 and:1 its:1 tool:1 bar:1",
        "ZRBoxLayout:2",
        "css:3 -:3 class:3 container:6 -:6 layout:6",
        "gravity:3 all:6",
        "ZRLabel:2",
        "id:3 log:6",
        "text:3 \":6 Hello:6 \":6",
        "pref:3 -:3 width:3 535:5",
        "ZRBoxLayout:2",
        "spacing:3 ::0 10:5 ,:5 opacity:3 ::0 0:5 .:5 5:5",
        "#:1 buttons:1",
        "ZRButton:2",
        "text:3 Clear:6",
        "background:3 -:3 color:3 ::0 #:6 ff0000:6",
        "FancyGauge:3",
        "value:3 12:5",
    };
    EXPECT_EQ(colour(kPage), expected);
}

TEST_F(NodeSyntaxHighlighterTest, AnEditedLineLosesItsOldClass) {
    colour("# note\nZRLabel\n\ttext hi\n");
    // The comment mark goes: its line is now a widget line.
    doc->caretSetGlobalOfs(0, false, true);
    doc->selectionSelect(0, 7);
    doc->selectionRemoveContent();
    doc->updateSourceFromStyleEdit();
    doc->refreshFromSource();
    highlighter.updateFragmentColors(doc->getRoot(), *doc);
    EXPECT_EQ(tokenTable(*doc), (std::vector<std::string>{"ZRLabel:2", "text:3 hi:6"}));
}

TEST_F(NodeSyntaxHighlighterTest, RangesStopAtTheFirstFragmentAtTheirEnd) {
    doc->loadFromString("alpha beta gamma\ndelta epsilon\n");
    TextBlock* first = doc->firstBlock();
    TextBlock* second = first->nextBlock();
    struct Case {
        TextOfs from, to;
        std::vector<std::string> table;
    };
    const Case cases[] = {
        // Inside one word: the word holding the start is marked alone.
        {{first, 2}, {first, 4}, {"alpha:5 beta:0 gamma:0", "delta:0 epsilon:0"}},
        // Up to the start of a word: that word is not marked.
        {{first, 0}, {first, 11}, {"alpha:5 beta:5 gamma:0", "delta:0 epsilon:0"}},
        // Across a line break into the next block.
        {{first, 12}, {second, 3}, {"alpha:0 beta:0 gamma:5", "delta:5 epsilon:0"}},
    };
    for (const Case& c : cases) {
        for (TextBlock* b = first; b != nullptr; b = b->nextBlock())
            H::setSyntaxData(H::Plain, {b, 0}, {b, b->length()});
        H::setSyntaxData(H::Number, c.from, c.to);
        EXPECT_EQ(tokenTable(*doc), c.table) << c.from.ofs << " to " << c.to.ofs;
    }
}

TEST_F(NodeSyntaxHighlighterTest, StampsKeepTheOtherBitsOfTheFragment) {
    doc->loadFromString("ZRLabel\n");
    TextFragment& f = doc->firstBlock()->fragments.front();
    f.syntaxData = 0xFC00;
    H::setSyntaxData(H::WidgetName, {doc->firstBlock(), 0}, {doc->firstBlock(), 7});
    EXPECT_EQ(f.syntaxData, 0xFC00 | H::WidgetName);
}

TEST_F(NodeSyntaxHighlighterTest, PaintingPicksColourAndFontByClass) {
    TextProps props;
    FontSpec base;
    base.setFontFamily("DejaVu Sans");
    base.setSize(14.0f);
    props.reset(base, qk::Color{0xFF123456u});
    TextPaintProps paint;
    paint.props = &props;
    struct Case {
        uint16_t cls;
        uint32_t color;
        FontStyle style;
        FontWeight weight;
    };
    const Case cases[] = {
        {H::Comment, 0xFF969696u, FontStyle::Italic, base.weight()},
        {H::WidgetName, 0xFF0000FFu, base.style(), FontWeight::Bold},
        {H::Keyword, 0xFFFC71D9u, base.style(), base.weight()},
        {H::Number, 0xFF00FF00u, base.style(), base.weight()},
        {H::String, 0xFF42DFF4u, base.style(), base.weight()},
        {H::Plain, 0xFF000000u, base.style(), base.weight()},
        // Unknown classes keep what the text had.
        {9, 0xFF123456u, base.style(), base.weight()},
    };
    for (const Case& c : cases) {
        TextFragment f;
        f.syntaxData = c.cls;
        highlighter.onBeforePaintFragment(nullptr, &paint, &f);
        EXPECT_EQ(props.current().color.value, c.color) << c.cls;
        EXPECT_EQ(props.current().spec.style(), c.style) << c.cls;
        EXPECT_EQ(props.current().spec.weight(), c.weight) << c.cls;
        highlighter.onAfterPaintFragment(nullptr, &paint, &f);
        EXPECT_EQ(props.count, 0u) << c.cls;
        EXPECT_EQ(props.current().color.value, 0xFF123456u) << c.cls;
    }
}

TEST_F(NodeSyntaxHighlighterTest, NoSelectionMarksNothing) {
    doc->loadFromString("ZRLabel\n");
    highlighter.setNodeHighlight({doc->firstBlock(), 0}, 7);
    EXPECT_EQ(highlighter.getNodeHighlightLength(), 7);
    highlighter.clearNodeHighlight();
    EXPECT_EQ(highlighter.getNodeHighlightLength(), 0);
    // Painting the block with nothing marked must not reach a listener.
    TextPaintProps paint;
    paint.block = doc->firstBlock();
    highlighter.onPaintBlock(nullptr, doc.get(), &paint);
}

TEST_F(NodeSyntaxHighlighterTest, NodesOutOfTextOrderAndPastTheEndAreLeftAlone) {
    colour("ZRLabel\n\ttext hi\n");
    // A node that claims a range past the text, and one behind the walk.
    ZRNode* label = doc->getRoot().getFirstChild();
    ZRNode* far = ZRNode::create("far");
    ParserPosition p;
    p.nameOffset = 500;
    p.nameLength = 3;
    far->setPosition(p);
    label->addChild(far);
    ZRNode* back = ZRNode::create("back");
    p.nameOffset = 1;
    back->setPosition(p);
    label->addChild(back);
    highlighter.updateFragmentColors(doc->getRoot(), *doc);
    EXPECT_EQ(tokenTable(*doc), (std::vector<std::string>{"ZRLabel:2", "text:3 hi:6"}));
}

} // namespace
} // namespace zr
