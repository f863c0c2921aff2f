#include "support/runtime_fixture.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zra/widgets/icons.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace zra {
namespace {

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
    std::set<std::string> listed;
    for (const icons::File& f : icons::kFiles) listed.insert(f.path);
    ensureIcons();
    const std::regex colour(R"re((fill|stroke)="([^"]*)")re");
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
            for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator(); ++it) {
                const std::string value = (*it)[2];
                EXPECT_TRUE(value == "#ffffff" || value == "none") << value;
                painted += value == "#ffffff";
            }
            EXPECT_GT(painted, 0);
        }
    }
    EXPECT_EQ(listed.size(), 24u);
}

TEST_F(IconsTest, TheSheetGoesIntoTheContextOnceAndNamesEveryFileItUses) {
    ensureIcons();
    ensureIcons();
    zr::css::SharedSheetCache* cache = zr::ProcessEnv::ms_processEnv.sharedSheets();
    ASSERT_NE(cache, nullptr);
    const zr::css::SharedSheetCache::Entry* entry =
        cache->find("/resources/zra/icons.css", icons::kSheet, nullptr, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refs, 1);
    // Every picture the sheet names is one of the set.
    const std::string sheet(icons::kSheet);
    const std::regex url(R"re(url\("([^"]+)"\))re");
    int urls = 0;
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), url); it != std::sregex_iterator(); ++it, ++urls)
        EXPECT_TRUE(zr::VirtualFileSystem::instance().fileExists((*it)[1].str())) << (*it)[1].str();
    EXPECT_GE(urls, 24);
}

} // namespace
} // namespace zra
