#pragma once

#include "qk/string/immutable_string.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zr {

enum class MonospaceClass : uint8_t { Proportional = 0, QuasiMonospace = 1, Monospace = 2 };

// The face files registered under one family name.
struct FontFamily {
    struct FaceDefinition {
        qk::ImmutableString name;
        FaceProperties properties;
        std::string path;
        int faceIndex = 0;
    };

    // Weight steps count 1/7, style steps 1, stretch steps 1/8, scaled by 100.
    static uint32_t getDistance(const FaceProperties& a, const FaceProperties& b);
    const FaceDefinition* getFaceDefintionExactMatch(const FaceProperties& p) const;
    const FaceDefinition* getFaceDefintionCosestMatch(const FaceProperties& p) const;
    // Empty path and 0 without a match.
    std::pair<std::string, int> getFilePathExactMatch(const FaceProperties& p) const;
    std::pair<std::string, int> getFilePathClosestMatch(const FaceProperties& p) const;

    qk::ImmutableString name;
    std::vector<FaceDefinition> faces;
    FontFamilyHandle handle = kFamilyUndefined;
    MonospaceClass monospace = MonospaceClass::Proportional;
    bool stemDarkening = true;
};

} // namespace zr
