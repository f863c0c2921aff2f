#pragma once

#include "qk/container/stable_dyn_handle_hash_map.h"
#include "zr/graphics/font/font_renderer.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zr {

namespace font {
class FontLigatures;
}

class Font;

using GlyphHandle = uint16_t;
inline constexpr GlyphHandle kInvalidGlyph = 0xFFFF;

// Bytes [start, end) of a text that the shaper takes as one run.
struct LigatureRange {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const LigatureRange&) const = default;
};

// Codepoints and glyph indices of a face mapped to its glyph table. Printable
// ASCII and small glyph indices go through plain arrays.
struct FaceGlyphCache {
    using HandleMap = qk::StableDynHandleHashMap<uint32_t, uint16_t, qk::BlockConfig{256, 16}>;

    FaceGlyphCache();

    GlyphHandle handleForCodepoint(uint32_t cp) const;
    GlyphHandle handleForGlyphIndex(GlyphIndex gi) const;
    void setGlyphHandleForCodepoint(uint32_t cp, GlyphHandle h);
    void setGlyphHandleForGlyphIndex(GlyphIndex gi, GlyphHandle h);
    // kInvalidGlyph when the table is full.
    GlyphHandle addGlyphFromCodepoint(uint32_t cp);
    GlyphHandle addGlyphFromGlyphIndex(GlyphIndex gi);
    void clearCache();

    uint16_t asciiHandles[95];
    HandleMap codepointMap;
    uint16_t glyphIndexHandles[97];
    HandleMap glyphIndexMap;
    std::vector<FaceGlyph> glyphs;

private:
    GlyphHandle append(const FaceGlyph& glyph);
};

// One loaded face: per-em metrics, its glyph table and its sized fonts.
// Made by a renderer, owned by the font manager. UI thread only.
class Face {
public:
    struct FontEntry {
        std::unique_ptr<Font> font;
        float size = 0.0f;
        int64_t unusedSinceFrame = -1;
    };

    Face(FontRendererI* renderer, const FaceSpec& spec);
    virtual ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    GlyphHandle createCacheGlyphFromCodepoint(uint32_t cp);
    bool resolveSpaceGlyph();
    int getAdvance(GlyphHandle a, GlyphHandle b);
    Font* getFont(float size) const;
    void addFont(Font* font);
    Font* findClosestBakedGlyphFont(GlyphHandle h, float size, uint16_t generation) const;
    bool copyFontTable(uint32_t tag, std::vector<uint8_t>& out);

    void requestLigatures();
    void findLigatureRanges(std::string_view utf8, std::vector<LigatureRange>& out);
    static void applyLigatureResult(Face* face, uint32_t requestId, font::FontLigatures* ligatures);

    void addUse() { ++useCount; }
    void releaseUse() { --useCount; }

    uint32_t useCount = 0;
    bool stemDarkening = true;
    std::vector<FontEntry> fonts;
    FaceGlyphCache glyphCache;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    bool hasKerning = false;
    FaceSpec spec;
    FontRendererI* renderer = nullptr;
    float spaceAdvance = 0.0f;
    int8_t spaceState = 0;
    std::unique_ptr<font::FontLigatures> ligatures;
    uint8_t ligatureState = 0;
    uint32_t ligatureRequestId = 0;
};

// Counted reference to a face or font: raises the use count while held and
// never deletes.
template <typename T> class UsePtr {
public:
    UsePtr() = default;
    UsePtr(T* object) : ptr(object) {
        if (ptr) ptr->addUse();
    }
    UsePtr(const UsePtr& o) : UsePtr(o.ptr) {}
    UsePtr(UsePtr&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
    UsePtr& operator=(const UsePtr& o) {
        UsePtr(o).swap(*this);
        return *this;
    }
    UsePtr& operator=(UsePtr&& o) noexcept {
        UsePtr(std::move(o)).swap(*this);
        return *this;
    }
    ~UsePtr() {
        if (ptr) ptr->releaseUse();
    }

    void swap(UsePtr& o) noexcept { std::swap(ptr, o.ptr); }
    void reset() { UsePtr().swap(*this); }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const UsePtr& o) const { return ptr == o.ptr; }

private:
    T* ptr = nullptr;
};

using FacePtr = UsePtr<Face>;

} // namespace zr
