/*
 * Evaluates colour expressions written as resource text and compares them with the same operations
 * called directly on qk::Color. The fixture keeps one node tree holding a palette and swaps a
 * single expression node in and out of it, so expressions can refer to palette entries by path.
 * The capture log is shared by the evaluations of a test, which is why tests that compare messages
 * clear it first.
 */
#include "zr/resource/parser/color_expr.h"

#include "zr/resource/capture_log.h"
#include "zr/resource/parser/zr_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

struct ResourceColorExpr : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(root.readStringData(
            "palette\n\taccent #336699\n\twhite #FFFFFF\n\tblack #000000\n\tgrey #808080\n\thalf #FF000080\n",
            NodeReadFlags::None, log.logger));
    }
    // Evaluates the expression text read as the only top-level node "e".
    bool eval(const std::string& text, qk::Color& out) {
        // The previous expression has to go first: reading appends to the tree, so a second node
        // of the same name would pile up beside it. After removeChild the node is deleted here by
        // hand.
        if (ZRNode* old = root.getNode("e")) {
            root.removeChild(old);
            delete old;
        }
        // Append keeps the palette in the tree; references such as the one to accent resolve
        // against it.
        EXPECT_TRUE(root.readStringData(text, NodeReadFlags::Append, log.logger));
        return ColorExpr::eval(out, root.getNode("e"), log.logger, 0);
    }
    // A failed evaluation is reported with the expression text but does not stop the test, so the
    // comparison in the caller still runs on whatever colour is left.
    qk::Color expect(const std::string& text) {
        qk::Color out;
        EXPECT_TRUE(eval(text, out)) << text;
        return out;
    }

    test::CaptureLog log;
    ZRNode root;
    const qk::Color accent = qk::Color::fromString("#336699");
    const qk::Color white = qk::Color::fromString("#FFFFFF");
    const qk::Color black = qk::Color::fromString("#000000");
    const qk::Color grey = qk::Color::fromString("#808080");
};

TEST_F(ResourceColorExpr, FunctionsMatchTheColourMaths) {
    EXPECT_EQ(expect("e #336699"), accent);
    EXPECT_EQ(expect("e: @>palette>accent"), accent);
    EXPECT_EQ(expect("e Lighten\n\tcolor @>palette>accent\n\tvalue 0.1\n"), accent.lighten(0.1f));
    EXPECT_EQ(expect("e Darken\n\tcolor #336699\n\tvalue 0.2\n"), accent.darken(0.2f));
    EXPECT_EQ(expect("e Transparent\n\tcolor #336699\n\tvalue 0.5\n"), accent.transparent(0.5f));
    EXPECT_EQ(expect("e AlphaBlend\n\tcolor @>palette>half\n\tbackground #FFFFFF\n\tvalue 0.5\n"),
              qk::Color::fromString("#FF000080").alphaBlend(white, 0.5f));
    // The function returns one of its inputs unchanged: #336699 is darker than white, so that very
    // colour comes back.
    EXPECT_EQ(expect("e DarkerColor\n\tcolor1 #FFFFFF\n\tcolor2 #336699\n"), accent);
    EXPECT_EQ(expect("e LighterColor\n\tcolor1 #FFFFFF\n\tcolor2 #336699\n"), white);
    // Against white, black stands out more than mid grey, so the second colour wins.
    EXPECT_EQ(expect("e MoreProminentColor\n\tcolor1 #808080\n\tcolor2 #000000\n\tbackground #FFFFFF\n"), black);
    EXPECT_EQ(expect("e MoreProminentColor\n\tcolor1 #808080\n\tcolor2 #336699\n\tcolor3 #000000\n"
                     "\tbackground #FFFFFF\n"),
              black);
    // A third colour that is no colour is passed over.
    EXPECT_EQ(expect("e MoreProminentColor\n\tcolor1 #808080\n\tcolor2 #336699\n\tcolor3 nothing\n"
                     "\tbackground #FFFFFF\n"),
              white.moreProminentColor(grey, accent));
}

TEST_F(ResourceColorExpr, LightnessClampsAndBlendWeights) {
    // A value of 2 acts like full lightening and gives white, while the alpha byte 80 passes
    // through untouched.
    qk::Color lit = expect("e Lighten\n\tcolor #33669980\n\tvalue 2\n");
    EXPECT_EQ(lit, qk::Color::fromString("#FFFFFF80"));
    qk::Color half = qk::Color::fromString("#FF000080");
    qk::Color full = half.alphaBlend(white, 1.0f);
    // Without a value node the blend runs at full weight, 1.0. The next two cases reach the same
    // result from 1.5, which is clamped down, and from a string, which is not taken as a number.
    EXPECT_EQ(expect("e AlphaBlend\n\tcolor #FF000080\n\tbackground #FFFFFF\n"), full);
    EXPECT_EQ(expect("e AlphaBlend\n\tcolor #FF000080\n\tbackground #FFFFFF\n\tvalue 1.5\n"), full);
    EXPECT_EQ(expect("e AlphaBlend\n\tcolor #FF000080\n\tbackground #FFFFFF\n\tvalue: 'half'\n"), full);
    // Minus 3 is clamped to 0, so nothing of the colour is left and the opaque background comes
    // back.
    EXPECT_EQ(expect("e AlphaBlend\n\tcolor #FF000080\n\tbackground #FFFFFF\n\tvalue -3\n"), white);
}

TEST_F(ResourceColorExpr, ProminenceAgainstTheBackground) {
    // On white the darker variant stands out more, on black the lighter one.
    EXPECT_EQ(expect("e MoreProminent\n\tcolor #808080\n\tbackground #FFFFFF\n\tvalue 0.2\n"), grey.darken(0.2f));
    EXPECT_EQ(expect("e LessProminent\n\tcolor #808080\n\tbackground #FFFFFF\n\tvalue 0.2\n"), grey.lighten(0.2f));
    // Same colour and value as on white, but the background is now black, so the roles of lighten
    // and darken swap.
    EXPECT_EQ(expect("e MoreProminent\n\tcolor #808080\n\tbackground #000000\n\tvalue 0.2\n"), grey.lighten(0.2f));
    EXPECT_EQ(expect("e LessProminent\n\tcolor #808080\n\tbackground #000000\n\tvalue 0.2\n"), grey.darken(0.2f));
    // With no change both variants tie: the lightened one for More, the darkened for Less.
    EXPECT_EQ(expect("e MoreProminent\n\tcolor #808080\n\tbackground #000000\n\tvalue 0\n"), grey.lighten(0.0f));
    // Covers every evaluation above: success leaves no messages, not even for the tie.
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceColorExpr, FailuresAreLoggedOnceAtTheirNode) {
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    };
    // Messages are compared in order, so Lighten must report value before color. Three cases
    // differ from what one might expect: MoreProminent fails without a message on a string value,
    // though AlphaBlend accepts one; an expression node with no value fails silently too; and an
    // unresolved reference logs twice, first from the lookup and then because its text is tried as
    // a function name. Function names are case-sensitive, as lighten shows.
    const Case cases[] = {
        {"e Lighten\n", {"ColorExpr 'Lighten': Node 'value' not found", "ColorExpr 'Lighten': Node 'color' not found"}},
        {"e AlphaBlend\n\tcolor #fff\n", {"ColorExpr 'AlphaBlend': Node 'background' not found"}},
        {"e MoreProminentColor\n\tbackground #fff\n",
         {"ColorExpr 'MoreProminentColor': Node 'color1' not found",
          "ColorExpr 'MoreProminentColor': Node 'color2' not found"}},
        {"e DarkerColor\n\tcolor1 #fff\n", {"ColorExpr 'DarkerColor': Node 'color2' not found"}},
        {"e MoreProminent\n\tcolor #fff\n\tbackground #000\n\tvalue: 'x'\n", {}},
        {"e lighten\n\tcolor #fff\n\tvalue 1\n", {"ColorExpr: Unknown node type 'lighten'"}},
        {"e #12345\n", {"ColorExpr: Unknown color format '#12345'"}},
        {"e Darken\n\tcolor #zzz\n\tvalue 1\n", {"ColorExpr: Unknown color format '#zzz'"}},
        {"e\n", {}},
        {"e: @>nowhere\n", {"ZRNodeRefTree::ResolveNode - Node not found on request '@>nowhere'",
                            "ColorExpr: Unknown node type '@>nowhere'"}},
    };
    for (const Case& c : cases) {
        // Leftover messages from the case before would otherwise count against this one.
        log.clear();
        qk::Color out;
        EXPECT_FALSE(eval(c.text, out)) << c.text;
        EXPECT_EQ(log.texts(), c.messages) << c.text;
    }
    log.clear();
    qk::Color out;
    // A null node is a quiet failure, like an expression without a value.
    EXPECT_FALSE(ColorExpr::eval(out, nullptr, log.logger, 0));
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceColorExpr, NestingIsLimitedToSixLevels) {
    // Builds a chain in which each colour is the argument of the one above. For 2 levels the text
    // is a Transparent node with value 1 whose color is #336699; so 6 levels mean five Transparent
    // nodes around one plain colour. Value 1 leaves the colour as it is, which lets the result be
    // compared with accent.
    auto nested = [](int levels) {
        std::string text = "e";
        for (int level = 0; level < levels; ++level) {
            std::string tabs(size_t(level), '\t');
            if (level + 1 < levels) text += " Transparent\n" + tabs + "\tvalue 1\n" + tabs + "\tcolor";
            else text += " #336699\n";
        }
        return text;
    };
    qk::Color out;
    EXPECT_TRUE(eval(nested(6), out));
    EXPECT_EQ(out, accent);
    log.clear();
    EXPECT_FALSE(eval(nested(7), out));
    // Just one message is expected: the six enclosing functions fail in turn without adding their
    // own.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"ColorExpr: Depth limit exceeded"});
}

} // namespace
} // namespace zr
