/*
 * Lists the installed fonts through fontconfig and finds out with FreeType which families have
 * glyphs of one width. The platform operations of PlatformFontList forward to FontListFontconfig,
 * whose enumerations take a font set from listFonts, walk its patterns and destroy the set before
 * they return. A cancel flag seen during the walk gives an empty result, not a partial one. A
 * timer started in platformInitialize polls for configuration changes, and platformFinalize has to
 * stop it on the same event loop.
 */
#include "zr/graphics/font/font_list_fontconfig.h"

#include "qk/string/utf8.h"
#include "zr/async/event_loop.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/zr_system.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zr {

namespace {

// Zero means that no watch is running, which lets platformFinalize return early.
uint32_t s_watchTimer = 0;

// Reads only the first value of the property, so a family with several names goes by its first
// one. A missing property gives an empty string.
qk::ImmutableString stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return qk::ImmutableString(reinterpret_cast<const char*>(value));
}

int intOf(FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    // The return code can be ignored: fontconfig writes the value only on a match, so otherwise
    // the fallback stays.
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

MonospaceClass spacingClass(FcPattern* pattern) {
    // A face without a spacing entry counts as proportional, a dual-width face as monospace.
    const int spacing = intOf(pattern, FC_SPACING, FC_PROPORTIONAL);
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL ? MonospaceClass::Monospace
                                                                              : MonospaceClass::Proportional;
}

// Every face of the configuration with the objects asked for; null when there are none.
FcFontSet* listFonts(std::initializer_list<const char*> objects) {
    // An empty pattern matches every font. The object set decides which properties the results
    // carry, so a property that a caller reads later must be asked for here or it reads as
    // missing.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetCreate();
    for (const char* o : objects)
        FcObjectSetAdd(set, o);
    FcConfig* config = FontconfigMatcher::acquireConfiguration();
    FcFontSet* fonts = FcFontList(config, pattern, set);
    // Gives back the reference taken by acquireConfiguration. The font set belongs to the caller,
    // who must destroy it.
    FcConfigDestroy(config);
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
    return fonts;
}

// The words are matched case-sensitively anywhere in the name: "Noto Color Emoji" is skipped,
// "noto emoji" is not.
bool nameIsSkipped(std::string_view name) {
    if (name.empty() || name.front() == '.') return true;
    for (std::string_view word : {"Emoji", "Symbol", "Dingbat", "Wingding", "Braille"})
        if (name.find(word) != std::string_view::npos) return true;
    return false;
}

// True when "iMW0.m" all have glyphs of one width (within 0.01 px at 12 px).
bool measuresMonospaced(FT_Library library, const std::string& path, int index, std::string_view family) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0) return false;
    // The file has to carry the very family that was asked for. At 72 dpi a point is a pixel, so
    // 12 * 64 in 26.6 units is 12 px.
    bool result = face->family_name != nullptr && family == face->family_name &&
                  FT_Set_Char_Size(face, 0, 12 * 64, 72, 72) == 0;
    double first = -1.0;
    for (char c : std::string_view("iMW0.m")) {
        if (!result) break;
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
        // Glyph 0 stands for a missing character, and its width would say nothing about the font's
        // letters.
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) {
            result = false;
            break;
        }
        // The advance is 16.16 fixed point: 471859 is about 7.2 px. The first glyph sets the width
        // the others must meet, so 7.200 against 7.205 passes and 7.200 against 7.220 ends the
        // loop with false.
        const double width = double(face->glyph->linearHoriAdvance) / 65536.0;
        if (first < 0.0) first = width;
        result = std::fabs(width - first) <= 0.01;
    }
    FT_Done_Face(face);
    return result && first > 0.0;
}

} // namespace

FaceProperties FontListFontconfig::convertProperties(int weight, int slant, int width) {
    FaceProperties p;
    // fontconfig has its own weight scale: its regular 80 becomes 400 and its bold 200 becomes
    // 700.
    p.setWeight(FontSpec::valueToFontWeight(int(FcWeightToOpenTypeDouble(double(weight)))));
    p.setStyle(slant == FC_SLANT_ROMAN ? FontStyle::Normal : FontStyle::Italic);
    static constexpr int kWidths[] = {
        FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
        FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
        FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    // Picks the class with the nearest width, counted from 1. The strict comparison gives a tie to
    // the narrower class: 81 is 6 away from both 75 and 87 and stays at class 3.
    int stretch = 1;
    for (int i = 0; i < 9; ++i)
        if (std::abs(width - kWidths[i]) < std::abs(width - kWidths[stretch - 1])) stretch = i + 1;
    p.setStretch(FontStretch(stretch));
    return p;
}

PlatformFontList::Faces FontListFontconfig::getAvailableFaces(const PlatformFontList::Cancel& cancel) {
    PlatformFontList::Faces faces;
    FcFontSet* fonts = listFonts({FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_WEIGHT,
                                  FC_SLANT, FC_WIDTH, FC_SPACING});
    if (fonts == nullptr) return faces;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < fonts->nfont; ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
            faces.clear();
            break;
        }
        FcPattern* font = fonts->fonts[i];
        PlatformFontListData::FaceDescriptor d;
        d.path = stringOf(font, FC_FILE);
        d.postScriptName = stringOf(font, FC_POSTSCRIPT_NAME);
        // The first face listed under a PostScript name wins. Faces without such a name cannot be
        // compared and are all kept.
        if (!d.postScriptName.empty() && !seen.insert(std::string(d.postScriptName.view())).second) continue;
        d.familyName = stringOf(font, FC_FAMILY);
        d.styleName = stringOf(font, FC_STYLE);
        d.properties = convertProperties(intOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR), intOf(font, FC_SLANT, 0),
                                         intOf(font, FC_WIDTH, FC_WIDTH_NORMAL));
        d.monospace = spacingClass(font);
        // The upper 16 bits of the index can carry the named instance of a variable font; the face
        // within the file is in the lower ones. 0x20001 gives 1.
        d.faceIndex = intOf(font, FC_INDEX, 0) & 0xFFFF;
        if (!d.path.empty()) faces.push_back(std::move(d));
    }
    FcFontSetDestroy(fonts);
    return faces;
}

PlatformFontList::Families
FontListFontconfig::getAvailableFamilyNames(const PlatformFontList::Cancel& cancel) {
    PlatformFontList::Families families;
    FcFontSet* fonts = listFonts({FC_FAMILY, FC_SPACING});
    if (fonts == nullptr) return families;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < fonts->nfont; ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
            FcFontSetDestroy(fonts);
            return {};
        }
        const qk::ImmutableString name = stringOf(fonts->fonts[i], FC_FAMILY);
        // The same family can be listed once for each spacing, so repeats are dropped here. The
        // spacing of its first entry then decides the class of the whole family.
        if (name.empty() || !seen.insert(std::string(name.view())).second) continue;
        families.push_back({name, spacingClass(fonts->fonts[i])});
    }
    FcFontSetDestroy(fonts);
    std::sort(families.begin(), families.end(),
              [](const auto& a, const auto& b) { return fontNameLess(a.name, b.name); });
    return families;
}

std::vector<qk::ImmutableString>
FontListFontconfig::measureQuasiMono(const PlatformFontList::Families& families,
                                     const PlatformFontList::Cancel& cancel) {
    std::vector<qk::ImmutableString> names;
    std::unordered_set<std::string> skip, seen;
    // Families already known not to be proportional need no measuring.
    for (const auto& f : families)
        if (f.monospace != MonospaceClass::Proportional) skip.insert(std::string(f.name.view()));
    FcFontSet* fonts = listFonts({FC_FAMILY, FC_FILE, FC_INDEX, FC_COLOR, FC_SPACING});
    if (fonts == nullptr) return names;
    FT_Library library = nullptr;
    // With a null library the loop below does not run, and the result is empty.
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    for (int i = 0; i < fonts->nfont && library != nullptr; ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
            names.clear();
            break;
        }
        FcPattern* font = fonts->fonts[i];
        const qk::ImmutableString family = stringOf(font, FC_FAMILY);
        const std::string name(family.view());
        // Only the first listed face of a family is considered. Its name is marked as seen before
        // the checks that follow, so a family refused by them is not tried again with another
        // face.
        if (family.empty() || !seen.insert(name).second) continue;
        if (skip.count(name) != 0 || nameIsSkipped(name)) continue;
        FcBool color = FcFalse;
        if (FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
        if (measuresMonospaced(library, std::string(stringOf(font, FC_FILE).view()),
                               intOf(font, FC_INDEX, 0) & 0xFFFF, name))
            names.push_back(family);
    }
    if (library != nullptr) FT_Done_FreeType(library);
    FcFontSetDestroy(fonts);
    return names;
}

// ---- The list's platform operations ---------------------------------------------------------

PlatformFontList::Faces PlatformFontList::platformFetchFaceDescriptors(const Cancel& cancel) {
    return FontListFontconfig::getAvailableFaces(cancel);
}

PlatformFontList::Families PlatformFontList::platformFetchFamilyDescriptors(const Cancel& cancel) {
    return FontListFontconfig::getAvailableFamilyNames(cancel);
}

std::vector<qk::ImmutableString> PlatformFontList::platformMeasureQuasiMono(const Families& families,
                                                                            const Cancel& cancel) {
    return FontListFontconfig::measureQuasiMono(families, cancel);
}

PlatformFontListData::FaceDescriptor PlatformFontList::platformSubstituteFace(std::string_view postScriptName,
                                                                              std::string_view text) {
    PlatformFontListData::FaceDescriptor d;
    int pos = 0;
    // The view need not end in a null character, but fontconfig needs a C string.
    const std::string name(postScriptName);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcResult result = FcResultNoMatch;
    FcConfigSubstitute(FontconfigMatcher::configuration(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // fontconfig answers with the nearest font even when the name is unknown, so the result is
    // compared with the requested name below.
    FcPattern* named = FcFontMatch(FontconfigMatcher::configuration(), pattern, &result);
    FcPatternDestroy(pattern);
    if (named == nullptr) return d;
    const bool exact = stringOf(named, FC_POSTSCRIPT_NAME).view() == postScriptName;
    const std::string family(stringOf(named, FC_FAMILY).view());
    // The family was copied into a std::string above, so the pattern can go now.
    FcPatternDestroy(named);
    if (!exact || text.empty()) return d;
    // Only the first code point of the text chooses the substitute. A descriptor with an empty
    // path tells the caller that there is none.
    const uint32_t cp = qk::utf8::decodeNext(text.data(), &pos, int(text.size()));
    const FontFileRef file = FontconfigMatcher::matchCodepoint(family, cp);
    if (file.empty()) return d;
    d.path = qk::ImmutableString(file.path);
    d.familyName = qk::ImmutableString(file.family);
    d.faceIndex = file.index;
    return d;
}

void PlatformFontList::platformInitialize() {
    // fontconfig has no notification: its configuration is checked on a timer
    // of the UI thread, and a change re-enumerates.
    s_watchTimer = async::EventLoop::current().setInterval(
        [] {
            // Runs every 5000 ms, so a change can go unnoticed for about five seconds.
            if (FontconfigMatcher::refreshIfChanged()) ZRSystem::getPlatformFontList().onSystemFontsChanged();
        },
        FontListFontconfig::kWatchIntervalMs);
}

void PlatformFontList::platformFinalize() {
    if (s_watchTimer == 0) return;
    async::EventLoop::current().clearInterval(s_watchTimer);
    s_watchTimer = 0;
}

} // namespace zr
