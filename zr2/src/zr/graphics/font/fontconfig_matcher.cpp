/*
 * Finds font files through fontconfig, by family name or by code point, and manages the
 * configuration those searches use. One shared configuration pointer, guarded by a lock, is loaded
 * on first use and can be replaced, refreshed or dropped. A search builds a pattern, passes it
 * through the substitution step, asks fontconfig for a match or a sorted list, and copies path and
 * names out before freeing what it got. The lock covers the pointer, not the search, so a thread
 * that needs the configuration to outlast a switch must take its own reference.
 */
#include "zr/graphics/font/fontconfig_matcher.h"

#include <algorithm>
#include <mutex>
#include <fontconfig/fontconfig.h>
#include <iterator>

namespace zr {

namespace {

// Holds one reference of its own, dropped when the configuration is replaced or released.
FcConfig* s_config = nullptr;
// Set when the configuration was loaded here rather than installed; refreshIfChanged leaves an
// installed one alone.
bool s_systemConfig = false;
std::mutex s_configLock; // the UI thread switches configurations while workers read them

int fcWeight(FontWeight w) {
    const int css = FontSpec::fontWeightToValue(w);
    // Zero stands for no weight given. Other values are on the OpenType scale and are converted to
    // fontconfig's: 400 becomes 80, 700 becomes 200.
    return css == 0 ? FC_WEIGHT_REGULAR : int(FcWeightFromOpenTypeDouble(css));
}

int fcWidth(FontStretch s) {
    static constexpr int kWidths[10] = {
        FC_WIDTH_NORMAL,        FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
        FC_WIDTH_SEMICONDENSED, FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,   FC_WIDTH_EXPANDED,
        FC_WIDTH_EXTRAEXPANDED, FC_WIDTH_ULTRAEXPANDED};
    // Index 0 falls back to the normal width, as does 5; values past the table use its last entry.
    return kWidths[std::min(unsigned(s), 9u)];
}

// Gives the n-th family name, or an empty string past the last one. The result is a copy, since
// fontconfig's string lives only as long as its pattern.
std::string familyOf(FcPattern* pattern, int n = 0) {
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch ? reinterpret_cast<char*>(value)
                                                                              : std::string();
}

FontFileRef fileOf(FcPattern* pattern) {
    FontFileRef ref;
    FcChar8* file = nullptr;
    // A pattern without a file gives an empty reference, which callers take as not found.
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return ref;
    ref.path = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &ref.index) != FcResultMatch) ref.index = 0;
    // For example 0x20001 becomes face 1.
    ref.index &= 0xFFFF; // the high bits name a named instance of a variable font
    ref.family = familyOf(pattern);
    return ref;
}

FcPattern* prepared(FcPattern* pattern) {
    // Matching expects both substitutions, the configuration's rules first and then the defaults
    // for what is still unset. The pattern is changed in place and handed back, so the caller
    // still has to destroy it.
    FcConfigSubstitute(FontconfigMatcher::configuration(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

} // namespace

// The configuration in use, loading the system's on first use; s_configLock held.
static FcConfig* currentConfiguration() {
    if (s_config == nullptr) {
        // If loading fails the pointer stays null and the next call tries again.
        s_config = FcInitLoadConfigAndFonts();
        s_systemConfig = true;
    }
    return s_config;
}

FcConfig* FontconfigMatcher::acquireConfiguration() {
    std::lock_guard<std::mutex> hold(s_configLock);
    // The reference is taken under the lock; otherwise a switch could destroy the configuration
    // between reading the pointer and counting it.
    return FcConfigReference(currentConfiguration());
}

// The pointer is borrowed and can be destroyed by the next switch, refresh or release. The lock is
// not recursive, so code that already holds it must call currentConfiguration instead.
FcConfig* FontconfigMatcher::configuration() {
    std::lock_guard<std::mutex> hold(s_configLock);
    return currentConfiguration();
}

void FontconfigMatcher::setConfiguration(FcConfig* config) {
    std::lock_guard<std::mutex> hold(s_configLock);
    // The new reference comes before the old one is dropped, so that installing the configuration
    // already in use does not free it.
    if (config != nullptr) FcConfigReference(config);
    if (s_config != nullptr) FcConfigDestroy(s_config);
    s_config = config;
    s_systemConfig = false;
}

void FontconfigMatcher::releaseConfiguration(bool finish) {
    std::lock_guard<std::mutex> hold(s_configLock);
    if (s_config != nullptr) FcConfigDestroy(s_config);
    s_config = nullptr;
    s_systemConfig = false;
    // Comes last, because it tears down the library's own state and no configuration can be
    // destroyed after it.
    if (finish) FcFini();
}

bool FontconfigMatcher::refreshIfChanged() {
    std::lock_guard<std::mutex> hold(s_configLock);
    if (s_config == nullptr || !s_systemConfig || FcConfigUptoDate(s_config)) return false;
    // The fresh configuration is loaded before the old one goes, so a failed load leaves the old
    // one in use.
    FcConfig* fresh = FcInitLoadConfigAndFonts();
    if (fresh == nullptr) return false;
    FcConfigDestroy(s_config);
    s_config = fresh;
    return true;
}

FcConfig* FontconfigMatcher::createConfiguration(const std::vector<std::string>& files,
                                                 std::string_view xml) {
    // Starts out empty, without the system's fonts or rules.
    FcConfig* config = FcConfigCreate();
    if (!xml.empty()) {
        // The parser needs a terminated string, which a view does not promise.
        const std::string text(xml);
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse);
    }
    for (const std::string& file : files)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    return config;
}

FontFileRef FontconfigMatcher::matchFamily(std::string_view family, const FaceSpec& spec) {
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight(spec.weight()));
    // This bit marks a slanted style; one that is not exactly Italic is asked for as oblique.
    const bool slanted = (unsigned(spec.style()) & 2) != 0;
    FcPatternAddInteger(pattern, FC_SLANT,
                        !slanted                            ? FC_SLANT_ROMAN
                        : spec.style() == FontStyle::Italic ? FC_SLANT_ITALIC
                                                            : FC_SLANT_OBLIQUE);
    FcPatternAddInteger(pattern, FC_WIDTH, fcWidth(spec.stretch()));
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(configuration(), prepared(pattern), &result);
    FcPatternDestroy(pattern);
    FontFileRef ref;
    if (match == nullptr) return ref;
    // fontconfig answers with its best substitute when the family is missing;
    // only a face that carries the asked-for family name counts.
    for (int n = 0;; ++n) {
        const std::string candidate = familyOf(match, n);
        if (candidate.empty()) break;
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(candidate.c_str()),
                               reinterpret_cast<const FcChar8*>(name.c_str())) == 0) {
            ref = fileOf(match);
            // Reports the name that matched, in the font's spelling, in place of the first name
            // set by fileOf.
            ref.family = candidate;
            break;
        }
    }
    FcPatternDestroy(match);
    return ref;
}

FontFileRef FontconfigMatcher::matchCodepoint(std::string_view family, uint32_t cp) {
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, cp);
    // The pattern keeps its own reference to the set, so the one held here is still destroyed at
    // the end.
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    if (name == "emoji") FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    FcResult result = FcResultNoMatch;
    // Without trimming, the list also keeps faces that add no new characters to those before them.
    FcFontSet* set = FcFontSort(configuration(), prepared(pattern), FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    FontFileRef ref;
    // The order reflects the whole pattern, not coverage alone, so each face is checked for cp. A
    // covering face without a file leaves ref empty and the search goes on.
    for (int i = 0; set != nullptr && i < set->nfont && ref.empty(); ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, cp))
            ref = fileOf(set->fonts[i]);
    }
    // The faces and their charsets belong to the set; ref holds copies by now.
    if (set != nullptr) FcFontSetDestroy(set);
    FcCharSetDestroy(wanted);
    return ref;
}

std::string FontconfigMatcher::genericFamily(std::string_view generic) {
    const std::string name(generic);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(configuration(), prepared(pattern), &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return {};
    // Any substitute is welcome here, so the name is not compared as in matchFamily.
    std::string family = familyOf(match);
    FcPatternDestroy(match);
    return family;
}

bool hasEmojiPresentation(uint32_t cp) {
    struct Range {
        uint32_t first, last;
    };
    // Must stay sorted and free of overlaps for the binary search below.
    static constexpr Range kRanges[] = {
        {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
        {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
        {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
        {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
        {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
        {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
        {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
        {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
        {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
        {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
        {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
        {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
        {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
        {0x1FAF0, 0x1FAF8},
    };
    // Finds the first range starting after cp, so just the one before it can contain cp. For
    // 0x23ED that is 0x23E9 to 0x23EC, which ends too early: false. A cp below the first range has
    // none before it.
    const Range* it = std::upper_bound(std::begin(kRanges), std::end(kRanges), cp,
                                       [](uint32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(kRanges) && cp <= (it - 1)->last;
}

} // namespace zr
