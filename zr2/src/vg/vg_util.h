#pragma once

#include <cstdint>

// Loops over vertices, indices and pixels that every draw call goes
// through. Transforms are six floats (a, b, c, d, e, f) with
// x' = a*x + c*y + e and y' = b*x + d*y + f.

namespace vgutil {

// Inverts t into out and returns true; a determinant below 1e-6 in
// magnitude writes the identity and returns false.
bool invertMatrix3(const float t[6], float out[6]);

void memset32(void* dst, uint32_t count, const void* value);
void memset64(void* dst, uint32_t count, const void* value);
void memset128(void* dst, uint32_t count, const void* value);

// dst may be src.
void batchTransformPositions(const float* src, uint32_t count, float* dst, const float mtx[6]);

// Six indices per quad: v, v+1, v+2, v, v+2, v+3 with v = firstVertex + 4q.
void genQuadIndices_unaligned(uint16_t* dst, uint32_t quadCount, uint16_t firstVertex);

// Quads of 8 floats, of which (x0, y0, x1, y1) are read; writes the corners
// (x0,y0) (x1,y0) (x1,y1) (x0,y1) transformed.
void batchTransformTextQuads(const float* quads, uint32_t count, const float mtx[6], float* dst);

// dst[i] = src[i] + delta, wrapping at 16 bits.
void batchTransformDrawIndices(const uint16_t* src, uint32_t count, uint16_t* dst, uint16_t delta);

// Coverage bytes become the alpha of rgb's low three bytes.
void convertA8_to_RGBA8(uint32_t* dst, const uint8_t* src, uint32_t width, uint32_t height, uint32_t rgb);

} // namespace vgutil
