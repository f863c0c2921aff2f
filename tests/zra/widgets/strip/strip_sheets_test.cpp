#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"
#include "zra/widgets/icons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zra {
namespace {

// A sheet the strip depends on parses without a single error: a rule the
// parser throws away would leave its widgets unstyled without a word.
void expectCleanSheet(const std::string& name, std::string_view text, size_t minRules) {
    SCOPED_TRACE(name);
    zr::css::StyleSheet sheet;
    const bool clean = zr::css::CSSParser::parse(text, sheet, nullptr, nullptr, nullptr, true, nullptr);
    for (const zr::css::CSSParseError& e : sheet.errors())
        ADD_FAILURE() << "at " << e.offset << ": " << e.message.view() << " near \""
                      << text.substr(size_t(e.offset), 40) << "\"";
    EXPECT_TRUE(clean);
    EXPECT_GE(sheet.rules().size(), minRules);
}

TEST(StripSheets, TheIconSheetAndTheStripSheetParseCleanly) {
    expectCleanSheet("icon sheet", icons::kSheet, 30);
    std::ifstream in(ZRA_STRIP_CSS);
    ASSERT_TRUE(in.good()) << ZRA_STRIP_CSS;
    std::stringstream text;
    text << in.rdbuf();
    expectCleanSheet("strip.css", text.str(), 10);
}

} // namespace
} // namespace zra
