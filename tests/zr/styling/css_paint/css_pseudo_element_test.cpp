/*
 * Checks how the box and glyph of a pseudo element are painted, and how text properties of a style
 * reach the PaintProps. The first tests call the helper functions directly and compare return
 * values or fields. The PseudoElement tests paint into a command list and then look at the command
 * types and at the raw payload of the first quad. Commands pile up in that list until it is reset,
 * so a test that paints more than once resets it before it looks for the next quad.
 */
#include "paint_fixture.h"

#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_pseudo_element.h"
#include "zr/widget/paint_props.h"

#include <algorithm>

namespace {

using csspainttest::at;
using csspainttest::PaintTest;
using vg::CommandType;
using zr::css::ComputedStyle;

TEST(PseudoGlyph, Utf8Bytes) {
    char out[4];
    // 0xF00C splits into the bit groups 1111, 000000 and 001100, which become EF, 80 and 8C. The
    // return value is the length; the buffer has four bytes and so no room for a terminator after
    // the longest sequence.
    ASSERT_EQ(zr::css::encodeUTF8(0xF00C, out), 3u);
    EXPECT_EQ(uint8_t(out[0]), 0xEF);
    EXPECT_EQ(uint8_t(out[1]), 0x80);
    EXPECT_EQ(uint8_t(out[2]), 0x8C);
    ASSERT_EQ(zr::css::encodeUTF8(0x1F600, out), 4u);
    EXPECT_EQ(uint8_t(out[0]), 0xF0);
    EXPECT_EQ(uint8_t(out[3]), 0x80);
    EXPECT_EQ(zr::css::encodeUTF8('A', out), 1u);
    // 0xE9 is above 0x7F, so it needs two bytes although it would fit in one.
    EXPECT_EQ(zr::css::encodeUTF8(0xE9, out), 2u);
}

TEST(PseudoGlyph, ColourAndAlignmentFallBackToTheOwner) {
    ComputedStyle pseudo, owner;
    zr::PaintProps props;
    props.textColor = 0xFF112233u;
    props.textAlign = 3;
    // Neither style has an explicit colour, so the one from the props is used. An explicit colour
    // of the owner goes before it, and an explicit colour of the pseudo element goes before both.
    EXPECT_EQ(zr::css::resolvePseudoGlyphColor(pseudo, &owner, props).value, 0xFF112233u);
    owner.color = qk::Color(1, 2, 3), owner.colorExplicit = 1;
    EXPECT_EQ(zr::css::resolvePseudoGlyphColor(pseudo, &owner, props), qk::Color(1, 2, 3));
    pseudo.color = qk::Color(4, 5, 6), pseudo.colorExplicit = 1;
    // The owner may be null.
    EXPECT_EQ(zr::css::resolvePseudoGlyphColor(pseudo, nullptr, props), qk::Color(4, 5, 6));
    // The pseudo element has no alignment of its own yet, so the 3 in the props decides and means
    // right.
    EXPECT_EQ(zr::css::resolvePseudoGlyphTextAlign(pseudo, props), zr::TextAlign::Right);
    pseudo.textAlign = zr::css::kKwCenter;
    EXPECT_EQ(zr::css::resolvePseudoGlyphTextAlign(pseudo, props), zr::TextAlign::Center);
}

TEST(ContentPaint, PropertiesReachThePaintProps) {
    zr::PaintProps props;
    props.decoration.flags = 2; // underline from a parent
    ComputedStyle s;
    s.textDecoration = 8; // line-through
    s.color = qk::Color(9, 8, 7), s.colorExplicit = 1;
    s.textAlign = zr::css::kKwRight;
    // At scale 2 the first offset would be 40000, which does not fit the 16-bit field and is held
    // at 32767. The second becomes -6.
    const zr::css::ShadowSpec shadows[] = {{20000, -3, 4, 0, 0xFF00FF00u, 0}, {1, 1, 0, 0, 0xFF0000FFu, 0}};
    s.textShadows = shadows, s.textShadowCount = 2;
    zr::css::applyVisualsToPaintProps(s, props, 2);
    // Decoration lines add up from parent to child: 2 | 8 = 10.
    EXPECT_EQ(props.decoration.flags & 0xF, 10u);
    EXPECT_EQ(props.textColor, qk::Color(9, 8, 7).value);
    EXPECT_EQ(props.textAlign, 3u);
    EXPECT_EQ(props.shadowOffsetX, 32767);
    EXPECT_EQ(props.shadowOffsetY, -6);
    // The first shadow is copied into the props and the others stay in the style's array, so that
    // array has to outlive the props.
    EXPECT_EQ(props.moreShadows, &shadows[1]);
    EXPECT_EQ(props.moreShadowCount, 1);
    // "none" resets the accumulated lines; an explicit empty shadow list clears.
    ComputedStyle none;
    none.textDecoration = 1;
    // A count of zero alone would mean that nothing was said about shadows. The explicit flag
    // turns it into an order to clear them.
    none.textShadowExplicit = 1;
    zr::css::applyVisualsToPaintProps(none, props, 2);
    EXPECT_EQ(props.decoration.flags & 0xF, 1u);
    EXPECT_EQ(props.moreShadows, nullptr);
    EXPECT_EQ(props.shadowColor, 0u);
    // A real line after "none" must drop the none bit; simply adding the bits would give 9.
    zr::css::applyVisualsToPaintProps(s, props, 2);
    EXPECT_EQ(props.decoration.flags & 0xF, 8u);
}

class PseudoElement : public PaintTest {
protected:
    // The owner's box is 100 by 40 at (10, 20) in all these tests, so its right edge is at 110.
    void paint(const ComputedStyle& s, float scale = 1, std::string_view text = {}) {
        zr::css::paintPseudoElement(&list(), {10, 20, 100, 40}, &s, qk::Color(0xFF000000u), zr::TextAlign::Center,
                                    nullptr, scale, text, zr::FontSpec(), 0);
    }
    // Gives the payload of the first quad, or null if none was painted. The tests read x at byte
    // 0, y at byte 4 and the width at byte 8.
    const uint8_t* quad() {
        const std::vector<uint32_t> all = types();
        const auto it = std::find(all.begin(), all.end(), uint32_t(CommandType::FillQuad));
        return it == all.end() ? nullptr : payload(uint32_t(it - all.begin()));
    }
};

TEST_F(PseudoElement, NothingWithoutContentOrOpacity) {
    ComputedStyle s;
    s.backgroundColor = qk::Color(255, 0, 0);
    paint(s);
    // The first paint failed on the missing content and the next one fails on the opacity. The
    // list is not reset in between, so the final check covers both.
    s.hasContent = 1;
    s.opacity = 0;
    paint(s);
    EXPECT_TRUE(types().empty());
}

TEST_F(PseudoElement, PlacementByPositionAndSize) {
    ComputedStyle s;
    s.hasContent = 1;
    s.backgroundColor = qk::Color(255, 0, 0);
    // Static with auto size: the owner's rectangle.
    paint(s);
    const uint8_t* q = quad();
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(at<float>(q, 0), 10);
    EXPECT_FLOAT_EQ(at<float>(q, 8), 100);
    list().reset();
    // Absolute at left 4 with a fixed size, scale 2.
    s.position = zr::css::kKwAbsolute;
    s.left = 4, s.leftSet = 1;
    s.prefWidth = s.width = 10, s.prefHeight = s.height = 5;
    paint(s, 2);
    q = quad();
    ASSERT_NE(q, nullptr);
    // Offsets and sizes are scaled: x is 10 + 4 * 2 = 18 and the width 10 * 2 = 20. Top is not
    // set, so y stays at the owner's 20.
    EXPECT_FLOAT_EQ(at<float>(q, 0), 18);
    EXPECT_FLOAT_EQ(at<float>(q, 4), 20);
    EXPECT_FLOAT_EQ(at<float>(q, 8), 20);
    list().reset();
    // Only right set: placed from the right edge.
    s.leftSet = 0;
    s.right = 3, s.rightSet = 1;
    // The percentage refers to the owner's height and is not scaled again: 50 % of 40 is 20, which
    // gives y = 20 + 20.
    s.top = 50, s.topPercent = 1, s.topSet = 1;
    paint(s, 2);
    q = quad();
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(at<float>(q, 0), 110 - 20 - 6);
    EXPECT_FLOAT_EQ(at<float>(q, 4), 40);
}

TEST_F(PseudoElement, CentredOriginRotatesOnlyTheGlyph) {
    ComputedStyle s;
    s.hasContent = 1;
    s.contentCodepoint = 0xF00C;
    s.backgroundColor = qk::Color(255, 0, 0);
    s.transformRotate = 45;
    paint(s);
    // The box keeps the quad (not rotated); the glyph gets its own rotation.
    EXPECT_NE(quad(), nullptr);
    EXPECT_EQ(count(CommandType::TransformRotate), 1u);
    list().reset();
    // With the origin moved to the corner, box and glyph turn together under one rotation, so the
    // count stays at 1.
    s.transformOriginX = s.transformOriginY = 0;
    paint(s);
    EXPECT_EQ(quad(), nullptr); // the box rotates: no quad fast path
    EXPECT_EQ(count(CommandType::TransformRotate), 1u);
    list().reset();
    // Partial opacity has to cover box and glyph as a group, so the alpha is set inside a saved
    // state and cannot leak into later commands.
    s.opacity = 0.5f;
    paint(s);
    const std::vector<uint32_t> all = types();
    EXPECT_EQ(all.front(), uint32_t(CommandType::PushState));
    EXPECT_EQ(all[1], uint32_t(CommandType::GlobalAlphaMultiply));
    EXPECT_EQ(all.back(), uint32_t(CommandType::PopState));
}

} // namespace
