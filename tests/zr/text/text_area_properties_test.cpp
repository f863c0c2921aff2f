/*
 * Parses small node texts, hands the first child to onInflate on the fixture's area, and reads the
 * outcome back through the area's getters. One test gives values that must be taken over, one
 * gives values that must be ignored or limited, and the last compares the static property table
 * with the expected keyword order.
 */
#include "text_area_fixture.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class TextAreaProperties : public TextAreaFixture {
protected:
    // The parsed text has T as the first child of root, and the indented lines beneath T are its
    // properties. The ASSERT leaves only this helper when parsing fails, so the calling test goes
    // on and then fails on unchanged values.
    void inflate(const char* text) {
        ZRNode root;
        ASSERT_TRUE(root.readStringData(text, NodeReadFlags::None, logger));
        InflateInfo info;
        info.node = root.getFirstChild();
        info.logger = &logger;
        area->onInflate(info);
    }
    Logger logger{qk::ImmutableString("test"), LogLevel::Trace};
};

// The values differ from those the next test finds untouched, for instance tab-spaces 4 against 0
// and multiline 0 against true, so an ignored keyword would show.
TEST_F(TextAreaProperties, KeywordsSetEveryOptionThroughItsSetter) {
    inflate("T\n"
            "\tsqueezable 1\n"
            "\tmultiline 0\n"
            "\twrap 1\n"
            "\ttext-select 0\n"
            "\toverflow-ellipsis 1\n"
            "\tellipsis-mode: \"start\"\n"
            "\tuse-select-area 0\n"
            "\tline-height 1.5\n"
            "\ttab-spaces 4\n"
            "\tcontext-highlight 0\n"
            "\ttext-format: \"bbcode\"\n");
    EXPECT_TRUE(area->getSqueezable());
    EXPECT_FALSE(area->getMultiline());
    EXPECT_TRUE(area->getWordWrap());
    EXPECT_FALSE(area->getTextSelectable());
    EXPECT_TRUE(area->getOverflowEllipsis());
    EXPECT_EQ(area->getEllipsisMode(), TextEllipsisMode::Start);
    EXPECT_FALSE(area->getUseTextSelectArea());
    EXPECT_FLOAT_EQ(area->getLineHeight(), 1.5f);
    EXPECT_EQ(area->getTabSpaces(), 4);
    EXPECT_FALSE(area->getContextHighlighting());
    EXPECT_EQ(area->getTextFormatType(), TextFormatType::BBCode);
}

TEST_F(TextAreaProperties, MissingAndUnknownKeywordsKeepTheValues) {
    inflate("T\n\tellipsis-mode: \"middle\"\n\ttext-format: \"markdown\"\n");
    EXPECT_FALSE(area->getSqueezable());
    EXPECT_TRUE(area->getMultiline());
    EXPECT_FALSE(area->getWordWrap());
    EXPECT_TRUE(area->getTextSelectable());
    // Neither "middle" nor "markdown" is accepted, so the mode stays End and, below, the format
    // stays None.
    EXPECT_EQ(area->getEllipsisMode(), TextEllipsisMode::End);
    EXPECT_TRUE(area->getUseTextSelectArea());
    EXPECT_FLOAT_EQ(area->getLineHeight(), 1.0f);
    EXPECT_EQ(area->getTabSpaces(), 0);
    EXPECT_TRUE(area->getContextHighlighting());
    EXPECT_EQ(area->getTextFormatType(), TextFormatType::None);
    inflate("T\n\tline-height 250\n");
    // Line heights are limited to 0.1 to 100: 250 gives 100, and 0 gives 0.1.
    EXPECT_FLOAT_EQ(area->getLineHeight(), 100.0f);
    inflate("T\n\tline-height 0\n");
    EXPECT_FLOAT_EQ(area->getLineHeight(), 0.1f);
}

TEST_F(TextAreaProperties, ReflectedPropertiesInOrder) {
    std::vector<std::string> names;
    const WidgetTypeProperties& props = ZRTextArea::staticTypeProperties();
    for (int i = 0; i < props.ownProps.count(); ++i)
        names.emplace_back(props.ownProps.get(i)->keyword.view());
    const std::vector<std::string> own = {"squeezable",      "multiline",   "wrap",       "text-select",
                                          "overflow-ellipsis", "ellipsis-mode", "use-select-area",
                                          "line-height",     "tab-spaces",  "context-highlight", "text-format"};
    // Guards the iterator arithmetic below, which would step before begin() with fewer than 11
    // names.
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - ptrdiff_t(own.size()), names.end()), own)
        << "the widget's own properties come first, then these";
}

} // namespace
} // namespace zr::test
