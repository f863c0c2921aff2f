/*
 * Checks how CSS reaches a style context: from a file path, from text in memory, through an
 * import, and through the plugin-level calls that act on the current context. The fixture puts
 * small sheets into the process-wide virtual file system and gives each test a style context of
 * its own, so sheet counts there start at zero. The tests judge an install by its return value
 * together with the number of sheets at a priority. The last test works on the runtime's current
 * context instead, so it compares counts with those taken beforehand.
 */
#include "support/runtime_fixture.h"
#include "support/temp_path.h"
#include "zr/file/virtual_file_system.h"
#include "zr/styling/css/style_context.h"
#include "zra/formats/common/css_install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace zra {
namespace {

class CssInstall : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        // The file system is a singleton that outlives a single test, so it is set up just when
        // nothing has done so yet.
        if (vfs.getFileSystems().empty()) vfs.initialize();
        addFile("/csstest/dir/a.css", ".a { color: #ff0000; }");
        addFile("/csstest/dir/b.css", ".b { color: #00ff00; }");
        addFile("/csstest/top.css", ".top { color: #0000ff; }");
        addFile("/csstest/empty.css", "");
        // A style context of the test's own: the contexts share the default one.
        style = zr::ZRSystem::getProcessEnv()->createStyleContext();
        // This reference is paired with the release in TearDown, which gives it back before the
        // base fixture is torn down.
        style->addRef();
    }
    void TearDown() override {
        style->release();
        RuntimeFixture::TearDown();
    }
    void addFile(const std::string& path, const std::string& text) {
        // SetUp runs before each test while the files stay registered, so later rounds stop here
        // and add no second copy.
        if (zr::VirtualFileSystem::instance().fileExists(path)) return;
        texts.push_back(text);
        zr::VirtualFileSystem::instance().addMemoryFile(
            path, reinterpret_cast<const uint8_t*>(texts.back().data()), texts.back().size());
    }

    static inline std::vector<std::string> texts; // memory files keep pointing here
    zr::css::StyleContext* style = nullptr;
};

TEST_F(CssInstall, FileSheetsAreInstalledOncePerContext) {
    EXPECT_TRUE(installCssProvider("/csstest/dir/a.css", style, zr::css::kPriorityTheme));
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityTheme), 1u);
    // A repeated install still returns true, so the return value cannot tell a new sheet from one
    // already there; the count, still 1, does.
    EXPECT_TRUE(installCssProvider("/csstest/dir/a.css", style, zr::css::kPriorityTheme));
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityTheme), 1u) << "the same file twice adds it once";
    EXPECT_TRUE(installCssProvider("/csstest/dir/b.css", style, zr::css::kPriorityTheme));
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityTheme), 2u);
}

TEST_F(CssInstall, SheetsAreCountedByExactPriority) {
    ASSERT_TRUE(installCssProvider("/csstest/dir/a.css", style, zr::css::kPriorityTheme));
    ASSERT_TRUE(installCssText(".t { color: #123456; }", style, zr::css::kPriorityApp));
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityTheme), 1u);
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityApp), 1u);
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityFallback), 0u) << "sheets at other priorities do not count";
    EXPECT_EQ(cssSheetsAt(nullptr, zr::css::kPriorityTheme), 0u);
}

TEST_F(CssInstall, WhatCannotBeReadInstallsNothing) {
    struct Case {
        const char* name;
        const char* path;
        bool withContext;
    };
    const Case cases[] = {
        {"missing file", "/csstest/none.css", true},
        {"empty file", "/csstest/empty.css", true},
        {"no path", nullptr, true},
        {"no context", "/csstest/dir/a.css", false},
    };
    for (const Case& c : cases) {
        // The case without a context names a readable file, so the null context alone can make it
        // fail.
        EXPECT_FALSE(installCssProvider(c.path, c.withContext ? style : nullptr, zr::css::kPriorityTheme)) << c.name;
    }
    EXPECT_FALSE(installCssText("", style, zr::css::kPriorityApp));
    EXPECT_FALSE(installCssText(".x {}", nullptr, zr::css::kPriorityApp));
    // A false return must also leave nothing behind: the file cases aimed at the theme priority,
    // the text cases at the app priority.
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityTheme), 0u);
    EXPECT_EQ(cssSheetsAt(style, zr::css::kPriorityApp), 0u);
}

TEST_F(CssInstall, ImportsResolveAgainstTheImportingSheetsFolder) {
    struct Case {
        const char* name;
        const char* baseDir; // null: none given
        const char* import;
        bool found;
        const char* text;
    };
    // The folder carries its trailing slash: "/csstest/dir/" and "b.css" give
    // "/csstest/dir/b.css". With an empty folder "dir/a.css" stays as it is and matches no
    // registered file.
    const Case cases[] = {
        {"relative joined to the folder", "/csstest/dir/", "b.css", true, ".b { color: #00ff00; }"},
        {"absolute ignores the folder", "/csstest/dir/", "/csstest/top.css", true, ".top { color: #0000ff; }"},
        {"empty folder looks it up unchanged", "", "/csstest/dir/a.css", true, ".a { color: #ff0000; }"},
        {"empty folder, relative name", "", "dir/a.css", false, ""},
        {"no folder", nullptr, "/csstest/top.css", true, ".top { color: #0000ff; }"},
        {"missing", "/csstest/dir/", "c.css", false, ""},
        {"an empty file reads as empty text", "/csstest/", "empty.css", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = c.baseDir != nullptr ? c.baseDir : "";
        // The marker shows whether the output was written: a failed import leaves it alone, while
        // an empty file counts as found and replaces it with empty text.
        qk::ImmutableString text("unchanged");
        const bool found = importFromVfs(c.baseDir != nullptr ? dir.data() : nullptr, c.import, text);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(text.view(), c.found ? c.text : "unchanged");
    }
}

TEST_F(CssInstall, ImportsReadFilesWithoutAMemoryView) {
    const std::string path = zr::test::tempPath("zra_css_import_test.css");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import reads it.
    std::ofstream(path) << ".disk { color: #abcdef; }";
    qk::ImmutableString text;
    EXPECT_TRUE(importFromVfs(nullptr, path, text));
    EXPECT_EQ(text.view(), ".disk { color: #abcdef; }");
    std::remove(path.c_str());
}

TEST_F(CssInstall, CascadeInputsAreSetOnceAndTheSheetGoesToTheCurrentContext) {
    zr::css::StyleContext* current = context->styleContext;
    ASSERT_NE(current, nullptr);
    // This context belongs to the runtime and may already hold sheets, so the checks look at the
    // increase.
    const uint32_t before = cssSheetsAt(current, zr::css::kPriorityTheme);
    installPluginCssTextOnly(".only { color: #010203; }", 13.0f);
    EXPECT_EQ(current->baseFontSize, 13.0f);
    EXPECT_EQ(current->dpi, 96);
    EXPECT_EQ(current->exRatio, 0.5f);
    EXPECT_EQ(current->chRatio, 0.5f);
    EXPECT_EQ(cssSheetsAt(current, zr::css::kPriorityTheme), before + 1);

    const uint32_t appBefore = cssSheetsAt(current, zr::css::kPriorityApp);
    installPluginCssText(".app { color: #040506; }", 14.0f);
    EXPECT_EQ(current->baseFontSize, 14.0f);
    EXPECT_EQ(cssSheetsAt(current, zr::css::kPriorityApp), appBefore + 1) << "the theme sheet is missing; skipped";
    // The file variant lands at the app priority like the text before it, hence two more than
    // appBefore.
    installPluginCss("/csstest/top.css", 14.0f);
    EXPECT_EQ(cssSheetsAt(current, zr::css::kPriorityApp), appBefore + 2);

    zr::ZRSystem::setCurrentContext(nullptr);
    // The size 20 differs from the 14 set above, so a write to the old context would show in the
    // last check.
    installPluginCss("/csstest/dir/a.css", 20.0f); // nothing to install into
    // The context is put back before the check and before TearDown runs.
    zr::ZRSystem::setCurrentContext(context);
    EXPECT_EQ(current->baseFontSize, 14.0f);
}

} // namespace
} // namespace zra
