#include "file_browser/file_drop_rules.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// Every refused entry of a drop reaches the user's note: by name while few,
// the rest counted.
TEST(FileDropRules, TheNoteNamesEachRefusedEntryAndCountsPastAFew) {
    struct Case {
        const char* name;
        int taken;
        std::vector<RefusedEntry> refused;
        std::string told;
    };
    const RefusedEntry pipe{"/in/pipe", "is a named pipe"}, zero{"/dev/zero", "is a device"},
        dangling{"/in/dangling", "is a link to nothing"}, socket{"/run/s", "is a socket"},
        gone{"/in/gone", "is gone"};
    const Case cases[] = {
        {"none refused", 2, {}, ""},
        {"one alone", 0, {pipe}, "Nothing was copied: 'pipe' is a named pipe."},
        {"one beside a file", 1, {pipe}, "Not copied: 'pipe' is a named pipe."},
        {"two", 0, {pipe, zero}, "Nothing was copied: 'pipe' is a named pipe and 'zero' is a device."},
        {"three", 0, {pipe, zero, dangling},
         "Nothing was copied: 'pipe' is a named pipe, 'zero' is a device and 'dangling' is a link to nothing."},
        {"five beside a file", 1, {pipe, zero, dangling, socket, gone},
         "Not copied: 'pipe' is a named pipe, 'zero' is a device and 3 more hold nothing to copy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DroppedEntries entries;
        entries.taken.assign(size_t(c.taken), qk::ImmutableString("/in/file"));
        entries.refused = c.refused;
        EXPECT_EQ(describeRefusedDrop(entries), c.told);
    }
}

} // namespace
} // namespace zr
