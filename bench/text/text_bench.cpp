// Text layout, shaping and glyph baking against Pango (PangoFT2) on the same
// font, text and widths. Pango always shapes through HarfBuzz and builds
// lines; our line breaker measures with cached advances and kerning and
// shapes only the runs that need it.
#include "common/ratio.h"
#include "vg/util/fons_atlas.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"

#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cstdio>
#include <memory>
#include <pango/pangoft2.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Times four kinds of work in turn: breaking a long paragraph, laying out short labels, laying out
// right-to-left labels with and without cached rows, and baking glyphs. All of it runs on one font
// file, and our side works through the process-wide font manager and atlas pointer, which main
// sets up first and takes down last. What each step finds in the glyph and row caches decides what
// it measures, so the clearing calls and the order of the steps matter.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 14.0f;

std::string paragraph(int words) {
    static const char* const kWords[] = {"the",    "quick",      "brown",     "fox",         "jumps",
                                         "over",   "lazy",       "dogs",      "synthesizer", "oscillator",
                                         "filter", "envelope",   "resonance", "modulation",  "Wave",
                                         "AVATAR", "Typography", "cutoff",    "glide",       "a"};
    // A fixed seed and a generator whose sequence the standard prescribes give the same paragraph
    // on every run and platform.
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += ' ';
        text += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
    }
    return text;
}

// Because 9973 is prime and larger than the 1000 labels asked for, no two get the same number.
// Label 1 reads 37, and label 270 wraps round to 9990 - 9973 = 17.
std::vector<std::string> labels(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("Cutoff " + std::to_string(i * 37 % 9973) + " Hz");
    return out;
}

// The same labels in Hebrew: right to left with left-to-right digits, the
// shaped path's everyday case.
std::vector<std::string> rightToLeftLabels(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("\xD7\xA1\xD7\xA3 " + std::to_string(i * 37 % 9973) + " \xD7\x94\xD7\xA8\xD7\xA5");
    return out;
}

// Counts rows in batches of up to eight, each batch resuming where the last row of the one before
// says the next begins. A text of 20 rows takes three calls, returning 8, 8 and 4.
int ourLineCount(const zr::TextPaintConfig& config, const std::string& text, float width) {
    int lines = 0;
    const char* from = text.data();
    const char* const end = text.data() + text.size();
    zr::FontStash::TextBreakRow rows[8];
    while (from < end) {
        const int n =
            zr::FontStash::textBreakLines(config, std::string_view(from, size_t(end - from)), width, rows, 8);
        // Without a row there is no next position, and the loop would ask for the same text
        // forever.
        if (n == 0) break;
        lines += n;
        from = rows[n - 1].next;
    }
    return lines;
}

// Owns the font map, context and description for the whole benchmark, so a timed call pays only
// for its layout.
struct Pango {
    Pango() {
        fontMap = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(fontMap), 72, 72);
        context = pango_font_map_create_context(fontMap);
        desc = pango_font_description_from_string("DejaVu Sans");
        // An absolute size is in device units rather than points, scaled by PANGO_SCALE: 14
        // becomes 14 * 1024 = 14336.
        pango_font_description_set_absolute_size(desc, kSize * PANGO_SCALE);
    }
    ~Pango() {
        pango_font_description_free(desc);
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    // Makes a new layout per call, so no lines carry over from an earlier run. A width of zero or
    // less sets no limit, which leaves the text unwrapped; the label cases pass -1 for that.
    int lineCount(const std::string& text, float width) const {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        if (width > 0) pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_text(layout, text.data(), int(text.size()));
        // Pango lays text out lazily; asking for the line count is what makes it do the work being
        // timed.
        const int lines = pango_layout_get_line_count(layout);
        g_object_unref(layout);
        return lines;
    }
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoFontDescription* desc = nullptr;
};

} // namespace

int main() {
    using namespace zr;
    FcConfig* config = FontconfigMatcher::createConfiguration({kFontFile});
    FontconfigMatcher::setConfiguration(config);
    FcConfigDestroy(config);
    FontManager& manager = FontManager::instance();
    manager.addRenderer(new FontRendererFreeType);
    auto atlas = std::make_unique<FonsAtlas>(2048, 2048, 4096, FonsAtlas::A8);
    // A raw pointer in global state to an atlas this function owns, so it has to be cleared before
    // the atlas goes away at the end.
    ProcessEnv::ms_processEnv.textureAtlas = atlas.get();

    FaceSpec spec;
    spec.setFontFamily("DejaVu Sans");
    TextPaintConfig text(manager.getFont(spec, kSize, FontMissCreate));
    text.pixelSnap = PixelSnapOff;
    Pango pango;

    const std::string words = paragraph(10000);
    for (float width : {200.0f, 500.0f, 1000.0f}) {
        int ours = 0, theirs = 0;
        const double us = bench::bestOf(5, [&] { ours = ourLineCount(text, words, width); });
        const double peer = bench::bestOf(5, [&] { theirs = pango.lineCount(words, width); });
        // Prints both line counts, so that a ratio between different amounts of wrapping shows up
        // as such.
        std::printf("10000 words at %4.0f px: %d lines (Pango %d)\n", width, ours, theirs);
        const std::string name = "break_lines_" + std::to_string(int(width));
        bench::printTimeRatio(name.c_str(), us, peer, 24);
    }

    const std::vector<std::string> shortLabels = labels(1000);
    // Collects a result from every layout and is printed at the end, which keeps the compiler from
    // dropping work whose outcome nobody reads.
    float sink = 0;
    const double plain = bench::bestOf(5, [&] {
        for (const std::string& label : shortLabels) {
            GlyphRow row;
            FontStash::makeGlyphRow(row, text, 0.0f, label);
            sink += row.endX;
        }
    });
    const double shaped = bench::bestOf(5, [&] {
        FontStash::clearShapedGlyphCache(); // every label shaped afresh
        for (const std::string& label : shortLabels) {
            GlyphRow row;
            FontStash::makeGlyphRowShaped(row, text, 0.0f, label, {});
            sink += row.endX;
        }
    });
    // One Pango figure serves both label ratios below, since Pango has no separate unshaped path
    // to time.
    const double peerLabels = bench::bestOf(5, [&] {
        for (const std::string& label : shortLabels)
            sink += float(pango.lineCount(label, -1));
    });
    bench::printTimeRatio("labels_layout", plain, peerLabels, 24);
    bench::printTimeRatio("labels_shaped", shaped, peerLabels, 24);

    // Rows of right-to-left labels: shaped and ordered afresh (line cache
    // cleared), then again from the cache as a redrawn frame finds them.
    const std::vector<std::string> rtl = rightToLeftLabels(1000);
    // Shared by the fresh and the cached measurement, which therefore differ only in what the
    // cache holds when it is called.
    auto rtlRows = [&] {
        for (const std::string& label : rtl) {
            GlyphRow row;
            FontStash::makeGlyphRow(row, text, 0.0f, label);
            sink += row.endX;
        }
    };
    const double rtlFresh = bench::bestOf(5, [&] {
        FontStash::clearShapedGlyphCache();
        rtlRows();
    });
    // An untimed pass fills the cache, so even the first timed run below finds its rows there.
    rtlRows();
    const double rtlCached = bench::bestOf(5, rtlRows);
    const double peerRtl = bench::bestOf(5, [&] {
        for (const std::string& label : rtl)
            sink += float(pango.lineCount(label, -1));
    });
    bench::printTimeRatio("labels_rtl_shaped", rtlFresh, peerRtl, 24);
    // A redrawn frame finds its rows cached; Pango has no such cache to
    // compare with, so this is a figure, not a ratio.
    std::printf("%-24s ours %9.3f ms (rows from the cache)\n", "labels_rtl_cached", rtlCached * 1000.0);

    // Baking: every printable Latin-1 glyph at 16 sizes into the atlas,
    // against FreeType rendering the same glyphs without an atlas.
    std::vector<uint32_t> codepoints;
    // This range gives 94 codepoints and the next one 95, leaving out the space, the control codes
    // and the no-break space. At 16 sizes, 10 to 40 in steps of 2, that makes 189 * 16 = 3024
    // requests a run.
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp)
        codepoints.push_back(cp);
    for (uint32_t cp = 0xA1; cp <= 0xFF; ++cp)
        codepoints.push_back(cp);
    int baked = 0;
    const double bake = bench::bestOf(5, [&] {
        // Reset for each run, so the count printed later belongs to one run and not to all five.
        baked = 0;
        std::vector<FontPtr> fonts;
        for (int size = 10; size < 42; size += 2) {
            FontPtr font = manager.getFont(spec, float(size), FontMissCreate);
            for (uint32_t cp : codepoints)
                baked += font->bakeGlyph(font->getGlyphFromCodepoint(cp), atlas->resetId);
            fonts.push_back(font);
        }
        // Both the fonts' cached fragments and the atlas are emptied, so that the next run bakes
        // again instead of finding glyphs from this one. The clearing is part of our time.
        for (FontPtr& font : fonts)
            font->clearFragmentCache();
        atlas->clear();
    });
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, kFontFile, 0, &face);
    const double render = bench::bestOf(5, [&] {
        for (int size = 10; size < 42; size += 2) {
            // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel. A width
            // of 0 means the same as the height.
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            for (uint32_t cp : codepoints)
                FT_Load_Char(face, cp, FT_LOAD_RENDER);
        }
    });
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Both rates divide the same glyph count, so they differ only by the time taken.
    std::printf("baked %d glyphs: %.0f glyphs/s (FreeType alone %.0f glyphs/s)\n", baked, baked / bake,
                baked / render);
    bench::printTimeRatio("glyph_bake_vs_freetype_render", bake, render, 24);
    std::printf("(checksum %.1f)\n", double(sink));
    // Global state lets go of the atlas before the manager is reset, while the atlas itself still
    // exists until main returns.
    ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    manager.reset();
    return 0;
}
