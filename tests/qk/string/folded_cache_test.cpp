/*
 * Runs the same texts through a FoldedCache several times and checks each answer against the
 * uncached functions, so that neither a stored nor a recomputed result may differ.
 */
#include "qk/string/folded_cache.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Whatever it kept or forgot, the cache answers as the functions do.
TEST(FoldedCache, AnswersAsTheFunctionsDoWhileItKeepsAndForgets) {
    const std::vector<std::string> texts = {
        "Warm Pad 10",
        "WARM pad 9",
        "Caf\xC3\xA9",
        "Cafe\xCC\x81",
        "\xC4\xB0nce",
        "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91",
        "\xE3\x83\x8F\xE3\x82\x9A\xE3\x83\x83\xE3\x83\x88\xE3\x82\x99",
        "bad\xFF",
        "",
    };
    // Nine texts against a cache built with 3, over three rounds, make each text come back after
    // eight others.
    qk::unicode::FoldedCache cache(3);
    for (int round = 0; round < 3; ++round) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::PrintToString(text));
            // fold works in place, so it gets a copy and the table stays unchanged for later
            // rounds.
            std::string folded = text;
            cache.fold(folded);
            EXPECT_EQ(folded, qk::unicode::foldForCompare(text));
            EXPECT_EQ(cache.naturalKey(text), qk::unicode::naturalFoldedKey(text));
        }
    }
}

} // namespace
