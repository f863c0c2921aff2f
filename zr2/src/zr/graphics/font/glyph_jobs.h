#pragma once

#include <cstdint>

namespace zr {

class Face;
class Font;

// Fonts and faces with worker jobs in flight. A result that comes back for
// an object no longer listed belongs to a destroyed object and is dropped.
// UI thread only.
namespace glyph_jobs {
void addFont(Font* font);
// Removes one occurrence; false when the font is not listed.
bool takeFont(Font* font);
void forgetFont(Font* font);
void addFace(Face* face);
// Removes the face when it is listed with this request id.
bool takeFace(Face* face, uint32_t requestId);
void forgetFace(Face* face);
uint32_t nextLigatureRequestId();
} // namespace glyph_jobs

} // namespace zr
