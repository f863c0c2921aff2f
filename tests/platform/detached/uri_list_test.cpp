#include "detached/linux/uri_list.h"

#include <gtest/gtest.h>

namespace detached {
namespace {

TEST(UriList, LocalFilePathsAreDecodedAndEverythingElseSkipped) {
    using Paths = std::vector<std::string>;
    struct Case {
        std::string text;
        Paths paths;
    };
    const Case cases[] = {
        {"file:///tmp/a.wav\r\nfile:///tmp/b%20c.wav\r\n", {"/tmp/a.wav", "/tmp/b c.wav"}},
        {"file://localhost/x\nfile:///y\n", {"/x", "/y"}},
        {"# comment\r\nhttp://example.org/a\r\nfile://otherhost/z\r\nfile:///ok\r\n", {"/ok"}},
        {"file:///%C3%A9t%C3%A9\r\n", {"/\xC3\xA9t\xC3\xA9"}},
        // Broken escapes and escaped zero bytes drop the entry.
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///fine\r\n", {"/fine"}},
        {std::string("file:///raw\0zero\nfile:///after\n", 31), {"/after"}},
        // A whole list's last line names a file with or without its end.
        {"file:///a.wav\r\nfile:///last", {"/a.wav", "/last"}},
        {"file:///a.wav\nfile:///last", {"/a.wav", "/last"}},
        {"file:///a.wav\r\nfile:///b.wav\r", {"/a.wav", "/b.wav"}},
        {"file:///whole.wav", {"/whole.wav"}},
        {"file:///a.wav\r\n# last comment", {"/a.wav"}},
        {"file:", {}},
        {"", {}},
        {"\r\n\r\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUriList(c.text), c.paths) << c.text;
}

// One URI on its own, as a file chooser answers, needs no line end; the
// rules for what counts are the list's.
TEST(UriList, OneUriOnItsOwnGivesItsPath) {
    struct Case {
        const char* uri;
        const char* path;  // null: none
    };
    const Case cases[] = {
        {"file:///tmp/out/pads", "/tmp/out/pads"},
        {"file://localhost/b%20c.wav", "/b c.wav"},
        {"file://otherhost/z", nullptr},
        {"http://example.org/a", nullptr},
        {"file:///nul%00x", nullptr},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(pathOfFileUri(c.uri, path), c.path != nullptr) << c.uri;
        if (c.path != nullptr) {
            EXPECT_EQ(path, c.path);
        }
    }
}

} // namespace
} // namespace detached
