/*
 * Checks the sentence shown for the entries a drop refused: its opening depends on whether
 * anything was taken, its ending on how many were refused.
 */
#include "file_browser/file_drop_rules.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// Every refused entry of a drop reaches the user's note: one by its name
// and why, several by their count.
TEST(FileDropRules, TheNoteNamesARefusedEntryAndCountsSeveral) {
    struct Case {
        const char* name;
        int taken;
        std::vector<RefusedEntry> refused;
        std::string told;
    };
    // The note shows only the last part of the path, so "/in/pipe" becomes 'pipe'. The reason
    // follows the name directly and must read as the rest of the sentence.
    const RefusedEntry pipe{"/in/pipe", "is a named pipe"}, zero{"/dev/zero", "is a device"},
        dangling{"/in/dangling", "is a link to nothing"}, socket{"/run/s", "is a socket"},
        gone{"/in/gone", "is gone"};
    const Case cases[] = {
        {"none refused", 2, {}, ""},
        {"one alone", 0, {pipe}, "Nothing was copied: 'pipe' is a named pipe."},
        {"one beside a file", 1, {pipe}, "Not copied: 'pipe' is a named pipe."},
        {"two", 0, {pipe, zero}, "Nothing was copied: 2 entries hold nothing to copy."},
        {"five beside a file", 1, {pipe, zero, dangling, socket, gone}, "Not copied: 5 entries hold nothing to copy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DroppedEntries entries;
        // Only the number of taken entries varies, so they can all share one path.
        entries.taken.assign(size_t(c.taken), qk::ImmutableString("/in/file"));
        entries.refused = c.refused;
        EXPECT_EQ(describeRefusedDrop(entries), c.told);
    }
}

} // namespace
} // namespace zr
