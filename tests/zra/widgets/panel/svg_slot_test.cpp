/*
 * Feeds short SVG texts to three lookups and compares the results with tables. parseSvgSlots takes
 * the size from the root tag, then walks the groups and makes a slot of those that carry both an
 * id and a role. tagAttribute reads one attribute from a tag's text and tolerates some variation
 * in blanks and quotes, while slotAttr finds a group by its id and accepts a single spelling. Rows
 * carry a name that is printed on failure, as the loops give no other hint which one broke.
 */
#include "zra/widgets/svg_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The panel document scanner: root size, attribute lookup, group scopes and
// pages, and the strict lookup of the instrument's own attributes.

namespace {

using zra::SvgSlot;

// For a rejected root the expected width and height are 0, since a failed scan clears them.
struct SizeCase {
    const char* name;
    const char* root;
    bool ok;
    double width, height;
};

// Width and height count only as a pair: with width 0, height 449 and a viewBox of 0 0 700 224 the
// result is 700 x 224, not 700 x 449. A number is read as far as it parses, so 12.5% gives 12.5,
// while abc and 1e999 give 0 and thereby send both sizes to the viewBox. The viewBox needs four
// numbers parted by white space, of which the last two are the size.
TEST(SvgSlotScan, DesignSizeComesFromWidthAndHeightElseTheViewBox) {
    const SizeCase cases[] = {
        {"both width/height win over viewBox", "<svg width=\"1400\" height=\"449\" viewBox=\"0 0 700 224\">", true,
         1400, 449},
        {"units after the number are ignored", "<svg width=\"1400px\" height=\"12.5%\">", true, 1400, 12.5},
        {"zero width takes both from viewBox", "<svg width=\"0\" height=\"449\" viewBox=\"0 0 700 224\">", true, 700,
         224},
        {"viewBox alone", "<svg viewBox=\"  -5 -5\t300\n200 \">", true, 300, 200},
        {"commas in viewBox reject", "<svg viewBox=\"0,0,700,224\">", false, 0, 0},
        {"three viewBox numbers reject", "<svg viewBox=\"0 0 700\">", false, 0, 0},
        {"negative viewBox size rejects", "<svg viewBox=\"0 0 -700 224\">", false, 0, 0},
        {"no size at all rejects", "<svg>", false, 0, 0},
        {"no closing bracket rejects", "<svg width=\"10\" height=\"10\"", false, 0, 0},
        {"no root rejects", "<g id=\"a\" data-role=\"knob\"></g>", false, 0, 0},
        {"text before the root is skipped", "junk <g> <svg width=\"5\" height=\"6\">", true, 5, 6},
        {"an unquoted width reads as absent", "<svg width=100 height=\"10\" viewBox=\"0 0 7 8\">", true, 7, 8},
        {"no numeric prefix reads 0", "<svg width=\"abc\" height=\"4\" viewBox=\"0 0 7 8\">", true, 7, 8},
        {"an out-of-range number reads 0", "<svg width=\"1e999\" height=\"4\" viewBox=\"0 0 7 8\">", true, 7, 8},
    };
    for (const SizeCase& c : cases) {
        std::vector<SvgSlot> slots;
        // Start values that no row expects, so a scan that leaves them unwritten fails the
        // comparison.
        double w = -1, h = -1;
        const bool ok = zra::parseSvgSlots(c.root, slots, w, h);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
}

TEST(SvgSlotScan, FailureLeavesTheOutputsEmpty) {
    // The outputs start filled to show that a failure resets them. The commas in the viewBox
    // reject the root, and the well-formed group behind it yields no slot either.
    std::vector<SvgSlot> slots(3);
    double w = 9, h = 9;
    EXPECT_FALSE(zra::parseSvgSlots("<svg viewBox=\"1,2,3,4\"><g id=\"a\" data-role=\"knob\"></g>", slots, w, h));
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// tag is the text behind the element's name, leading blank included. An empty expected value
// stands for absent and malformed alike; the result does not tell them apart.
struct AttrCase {
    const char* name;
    const char* tag;
    const char* attribute;
    const char* expected;
};

// An occurrence of the name without a following = is passed over and the search goes on: in ' id
// data-role="k" id="z"' the answer is z. The first occurrence with = settles it, even when its
// value is unusable: ' id=1 id="2"' gives the empty text and not 2. Blanks may stand around =, but
// a line feed there breaks the match. Entities are not decoded.
TEST(SvgSlotScan, TagAttributeFindsQuotedValuesAfterWhiteSpace) {
    const AttrCase cases[] = {
        {"double quotes", " id=\"a\"", "id", "a"},
        {"single quotes", " id='a b'", "id", "a b"},
        {"blanks around =", " id \t= \t\"v\"", "id", "v"},
        {"line feed before the name counts", "\nid=\"v\"", "id", "v"},
        {"carriage return before the name does not", "\rid=\"v\"", "id", ""},
        {"the name inside a longer name is not it", " data-id=\"x\" id=\"y\"", "id", "y"},
        {"a prefix of a longer name is not it", " idx=\"x\" id=\"y\"", "id", "y"},
        {"an occurrence without = is skipped", " id data-role=\"k\" id=\"z\"", "id", "z"},
        {"the first occurrence with = wins", " id=\"1\" id=\"2\"", "id", "1"},
        {"unquoted reads as absent, later ones too", " id=1 id=\"2\"", "id", ""},
        {"no closing quote reads as absent", " id=\"open", "id", ""},
        {"line feed between = and quote reads as absent", " id=\n\"v\"", "id", ""},
        {"line feed between name and = skips that one", " id\n=\"v\" id=\"w\"", "id", "w"},
        {"the value is raw", " id=\"&amp; \"", "id", "&amp; "},
        {"a quote of the other kind stays inside", " id=\"it's\"", "id", "it's"},
        {"absent", " data-x=\"1\"", "id", ""},
        {"at the very start there is no blank", "id=\"v\"", "id", ""},
    };
    for (const AttrCase& c : cases) EXPECT_EQ(zra::tagAttribute(c.tag, c.attribute), c.expected) << c.name;
}

// Puts the body into a root with a valid size, so that a test depends on its groups alone. The
// text ends with this call while the callers go on reading the slots, which relies on the slots
// holding their own characters.
std::vector<SvgSlot> scan(const std::string& body) {
    const std::string text = "<svg width=\"100\" height=\"50\">" + body + "</svg>";
    std::vector<SvgSlot> slots;
    double w = 0, h = 0;
    EXPECT_TRUE(zra::parseSvgSlots(text, slots, w, h));
    return slots;
}

// Three of the elements qualify. The group plain has an id but no role and its child a role but no
// id; rect is no group, and glyph only begins with the same letter. A tab may follow the element's
// name and a line feed may part two attributes.
TEST(SvgSlotScan, GroupsWithIdAndRoleBecomeSlotsWithTheirAttributes) {
    const std::vector<SvgSlot> slots =
        scan("<g id=\"cut\" data-role=\"knob\" data-x=\"10\" data-y=\"20.5\" data-w=\"30px\" data-h=\"x\""
             " data-param=\"filter-range\" data-options=\"above\"><rect/></g>"
             "<g id=\"plain\"><g data-role=\"knob\"></g></g>"
             "<rect id=\"r\" data-role=\"knob\"/>"
             "<glyph id=\"gl\" data-role=\"knob\"/>"
             "<g\tid=\"tab\" data-role=\"toggle\"></g>"
             "<g id=\"nl\"\ndata-role=\"slider\"></g>");
    // Fatal, because the lines below index the slots.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].id.view(), "cut");
    EXPECT_EQ(slots[0].role.view(), "knob");
    EXPECT_EQ(slots[0].param.view(), "filter-range");
    EXPECT_EQ(slots[0].options.view(), "above");
    EXPECT_EQ(slots[0].x, 10);
    EXPECT_EQ(slots[0].y, 20.5);
    EXPECT_EQ(slots[0].w, 30);
    EXPECT_EQ(slots[0].h, 0) << "a number that does not parse reads 0";
    EXPECT_EQ(slots[1].id.view(), "tab");
    EXPECT_EQ(slots[1].param.view(), "");
    EXPECT_EQ(slots[2].id.view(), "nl");
    EXPECT_EQ(slots[2].x, 0) << "absent numbers read 0";
}

struct PageCase {
    const char* name;
    const char* body;
    const char* page;
};

// Each open group puts its page, or an empty entry, on a stack, and a slot joins the pages from
// the outermost inwards with its own last. The empty entries matter: without them the ends of the
// two inner groups in the fifth row would close page b too early. A glyph opens no scope, but its
// end tag closes the innermost one, so the slot after it has no page. A self-closing group still
// gets the pages around it, only its own is left out.
TEST(SvgSlotScan, PagesComeFromEveryEnclosingOpenGroup) {
    const PageCase cases[] = {
        {"outer to inner", "<g data-page=\"b\"><g data-page=\"a\"><g id=\"s\" data-role=\"knob\"></g></g></g>", "b a"},
        {"own page last", "<g data-page=\"b\"><g data-page=\"a\"><g id=\"s\" data-role=\"knob\" data-page=\"c\"></g></g></g>",
         "b a c"},
        {"self-closing own page ignored", "<g data-page=\"b\"><g id=\"s\" data-role=\"knob\" data-page=\"x\"/></g>", "b"},
        {"closed scopes are popped", "<g data-page=\"b\"></g><g id=\"s\" data-role=\"knob\"></g>", ""},
        {"groups without a page still scope",
         "<g data-page=\"b\"><g><g></g></g><g id=\"s\" data-role=\"knob\"></g></g>", "b"},
        {"a glyph end pops too", "<g data-page=\"b\"><glyph></glyph><g id=\"s\" data-role=\"knob\"></g></g>", ""},
        {"extra ends on an empty stack do nothing", "</g></g><g data-page=\"p\"><g id=\"s\" data-role=\"knob\"></g></g>",
         "p"},
        {"an unclosed page holds to the end", "<g data-page=\"b\"><g id=\"s\" data-role=\"knob\"/>", "b"},
    };
    for (const PageCase& c : cases) {
        const std::vector<SvgSlot> slots = scan(c.body);
        ASSERT_EQ(slots.size(), 1u) << c.name;
        EXPECT_EQ(slots[0].page.view(), c.page) << c.name;
    }
}

// The role reads as absent here, as in tagAttribute, and a group without a role is passed over;
// the scan itself still succeeds.
TEST(SvgSlotScan, ARoleWithALineFeedBeforeItsQuoteMakesNoSlot) {
    EXPECT_TRUE(scan("<g id=\"s\" data-role=\n\"knob\"></g>").empty());
}

// Unlike a root tag without its closing bracket, which rejects the whole text, a later tag cut
// short only ends the walk: the result stays true and slot a is kept.
TEST(SvgSlotScan, AnUnclosedTagEndsTheScanWithTheSlotsFoundBefore) {
    std::vector<SvgSlot> slots;
    double w = 0, h = 0;
    EXPECT_TRUE(zra::parseSvgSlots("<svg width=\"1\" height=\"1\"><g id=\"a\" data-role=\"knob\"></g>"
                                   "<g id=\"b\" data-role=\"knob\"",
                                   slots, w, h));
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].id.view(), "a");
}

// attribute is given without its data- prefix, so travel looks up data-travel.
struct StrictCase {
    const char* name;
    const char* text;
    const char* id;
    const char* attribute;
    const char* expected;
};

// The group is found by the exact start of its tag, closing quote of the id included, so s does
// not match s2. The search stays within that one tag: an orient on the next group is not borrowed.
// Single quotes and blanks around =, which tagAttribute accepts, yield the empty text here. The
// value comes back as written, so 1,2 is left for the caller to split.
TEST(SvgSlotScan, StrictLookupNeedsIdFirstInDoubleQuotes) {
    const StrictCase cases[] = {
        {"id first", "<g id=\"s\" data-orient=\"h\" data-travel=\"1,2\">", "s", "travel", "1,2"},
        {"id not first", "<g data-role=\"slider\" id=\"s\" data-orient=\"h\">", "s", "orient", ""},
        {"single quotes", "<g id='s' data-orient='h'>", "s", "orient", ""},
        {"a longer id is another group", "<g id=\"s2\" data-orient=\"h\"><g id=\"s\">", "s", "orient", ""},
        {"stops at the tag's end", "<g id=\"s\"></g><g id=\"t\" data-orient=\"h\">", "s", "orient", ""},
        {"blanks around = do not count", "<g id=\"s\" data-orient = \"h\">", "s", "orient", ""},
        {"missing", "<g id=\"s\" data-index=\"3\">", "s", "orient", ""},
        {"index", "<g id=\"s\" data-role=\"radio\" data-index=\"3\">", "s", "index", "3"},
        {"no closing quote", "<g id=\"s\" data-index=\"3>", "s", "index", ""},
    };
    for (const StrictCase& c : cases) EXPECT_EQ(zra::slotAttr(c.text, c.id, c.attribute), c.expected) << c.name;
}

} // namespace
