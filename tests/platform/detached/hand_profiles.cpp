/*
 * Builds the hand motions of test drags as lists of pixel steps, one step a motion. Most profiles
 * start as a list of speeds that is laid out along one direction; the shaking one takes its steps
 * from a generator with a fixed seed. A profile's steps can then be summed to tell where the hand
 * is after any number of them.
 */
#include "hand_profiles.h"

#include <algorithm>
#include <cstdint>

namespace detached::test {

namespace {

constexpr int kSteadyPixels = 12;

// Scales each speed by the direction: 12 along (-1, 1) becomes the step (-12, 12).
HandProfile along(std::string name, int dirX, int dirY, const std::vector<int>& speeds) {
    HandProfile profile{std::move(name), {}};
    for (const int speed : speeds)
        profile.steps.push_back({speed * dirX, speed * dirY});
    return profile;
}

// From 2 pixels a motion to about 100, as pointer acceleration takes a mouse.
std::vector<int> speedingUp() {
    std::vector<int> speeds;
    double speed = 2;
    // Only the stored value is rounded, the fraction keeps growing: 2, 3, 3, 4, 6 and so on up to
    // 102.
    for (int i = 0; i < 16; ++i, speed *= 1.3)
        speeds.push_back(int(speed + 0.5));
    return speeds;
}

// A pixel either way on either axis, never still: the same sequence on
// every machine (a linear congruential generator of its own).
HandProfile shaking() {
    HandProfile profile{"shaking by a pixel", {}};
    uint32_t state = 12345;
    while (profile.steps.size() < 40) {
        state = state * 1103515245u + 12345u;
        const int dx = int((state >> 16) % 3) - 1;
        state = state * 1103515245u + 12345u;
        const int dy = int((state >> 16) % 3) - 1;
        // A pair without motion is dropped, so the loop runs until there are 40 real moves,
        // however many draws that takes.
        if (dx != 0 || dy != 0)
            profile.steps.push_back({dx, dy});
    }
    return profile;
}

} // namespace

std::vector<HandProfile> speedProfiles(int dirX, int dirY, const std::vector<int>& flicks,
                                       const std::vector<int>& leads) {
    std::vector<HandProfile> profiles;
    profiles.push_back(along("steady", dirX, dirY, std::vector<int>(24, kSteadyPixels)));
    std::vector<int> speeds = speedingUp();
    profiles.push_back(along("speeding up", dirX, dirY, speeds));
    // The profile made above holds its own steps, so reversing in place leaves it alone.
    std::reverse(speeds.begin(), speeds.end());
    profiles.push_back(along("slowing down", dirX, dirY, speeds));
    for (const int flick : flicks) {
        for (const int lead : leads) {
            // A lead of 2 and a flick of 50 give 12, 12, 50 and six more 12s. A lead may be 0 but
            // not negative, which the cast would turn into a huge size.
            std::vector<int> flicked(size_t(lead), kSteadyPixels);
            flicked.push_back(flick);
            flicked.insert(flicked.end(), 6, kSteadyPixels);
            const std::string name =
                "a flick of " + std::to_string(flick) + " after " + std::to_string(lead) + " steady motions";
            profiles.push_back(along(name, dirX, dirY, flicked));
        }
    }
    profiles.push_back(shaking());
    profiles.push_back(along("large steps", dirX, dirY, {90, 150, 60, 120}));
    return profiles;
}

HandProfile pauseThenFlick(int dirX, int dirY, int flick) {
    return along("a pause then a flick of " + std::to_string(flick), dirX, dirY, {1, 1, 1, flick, 2, 2, 2});
}

HandProfile pressAndFlick(int dirX, int dirY, int flick) {
    return along("a flick of " + std::to_string(flick) + " at once", dirX, dirY, {flick});
}

HandStep travelled(const HandProfile& profile, size_t count) {
    HandStep sum;
    // A count past the last step gives the whole drag.
    for (size_t i = 0; i < count && i < profile.steps.size(); ++i) {
        sum.dx += profile.steps[i].dx;
        sum.dy += profile.steps[i].dy;
    }
    return sum;
}

} // namespace detached::test
