/*
 * Checks the font list page against the fonts fontconfig reports and the fonts the font manager
 * really holds. The tests obtain fonts from the manager, click the refresh button and then read
 * the rows from the page's source as text. Rows are a snapshot taken at refresh, so a new font or
 * a changed use count shows up only after another click. The numbers for weight and slant are
 * checked apart from the page, through its static keyword functions.
 */
#include "fixed_fonts_frame_fixture.h"
#include "zr/devtools/debug_info/pages/page_font_list.h"
#include "zr/list/zr_list_view.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <set>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// The families the fixed fontconfig setup knows, asked of fontconfig itself.
std::set<std::string> configuredFamilies() {
    std::set<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // An empty pattern matches every font, and the object set limits what is returned to the
    // family name. Many fonts share a family, which the std::set folds into one entry.
    FcFontSet* set = FcFontList(FontconfigMatcher::configuration(), pattern, objects);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // Index 0 asks for the first name of a font that has several. The string belongs to the
        // pattern, so it is copied into the set before the font set is destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.insert(reinterpret_cast<const char*>(family));
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return families;
}

class PageFontListTest : public FixedFontsFrameFixture {
protected:
    void SetUp() override {
        FixedFontsFrameFixture::SetUp();
        registerDefaultWidgets();
        page = new PageFontList();
        page->setRect(0, 0, 400, 300);
        root->addChildRelative(page, WidgetZRel::Before, nullptr);
        settle();
    }
    FontPtr font(const std::string& family, float size) {
        FaceSpec spec;
        spec.setFontFamily(family);
        return FontManager::instance().getFont(spec, size, FontMissCreate);
    }
    void refresh() {
        WidgetEvent click(EventType::Click);
        page->findWidget<ZRWidget>(makeZRID("refresh"))->invokeEvent(click);
        settle();
    }
    PageFontList::Source& rows() { return page->getSource(); }
    // Walks the top-level rows and compares the displayed text, so a size must be written as the
    // page writes it: "13.25" or "31", without trailing zeros.
    std::vector<ItemIndex> rowsOf(const std::string& family, const std::string& size) {
        std::vector<ItemIndex> found;
        for (ItemIndex i = rows().getIndexFirstChild(rows().getRootIndex()); i.isValid(); i = rows().getIndexNext(i))
            if (rows().getString(i, 0).view() == family && rows().getString(i, 1).view() == size) found.push_back(i);
        return found;
    }

    PageFontList* page = nullptr;
};

TEST_F(PageFontListTest, ListsAFontOfEveryConfiguredFamily) {
    const std::set<std::string> families = configuredFamilies();
    ASSERT_GE(families.size(), 5u);
    // Holding the pointers keeps each font in use until the rows have been read.
    std::vector<FontPtr> held;
    for (const std::string& family : families) {
        held.push_back(font(family, 13.25f));
        ASSERT_NE(held.back(), nullptr) << family;
    }
    refresh();
    std::set<std::string> shown;
    for (ItemIndex i = rows().getIndexFirstChild(rows().getRootIndex()); i.isValid(); i = rows().getIndexNext(i))
        shown.insert(std::string(rows().getString(i, 0).view()));
    // Equality works both ways: no configured family may be missing and no other family may
    // appear.
    EXPECT_EQ(shown, families);
    for (const std::string& family : families) EXPECT_EQ(rowsOf(family, "13.25").size(), 1u) << family;
}

TEST_F(PageFontListTest, RefreshFollowsNewFontsAndTheirUses) {
    ASSERT_NE(page->getListView(), nullptr);
    EXPECT_EQ(page->getListView()->getSource(), &rows());
    ColumnParameters params;
    const char* headers[] = {"Name", "Size", "Bold", "Italic", "RefCount", "Fragments"};
    for (int c = 0; c < 6; ++c) {
        rows().getColumnParams(c, params);
        EXPECT_EQ(params.name.view(), headers[c]);
        // The name column alone takes up spare width.
        EXPECT_EQ(params.getExpand(), c == 0);
    }

    EXPECT_TRUE(rowsOf("DejaVu Sans", "31").empty());
    FontPtr first = font("DejaVu Sans", 31);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(rowsOf("DejaVu Sans", "31").empty()) << "only Refresh rebuilds";
    // Baking three different letters is what the fragment count of 3 in column 5 comes from.
    first->bakeStringGlyphs("abc");
    refresh();
    // Rows are looked up again after each refresh, because the rebuild may change their order and
    // number.
    std::vector<ItemIndex> row = rowsOf("DejaVu Sans", "31");
    ASSERT_EQ(row.size(), 1u);
    // The expected count is read from the font itself, because holders besides this test add to
    // it.
    const uint32_t uses = first->useCount;
    EXPECT_EQ(rows().getString(row[0], 4).view(), std::to_string(uses));
    EXPECT_EQ(rows().getString(row[0], 5).view(), "3") << "three glyphs in the atlas";
    EXPECT_EQ(rows().getString(row[0], 3).view(), PageFontList::slantKeyword(int(first->spec.style())));

    // Copying the pointer adds one use without creating a font, so there must still be a single
    // row, now showing one more.
    FontPtr second = first;
    refresh();
    row = rowsOf("DejaVu Sans", "31");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(rows().getString(row[0], 4).view(), std::to_string(uses + 1)) << "a second holder counts";
}

TEST(PageFontListKeywords, WeightsAndSlantsByNumber) {
    // Weights have names from 1 to 11 and slants from 1 to 3. Zero, negative numbers and anything
    // above the range give an empty string, so 5 is a weight but no slant.
    struct Case {
        int number;
        std::string_view weight, slant;
    } cases[] = {{0, "", ""},           {1, "thin", "normal"},  {2, "extra-light", "oblique"},
                 {3, "light", "italic"}, {5, "normal", ""},     {8, "bold", ""},
                 {11, "extra-black", ""}, {12, "", ""},          {-1, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(PageFontList::weightKeyword(c.number), c.weight);
        EXPECT_EQ(PageFontList::slantKeyword(c.number), c.slant);
    }
}

} // namespace
} // namespace zr::test
