/*
 * Checks a flat list of font families that follows the process-wide platform font list and the
 * font manager's registered families. A fetch or a merge into the platform list rebuilds the
 * source without a call on it, and its viewers see that as a reset. The filter and the font type
 * then decide which families become rows. The fixture empties the shared list around the tests,
 * since families left in it would show up in the next one.
 */
#include "../graphics/font/platform_fonts.h"
#include "recording_viewer.h"
#include "zr/model/item_source_font_list.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

using Log = std::vector<std::string>;

// The process's platform list, emptied before and after each test and
// filled from the fixture's fixed set of font files.
class FontListSource : public test::PlatformFontFixture {
protected:
    // The base fixture is set up before the list is emptied, and TearDown runs the two steps the
    // other way round.
    void SetUp() override {
        test::PlatformFontFixture::SetUp();
        clearList();
    }
    void TearDown() override {
        clearList();
        test::PlatformFontFixture::TearDown();
    }
    // The state goes back together with the data; families alone would leave the list empty but
    // still marked as fetched.
    static void clearList() {
        PlatformFontList& list = ZRSystem::getPlatformFontList();
        list.data = {};
        list.state = PlatformFontList::NotFetched;
    }
    static std::vector<std::string> names(ItemSourceFontList& src) {
        std::vector<std::string> out;
        for (ItemIndex i = src.getIndexFirstChild(src.getRootIndex()); i.isValid(); i = src.getIndexNext(i))
            out.push_back(std::string(src.getString(i, 0).view()));
        return out;
    }
    // Compares whole names and returns the first match. Without one the result is kInvalidIndex,
    // whose row is -1, which is what the tests check for.
    static ItemIndex rowOf(ItemSourceFontList& src, std::string_view name) {
        for (ItemIndex i = src.getIndexFirstChild(src.getRootIndex()); i.isValid(); i = src.getIndexNext(i))
            if (src.getString(i, 0).view() == name) return i;
        return ItemIndex::kInvalidIndex;
    }
    PlatformFontList& list() { return ZRSystem::getPlatformFontList(); }
};

TEST_F(FontListSource, ListsThePlatformFamiliesWithTheirMonospaceClass) {
    ItemSourceFontList src;
    Log log;
    // Attached before the fetch so that the rebuild it causes is recorded. The clear below drops
    // the entries from attaching.
    test::RecordingViewer viewer("V", &log);
    viewer.setSource(src);
    log.clear();
    EXPECT_EQ(src.getNumChildren(src.getRootIndex()), 0) << "nothing fetched yet";
    list().fetchFamiliesSync();
    EXPECT_EQ(log, (Log{"V:beforeReset", "V:afterReset"})) << "the list's change rebuilds the source";
    EXPECT_EQ(names(src), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "Fira Code",
                                                     "Noto Color Emoji", "Noto Sans", "Noto Sans Arabic",
                                                     "Noto Sans Devanagari", "Noto Sans Hebrew", "Noto Sans Mono"}));
    const ItemIndex mono = rowOf(src, "DejaVu Sans Mono");
    const ItemIndex plain = rowOf(src, "Noto Sans");
    EXPECT_EQ(mono.id, 0u) << "rows are told apart by number";
    EXPECT_EQ(src.getString(mono, 1).view(), "mono");
    // A family that is not monospaced still has a string in column 1, an empty one, while column 2
    // does not exist and gives a null value.
    EXPECT_EQ(src.getValue(plain, 1).getType(), ZRValue::String);
    EXPECT_EQ(src.getString(plain, 1).view(), "");
    EXPECT_EQ(src.getValue(plain, 2).getType(), ZRValue().getType());
    // The list is flat, so a row has no children.
    EXPECT_FALSE(src.getIndexChild(0, mono).isValid());
    EXPECT_EQ(src.getNumColumns(), 2);
    ColumnParameters params;
    src.getColumnParams(0, params);
    EXPECT_EQ(params.name.view(), "Family");
    EXPECT_TRUE(params.getExpand());
    viewer.setSource(nullptr);
}

TEST_F(FontListSource, MonospaceFilterAndFontTypeChooseTheRows) {
    list().fetchFamiliesSync();
    ItemSourceFontList src;
    // A plain write to the list's data notifies nobody, so the source has to be rebuilt by hand.
    list().data.families[0].monospace = MonospaceClass::QuasiMonospace; // DejaVu Sans
    src.rebuild();
    // The filter is a lower bound on an ordered class. Monospace keeps out the family changed
    // above, and QuasiMonospace lets it in along with the monospaced ones.
    for (MonospaceClass lowest : {MonospaceClass::Monospace, MonospaceClass::QuasiMonospace}) {
        std::vector<std::string> expected;
        for (const PlatformFontListData::FamilyDescriptor& f : list().data.families)
            if (f.monospace >= lowest) expected.push_back(std::string(f.name.view()));
        src.setMonospaceFilter(lowest);
        EXPECT_EQ(names(src), expected) << int(lowest);
        EXPECT_NE(rowOf(src, "DejaVu Sans Mono").row, -1);
        EXPECT_EQ(rowOf(src, "Noto Sans").row, -1);
    }
    EXPECT_NE(rowOf(src, "DejaVu Sans").row, -1) << "quasi-monospaced families pass the quasi filter";
    Log log;
    test::RecordingViewer viewer("V", &log);
    viewer.setSource(src);
    log.clear();
    // The loop ended with this filter and the font type was never changed, so both calls repeat
    // the current settings and must not cause a reset.
    src.setMonospaceFilter(MonospaceClass::QuasiMonospace);
    src.setFontType(ItemSourceFontList::Platform);
    EXPECT_TRUE(log.empty()) << "the same settings again change nothing";

    // The manager knows the same families (the fetch registered them) and
    // one more; with both sources each name is listed once.
    src.setMonospaceFilter(MonospaceClass::Proportional);
    // Proportional is the lowest class, so the filter no longer hides a family and the rows depend
    // on the font type alone.
    manager().ensureFontFamily(qk::ImmutableString("Registered Only"));
    src.setFontType(ItemSourceFontList::Both);
    std::vector<std::string> both = names(src);
    // The order matters for the next check too: adjacent_find sees neighbours only, so it proves
    // that names are unique because equal ones would sit side by side.
    EXPECT_TRUE(std::is_sorted(both.begin(), both.end()));
    EXPECT_EQ(std::adjacent_find(both.begin(), both.end()), both.end()) << "each name once";
    for (const PlatformFontListData::FamilyDescriptor& f : list().data.families)
        EXPECT_NE(rowOf(src, f.name.view()).row, -1) << f.name.view();
    EXPECT_NE(rowOf(src, "Registered Only").row, -1);
    src.setFontType(ItemSourceFontList::Registered);
    EXPECT_NE(rowOf(src, "Registered Only").row, -1);
    viewer.setSource(nullptr);
}

TEST_F(FontListSource, AFontDirectoryAddedToTheConfigurationShowsUpAfterTheChange) {
    list().fetchFamiliesSync();
    ItemSourceFontList src;
    ASSERT_EQ(rowOf(src, "FontAwesome").row, -1);
    FcConfig* config = FontconfigMatcher::createConfiguration({test::kDejaVuSans, test::kDejaVuSansMono}, test::kAliases);
    ASSERT_TRUE(FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>("/usr/share/fonts/truetype/font-awesome")));
    // FcConfig is reference counted. The destroy below gives up this test's reference, and the
    // matcher needs one of its own because the fetch that follows still uses the configuration.
    FontconfigMatcher::setConfiguration(config);
    FcConfigDestroy(config);
    PlatformFontListData fresh;
    // Fetched straight from the platform, past the list, so the source learns of the new family
    // through the merge and not through this call.
    fresh.families = PlatformFontList::platformFetchFamilyDescriptors(PlatformFontList::Cancel{false});
    list().mergeSystemChange(std::move(fresh));
    // The Noto families are gone because the new configuration lacks them: merging replaces the
    // old set instead of adding to it.
    EXPECT_EQ(names(src), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "FontAwesome"}));
}

} // namespace
} // namespace zr

namespace zr {
namespace {

TEST_F(FontListSource, MonospacedFamiliesAreDrawnHeavier) {
    list().fetchFamiliesSync();
    list().data.families[0].monospace = MonospaceClass::QuasiMonospace; // DejaVu Sans
    // Cell widgets need a context of their own beside the font fixture.
    Context* context = ZRSystem::createContext(nullptr);
    ASSERT_NE(context, nullptr);
    ZRSystem::setCurrentContext(context);
    {
        // The inner scope ends the source before the context is destroyed, and the cells are gone
        // even earlier, at the end of their loop pass.
        ItemSourceFontList src;
        struct Case {
            const char* family;
            int column;
            FontWeight weight;
        };
        // The weight depends on the family's class and applies to the name column alone: the same
        // monospaced family is Bold in column 0 and Undefined in column 1.
        const Case cases[] = {{"DejaVu Sans Mono", 0, FontWeight::Bold},
                              {"DejaVu Sans", 0, FontWeight::Medium},
                              {"Noto Sans", 0, FontWeight::Undefined},
                              {"DejaVu Sans Mono", 1, FontWeight::Undefined}};
        for (const Case& c : cases) {
            int span = 1;
            // The caller owns the widget that is returned, so it goes straight into a unique_ptr.
            std::unique_ptr<ZRWidget> cell(src.createItemWidget(rowOf(src, c.family), c.column, nullptr, nullptr, span));
            ASSERT_NE(cell, nullptr) << c.family;
            EXPECT_EQ(cell->getInlineFontSpec().weight(), c.weight) << c.family << " column " << c.column;
        }
    }
    ZRSystem::destroyContext(context);
    // Leaves no context current for the tests that run after this one.
    ZRSystem::setCurrentContext(nullptr);
}

} // namespace
} // namespace zr
