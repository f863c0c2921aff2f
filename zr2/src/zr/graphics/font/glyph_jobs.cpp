/*
 * Keeps two lists of raw pointers and a request counter as file-level state. A font may be listed
 * several times, once per addFont, and takeFont uses up one entry per call, while forgetFont and
 * forgetFace drop every entry of the object.
 */
#include "zr/graphics/font/glyph_jobs.h"

#include "zr/graphics/font/face.h"

#include <algorithm>
#include <vector>

namespace zr::glyph_jobs {

namespace {
std::vector<Font*> s_fonts;
std::vector<Face*> s_faces;
uint32_t s_ligatureRequests = 0;

template <typename T> bool swapRemove(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}
} // namespace

void addFont(Font* font) {
    s_fonts.push_back(font);
}
bool takeFont(Font* font) {
    return swapRemove(s_fonts, font);
}
void forgetFont(Font* font) {
    std::erase(s_fonts, font);
}
void addFace(Face* face) {
    s_faces.push_back(face);
}

bool takeFace(Face* face, uint32_t requestId) {
    const auto it = std::find(s_faces.begin(), s_faces.end(), face);
    // A wrong id leaves the face listed, so a later call with the current id can still take it.
    if (it == s_faces.end() || face->ligatureRequestId != requestId) return false;
    *it = s_faces.back();
    s_faces.pop_back();
    return true;
}

void forgetFace(Face* face) {
    std::erase(s_faces, face);
}
uint32_t nextLigatureRequestId() {
    return ++s_ligatureRequests;
}

} // namespace zr::glyph_jobs
