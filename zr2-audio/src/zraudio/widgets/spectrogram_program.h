#pragma once

namespace zr {

// The spectrogram's post program (entries "vs_post" and "fs_post") for the
// renderer's shading language; null for a language without one (only
// GLSL 4.30, language 4, is written). It reads the ring of level rows at
// texture 0 and the 256 x 1 colour scale at texture 1.
const char* spectrogramProgram(int shaderLanguage);

} // namespace zr
