/*
 * Registers font families, resolves names and lists of names to family handles, and creates and
 * caches faces and fonts. A request for a font goes from getFont to getFace, which looks in the
 * face cache, then asks the linked renderers through createFace, then falls back to the default
 * family or the dummy face as the policy bits allow. All of it works on the shared
 * FontManagerPrivate, where a handle is an index into the family table. familyGeneration grows
 * whenever names may resolve differently, so text caches can tell that their results are stale.
 * The system UI specs are computed on first use and kept until reset.
 */
#include "zr/graphics/font/font_manager.h"

#include "qk/string/cstring.h"
#include "zr/file/zr_id.h"
#include "zr/graphics/font/font_platform.h"
#include "zr/runtime/zr_system.h"

#include <cmath>

namespace zr {

namespace {

// Keeps the warning about missing fonts to one until reset clears it.
bool s_dummyWarningGiven = false;

// A cached spec counts as set once anything in it is defined.
bool isSet(const FontSpec& spec) {
    return !spec.isFullyUndefined();
}

// getFace substitutes the default only when all of its parts are defined; with one of them missing
// it acts as if there were no default.
bool isUsableDefault(const FontSpec& d) {
    return d.family != kFamilyUndefined && d.sizeField() != 0 && d.weight() != FontWeight::Undefined &&
           d.style() != FontStyle::Undefined && d.stretch() != FontStretch::Undefined;
}

FaceSpec normalFaceSpec() {
    FaceSpec spec;
    spec.replaceUndefined();
    return spec;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

FontManagerPrivate::FontManagerPrivate() = default;

FontManagerPrivate::~FontManagerPrivate() {
    // Faces hold a pointer to their renderer, so they are destroyed before the renderers. Each
    // link is taken out of the list before its renderer is deleted, because the link is part of
    // the renderer.
    faces.clear();
    while (auto* link = renderers.getHead()) {
        renderers.remove(link);
        delete static_cast<FontRendererI*>(link);
    }
}

FontManager::FontManager(FontManagerPrivate& storage) : priv(storage) {}

FontManager& FontManager::instance() {
    // The storage is constructed first and so destroyed last; the manager's reference to it stays
    // valid for the manager's whole life.
    static FontManagerPrivate storage;
    static FontManager manager(storage);
    return manager;
}

// Starting and stopping change which families resolve: text caches keyed by
// the generation must not keep what they found before.
void FontManager::initialize() {
    initialized = true;
    ++familyGeneration;
    // Without a platform renderer, faces come only from renderers added by hand.
    if (FontRendererI* platform = createPlatformFontRenderer()) addRenderer(platform);
}

// Drops faces and renderers but keeps the registered families and the default specs, so a later
// initialize can go on with them. reset clears those as well.
void FontManager::finalize() {
    initialized = false;
    ++familyGeneration;
    // The same order as in the destructor: faces first, then the renderers they point to.
    priv.faces.clear();
    priv.dummyRenderer.clear();
    while (auto* link = priv.renderers.getHead()) {
        priv.renderers.remove(link);
        delete static_cast<FontRendererI*>(link);
    }
}

void FontManager::reset() {
    finalize();
    priv.familiesByName.clear();
    priv.familiesByHash.clear();
    priv.families.clear();
    priv.defaultFontSpec = {};
    priv.defaultMonospaceFontSpec = {};
    priv.systemUIFontSpec = {};
    priv.systemUIMonospaceFontSpec = {};
    pixelRatio = 1.0f;
    // Never back to an earlier value a cache may still hold.
    ++familyGeneration;
    s_dummyWarningGiven = false;
}

void FontManager::addRenderer(FontRendererI* renderer) {
    // The order of adding is the order of asking: the first renderer that can load a face supplies
    // it. From here on the manager deletes the renderer.
    priv.renderers.addLast(renderer);
}
void FontManager::removeRenderer(FontRendererI* renderer) {
    // Only unlinks. The manager no longer deletes the renderer, so that falls to the caller.
    priv.renderers.remove(renderer);
}

// ---- Families ------------------------------------------------------------------

uint32_t FontManager::familyNameHash(std::string_view name) {
    return makeZRID(name);
}

// Tells two failures apart: an empty name is undefined, an unregistered one is not found. The
// lookup is exact, including case.
FontFamilyHandle FontManager::getFontFamilyHandle(const qk::ImmutableString& name) const {
    if (name.empty()) return kFamilyUndefined;
    const auto it = priv.familiesByName.find(std::string(name.view()));
    return it != priv.familiesByName.end() ? it->second : kFamilyNotFound;
}

FontFamily* FontManager::validFamily(FontFamilyHandle handle) {
    // The special handles start at kFamilyUnknown, so this one comparison refuses them all before
    // the table is indexed.
    if (handle >= kFamilyUnknown || handle >= priv.families.size()) return nullptr;
    FontFamily& family = priv.families[handle];
    // A removed family leaves an empty slot behind, recognized by its undefined handle.
    return family.handle == kFamilyUndefined ? nullptr : &family;
}

FontFamily* FontManager::getFontFamily(const qk::ImmutableString& name) {
    return validFamily(getFontFamilyHandle(name));
}

FontFamily* FontManager::getFontFamily(FontFamilyHandle handle) {
    return validFamily(handle);
}

qk::ImmutableString FontManager::getFontFamilyName(FontFamilyHandle handle) const {
    if (handle == kFamilyUnknown) return qk::ImmutableString("unknown");
    if (handle >= priv.families.size()) return {};
    return priv.families[handle].name;
}

FontFamilyHandle FontManager::ensureFontFamily(const qk::ImmutableString& name) {
    const FontFamilyHandle existing = getFontFamilyHandle(name);
    // Registering a name twice returns the first handle and leaves the generation alone.
    if (existing < kFamilyUnknown) return existing;
    // The table stops growing before an index could reach the special handle values.
    if (name.empty() || priv.families.size() >= kFamilyUnknown) return kFamilyNotFound;
    const auto handle = FontFamilyHandle(priv.families.size());
    FontFamily family;
    family.name = name;
    family.handle = handle;
    priv.families.push_back(std::move(family));
    priv.familiesByName[std::string(name.view())] = handle;
    // Both maps must be kept in step with the table; resolveFontFamilyByHash sees only what is
    // entered here.
    priv.familiesByHash[familyNameHash(name.view())] = handle;
    ++familyGeneration;
    return handle;
}

void FontManager::addFaceInfo(const qk::ImmutableString& family, const FaceProperties& props,
                              std::string_view path, int faceIndex) {
    // Remembered because ensureFontFamily raises the generation for a new name.
    const uint32_t before = familyGeneration;
    const FontFamilyHandle handle = ensureFontFamily(family);
    familyGeneration = before; // registering a face file is not a new family to text caches
    FontFamily* f = validFamily(handle);
    if (f == nullptr) return;
    FaceProperties filled = props;
    // Definitions are stored complete, since createFace picks among them by closest match.
    // Repeated calls for one family add further definitions.
    filled.replaceUndefined();
    f->faces.push_back({qk::ImmutableString(), filled, std::string(path), faceIndex});
}

// Empties the slot instead of erasing it, because the other handles are indexes and would shift.
// The maps are cleaned first, while the slot still has the name they are keyed by.
void FontManager::removeFontFamily(FontFamilyHandle handle) {
    FontFamily* family = validFamily(handle);
    if (family == nullptr) return;
    ++familyGeneration;
    std::erase_if(priv.faces, [&](const auto& entry) { return entry.second->spec.family() == handle; });
    priv.familiesByName.erase(std::string(family->name.view()));
    priv.familiesByHash.erase(familyNameHash(family->name.view()));
    *family = FontFamily();
}

void FontManager::setFontFamilyStemDarkening(const qk::ImmutableString& name, bool on) {
    if (!name.empty()) setFontFamilyStemDarkening(getFontFamilyHandle(name), on);
}

void FontManager::setFontFamilyStemDarkening(FontFamilyHandle handle, bool on) {
    // createFace copies this setting into a face when it makes one, so faces that already exist
    // keep theirs.
    if (FontFamily* family = validFamily(handle)) family->stemDarkening = on;
}

void FontManager::setFontFamilyMonospace(const qk::ImmutableString& name, MonospaceClass monospace) {
    if (!name.empty()) setFontFamilyMonospace(getFontFamilyHandle(name), monospace);
}

void FontManager::setFontFamilyMonospace(FontFamilyHandle handle, MonospaceClass monospace) {
    if (FontFamily* family = validFamily(handle)) family->monospace = monospace;
}

void FontManager::replaceFace(Face* face) {
    // The cache takes ownership and deletes the face previously stored under the same bits. The
    // spec must therefore be final before this call, as it is the key.
    priv.faces[face->spec.bits].reset(face);
}

// Asks the renderers for a family nobody has registered, using normal properties. A hit registers
// the family as a side effect, and the loaded face goes straight into the cache.
FontFamilyHandle FontManager::probePlatformFont(std::string_view name) {
    for (auto* link = priv.renderers.getHead(); link != nullptr; link = link->getNext()) {
        auto* renderer = static_cast<FontRendererI*>(link);
        Face* face = renderer->loadFaceFromFamily(name, normalFaceSpec());
        if (face == nullptr) continue;
        const FontFamilyHandle handle = ensureFontFamily(qk::ImmutableString(name));
        // The handle exists only after registration, and it has to be in the spec before
        // replaceFace uses that as the key.
        face->spec.setFamily(handle);
        replaceFace(face);
        return handle;
    }
    return kFamilyNotFound;
}

// The flag tells a generic name that resolved to nothing from a name that is not generic at all.
// Names are compared without regard to case.
FontFamilyHandle FontManager::resolveGeneric(std::string_view name, bool& generic) {
    generic = true;
    if (qk::strEqualsIgnoreCase(name, "system-ui")) return resolveSystemUIFont();
    if (qk::strEqualsIgnoreCase(name, "ui-monospace")) return resolveUIMonospaceFont();
    if (qk::strEqualsIgnoreCase(name, "monospace")) {
        // A default set by the application comes before the system's monospace font.
        if (priv.defaultMonospaceFontSpec.family < kFamilyUnknown)
            return priv.defaultMonospaceFontSpec.family;
        return resolveUIMonospaceFont();
    }
    // These four are not told apart: each gives the default family or, without one, the system UI
    // family.
    for (const char* serifish : {"sans-serif", "serif", "cursive", "fantasy"}) {
        if (qk::strEqualsIgnoreCase(name, serifish)) {
            if (priv.defaultFontSpec.family < kFamilyUnknown) return priv.defaultFontSpec.family;
            return resolveSystemUIFont();
        }
    }
    generic = false;
    return kFamilyNotFound;
}

// Walks a comma-separated list and returns the first entry that resolves. Registered families are
// tried before the platform is probed, entry by entry, so an earlier name that needs probing still
// wins over a later registered one.
FontFamilyHandle FontManager::resolveFontFamily(std::string_view list) {
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t'))
            ++pos;
        if (pos >= list.size()) break;
        std::string_view item;
        const char quote = list[pos];
        if (quote == '"' || quote == '\'') {
            // Text after the closing quote, up to the next comma, is read as an item of its own.
            const size_t close = list.find(quote, pos + 1);
            // A missing closing quote makes the rest of the list one name; the position then lies
            // past the end and the loop stops.
            const size_t end = close == std::string_view::npos ? list.size() : close;
            item = list.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            const size_t comma = list.find(',', pos);
            const size_t end = comma == std::string_view::npos ? list.size() : comma;
            item = trimBlanks(list.substr(pos, end - pos));
            pos = end + 1;
        }
        // This also consumes the comma after a quoted name. In "Foo", Bar the quote closes at 4
        // and the scan resumes at 5 on the comma, which gives an empty item; the next round reads
        // Bar.
        if (item.empty()) continue;
        bool generic = false;
        const FontFamilyHandle g = resolveGeneric(item, generic);
        // A generic name ends the search even when it has no family, so entries after it are not
        // looked at.
        if (generic) return g;
        const FontFamilyHandle registered = getFontFamilyHandle(qk::ImmutableString(item));
        if (registered < kFamilyUnknown) return registered;
        // Once the platform list has all faces, a probe is left out and the next entry gets its
        // turn.
        if (platformFontListHasAllFaces()) continue;
        const FontFamilyHandle probed = probePlatformFont(item);
        if (probed < kFamilyUnknown) return probed;
    }
    return kFamilyNotFound;
}

// A hash cannot be turned back into a name, so unlike resolveFontFamily this finds generic names
// and registered families but does not probe the platform.
FontFamilyHandle FontManager::resolveFontFamilyByHash(uint32_t hash) {
    struct Generic {
        uint32_t hash;
        const char* name;
    };
    static constexpr Generic kGeneric[] = {
        {0x21CABED1, "system-ui"}, {0x8DFF0CDE, "sans-serif"}, {0xFFEB8776, "serif"},
        {0x4B3663D0, "cursive"},   {0xAEA63C35, "fantasy"},    {0xADC719A5, "ui-monospace"},
        {0xBADC2464, "monospace"},
    };
    for (const Generic& g : kGeneric) {
        if (g.hash != hash) continue;
        bool generic = false;
        return resolveGeneric(g.name, generic);
    }
    const auto it = priv.familiesByHash.find(hash);
    return it != priv.familiesByHash.end() ? it->second : kFamilyNotFound;
}

// Keeps a usable family and replaces the special handles with a system family.
FontFamilyHandle FontManager::genericFamilyOr(const FontSpec& spec, bool monospace) {
    if (spec.family < kFamilyUnknown) return spec.family;
    return monospace ? resolveUIMonospaceFont() : resolveSystemUIFont();
}

FontFamilyHandle FontManager::resolveSystemUIFont() {
    return getSystemUIFontSpec().family;
}
FontFamilyHandle FontManager::resolveUIMonospaceFont() {
    return getSystemUIMonospaceFontSpec().family;
}

// ---- Default and system specs ------------------------------------------------------

namespace {

FontSpec withNormalProperties(FontSpec spec) {
    // Fills in what is undefined, so a default given as just family and size also passes the
    // checks of isUsableDefault.
    spec.bits = font_bits::fillNormal(spec.bits);
    return spec;
}

FontSpec familyAndSize(FontFamilyHandle family, float size) {
    FontSpec spec;
    spec.family = family;
    spec.setSize(size);
    return spec;
}

} // namespace

void FontManager::setDefaultFontSpec(FontSpec spec) {
    priv.defaultFontSpec = withNormalProperties(spec);
}
void FontManager::setDefaultFontSpec(FontFamilyHandle family, float size) {
    setDefaultFontSpec(familyAndSize(family, size));
}
void FontManager::setDefaultFontSpec(const qk::ImmutableString& name, float size) {
    // The name is looked up as one registered family; it is neither split as a list nor probed, so
    // the family has to be registered before.
    setDefaultFontSpec(getFontFamilyHandle(name), size);
}

void FontManager::setDefaultMonospaceFontSpec(FontSpec spec) {
    priv.defaultMonospaceFontSpec = withNormalProperties(spec);
}
void FontManager::setDefaultMonospaceFontSpec(FontFamilyHandle family, float size) {
    setDefaultMonospaceFontSpec(familyAndSize(family, size));
}
void FontManager::setDefaultMonospaceFontSpec(const qk::ImmutableString& name, float size) {
    setDefaultMonospaceFontSpec(getFontFamilyHandle(name), size);
}

FontSpec FontManager::toPx(FontSpec spec, qk::DimensionConverter c) const {
    // An undefined size stays undefined, and equal resolutions need no scaling. From 96 to 192
    // dpi, 13 becomes 26.
    if (c.srcDpi == c.dstDpi || spec.sizeField() == 0) return spec;
    spec.setSize(spec.getSize() * float(c.dstDpi) / float(c.srcDpi));
    return spec;
}

FontSpec FontManager::toPx(FontSpec spec, uint16_t dpi) const {
    if (dpi == 96 || spec.sizeField() == 0) return spec;
    // The factor is 1/96, so a size of 12 at 144 dpi becomes 18.
    spec.setSize(spec.getSize() * float(dpi) * 0.010416667f);
    return spec;
}

FontSpec FontManager::getDefaultFontSpecPx(qk::DimensionConverter c) const {
    return toPx(priv.defaultFontSpec, c);
}
FontSpec FontManager::getDefaultFontSpecPx(uint16_t dpi) const {
    return toPx(priv.defaultFontSpec, dpi);
}
FontSpec FontManager::getDefaultMonospaceFontSpecPx(qk::DimensionConverter c) const {
    return toPx(priv.defaultMonospaceFontSpec, c);
}
FontSpec FontManager::getDefaultMonospaceFontSpecPx(uint16_t dpi) const {
    return toPx(priv.defaultMonospaceFontSpec, dpi);
}
FontSpec FontManager::getSystemUIFontSpecPx(qk::DimensionConverter c) {
    return toPx(getSystemUIFontSpec(), c);
}
FontSpec FontManager::getSystemUIFontSpecPx(uint16_t dpi) {
    return toPx(getSystemUIFontSpec(), dpi);
}
FontSpec FontManager::getSystemUIMonospaceFontSpecPx(qk::DimensionConverter c) {
    return toPx(getSystemUIMonospaceFontSpec(), c);
}
FontSpec FontManager::getSystemUIMonospaceFontSpecPx(uint16_t dpi) {
    return toPx(getSystemUIMonospaceFontSpec(), dpi);
}

// Tries the family the platform names, then two common families, then the application's default.
// The size and properties are set in every case, so the spec counts as computed even if no family
// was found.
void FontManager::computeSystemUIFontSpec() {
    FontFamilyHandle family = kFamilyNotFound;
    const std::string matched = platformGenericFamilyName("system-ui");
    // The quotes keep a family name that contains a comma from being split into several entries.
    if (!matched.empty()) family = resolveFontFamily("\"" + matched + "\"");
    if (family >= kFamilyUnknown) family = resolveFontFamily("Noto Sans, DejaVu Sans");
    if (family >= kFamilyUnknown) family = priv.defaultFontSpec.family;
    FontSpec spec;
    spec.bits = 0x1A2A5; // 13 px, normal weight, style and stretch
    spec.family = family;
    priv.systemUIFontSpec = spec;
}

void FontManager::computeSystemUIMonospaceFontSpec() {
    FontFamilyHandle family = kFamilyNotFound;
    const std::string matched = platformGenericFamilyName("monospace");
    if (!matched.empty()) family = resolveFontFamily("\"" + matched + "\"");
    // The same steps as for the UI font, with monospace families and a size one pixel smaller.
    if (family >= kFamilyUnknown) family = resolveFontFamily("Noto Sans Mono, DejaVu Sans Mono");
    if (family >= kFamilyUnknown) family = priv.defaultMonospaceFontSpec.family;
    FontSpec spec;
    spec.bits = 0x182A5; // 12 px
    spec.family = family;
    priv.systemUIMonospaceFontSpec = spec;
}

const FontSpec& FontManager::getSystemUIFontSpec() {
    // The result is kept, so families registered later do not change it until reset clears the
    // spec.
    if (!isSet(priv.systemUIFontSpec)) computeSystemUIFontSpec();
    return priv.systemUIFontSpec;
}

const FontSpec& FontManager::getSystemUIMonospaceFontSpec() {
    if (!isSet(priv.systemUIMonospaceFontSpec)) computeSystemUIMonospaceFontSpec();
    return priv.systemUIMonospaceFontSpec;
}

// Fills only defaults that are wholly undefined; a spec the application has set in part is left as
// it is.
void FontManager::resolveDefaultFontSpecs() {
    if (priv.defaultFontSpec.isFullyUndefined()) priv.defaultFontSpec = getSystemUIFontSpec();
    if (priv.defaultMonospaceFontSpec.isFullyUndefined())
        priv.defaultMonospaceFontSpec = getSystemUIMonospaceFontSpec();
}

// ---- Faces and fonts ---------------------------------------------------------------

FacePtr FontManager::createFace(const FaceSpec& spec) {
    FontFamily* family = validFamily(spec.family());
    if (family == nullptr) return {};
    const FontFamily::FaceDefinition* definition =
        family->getFaceDefintionCosestMatch(spec.getFaceProperties());
    Face* face = nullptr;
    for (auto* link = priv.renderers.getHead(); link != nullptr && face == nullptr; link = link->getNext()) {
        auto* renderer = static_cast<FontRendererI*>(link);
        face = renderer->loadFaceFromFamily(family->name.view(), spec);
        // Each renderer tries the family name first and then the registered file, before the next
        // renderer is asked. A font the renderer knows by name thus comes before a registered
        // file.
        if (face == nullptr && definition != nullptr)
            face = renderer->loadFaceFromFile(definition->path, definition->faceIndex, spec);
    }
    if (face == nullptr) return {};
    face->stemDarkening = family->stemDarkening;
    // The face is filed under the requested spec, even if the renderer loaded something close to
    // it. Otherwise the next request for the same spec would miss the cache. Undefined parts are
    // filled because getFace looks up filled specs.
    face->spec = spec;
    face->spec.replaceUndefined();
    replaceFace(face);
    return FacePtr(face);
}

// Works down from the exact face to weaker answers: cached, newly created, default face, dummy.
// The policy bits switch on the steps after the first, and null is returned when the allowed ones
// fail.
FacePtr FontManager::getFace(FaceSpec spec, uint32_t policy) {
    spec.replaceUndefined();
    const FontSpec& d = priv.defaultFontSpec;
    const bool usable = isUsableDefault(d);
    if (usable && (policy & FontMissDefaultFamily) != 0) {
        // With the dummy allowed, a family field of 0xFFFF is kept, which also bars the fallback
        // to the default face below. A field of 0 takes the default family either way.
        if ((policy & FontMissDummy) == 0 && spec.familyField() == 0xFFFF) spec.setFamily(d.family);
        if (spec.familyField() == 0) spec.setFamily(d.family);
    }
    if (const auto it = priv.faces.find(spec.bits); it != priv.faces.end()) return FacePtr(it->second.get());
    if ((policy & FontMissCreate) != 0 && spec.isFullyDefined()) {
        if (FacePtr face = createFace(spec)) return face;
    }
    if ((policy & FontMissDefaultFamily) != 0 && usable && spec.familyField() != 0xFFFF) {
        // The whole default face is used here, so the requested weight, style and stretch are
        // lost. It is created if needed even without the create bit.
        const FaceSpec fallback = d.getFaceSpec();
        if (const auto it = priv.faces.find(fallback.bits); it != priv.faces.end())
            return FacePtr(it->second.get());
        if (FacePtr face = createFace(fallback)) return face;
    }
    if ((policy & FontMissDummy) != 0) {
        // Warns only when the setup itself explains the dummy: an unusable default or an empty
        // family table.
        if (!s_dummyWarningGiven && (!usable || priv.families.empty())) {
            s_dummyWarningGiven = true;
            ZRSystem::debugOut("Warning: No fonts registered. Using dummy font fallback.\n");
        }
        return FacePtr(dummyFace());
    }
    return {};
}

FontPtr FontManager::getFont(FontSpec spec, uint32_t policy) {
    spec.replaceUndefined();
    // The size field counts quarter pixels, so 48 gives 12 px.
    if (spec.sizeField() == 0) spec.setSizeField(48);
    FacePtr face = getFace(spec.getFaceSpec(), policy);
    if (!face) return {};
    const float size = spec.getSize();
    if (Font* font = face->getFont(size)) return FontPtr(font);
    // Without the create bit only fonts that already exist are returned. A face without a renderer
    // cannot make new ones.
    if ((policy & FontMissCreate) == 0 || face->renderer == nullptr) return {};
    return FontPtr(face->renderer->createFont(face.get(), size));
}

FontPtr FontManager::getFont(const FaceSpec& faceSpec, float size, uint32_t policy) {
    FontSpec spec;
    spec.set(faceSpec);
    spec.setSize(size);
    return getFont(spec, policy);
}

FontPtr FontManager::getFont(const FacePtr& face, float size, uint32_t policy) {
    if (!face) return {};
    // Brings the size onto the quarter-pixel grid, so that lookup and creation use the same value:
    // 49 quarters read back as 12.25 px.
    const float stored = float(FontSpec::sizeToQuarterPixels(size)) * 0.25f;
    if (Font* font = face->getFont(stored)) return FontPtr(font);
    if ((policy & FontMissCreate) == 0 || face->renderer == nullptr) return {};
    return FontPtr(face->renderer->createFont(face.get(), stored));
}

// Goes straight to the renderer without looking for an existing font of that size. Only the size
// of the spec is used; the face comes from the argument.
FontPtr FontManager::createFont(const FacePtr& face, FontSpec spec) {
    if (!face || face->renderer == nullptr) return {};
    return FontPtr(face->renderer->createFont(face.get(), spec.getSize()));
}

// ---- Maintenance ----------------------------------------------------------------------

void FontManager::clearCachedGlyphFragments() {
    // The fonts stay alive and only their caches are emptied. Entries can be without a font after
    // clearUnusedFonts, hence the check.
    for (auto& [key, face] : priv.faces)
        for (Face::FontEntry& entry : face->fonts)
            if (entry.font) entry.font->clearFragmentCache();
}

bool FontManager::clearUnusedFonts() {
    return clearUnusedFonts(int64_t(ZRSystem::getFrameId()));
}

// Deletes fonts that have stayed unused for 240 frames, as far as these calls can see. The first
// call that finds a font unused only notes the frame, so at least two calls are needed.
bool FontManager::clearUnusedFonts(int64_t frame) {
    bool deleted = false;
    for (auto& [key, face] : priv.faces) {
        for (Face::FontEntry& entry : face->fonts) {
            if (!entry.font) continue;
            if (entry.font->useCount != 0) {
                // -1 means in use or not yet noticed as unused; any use seen here restarts the
                // wait.
                entry.unusedSinceFrame = -1;
            } else if (entry.unusedSinceFrame == -1) {
                entry.unusedSinceFrame = frame;
            } else if (frame - entry.unusedSinceFrame > 239) {
                entry.font->clearFragmentCache();
                // Frees the font but leaves its entry in the list, so loops over the entries have
                // to expect an empty one.
                entry.font.reset();
                deleted = true;
            }
        }
    }
    return deleted;
}

bool FontManager::clearUnusedFaces() {
    // Unlike fonts, faces get no waiting time: any face with a use count of zero goes at once.
    // Returns true when at least one was erased.
    return std::erase_if(priv.faces, [](const auto& entry) { return entry.second->useCount == 0; }) != 0;
}

void FontManager::getStats(Stats& stats) const {
    // Starts from zero, so numbers from an earlier call do not add up. Unused faces and fonts are
    // included in the totals too.
    stats = {};
    for (const auto& [key, face] : priv.faces) {
        ++stats.faces;
        if (face->useCount == 0) ++stats.unusedFaces;
        for (const Face::FontEntry& entry : face->fonts) {
            if (!entry.font) continue;
            ++stats.fonts;
            if (entry.font->useCount == 0) ++stats.unusedFonts;
        }
    }
}

} // namespace zr
