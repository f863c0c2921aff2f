/*
 * Pins down the text rules of FilePath, mostly through tables of inputs and expected results.
 * Construction brings a path into normal form, and the later tests build on that: appending,
 * splitting, comparing and resolving are all judged by the normalised text they leave or view.
 * Most tests work on text alone. The one for the working directory and file existence registers a
 * platform file system with the shared virtual file system and shuts it down before its last
 * check.
 */
#include "zr/file/file_path.h"

#include "temp_dir.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zr::FilePath;

TEST(FilePath, NormalisesAwkwardInputs) {
    struct Case {
        char const* input;
        char const* expected;
    };
    // A ".." cancels the name before it and is kept when there is none: in "../a/../.." the first
    // inner ".." removes "a", the last one stays, giving "../..". At a root the surplus is
    // dropped, so "/../a" becomes "/a". A trailing slash survives as one slash, which is why
    // "a/.." gives "." but "a/../" gives "./".
    Case const cases[] = {
        {"", "."},
        {".", "."},
        {"./", "./"},
        {"a/.", "a"},
        {"a/./b//c/", "a/b/c/"},
        {"a/b/..", "a"},
        {"a/..", "."},
        {"a/../", "./"},
        {"../../x", "../../x"},
        {"a/../../x", "../x"},
        {"../a/../..", "../.."},
        {"/..", "/"},
        {"/../a", "/a"},
        {"/a/../b", "/b"},
        {"/a/b/../../..", "/"},
        {"//", "/"},
        {"///", "/"},
        {"a//", "a/"},
        {"/a///b////", "/a/b/"},
        {"C:/dir/../f", "C:/f"},
        {"C:foo", "C:/foo"},
        {"C:", "C:"},
        {"c:/x/../..", "c:/"},
        // A backslash is a name character on disk, never a separator.
        {"\\a\\b", "\\a\\b"},
        {"a\\b\\c", "a\\b\\c"},
        {"dir/a\\b/", "dir/a\\b/"},
        {"a\\..\\b", "a\\..\\b"},
        {"x/..\\/y", "x/..\\/y"},
        {".hidden/..x/...", ".hidden/..x/..."},
        {"a/.b/./c.", "a/.b/c."},
        {"\xC3\xA9t\xC3\xA9//\xE6\x97\xA5\xE6\x9C\xAC/../f", "\xC3\xA9t\xC3\xA9/f"},
        {"/r\xC3\xA9s/./\xF0\x9F\x8E\xB9.wav", "/r\xC3\xA9s/\xF0\x9F\x8E\xB9.wav"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        FilePath path(c.input);
        EXPECT_EQ(path.view(), c.expected);
        // size() leaves out the terminator, so the text can go to C functions as it is.
        EXPECT_EQ(path.c_str()[path.size()], '\0');
        // Normal form is a fixed point.
        EXPECT_EQ(FilePath(path.view()).view(), path.view());
    }
    // The cast selects the C string constructor; a null pointer yields the same path as no
    // argument.
    EXPECT_EQ(FilePath(static_cast<char const*>(nullptr)).view(), ".");
    EXPECT_EQ(FilePath().view(), ".");
}

TEST(FilePath, EmptyAndClear) {
    for (char const* text : {"", ".", static_cast<char const*>(nullptr)})
        EXPECT_TRUE(FilePath(text).empty());
    // Only the exact text "." counts as empty here; the trailing slash makes this a different
    // path.
    EXPECT_FALSE(FilePath("./").empty());
    FilePath dot(".");
    qk::ImmutableString before = dot.text();
    dot.clear();
    // Equal data pointers show that clearing an already empty path keeps its text instead of
    // replacing it.
    EXPECT_EQ(dot.text().data(), before.data());
    FilePath path("/a/b");
    path.clear();
    EXPECT_EQ(path.view(), ".");
    // The empty text of a path rebuilt from no components is empty as well,
    // so clearing leaves it as it is.
    FilePath none("/x");
    none.setFromComponents({});
    EXPECT_TRUE(none.empty());
    none.clear();
    EXPECT_EQ(none.view(), "");
}

TEST(FilePath, AppendJoinsAsRelativeAndNormalises) {
    struct Case {
        char const* base;
        char const* appended;
        char const* expected;
    };
    // The appended text is relative even with a leading slash: "a" and "/x" give "a/x", not "/x".
    // Appending nothing still adds the separator. The joined text is normalised as a whole, so "a"
    // with "../.." uses one ".." on "a" and keeps the other.
    Case const cases[] = {
        {"a", "", "a/"},         {"a", "/x", "a/x"},        {"/a/b", "../c", "/a/c"},
        {"/a", "../../..", "/"}, {"a", "../..", ".."},      {".", "b", "b"},
        {"/", "x/", "/x/"},      {"/a/", "b\\c", "/a/b\\c"}, {"/m", "\xC3\xA9/./n", "/m/\xC3\xA9/n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.appended);
        FilePath path(c.base);
        path.append(c.appended);
        EXPECT_EQ(path.view(), c.expected);
    }
}

TEST(FilePath, AbsoluteAndRootQueries) {
    struct Case {
        char const* path;
        bool absolute;
        bool root;
    };
    // A drive needs its slash to count: "C:/" is absolute and a root, "C:" is neither.
    Case const cases[] = {
        {"/", true, true},     {"C:/", true, true},      {"C:", false, false}, {"/x", true, false},
        {"C:/x", true, false}, {"\\a\\b", false, false}, {"a", false, false},  {".", false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath path(c.path);
        EXPECT_EQ(path.isAbsolute(), c.absolute);
        EXPECT_EQ(path.isRoot(), c.root);
    }
}

TEST(FilePath, PartsAreViewsOfTheText) {
    struct Case {
        char const* path;
        char const* directory;
        char const* parent;
        char const* fileName;
        char const* baseName;
        char const* extension;
    };
    // The directory runs up to and including the last slash, so "/a/b/" is its own directory while
    // its parent is "/a/". The extension starts at the last dot of the file name: "archive.tar.gz"
    // yields ".gz" and base name "archive.tar". A dot that begins the name starts no extension, as
    // in ".profile", and a final dot is an extension by itself.
    Case const cases[] = {
        {"/", "/", "", "", "", ""},
        {"a", "", "", "a", "a", ""},
        {"/a", "/", "/", "a", "a", ""},
        {"/a/b", "/a/", "/a/", "b", "b", ""},
        {"/a/b/", "/a/b/", "/a/", "", "", ""},
        {"d/archive.tar.gz", "d/", "d/", "archive.tar.gz", "archive.tar", ".gz"},
        {"/home/.profile", "/home/", "/home/", ".profile", ".profile", ""},
        {"README", "", "", "README", "README", ""},
        {"/x/file.", "/x/", "/x/", "file.", "file", "."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath path(c.path);
        EXPECT_EQ(path.getDirectory(), c.directory);
        EXPECT_EQ(path.getParent(), c.parent);
        EXPECT_EQ(path.getFileNameView(), c.fileName);
        EXPECT_EQ(path.getBaseName(), c.baseName);
        EXPECT_EQ(path.getFileExtension(), c.extension);
        auto const* begin = path.view().data();
        auto const* end = begin + path.size();
        // Each part must lie inside the path's own buffer, so it is valid only as long as that
        // text. Empty parts are skipped because their pointer carries no meaning.
        for (std::string_view part : {path.getDirectory(), path.getFileNameView(), path.getFileExtension()})
            if (!part.empty()) {
                EXPECT_TRUE(part.data() >= begin && part.data() + part.size() <= end);
            }
    }
    // The static form takes raw text and looks for the last dot without stopping at a slash, so a
    // dot in a directory name counts.
    EXPECT_EQ(FilePath::getFileExtension("dir.d/name"), ".d/name");
}

TEST(FilePath, BurstAndRebuild) {
    struct Case {
        char const* path;
        std::vector<std::string> components;
        char const* rebuilt;
    };
    // Rebuilding does not invert bursting. It puts a slash in front unless the first component is
    // a drive, so the relative "a/b/" returns as "/a/b", and "../x" becomes "/x" because ".."
    // cannot climb above the root. Both "/" and "." burst into nothing and come back as the empty
    // text.
    Case const cases[] = {
        {"/a/b/c", {"a", "b", "c"}, "/a/b/c"},
        {"C:/a", {"C:/", "a"}, "C:/a"},
        {"C:", {"C:"}, "C:/"},
        {"a/b/", {"a", "b"}, "/a/b"},
        {"/", {}, ""},
        {".", {}, ""},
        {"../x", {"..", "x"}, "/x"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<qk::ImmutableString> parts = FilePath(c.path).burst();
        // Stops the test on a mismatch, since the loop below indexes both lists by the size of
        // one.
        ASSERT_EQ(parts.size(), c.components.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].view(), c.components[i]);
        FilePath rebuilt;
        rebuilt.setFromComponents(parts);
        EXPECT_EQ(rebuilt.view(), c.rebuilt);
    }
}

TEST(FilePath, ContainsPathAndChild) {
    struct Case {
        char const* self;
        char const* other;
        bool path;
        bool child;
    };
    // A path contains itself but is not its own child; a child lies exactly one component deeper,
    // with or without a trailing slash. Whole components are compared, so "/a" does not contain
    // "/ab", and case matters.
    Case const cases[] = {
        {"/a", "/a", true, false},     {"/a", "/a/b", true, true},  {"/a", "/a/b/", true, true},
        {"/a", "/a/b/c", true, false}, {"/a", "/ab", false, false}, {"/a/", "/a/b", true, true},
        {"/", "/x/y", true, false},    {"/", "/x", true, true},     {"/a/b", "/a", false, false},
        {"/A", "/a/b", false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.self) + " vs " + c.other);
        EXPECT_EQ(FilePath(c.self).containsPath(FilePath(c.other)), c.path);
        EXPECT_EQ(FilePath(c.self).containsChild(FilePath(c.other)), c.child);
    }
}

TEST(FilePath, IsNormalizedAbsoluteMatchesNormalForm) {
    struct Case {
        char const* text;
        bool expected;
    };
    // The check is stricter than normal form: "/a/" and "/a\\b" survive normalisation unchanged
    // yet are refused. Dots disqualify only as a whole "." or ".." component, so "/.a/..b" and
    // "/a/..." pass.
    Case const cases[] = {
        {"/", true},      {"/a/b", true},   {"", false},       {"a/b", false},
        {"/a/", false},   {"//a", false},   {"/a//b", false},  {"/./a", false},
        {"/a/..", false}, {"/a\\b", false}, {"/.a/..b", true}, {"/a/...", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilePath::isNormalizedAbsolute(c.text), c.expected);
        // Whatever qualifies is left unchanged by normalisation.
        if (c.expected) {
            EXPECT_EQ(FilePath(c.text).view(), c.text);
        }
    }
}

TEST(FilePath, TrailingSlashEdits) {
    struct Case {
        char const* path;
        char const* added;
        char const* removed;
    };
    // Roots keep their slash on removal, since "/" without it would be no path and "C:/" would
    // stop being absolute.
    Case const cases[] = {
        {"a", "a/", "a"}, {"a/", "a/", "a"}, {".", "./", "."}, {"/", "/", "/"}, {"C:/", "C:/", "C:/"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath added(c.path), removed(c.path);
        added.addTrailingSlash();
        removed.removeTrailingSlash();
        EXPECT_EQ(added.view(), c.added);
        EXPECT_EQ(removed.view(), c.removed);
    }
    FilePath none;
    none.setFromComponents({});
    // On the empty text the added slash is all there is, so the path turns into the root.
    none.addTrailingSlash();
    EXPECT_EQ(none.view(), "/");
}

TEST(FilePath, AbsoluteAgainstBase) {
    FilePath const base("/h");
    struct Case {
        char const* path;
        char const* expected;
    };
    // "~" stands for the base and keeps a slash after it, so "~" alone gives "/h/". Other relative
    // paths are joined to the base and normalised: "../up" leaves "/h" and ends at "/up". An
    // absolute path ignores the base.
    Case const cases[] = {
        {"~/d", "/h/d"}, {"~", "/h/"}, {"/x", "/x"}, {"rel/f", "/h/rel/f"}, {"../up", "/up"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zr::pathGetAbsolutePath(FilePath(c.path), base).view(), c.expected);
    }
    FilePath out;
    FilePath("x/y").getAbsolute(out, base);
    EXPECT_EQ(out.view(), "/h/x/y");
    FilePath absolute("/z");
    absolute.makeAbsolute(base);
    EXPECT_EQ(absolute.view(), "/z");
}

TEST(FilePath, WorkingDirectoryAndExistenceComeFromTheVirtualFileSystem) {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    // Without a base argument the calls below ask the registered file system for the working
    // directory, so this must come first.
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), zr::VirtualFileSystem::kPlatformId);
    std::string const cwd = std::filesystem::current_path().string();
    FilePath out;
    FilePath("rel/f").getAbsolute(out);
    EXPECT_EQ(out.view(), cwd + "/rel/f");
    FilePath relative("x");
    relative.makeAbsolute();
    EXPECT_EQ(relative.view(), cwd + "/x");
    // With no base given, "~" resolves to the working directory, not to a user's home.
    EXPECT_EQ(zr::pathGetAbsolutePath(FilePath("~")).view(), cwd + "/");
    EXPECT_EQ(zr::pathGetAbsolutePath(FilePath("/abs")).view(), "/abs");
    EXPECT_EQ(FilePath(zr::SpecialDirectory::WorkingDirectory).view(), cwd);

    zr::test::TempDir dir;
    dir.write("present", "");
    EXPECT_TRUE(FilePath(dir / "present").fileExists());
    EXPECT_FALSE(FilePath(dir / "absent").fileExists());
    // The empty path names nothing, although "." exists on disk.
    EXPECT_FALSE(FilePath().fileExists());
    vfs.shutdown();
    // Without any file system nobody knows the working directory.
    EXPECT_EQ(FilePath(zr::SpecialDirectory::WorkingDirectory).view(), ".");
}

TEST(FilePath, CopiesShareTheText) {
    FilePath a("/some/long/path/name");
    FilePath b = a;
    // Comparing pointers rather than characters proves that the copy took no new buffer.
    EXPECT_EQ(a.view().data(), b.view().data());
    EXPECT_EQ(a.stringWithPreferredSeparator().data(), a.view().data());
}

} // namespace
