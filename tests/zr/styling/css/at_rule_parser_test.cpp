/*
 * Parses small style sheets and checks what the at-rules leave behind: media conditions on rules,
 * imported rules in their place, keyframe stops, colour definitions and error messages. Conditions
 * are packed into one 16-bit word per rule, which either holds up to two conditions or refers to a
 * list of alternatives. Imports are served from an in-memory table that also records which names
 * were asked for. Many cases put a valid rule after a bad one to show that parsing carries on.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace zr::css {
namespace {

// The media words of the rules, in source order.
std::vector<uint16_t> mediaOf(const StyleSheet& sheet) {
    // The sheet's own order of rules is not relied on: pairs with the source position in front
    // sort back into written order.
    std::vector<std::pair<uint16_t, uint16_t>> byOrder;
    for (const CSSRule& r : sheet.rules())
        byOrder.push_back({r.sourceOrder, r.media});
    std::sort(byOrder.begin(), byOrder.end());
    std::vector<uint16_t> out;
    for (auto& [order, media] : byOrder)
        out.push_back(media);
    return out;
}

TEST(MediaQueries, FeaturesBecomeConditionWords) {
    // Zero stands for no condition. Two conditions take one byte each, so dark (2) and more
    // contrast (3) give 0x0302. A third does not fit, and that block is skipped like one that
    // cannot match.
    struct Case {
        const char* query;
        std::vector<uint16_t> media; // empty: the block is skipped
    } cases[] = {
        {"(prefers-color-scheme: light)", {1}},
        {"(prefers-color-scheme: DARK)", {2}},
        {"(prefers-contrast: more)", {3}},
        {"(prefers-contrast: less)", {4}},
        {"(prefers-reduced-motion: reduce)", {5}},
        {"screen", {0}},
        {"only screen and (prefers-contrast: more)", {3}},
        {"not print", {0}},
        {"(prefers-color-scheme: dark) and (prefers-contrast: more)", {0x0302}},
        {"(min-width: 100px)", {}},
        {"print", {}},
        {"not screen", {}},
        {"", {}},
        {"(prefers-color-scheme: dark) and (prefers-contrast: more) and (prefers-contrast: less)", {}},
    };
    for (const Case& c : cases) {
        auto sheet =
            test::parseSheet(std::string("@media ") + c.query + " { a { width: 1px } } b { width: 2px }");
        std::vector<uint16_t> expected = c.media;
        // The rule for b stands outside the block, so it must follow with no condition even when
        // the block was skipped.
        expected.push_back(0);
        EXPECT_EQ(mediaOf(*sheet), expected) << c.query;
    }
}

TEST(MediaQueries, OrListsNegationAndNesting) {
    auto negated = test::parseSheet(
        "@media not (prefers-color-scheme: dark) and (prefers-contrast: more) { a { width: 1px } }");
    ASSERT_EQ(negated->rules().size(), 1u);
    const uint16_t media = negated->rules()[0].media;
    // The top bit says that the other 15 bits are a reference to a list, not conditions. "Not
    // (dark and more)" becomes "not dark or not more", so the list has two entries: 2 and 3, each
    // with the bit 0x40 for negation.
    ASSERT_TRUE(media & 0x8000);
    EXPECT_EQ(std::vector<uint16_t>(negated->getMediaOrList(media & 0x7FFF).begin(),
                                    negated->getMediaOrList(media & 0x7FFF).end()),
              (std::vector<uint16_t>{0x42, 0x43}));

    auto orList = test::parseSheet(
        "@media (prefers-contrast: more), (prefers-reduced-motion: reduce) { a { width: 1px } }");
    auto list = orList->getMediaOrList(orList->rules()[0].media & 0x7FFF);
    // Alternatives separated by commas stay in the order in which they were written.
    EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.end()), (std::vector<uint16_t>{3, 5}));

    auto nested = test::parseSheet("@media (prefers-color-scheme: dark) { @media (prefers-contrast: less) {"
                                   " a { width: 1px } } b { width: 2px } } c { width: 3px }");
    // The inner condition joins the outer one in the high byte: 4 above 2 gives 0x0402. After the
    // inner block closes, b has the outer condition alone, and c has none.
    EXPECT_EQ(mediaOf(*nested), (std::vector<uint16_t>{0x0402, 0x02, 0}));

    auto cannot =
        test::parseSheet("@media (prefers-contrast: more), (prefers-contrast: less) {"
                         " @media (prefers-color-scheme: dark) { a { width: 1px } } b { width: 2px } }");
    // A list of alternatives cannot be combined with a further condition, so the inner block is
    // dropped and only b remains.
    ASSERT_EQ(cannot->rules().size(), 1u);
    EXPECT_EQ(test::valueOf(*cannot, kWidth), test::px(2));

    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "@media screen { ";
    deep += "a { width: 1px }";
    for (int i = 0; i < 200; ++i)
        deep += " }";
    // The 200 levels exceed the limit, yet the parser has to find the end of the whole construct,
    // because the rule for z must still count.
    auto tooDeep = test::parseSheet(deep + " z { width: 9px }");
    EXPECT_TRUE(test::hasError(*tooDeep, "Blocks nested too deeply"));
    EXPECT_EQ(test::valueOf(*tooDeep, kWidth), test::px(9));
}

// Serves imports from memory. The parser gets resolve as a plain function and passes the object
// back as the user pointer.
struct RecordingFiles {
    std::map<std::string, std::string> texts;
    std::vector<std::string> asked;
    static bool resolve(void* user, std::string_view url, qk::ImmutableString& out) {
        auto* self = static_cast<RecordingFiles*>(user);
        // Recorded before the lookup, so names that are not found show up as well.
        self->asked.emplace_back(url);
        auto it = self->texts.find(std::string(url));
        if (it == self->texts.end()) return false;
        out = qk::ImmutableString(it->second);
        return true;
    }
};

TEST(Imports, ImportedRulesTakeTheirPlaceInSourceOrder) {
    RecordingFiles files;
    files.texts["a.css"] = ".imported { width: 1px }";
    CSSParseInfo info;
    auto sheet =
        test::parseSheet(".first { width: 0px } @import url(a.css); @import \"a.css\"; .last { width: 2px }",
                         nullptr, &RecordingFiles::resolve, &files, &info);
    // The second import of the same file is neither fetched nor inserted again, which leaves three
    // rules, with the imported one at index 1 between first and last.
    EXPECT_EQ(files.asked, (std::vector<std::string>{"a.css"}));
    ASSERT_EQ(sheet->rules().size(), 3u);
    EXPECT_EQ(sheet->findByClass(cssId("imported"))[0].rule, 1);
    ASSERT_EQ(info.imports.size(), 1u);
    EXPECT_TRUE(info.imports[0].resolved);
}

TEST(Imports, CyclesMissingFilesAndMedia) {
    RecordingFiles files;
    // A file that imports itself ends quietly: its rule is taken once and no error is raised.
    files.texts["self.css"] = "@import 'self.css'; .s { width: 1px }";
    // Each file imports the next before its own rule, up to c19. The depth limit stops the chain
    // after c0 to c15, hence 16 rules and one kind of error, and the absent c20 is not reached.
    for (int i = 0; i < 20; ++i)
        files.texts[std::string("c").append(std::to_string(i)).append(".css")] =
            std::string("@import 'c").append(std::to_string(i + 1)).append(".css'; .c").append(std::to_string(i)) +
            " { width: 1px }";
    auto self = test::parseSheet("@import 'self.css';", nullptr, &RecordingFiles::resolve, &files);
    EXPECT_EQ(self->rules().size(), 1u);
    EXPECT_TRUE(self->errors().empty());

    auto chain = test::parseSheet("@import 'c0.css';", nullptr, &RecordingFiles::resolve, &files);
    EXPECT_TRUE(test::hasError(*chain, "@import nesting too deep (cycle?)"));
    EXPECT_EQ(chain->rules().size(), 16u);

    // Only gone.css is asked for. The import for print cannot apply and is passed over, and the
    // last two have no usable target.
    files.asked.clear();
    auto missing =
        test::parseSheet("@import 'gone.css'; @import 'never.css' print; @import; @import url(a b);", nullptr,
                         &RecordingFiles::resolve, &files);
    EXPECT_EQ(files.asked, (std::vector<std::string>{"gone.css"}));
    EXPECT_TRUE(test::hasError(*missing, "@import target could not be resolved"));
    EXPECT_TRUE(test::hasError(*missing, "Expected url() or string after @import"));
    EXPECT_TRUE(test::hasError(*missing, "Bad string/url token in @import"));

    files.texts["dark.css"] = "a { width: 1px }";
    auto dark = test::parseSheet("@import 'dark.css' (prefers-color-scheme: dark);", nullptr, &RecordingFiles::resolve,
                                 &files);
    ASSERT_EQ(dark->rules().size(), 1u);
    // The condition on the import is handed to the rules of the imported file.
    EXPECT_EQ(dark->rules()[0].media, 2);

    files.texts["bad.css"] = "a { width: 10zz }";
    auto badImport = test::parseSheet("@import 'bad.css';", nullptr, &RecordingFiles::resolve, &files);
    // Errors inside an imported file are reported on the importing sheet.
    EXPECT_TRUE(test::hasError(*badImport, "Unknown dimension unit"));
}

TEST(Keyframes, StopsAreSortedAndClamped) {
    auto sheet =
        test::parseSheet("@keyframes spin { to { opacity: 1 } 50%, { opacity: 0.5 } from { opacity: 0 }"
                         " 120% { opacity: 2 } 0 { width: 1px } bad { x: 1 } }");
    const KeyframeRule* rule = sheet->getKeyframesByName(cssId("spin"));
    ASSERT_NE(rule, nullptr);
    // Stops are looked up by the rule's index, which is its distance from the start of the rule
    // array.
    auto stops = sheet->getKeyframeStops(uint16_t(rule - sheet->keyframeRules().data()));
    std::vector<float> offsets;
    for (const KeyframeStop& s : stops)
        offsets.push_back(s.offset);
    // "to" is 1 and "from" is 0; 120% is cut to 1 and the bare 0 is accepted, while "bad" is
    // rejected with an error. The comma after 50% does no harm.
    EXPECT_EQ(offsets, (std::vector<float>{0, 0, 0.5f, 1, 1}));
    // Index 2 is the 50% stop. It names no easing, so it shows the defaults, with a steps position
    // of 1.
    EXPECT_EQ(stops[2].declarationCount, 1);
    EXPECT_EQ(stops[2].hasEasing, 0);
    EXPECT_EQ(stops[2].stepsPosition, 1);
    EXPECT_TRUE(test::hasError(*sheet, "Expected keyframe selector or '{'"));

    auto eased = test::parseSheet("@keyframes e { from { animation-timing-function: steps(3, start) } }");
    const KeyframeStop& stop = eased->getKeyframeStops(0)[0];
    EXPECT_EQ(stop.hasEasing, 1);
    EXPECT_EQ(stop.easingKind, 4);
    EXPECT_EQ(stop.stepCount, 3);
    // "start" gives 0, in contrast to the default of 1 seen above.
    EXPECT_EQ(stop.stepsPosition, 0);

    auto twice = test::parseSheet("@keyframes k { from { opacity: 0 } } @keyframes k { }");
    // The later definition replaces the earlier one completely, even though it is empty.
    EXPECT_EQ(twice->getKeyframesByName(cssId("k"))->stopCount, 0);
    auto open = test::parseSheet("@keyframes open { from { opacity: 0 }");
    // Input that ends before the closing brace still defines the animation.
    EXPECT_NE(open->getKeyframesByName(cssId("open")), nullptr);
    // A quoted name and a second word after the name both make the rule invalid: nothing is
    // defined and an error is noted.
    for (const char* bad : {"@keyframes 'x' {} a { width: 1px }", "@keyframes x y {} a { width: 1px }"}) {
        auto sheet2 = test::parseSheet(bad);
        EXPECT_TRUE(sheet2->keyframeRules().empty()) << bad;
        EXPECT_FALSE(sheet2->errors().empty()) << bad;
    }
}

TEST(AtRules, DefineColorAndUnknownRules) {
    auto sheet = test::parseSheet("@define-color accent #f00; @font-face { src: url(x) { nested } } "
                                  "@charset 'x'; a { color: mix(@accent, @accent) } @define-color 5;");
    // Mixing the colour with itself gives the same red, which shows that the name was resolved
    // inside the function.
    EXPECT_EQ(test::valueOf(*sheet, kColor), CSSValue::color(test::rgba(255, 0, 0)));
    EXPECT_EQ(sheet->rules().size(), 1u);
    // The font-face rule with its nested block and the charset rule are skipped without a message;
    // only the definition without a name is reported.
    EXPECT_EQ(test::errorMessages(*sheet), (std::vector<std::string>{"@define-color expects a name"}));
}

} // namespace
} // namespace zr::css
