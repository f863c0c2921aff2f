/*
 * Keeps the registry through which text code gets from a family name to a handle, from there to a
 * loaded face and on to a font of one size. A lookup carries a policy that says how far to go when
 * something is missing: default family, creation through the renderers, and last the dummy face.
 * All registry state sits in a separate storage struct; the manager itself adds only a pixel
 * ratio, a start-up flag and a generation number. Loading real faces needs a renderer added
 * beforehand, while the dummy renderer is part of the storage and needs none.
 */
#pragma once

#include "qk/container/link_list.h"
#include "qk/math/dimension_converter.h"
#include "qk/string/immutable_string.h"
#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_family.h"
#include "zr/graphics/font/font_renderer_dummy.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {

// Bits that may be combined: 1 + 4 = 5 allows the default family and the dummy face but creates
// nothing. Combining enumerators yields a plain integer, which is why getFace and getFont take the
// policy as uint32_t.
enum FontMissPolicy : uint32_t {
    FontMissDefaultFamily = 1, // a missing or undefined family falls back to the default family
    FontMissCreate = 2,        // missing faces and fonts are created through the renderers
    FontMissDummy = 4,         // the dummy face is the last resort
    FontMissAll = 7,
};

// Must outlive each manager built on it, since a manager holds only a reference.
struct FontManagerPrivate {
    FontManagerPrivate();
    ~FontManagerPrivate();

    std::unordered_map<std::string, FontFamilyHandle> familiesByName;
    // A second index beside the names. It holds one handle per 32-bit hash, so two names with the
    // same hash cannot both be found through it.
    std::unordered_map<uint32_t, FontFamilyHandle> familiesByHash;
    // The map is the owner of these faces: erasing an entry deletes the Face, and raw pointers to
    // it dangle from then on.
    std::unordered_map<uint32_t, std::unique_ptr<Face>> faces;
    FontSpec defaultFontSpec;
    FontSpec defaultMonospaceFontSpec;
    // A pointer or reference to an element is good only until the vector grows or an element
    // before it is erased.
    std::vector<FontFamily> families;
    // Renderers are themselves the links of this list, so adding one allocates no node, and code
    // that walks the list casts each link back to FontRendererI.
    qk::LinkList renderers;
    FontRendererDummy dummyRenderer;
    FontSpec systemUIFontSpec;
    FontSpec systemUIMonospaceFontSpec;
};

// The process's registry of font families, loaded faces and sized fonts.
// UI thread only.
class FontManager {
public:
    // The same value is the family of the dummy face's spec, so a failed family lookup and the
    // dummy family cannot be told apart by handle.
    static constexpr FontFamilyHandle kFamilyNotFound = kFamilyUnknown;

    struct Stats {
        uint32_t faces = 0, unusedFaces = 0, fonts = 0, unusedFonts = 0;
    };

    explicit FontManager(FontManagerPrivate& storage);
    static FontManager& instance();

    // Adds the platform renderer; finalize deletes faces, dummy fonts and renderers.
    void initialize();
    // Faces have to be gone before the renderers that loaded them: a FreeType face closes its
    // FT_Face in its destructor and needs the renderer's library open for that.
    void finalize();
    // Also forgets families and default specs: back to the state at start-up.
    void reset();
    void addRenderer(FontRendererI* renderer);
    void removeRenderer(FontRendererI* renderer);

    // Families.
    const std::unordered_map<std::string, FontFamilyHandle>& getFontFamilies() const {
        // This is the live map, not a copy, so a loop over it must not add or remove families.
        return priv.familiesByName;
    }
    const std::vector<FontFamily>& getFontFamiliesVec() const { return priv.families; }
    const std::unordered_map<uint32_t, std::unique_ptr<Face>>& getFaces() const { return priv.faces; }
    FontFamilyHandle getFontFamilyHandle(const qk::ImmutableString& name) const;
    FontFamily* getFontFamily(const qk::ImmutableString& name);
    FontFamily* getFontFamily(FontFamilyHandle handle);
    qk::ImmutableString getFontFamilyName(FontFamilyHandle handle) const;
    void addFaceInfo(const qk::ImmutableString& family, const FaceProperties& props, std::string_view path,
                     int faceIndex);
    void addFaceInfo(const qk::ImmutableString& family, std::string_view path, int faceIndex) {
        addFaceInfo(family, FaceProperties{}, path, faceIndex);
    }
    FontFamilyHandle ensureFontFamily(const qk::ImmutableString& name);
    void removeFontFamily(FontFamilyHandle handle);
    void setFontFamilyStemDarkening(const qk::ImmutableString& name, bool on);
    void setFontFamilyStemDarkening(FontFamilyHandle handle, bool on);
    void setFontFamilyMonospace(const qk::ImmutableString& name, MonospaceClass monospace);
    void setFontFamilyMonospace(FontFamilyHandle handle, MonospaceClass monospace);
    FontFamilyHandle probePlatformFont(std::string_view name);
    FontFamilyHandle resolveFontFamily(std::string_view list);
    FontFamilyHandle resolveFontFamilyByHash(uint32_t hash);
    FontFamilyHandle genericFamilyOr(const FontSpec& spec, bool monospace);
    FontFamilyHandle resolveSystemUIFont();
    FontFamilyHandle resolveUIMonospaceFont();
    // FNV-1a over the name's bytes taken as signed values.
    static uint32_t familyNameHash(std::string_view name);

    // Default and system specs.
    const FontSpec& getDefaultFontSpec() const { return priv.defaultFontSpec; }
    const FontSpec& getDefaultMonospaceFontSpec() const { return priv.defaultMonospaceFontSpec; }
    void setDefaultFontSpec(FontSpec spec);
    void setDefaultFontSpec(FontFamilyHandle family, float size);
    void setDefaultFontSpec(const qk::ImmutableString& name, float size);
    void setDefaultMonospaceFontSpec(FontSpec spec);
    void setDefaultMonospaceFontSpec(FontFamilyHandle family, float size);
    void setDefaultMonospaceFontSpec(const qk::ImmutableString& name, float size);
    FontSpec getDefaultFontSpecPx(qk::DimensionConverter converter) const;
    FontSpec getDefaultFontSpecPx(uint16_t dpi) const;
    FontSpec getDefaultMonospaceFontSpecPx(qk::DimensionConverter converter) const;
    FontSpec getDefaultMonospaceFontSpecPx(uint16_t dpi) const;
    FontSpec getSystemUIFontSpecPx(qk::DimensionConverter converter);
    FontSpec getSystemUIFontSpecPx(uint16_t dpi);
    FontSpec getSystemUIMonospaceFontSpecPx(qk::DimensionConverter converter);
    FontSpec getSystemUIMonospaceFontSpecPx(uint16_t dpi);
    const FontSpec& getSystemUIFontSpec();
    const FontSpec& getSystemUIMonospaceFontSpec();
    void resolveDefaultFontSpecs();

    // Faces and fonts.
    FacePtr createFace(const FaceSpec& spec);
    FacePtr getFace(FaceSpec spec, uint32_t policy);
    FontPtr getFont(FontSpec spec, uint32_t policy);
    FontPtr getFont(const FaceSpec& spec, float size, uint32_t policy);
    FontPtr getFont(const FacePtr& face, float size, uint32_t policy);
    FontPtr createFont(const FacePtr& face, FontSpec spec);
    // Never null, because the dummy renderer is a member of the storage. The face is not held in
    // the faces map and must not be deleted by callers.
    Face* dummyFace() { return &priv.dummyRenderer.dummyFace; }

    // Maintenance.
    void clearCachedGlyphFragments();
    bool clearUnusedFonts();
    bool clearUnusedFonts(int64_t frame);
    bool clearUnusedFaces();
    void getStats(Stats& stats) const;

    // Since this is a reference, const on a manager method does not protect the storage behind it.
    // It is public, and the platform code reads the renderer list through it.
    FontManagerPrivate& priv;
    float pixelRatio = 1.0f;
    bool initialized = false;
    uint32_t familyGeneration = 0;

private:
    void replaceFace(Face* face);
    FontFamily* validFamily(FontFamilyHandle handle);
    void computeSystemUIFontSpec();
    void computeSystemUIMonospaceFontSpec();
    FontSpec toPx(FontSpec spec, qk::DimensionConverter converter) const;
    FontSpec toPx(FontSpec spec, uint16_t dpi) const;
    FontFamilyHandle resolveGeneric(std::string_view name, bool& generic);
};

} // namespace zr
