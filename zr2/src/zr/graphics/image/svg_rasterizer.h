#pragma once

namespace zr::svg {

struct Document;

// Draws the document with cairo into straight-alpha RGBA rows (stride bytes
// apart), transparent where nothing is drawn: picture point p lands at
// (tx, ty) + p x scale. False when cairo cannot make its surface.
bool rasterize(const Document& document, float tx, float ty, float scale, unsigned char* rgba, int width,
               int height, int stride);

} // namespace zr::svg
