/*
 * Loads faces with FreeType, finds substitutes through fontconfig and turns codepoints into
 * measured and rasterised glyphs. A face holds its own font in slot 0 and adds fallback fonts in
 * later slots as codepoints need them; the slot travels in the high half of each glyph index, so
 * measuring and drawing reach the same font again. Sized fonts share the FT_Face of a slot but own
 * an FT_Size each, which must be made current before a glyph is loaded at that size. Colour glyphs
 * can also be drawn on a worker, which uses a FreeType library of its own.
 */
#include "zr/graphics/font/font_renderer_freetype.h"

#include "qk/string/grapheme.h"
#include "zr/graphics/font/color_bitmap.h"
#include "zr/graphics/font/hex_box.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <hb.h>

namespace zr {

namespace {

constexpr uint32_t kKernTag = 0x6B65726E; // 'kern'

// Zero, surrogates, values past the Unicode range and the two noncharacters listed get glyph index
// 0 at once, without a font search or a box.
bool isUsableCodepoint(uint32_t cp) {
    return cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF && cp != 0xFFFE && cp != 0xFFFF;
}

// Pixels per em of the face's strike nearest to (and preferably not below) size.
int pickStrike(FT_Face face, float size) {
    // Strike 0 is the answer even when there are no strikes, so callers check num_fixed_sizes
    // first.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        const float have = float(face->available_sizes[best].y_ppem) / 64.0f;
        const float candidate = float(face->available_sizes[i].y_ppem) / 64.0f;
        const bool haveFits = have >= size, candidateFits = candidate >= size;
        // A strike that is large enough beats one that is not; among large ones the smallest wins,
        // among small ones the largest. For size 20 and strikes 16, 32, 24 the choice moves from
        // 16 to 32 to 24; for size 40 it ends at 32.
        if ((candidateFits && (!haveFits || candidate < have)) ||
            (!haveFits && !candidateFits && candidate > have))
            best = i;
    }
    return best;
}

// Font units per em of a face; the strike's pixel size for bitmap-only faces.
double unitsPerEmOf(FT_Face face) {
    if (FT_IS_SCALABLE(face)) return face->units_per_EM;
    // Selecting strike 0 also leaves its metrics in face->size, where loadFaceFromFile reads them
    // right after this call.
    if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) return double(face->size->metrics.y_ppem);
    return 1.0;
}

std::vector<uint8_t> loadTable(FT_Face face, uint32_t tag) {
    std::vector<uint8_t> bytes;
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType only reports the table's size. A missing table
    // and an empty one both come back as an empty vector.
    if (face == nullptr || FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return bytes;
    bytes.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) bytes.clear();
    return bytes;
}

// A monochrome bitmap copied into a buffer with one empty pixel on every side.
void copyWithMargin(const FT_Bitmap& bitmap, std::vector<uint8_t>& out, int& w, int& h) {
    w = int(bitmap.width) + 2;
    h = int(bitmap.rows) + 2;
    out.assign(size_t(w) * size_t(h), 0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const uint8_t* src = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        // Skips the empty top row and the empty left pixel: a 5 by 3 bitmap gets a 7 by 5 buffer
        // and its first pixel lands at index 8.
        uint8_t* dst = out.data() + size_t(y + 1) * size_t(w) + 1;
        // One bit per pixel, highest bit first: pixel 10 is mask 0x20 of byte 1. Each bit becomes
        // 0 or 255, so the receiver sees 8-bit coverage in either case.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned x = 0; x < bitmap.width; ++x)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(dst, src, bitmap.width);
        }
    }
}

// A font compiled into the program: its bytes in the virtual file system's
// memory part, which stays for the whole process.
hb_blob_t* memoryFileBlob(const std::string& path) {
    File file;
    if (!file.openRead(FilePath(std::string_view(path)))) return nullptr;
    const auto [bytes, size] = file.getMemoryFileData();
    if (bytes == nullptr || size == 0) return nullptr;
    // The blob refers to the bytes without copying them, and with no destroy callback it never
    // frees them.
    return hb_blob_create_or_fail(reinterpret_cast<const char*>(bytes), unsigned(size), HB_MEMORY_MODE_READONLY,
                                  nullptr, nullptr);
}

} // namespace

// ---- Colour glyph sources and faces ------------------------------------------------

ColorGlyphSource::ColorGlyphSource(std::string p, int i) : path(std::move(p)), index(i) {}

// The face goes first, because closing the library frees the faces made from it and a later
// FT_Done_Face would work on freed memory.
ColorGlyphSource::~ColorGlyphSource() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
}

FaceFreeType::FaceFreeType(FontRendererI* r, const FaceSpec& s) : Face(r, s) {}

// Must run while the renderer's library is still open. The shapers hold their own reference to the
// font data, so they do not depend on the FT_Face of their slot.
FaceFreeType::~FaceFreeType() {
    fonts.clear(); // their sizes belong to the FreeType faces below
    for (FreeTypeSlot& slot : slots) {
        if (slot.shaper != nullptr) hb_font_destroy(slot.shaper);
        if (slot.face != nullptr) FT_Done_Face(slot.face);
    }
}

// Builds the HarfBuzz font of a slot on first use and keeps it until the face dies; the caller
// must not destroy it. A failure is not remembered, so the next call tries again.
hb_font_t* FaceFreeType::shaperFont(uint32_t index) {
    if (index > uint32_t(fallbackCount) || slots[index].face == nullptr) return nullptr;
    FreeTypeSlot& slot = slots[index];
    if (slot.shaper != nullptr) return slot.shaper;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(slot.file.path.c_str());
    if (blob == nullptr) blob = memoryFileBlob(slot.file.path);
    if (blob == nullptr) return nullptr;
    hb_face_t* face = hb_face_create(blob, unsigned(slot.file.index));
    // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
    // so dropping the local references here and below frees nothing still in use.
    hb_blob_destroy(blob);
    const unsigned upem = hb_face_get_upem(face);
    slot.shaper = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_set_scale(slot.shaper, int(upem), int(upem));
    // The shaper works in the units of its own font, and this factor takes its results to the
    // units of the primary font. A fallback of 1000 units in a face of 2048 gets 2.048.
    slot.shaperScale = double(unitsPerEm) / double(upem == 0 ? 1 : upem);
    return slot.shaper;
}

const FreeTypeSlot* FaceFreeType::slot(uint32_t index) const {
    if (index > uint32_t(fallbackCount)) return nullptr;
    return slots[index].face != nullptr ? &slots[index] : nullptr;
}

FT_Face FaceFreeType::slotFace(uint32_t index) const {
    const FreeTypeSlot* s = slot(index);
    return s != nullptr ? s->face : nullptr;
}

// Returns the slot of a font file, opening the file when it is new: 0 is the primary font, a
// positive number a fallback, and -1 means that the slots are full or the file cannot be opened.
int FaceFreeType::getFallbackFaceIndex(const FontFileRef& file) {
    if (file == slots[0].file) return 0;
    for (int i = 1; i <= fallbackCount; ++i)
        if (slots[size_t(i)].file == file) return i;
    if (fallbackCount == kMaxFallbacks) return -1;
    FT_Face face = static_cast<FontRendererFreeType*>(renderer)->openFace(file.path, file.index);
    if (face == nullptr) return -1;
    // The count goes up only after the file has opened, so a failure uses no slot. Slots are added
    // at the end and not reordered, which keeps glyph indices already handed out valid.
    FreeTypeSlot& slot = slots[size_t(++fallbackCount)];
    slot.face = face;
    slot.file = file;
    slot.scale = double(unitsPerEm) / unitsPerEmOf(face);
    slot.color = FT_HAS_COLOR(face);
    if (slot.color) slot.colorSource = std::make_shared<ColorGlyphSource>(file.path, file.index);
    return fallbackCount;
}

// Has to run before the FT_Faces are closed, as FT_Done_Face frees the sizes of its face too.
// Slots this font never activated hold null.
FontFreeType::~FontFreeType() {
    for (FT_Size size : sizes)
        if (size != nullptr) FT_Done_Size(size);
}

// Makes this font's size current on the shared face of a slot. Another font may have activated its
// own size since the last call, so each glyph load at a given size has to come through here first.
// Null means an empty slot or a size that could not be made.
FT_Face FontFreeType::activate(uint32_t slot) {
    FT_Face face = static_cast<FaceFreeType*>(this->face)->slotFace(slot);
    if (face == nullptr) return nullptr;
    FT_Size& size = sizes[slot];
    if (size != nullptr) {
        FT_Activate_Size(size);
        return face;
    }
    if (FT_New_Size(face, &size) != 0) {
        size = nullptr;
        return nullptr;
    }
    // A new size is not current by itself, and the calls below act on the current one.
    FT_Activate_Size(size);
    const float px = spec.getSize();
    if (FT_IS_SCALABLE(face))
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(px * 64.0f)), 72, 72);
    else if (face->num_fixed_sizes > 0)
        FT_Select_Size(face, pickStrike(face, px));
    return face;
}

// ---- Renderer ---------------------------------------------------------------------------

FontRendererFreeType::FontRendererFreeType() {
    // Without a library openFace returns null, so loads fail one by one and the renderer object
    // itself stays usable.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontRendererFreeType::~FontRendererFreeType() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

// Tries the path on disk first and the program's built-in files second. The caller owns the face
// and closes it with FT_Done_Face.
FT_Face FontRendererFreeType::openFace(const std::string& path, int index) {
    FT_Face face = nullptr;
    if (library_ == nullptr) return nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &face) == 0) return face;
    // A face compiled into the program lives in the virtual file system's
    // memory part, which stays for the whole process.
    File file;
    if (!file.openRead(FilePath(std::string_view(path)))) return nullptr;
    const auto [bytes, size] = file.getMemoryFileData();
    if (bytes == nullptr || size == 0) return nullptr;
    if (FT_New_Memory_Face(library_, bytes, FT_Long(size), index, &face) != 0) return nullptr;
    return face;
}

Face* FontRendererFreeType::loadFaceFromFile(std::string_view path, int faceIndex, const FaceSpec& spec) {
    const std::string file(path);
    FT_Face ft = openFace(file, faceIndex);
    if (ft == nullptr) return nullptr;
    FaceSpec filled = spec;
    filled.replaceUndefined();
    // The face takes over the FT_Face through slot 0 and closes it in its destructor.
    auto* face = new FaceFreeType(this, filled);
    FreeTypeSlot& primary = face->slots[0];
    primary.face = ft;
    primary.file = {file, faceIndex, ft->family_name != nullptr ? ft->family_name : ""};
    primary.color = FT_HAS_COLOR(ft);
    if (primary.color) primary.colorSource = std::make_shared<ColorGlyphSource>(file, faceIndex);
    face->familyName = primary.file.family;
    // Must come before the metrics are read: for a face with strikes only, this call selects the
    // strike that they describe.
    const double upem = unitsPerEmOf(ft);
    face->unitsPerEm = uint32_t(std::max(1.0, upem));
    if (FT_IS_SCALABLE(ft)) {
        // Vertical metrics are kept as fractions of an em, and createFont multiplies them by the
        // pixel size. An ascender of 1900 in 2048 units is stored as about 0.928.
        face->ascender = float(ft->ascender / upem);
        face->descender = float(ft->descender / upem);
        face->lineHeight = float(ft->height / upem);
    } else {
        const FT_Size_Metrics& m = ft->size->metrics;
        // Strike metrics are in 64ths of a pixel, so dividing by 64 and then by the strike's pixel
        // size gives the same fractions of an em.
        face->ascender = float(double(m.ascender) / 64.0 / upem);
        face->descender = float(double(m.descender) / 64.0 / upem);
        face->lineHeight = float(double(m.height) / 64.0 / upem);
    }
    const std::vector<uint8_t> kern = loadTable(ft, kKernTag);
    face->kern.load(kern.data(), kern.size());
    face->hasKerning = !face->kern.empty();
    return face;
}

Face* FontRendererFreeType::loadFaceFromFamily(std::string_view familyName, const FaceSpec& spec) {
    const FontFileRef file = FontconfigMatcher::matchFamily(familyName, spec);
    if (file.empty()) return nullptr;
    auto* face = static_cast<FaceFreeType*>(loadFaceFromFile(file.path, file.index, spec));
    // Replaces the name read from the font file with the one fontconfig matched. getGlyphIndex
    // later passes this name to fontconfig when it looks for fallbacks.
    if (face != nullptr) face->familyName = file.family;
    return face;
}

Font* FontRendererFreeType::createFont(Face* f, float size) {
    auto* face = static_cast<FaceFreeType*>(f);
    auto* font = new FontFreeType(face, size);
    // Sets up the primary size at once, so that a font whose size cannot be made is never handed
    // out or added to the face.
    if (font->activate(0) == nullptr) {
        delete font;
        return nullptr;
    }
    const float px = font->spec.getSize();
    font->scale = px / float(face->unitsPerEm);
    font->ascender = roundHalfAway(face->ascender * px);
    font->descender = roundHalfAway(face->descender * px);
    // Rounded on its own and not derived from the two values above, so it can differ from ascender
    // minus descender.
    font->lineHeight = roundHalfAway(face->lineHeight * px);
    font->hasKerning = face->hasKerning;
    // From here on the face owns the font and deletes it along with its other fonts.
    face->addFont(font);
    return font;
}

// Tries the sources in a fixed order: a colour font for emoji, the primary font, fallbacks already
// open, a fontconfig search and last a box with the code. A hit in slot 2 with glyph 57 is
// returned as 0x20039.
GlyphIndex FontRendererFreeType::getGlyphIndex(Face* f, uint32_t cp) {
    auto* face = static_cast<FaceFreeType*>(f);
    if (!isUsableCodepoint(cp)) return 0;
    FT_Face primary = face->slots[0].face;
    // ASCII asks the primary font alone, which keeps the common case short. A missing ASCII
    // character therefore gives 0 and gets neither a fallback nor a box.
    if (cp < 0x80) return FT_Get_Char_Index(primary, cp);
    auto fromFallback = [&](const FontFileRef& file) -> GlyphIndex {
        if (file.empty()) return 0;
        const int slot = face->getFallbackFaceIndex(file);
        // Slot 0 means that fontconfig chose the primary font, which is looked up separately, and
        // -1 that the file is of no use.
        if (slot <= 0) return 0;
        const FT_UInt id = FT_Get_Char_Index(face->slots[size_t(slot)].face, cp);
        // An id of 0xFFFF is refused because that value in the low half marks an unresolved glyph.
        return id != 0 && id < 0xFFFF ? (GlyphIndex(slot) << 16) | id : 0;
    };
    // Comes before the primary font, which may well have a plain outline for the same character.
    // If no emoji font has it, the search goes on as for other text.
    if (hasEmojiPresentation(cp) && !face->slots[0].color) {
        if (const GlyphIndex gi = fromFallback(FontconfigMatcher::matchCodepoint("emoji", cp))) return gi;
    }
    if (const FT_UInt id = FT_Get_Char_Index(primary, cp)) return id;
    // Asking the open fallbacks first saves a fontconfig search and keeps text in the fonts
    // already in use. The lowest slot that has the character wins.
    for (int slot = 1; slot <= face->fallbackCount; ++slot) {
        const FT_UInt id = FT_Get_Char_Index(face->slots[size_t(slot)].face, cp);
        if (id != 0 && id < 0xFFFF) return (GlyphIndex(slot) << 16) | id;
    }
    if (const GlyphIndex gi = fromFallback(FontconfigMatcher::matchCodepoint(face->familyName, cp))) return gi;
    // No font has it: a box shows where it stands, unless it is one of
    // the characters drawn as nothing anyway.
    return qk::grapheme::isDefaultIgnorable(int32_t(cp)) ? 0 : font::hex_box::glyphIndexOf(cp);
}

// Sets the advance in the units of the primary font, whichever slot the glyph comes from. Returns
// false for an unresolved index, an empty slot or a glyph that does not load.
bool FontRendererFreeType::getGlyphMetrics(Face* f, FaceGlyph* glyph) {
    auto* face = static_cast<FaceFreeType*>(f);
    // Box indices have to be caught before the index is split into glyph id and slot.
    if (font::hex_box::isBox(glyph->glyphIndex)) {
        const float em = font::hex_box::advanceEm(font::hex_box::codePointOf(glyph->glyphIndex));
        glyph->advance = uint32_t(std::lround(em * float(face->unitsPerEm))) & 0x7FFFFFFF;
        return true;
    }
    const uint16_t id = glyphIdOf(glyph->glyphIndex);
    const FreeTypeSlot* slot = face->slot(glyphSlotOf(glyph->glyphIndex));
    if (id == 0xFFFF || slot == nullptr) return false;
    FT_Face ft = slot->face;
    double advance = 0.0;
    if (FT_IS_SCALABLE(ft)) {
        // Unscaled loading gives the advance in design units, so the result does not depend on
        // which size is current on the face.
        if (FT_Load_Glyph(ft, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
        advance = double(ft->glyph->metrics.horiAdvance);
    } else {
        if (ft->num_fixed_sizes > 0) FT_Select_Size(ft, 0);
        if (FT_Load_Glyph(ft, id, FT_LOAD_COLOR) != 0) return false;
        advance = double(ft->glyph->advance.x) / 64.0;
    }
    // An advance of 600 in a 1000-unit fallback, shown in a 2048-unit face, is 1228.8 and is
    // stored as 1229. Negative advances become 0, and the mask keeps the value within its 31 bits.
    advance *= slot->scale;
    glyph->advance = uint32_t(std::floor(std::max(advance, 0.0) + 0.5)) & 0x7FFFFFFF;
    return true;
}

int FontRendererFreeType::getGlyphKernAdvance(Face* f, FaceGlyph* left, FaceGlyph* right) {
    auto* face = static_cast<FaceFreeType*>(f);
    // The kerning table belongs to the primary font. Glyph ids of a fallback mean other glyphs
    // there, so a pair with either side in a fallback gets no kerning.
    if (glyphSlotOf(left->glyphIndex) != 0 || glyphSlotOf(right->glyphIndex) != 0 || face->kern.empty())
        return 0;
    return face->kern.lookup(glyphIdOf(left->glyphIndex), glyphIdOf(right->glyphIndex));
}

// The pixels handed out live in a buffer of the renderer and are overwritten by later glyphs, so
// the caller has to use them before the next call. False means that there is nothing to draw, as
// for a space.
bool FontRendererFreeType::renderGlyph(Font* f, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                                       const FaceGlyph& faceGlyph) {
    auto* font = static_cast<FontFreeType*>(f);
    auto* face = static_cast<FaceFreeType*>(font->face);
    if (font::hex_box::isBox(faceGlyph.glyphIndex)) return renderBox(font, buffer, fontGlyph, faceGlyph);
    const uint32_t slotIndex = glyphSlotOf(faceGlyph.glyphIndex);
    const uint16_t id = glyphIdOf(faceGlyph.glyphIndex);
    const FreeTypeSlot* slot = face->slot(slotIndex);
    if (slot == nullptr) return false;
    if (slot->color) {
        AsyncGlyphResult color;
        // rasterizeColorGlyph changes whatever size is current on the face. Activating first makes
        // that this font's own size, so other fonts on the same face keep theirs.
        if (font->activate(slotIndex) == nullptr ||
            !rasterizeColorGlyph(slot->face, id, font->spec.getSize(), color))
            return false;
        colorBuffer.assign(color.data, color.data + size_t(color.pitch) * color.height);
        // The rasteriser's memory comes from calloc and is this function's to free; on failure it
        // hands out none, so the early return above leaks nothing.
        std::free(color.data);
        buffer = {colorBuffer.data(), int32_t(color.width),           int32_t(color.height),
                  color.pitch,        GlyphRasterBufferFormat::RGBA8, true};
        fontGlyph.offsetX = color.offsetX;
        fontGlyph.offsetY = color.offsetY;
        return true;
    }
    FT_Face ft = font->activate(slotIndex);
    // A font may hold a ready bitmap for this size, possibly with one bit per pixel.
    // FT_Render_Glyph leaves such a glyph as it is, and copyWithMargin accepts both kinds.
    if (ft == nullptr || FT_Load_Glyph(ft, id, FT_LOAD_DEFAULT) != 0) return false;
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return false;
    int w = 0, h = 0;
    copyWithMargin(bitmap, grayBuffer, w, h);
    buffer = {grayBuffer.data(), w, h, w, GlyphRasterBufferFormat::Alpha8, false};
    fontGlyph.offsetX = int16_t(ft->glyph->bitmap_left - 1);
    // Both offsets move out by one pixel for the empty margin. FreeType counts the top upwards
    // from the baseline while the offset counts downwards, so a top of 12 becomes -13.
    fontGlyph.offsetY = int16_t(-(ft->glyph->bitmap_top + 1));
    return true;
}

bool FontRendererFreeType::renderBox(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                                     const FaceGlyph& faceGlyph) {
    font::hex_box::Mask mask;
    font::hex_box::render(font::hex_box::codePointOf(faceGlyph.glyphIndex), font->spec.getSize(), mask);
    // Moving the pixels into the member lets them outlive the local mask.
    grayBuffer = std::move(mask.alpha);
    buffer = {grayBuffer.data(), mask.width, mask.height, mask.width, GlyphRasterBufferFormat::Alpha8, false};
    fontGlyph.offsetX = int16_t(mask.offsetX);
    fontGlyph.offsetY = int16_t(mask.offsetY);
    return true;
}

// Prepares work for colour glyphs only; for others it returns false and leaves the job untouched.
bool FontRendererFreeType::createAsyncGlyphJob(AsyncGlyphJob& job, Font* f, const FaceGlyph& faceGlyph) {
    auto* face = static_cast<FaceFreeType*>(f->face);
    const FreeTypeSlot* slot = face->slot(glyphSlotOf(faceGlyph.glyphIndex));
    if (slot == nullptr || !slot->color || !slot->colorSource) return false;
    // The job captures the shared source, the glyph id and the size, but no pointer to the face or
    // font, so both may be deleted before it runs.
    job = [source = slot->colorSource, id = glyphIdOf(faceGlyph.glyphIndex), size = f->spec.getSize()] {
        AsyncGlyphResult result;
        // A FreeType face must not be used by two threads at once. The lock covers opening and
        // drawing, so jobs for one source run in turn while those for different sources can
        // overlap.
        std::lock_guard<std::mutex> hold(source->lock);
        if (source->library == nullptr && FT_Init_FreeType(&source->library) != 0) return result;
        if (source->face == nullptr &&
            FT_New_Face(source->library, source->path.c_str(), source->index, &source->face) != 0) {
            // With the pointer left null, the next job tries to open the file again. The empty
            // result has null data, which is how the receiver sees the failure.
            source->face = nullptr;
            return result;
        }
        rasterizeColorGlyph(source->face, id, size, result);
        return result;
    };
    return true;
}

bool FontRendererFreeType::getGlyphOutline(Font* f, const GlyphIndex& glyph, GlyphOutlineSink& sink) {
    auto* font = static_cast<FontFreeType*>(f);
    const uint16_t id = glyphIdOf(glyph);
    if (id == 0xFFFF) return false;
    FT_Face ft = font->activate(glyphSlotOf(glyph));
    // Embedded bitmaps are ruled out because they have no outline to walk.
    if (ft == nullptr || FT_Load_Glyph(ft, id, FT_LOAD_NO_BITMAP) != 0) return false;
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // FreeType reports where a contour starts but not where it ends. This remembers an open
    // contour so that it is closed before the next one starts and after the last; a ring with two
    // contours gives move, segments, close, twice.
    struct Walk {
        GlyphOutlineSink* sink;
        bool open = false;
        // Outline coordinates are in 64ths of a pixel: 96 is 1.5.
        static float px(FT_Pos v) { return float(v) / 64.0f; }
    } walk{&sink};
    // Zeroing also clears the shift and delta fields, so points arrive unscaled and unmoved.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        if (w->open) w->sink->close();
        w->open = true;
        w->sink->moveTo(Walk::px(to->x), Walk::px(to->y));
        // Zero lets the walk go on; another value would stop it with an error.
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Walk*>(user)->sink->lineTo(Walk::px(to->x), Walk::px(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        static_cast<Walk*>(user)->sink->quadTo(Walk::px(c->x), Walk::px(c->y), Walk::px(to->x),
                                               Walk::px(to->y));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<Walk*>(user)->sink->cubicTo(Walk::px(c1->x), Walk::px(c1->y), Walk::px(c2->x),
                                                Walk::px(c2->y), Walk::px(to->x), Walk::px(to->y));
        return 0;
    };
    // On failure the sink may already hold part of the outline, so the caller must drop what it
    // collected. An empty outline succeeds without a single call to the sink.
    if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &walk) != 0) return false;
    if (walk.open) sink.close();
    return true;
}

bool FontRendererFreeType::copyFontTable(Face* f, uint32_t tag, std::vector<uint8_t>& out) {
    // Reads from the primary font only and replaces what out held. False covers a missing table as
    // well as an empty one, and out is then empty.
    out = loadTable(static_cast<FaceFreeType*>(f)->slots[0].face, tag);
    return !out.empty();
}

// ---- Colour glyphs ----------------------------------------------------------------------

bool rasterizeColorGlyph(FT_Face face, uint16_t glyphId, float size, AsyncGlyphResult& out) {
    // Clearing first means that each failure below returns with null data, so callers have nothing
    // to free.
    out = {};
    float strike = size;
    if (face->num_fixed_sizes > 0 && !FT_IS_SCALABLE(face)) {
        if (FT_Select_Size(face, pickStrike(face, size)) != 0) return false;
        // The strike rarely has the size asked for, so its real pixel size is kept for the scaling
        // below. Scalable faces are set to the size itself and end up with a factor of 1.
        strike = float(face->size->metrics.y_ppem);
    } else if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64.0f)), 72, 72) != 0) {
        return false;
    }
    if (FT_Load_Glyph(face, glyphId, FT_LOAD_COLOR) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return false;
    // For size 32 and a strike of 128 the factor is 0.25: a bitmap of 136 by 128 shrinks to 34 by
    // 32, and with the margin the result is 36 by 34 with a pitch of 144 bytes.
    const float factor = strike > 0.0f ? size / strike : 1.0f;
    ColorBitmap source = ColorBitmap::fromFreeType(bitmap.buffer, int(bitmap.width), int(bitmap.rows),
                                                   bitmap.pitch, bitmap.pixel_mode == FT_PIXEL_MODE_BGRA);
    // At least one pixel each way, so a tiny glyph does not round away to nothing.
    const int w = std::max(1, int(std::lround(float(bitmap.width) * factor)));
    const int h = std::max(1, int(std::lround(float(bitmap.rows) * factor)));
    const ColorBitmap scaled = source.scaled(w, h);
    out.width = uint32_t(w + 2);
    out.height = uint32_t(h + 2);
    out.pitch = int32_t(out.width * 4);
    // Zeroed memory makes the margin transparent without further work. The receiver releases it
    // with free.
    out.data = static_cast<uint8_t*>(std::calloc(size_t(out.pitch) * out.height, 1));
    if (out.data == nullptr) return false;
    // Starts one row down and one four-byte pixel in, which leaves the margin on every side.
    scaled.writeStraightRgba(out.data + out.pitch + 4, out.pitch);
    out.format = uint32_t(GlyphRasterBufferFormat::RGBA8);
    out.isColor = 1;
    // Bearings scale with the bitmap and then move out by the margin: with a factor of 0.25, a
    // left of 0 becomes -1 and a top of 101 becomes -26.
    out.offsetX = int16_t(std::lround(float(slot->bitmap_left) * factor) - 1);
    out.offsetY = int16_t(-(std::lround(float(slot->bitmap_top) * factor) + 1));
    return true;
}

} // namespace zr
