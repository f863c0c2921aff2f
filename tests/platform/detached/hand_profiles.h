#pragma once

#include <string>
#include <vector>

namespace detached::test {

// One motion of the hand during a drag, in pixels.
struct HandStep {
    int dx = 0, dy = 0;
};

// A drag's motions as a hand at one speed or another makes them.
struct HandProfile {
    std::string name;
    std::vector<HandStep> steps;
};

// The speeds a drag along (dirX, dirY) (each -1, 0 or 1) goes at: steady,
// speeding up, slowing down, a single flick of each of `flicks` pixels after
// each of `leads` steady motions (so that it falls anywhere between warps),
// and a hand that only shakes by a pixel. Each moves in the one direction
// but the shaking; the same for every run.
std::vector<HandProfile> speedProfiles(int dirX, int dirY, const std::vector<int>& flicks,
                                       const std::vector<int>& leads);

// A hand that stands all but still (a pixel a motion) along (dirX, dirY),
// then flicks by `flick` pixels in one motion and goes on slowly; and one
// that flicks at once, as its first motion after the press.
HandProfile pauseThenFlick(int dirX, int dirY, int flick);
HandProfile pressAndFlick(int dirX, int dirY, int flick);

// Where the hand ends up after the first `count` steps of a profile.
HandStep travelled(const HandProfile& profile, size_t count);

} // namespace detached::test
