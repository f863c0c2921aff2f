#pragma once

namespace zr::svg {

struct Document;

// Draws the document with cairo into straight-alpha RGBA rows (stride bytes
// apart), transparent where nothing is drawn: picture point p lands at
// (tx, ty) + p x scale. False when cairo cannot make its surface.
bool rasterize(const Document& document, float tx, float ty, float scale, unsigned char* rgba, int width,
               int height, int stride);

// Empties cairo's static caches, for a module that brought cairo with it and
// leaves; only when no cairo object of the process is alive.
void releaseRasterizerCaches();

} // namespace zr::svg
