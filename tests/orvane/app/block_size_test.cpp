#include "app_session.h"
#include "offline_render.h"

#include <gtest/gtest.h>

// The instrument's sound does not depend on the host's block size: the
// phrase rendered in other blocks matches the 256-frame render sample for
// sample. The quiet lead stays under the five seconds after which the
// engine holds still: it stops at the end of the block in which the limit
// falls, so after a longer lead the oscillators resume from a state that
// depends on the block grid (and takes match offline renders only in the
// server's own period).

namespace orvane::e2e {
namespace {

TEST(OrvaneBlockSize, ThePhraseSoundsTheSameInEveryHostBlockSize) {
    constexpr uint32_t kFrames = 48000 * 8 / 5;
    constexpr uint32_t kQuietLead = 48000;
    std::vector<TimedMidi> phrase = phraseWithProgramChange(0);
    phrase.erase(phrase.begin());
    const StereoRender reference = renderOffline(phrase, kFrames, 256, kQuietLead);
    ASSERT_GE(firstSound(reference.left), 0);
    for (uint32_t block : {64u, 100u, 512u, 1024u}) {
        const StereoRender other = renderOffline(phrase, kFrames, block, kQuietLead);
        EXPECT_LE(largestDifference(other.left, reference.left, 0), 1e-5f) << block << "-frame blocks";
        EXPECT_LE(largestDifference(other.right, reference.right, 0), 1e-5f) << block << "-frame blocks";
    }
}

} // namespace
} // namespace orvane::e2e
