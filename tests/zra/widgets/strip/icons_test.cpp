/*
 * Checks that ensureIcons() puts the icon files into the virtual file system and their style sheet
 * into the shared sheet cache. The names written out here, the table icons::kFiles, the file
 * system and the addresses inside the sheet are compared with one another, so that an icon missing
 * from one of them shows up. Colours and addresses are read from the plain text by valuesAfter,
 * without a parser.
 */
#include "support/runtime_fixture.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zra/widgets/icons.h"

#include <gtest/gtest.h>

#include <vector>
#include <set>
#include <string>

namespace zra {
namespace {

// Every quoted value that follows `lead` in the text.
std::vector<std::string> valuesAfter(std::string_view text, std::string_view lead) {
    // The lead must include the opening quote, as the value runs from its end to the next quote:
    // the lead ' fill="' in ' fill="none"' gives "none". A value with no closing quote ends the
    // search and is left out.
    std::vector<std::string> out;
    for (size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
        const size_t start = at + lead.size(), end = text.find('"', start);
        if (end == std::string_view::npos) break;
        out.emplace_back(text.substr(start, end - start));
    }
    return out;
}

class IconsTest : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // Instances may have put file systems of their own there already.
        if (zr::VirtualFileSystem::instance().memoryFileSystem() == nullptr) zr::VirtualFileSystem::instance().initialize();
    }
};

TEST_F(IconsTest, EveryNamedIconIsAWhiteSvgInTheFileSystem) {
    const char* const names[] = {"all",          "caret-down",  "chevron-left", "chevron-right", "folder-lock",
                                 "folder-open",  "folder-solid", "folder",      "keys",          "library",
                                 "lock-closed",  "lock-open",   "preset",       "resize-grip",   "spinner",
                                 "star",         "tool-arrow",  "tool-pencil",  "triplet",       "wave-pointer",
                                 "wave-saw",     "wave-square", "x",            "zoom-reset"};
    // Being a set, it counts a path listed twice only once, which the size check at the end would
    // notice.
    std::set<std::string> listed;
    for (const icons::File& f : icons::kFiles) listed.insert(f.path);
    ensureIcons();
    for (const char* name : names) {
        const std::string path = std::string("/resources/zra/icons/") + name + ".svg";
        SCOPED_TRACE(path);
        EXPECT_EQ(listed.count(path), 1u);
        EXPECT_TRUE(zr::VirtualFileSystem::instance().fileExists(path));
        for (const icons::File& f : icons::kFiles) {
            if (path != f.path) continue;
            const std::string svg(f.svg);
            EXPECT_EQ(svg.rfind("<svg", 0), 0u);
            int painted = 0;
            // The space in front keeps out attributes whose names merely end in fill or stroke.
            for (const char* lead : {" fill=\"", " stroke=\""}) {
                for (const std::string& value : valuesAfter(svg, lead)) {
                    EXPECT_TRUE(value == "#ffffff" || value == "none") << value;
                    painted += value == "#ffffff";
                }
            }
            // SVG fills a shape with black when nothing is set, so at least one white has to be
            // written out; a picture with "none" throughout would draw nothing.
            EXPECT_GT(painted, 0);
        }
    }
    EXPECT_EQ(listed.size(), 25u);
}

TEST_F(IconsTest, TheSheetGoesIntoTheContextOnceAndNamesEveryFileItUses) {
    ensureIcons();
    ensureIcons();
    zr::css::SharedSheetCache* cache = zr::ProcessEnv::ms_processEnv.sharedSheets();
    ASSERT_NE(cache, nullptr);
    // The lookup is given both the path and the sheet's text, so it finds the entry only for this
    // sheet.
    const zr::css::SharedSheetCache::Entry* entry =
        cache->find("/resources/zra/icons.css", icons::kSheet, nullptr, nullptr);
    ASSERT_NE(entry, nullptr);
    // A second registration would have taken another reference, so 1 shows that the repeated call
    // added nothing.
    EXPECT_EQ(entry->refs, 1);
    // Every picture the sheet names is one of the set.
    const std::vector<std::string> urls = valuesAfter(icons::kSheet, "url(\"");
    for (const std::string& url : urls) EXPECT_TRUE(zr::VirtualFileSystem::instance().fileExists(url)) << url;
    // Repeats are kept in the list, and several rules may name the same picture, so this is a
    // lower bound.
    EXPECT_GE(urls.size(), 25u);
}

} // namespace
} // namespace zra
