#pragma once

namespace zr {

// The seven programs of the phosphor trace for one shading language, by
// entry: 0 decay, 1 beam, 2 composite, 3 peak (compute), 4 bloom,
// 5 afterglow blur, 6 screen.
struct PhosphorProgramSet {
    static constexpr int kCount = 7;
    const char* const* sources;
};

// The set for the renderer's shading language; null for a language without
// one (only GLSL 4.30, language 4, is written).
const PhosphorProgramSet* phosphorPrograms(int shaderLanguage);

} // namespace zr
