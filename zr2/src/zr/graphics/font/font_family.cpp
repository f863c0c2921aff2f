/*
 * Picks the face of a family that best fits the requested weight, style and stretch. Both matchers
 * score the registered faces by distance, and the path getters turn the chosen definition into a
 * file path and face index.
 */
#include "zr/graphics/font/font_family.h"

#include "zr/graphics/font/font_renderer.h"

#include <cstdlib>

namespace zr {

uint32_t FontFamily::getDistance(const FaceProperties& a, const FaceProperties& b) {
    // A value of 0 on either side adds nothing, so distance 0 does not prove that the properties
    // are equal.
    auto part = [](unsigned x, unsigned y, float factor) {
        return x != 0 && y != 0 && x != y ? float(std::abs(int(x) - int(y))) * factor : 0.0f;
    };
    const float w = part(unsigned(a.weight()), unsigned(b.weight()), 0.14285715f);
    const float s = part(unsigned(a.style()), unsigned(b.style()), 1.0f);
    const float t = part(unsigned(a.stretch()), unsigned(b.stretch()), 0.125f);
    // Weights 4 and 7 with stretches 5 and 3 give 0.4286 + 0.25, which becomes 68. The smallest
    // step, one of stretch, still gives 13, so rounding does not hide a difference.
    return uint32_t(roundHalfAway(100.0f * (w + s + t)));
}

const FontFamily::FaceDefinition* FontFamily::getFaceDefintionExactMatch(const FaceProperties& p) const {
    for (const FaceDefinition& d : faces)
        if (getDistance(p, d.properties) == 0) return &d;
    return nullptr;
}

const FontFamily::FaceDefinition* FontFamily::getFaceDefintionCosestMatch(const FaceProperties& p) const {
    const FaceDefinition* best = nullptr;
    uint32_t bestDistance = 0;
    for (const FaceDefinition& d : faces) {
        const uint32_t distance = getDistance(p, d.properties);
        if (distance == 0) return &d;
        // The comparison is strict, so the face registered earlier wins a tie. Null is returned
        // only when faces is empty.
        if (best == nullptr || distance < bestDistance) {
            best = &d;
            bestDistance = distance;
        }
    }
    return best;
}

std::pair<std::string, int> FontFamily::getFilePathExactMatch(const FaceProperties& p) const {
    const FaceDefinition* d = getFaceDefintionExactMatch(p);
    return d != nullptr ? std::pair{d->path, d->faceIndex} : std::pair{std::string(), 0};
}

std::pair<std::string, int> FontFamily::getFilePathClosestMatch(const FaceProperties& p) const {
    const FaceDefinition* d = getFaceDefintionCosestMatch(p);
    return d != nullptr ? std::pair{d->path, d->faceIndex} : std::pair{std::string(), 0};
}

} // namespace zr
