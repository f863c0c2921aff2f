/*
 * Checks the ligature finder against HarfBuzz: each ASCII glyph that real shaping of Fira Code
 * changes has to lie inside a range the finder reports. Further tests feed it unusable tables, and
 * then follow a face's own path, where a request starts the work, the event loop is ticked until
 * the graph arrives and the face can then find ranges. The face's ligatureState tracks this: 0
 * before a request, 1 in flight, 2 ready and 255 when the renderer has no tables.
 */
#include "platform_fonts.h"
#include "zr/async/event_loop.h"
#include "zr/graphics/font/font_ligatures.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fstream>
#include <hb.h>
#include <thread>

namespace zr::font {
namespace {

// Fira Code's own GSUB table and cmap, read with FreeType.
class FiraCode : public ::testing::Test {
protected:
    void SetUp() override {
        FT_Init_FreeType(&library);
        ASSERT_EQ(FT_New_Face(library, test::kFiraCode.c_str(), 0, &face), 0);
        FT_ULong length = 0;
        // Called twice: with no buffer and a length of 0 FreeType just reports the table's size,
        // and the second call fills the buffer. The tag spells GSUB in ASCII.
        FT_Load_Sfnt_Table(face, 0x47535542, 0, nullptr, &length);
        gsub.resize(length);
        FT_Load_Sfnt_Table(face, 0x47535542, 0, gsub.data(), &length);
        ligatures = std::make_unique<FontLigatures>(gsub.data(), gsub.size(), nullptr);
    }
    void TearDown() override {
        ligatures.reset();
        // The face goes before its library, because FT_Done_FreeType also destroys the faces still
        // open in it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // The finder knows no font library; it gets glyph ids through the callback, and the face
    // travels as its untyped context pointer.
    RangeList find(std::string_view text) {
        RangeList ranges;
        ligatures->findLigatureRanges(
            text,
            [](void* f, char32_t cp) { return uint16_t(FT_Get_Char_Index(static_cast<FT_Face>(f), cp)); },
            face, ranges);
        return ranges;
    }
    // Byte offsets whose glyph HarfBuzz's shaping (with its default features) changes.
    std::vector<int> shapedChanges(std::string_view text) {
        hb_blob_t* blob = hb_blob_create_from_file(test::kFiraCode.c_str());
        hb_face_t* hbFace = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(hbFace);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        // Sets direction, script and language from the text; shaping needs a direction.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        // The array belongs to the buffer, so it is read in full before the buffer is destroyed.
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        std::vector<int> changed;
        for (unsigned i = 0; i < count; ++i) {
            const auto c = uint8_t(text[info[i].cluster]);
            // After shaping, codepoint holds a glyph id, and cluster is the byte offset into the
            // UTF-8 text. Only ASCII is compared, since there one byte is the whole character and
            // can be looked up in the cmap directly.
            if (c < 0x80 && info[i].codepoint != FT_Get_Char_Index(face, c))
                changed.push_back(int(info[i].cluster));
        }
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        return changed;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> gsub;
    std::unique_ptr<FontLigatures> ligatures;
};

TEST_F(FiraCode, EveryGlyphTheShaperChangesLiesInAFoundRange) {
    ASSERT_FALSE(ligatures->graph().roots.empty());
    for (std::string_view text : {"a -> b", "x => y", "a !== b", "<!-- c -->", "www.x", "f(a) >= b", "a |> b",
                                  "::", "x <=> y", "i++ && j--"}) {
        const RangeList ranges = find(text);
        const std::vector<int> changed = shapedChanges(text);
        // Without a changed glyph the loop below would check nothing and pass.
        EXPECT_FALSE(changed.empty()) << text;
        for (int at : changed) {
            const bool covered = std::any_of(ranges.begin(), ranges.end(),
                                             [at](const auto& r) { return at >= r.first && at < r.second; });
            EXPECT_TRUE(covered) << text << " byte " << at;
        }
        // Ranges come in text order and do not overlap; one may start where the previous ends.
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_LE(ranges[i - 1].second, ranges[i].first) << text;
    }
    EXPECT_TRUE(find("plain words").empty());
    EXPECT_TRUE(find("").empty());
}

// The accented letter takes two bytes where 'e' takes one, so each offset after it moves by 1: a
// range 1..3 in the first text is 2..4 in the second. A start of 0 stays put.
TEST_F(FiraCode, RangesAreByteOffsetsPastMultiByteCharacters) {
    const RangeList ascii = find("e->x");
    const RangeList accented = find("\xC3\xA9->x");
    ASSERT_FALSE(ascii.empty());
    ASSERT_EQ(accented.size(), ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) {
        EXPECT_EQ(accented[i].first, ascii[i].first == 0 ? 0 : ascii[i].first + 1);
        EXPECT_EQ(accented[i].second, ascii[i].second + 1);
    }
}

TEST(FontLigatures, MissingOrDamagedTablesGiveNoRoots) {
    const uint8_t garbage[] = {0, 1, 0, 0, 0, 10, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1};
    EXPECT_TRUE(FontLigatures(nullptr, 0, nullptr).graph().roots.empty());
    EXPECT_TRUE(FontLigatures(garbage, sizeof(garbage), nullptr).graph().roots.empty());
    std::ifstream in(test::kFiraCode, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(FontLigatures(file.data(), file.size(), &cancel).graph().roots.empty());
}

using test::PlatformFontFixture;

TEST_F(PlatformFontFixture, LateLigatureGraphsOfUnknownFacesAreDropped) {
    // Never asked for ligatures, so its state has to remain 0 after the call.
    Face stranger(nullptr, FaceSpec{});
    // Not listed as waiting: the graph is deleted (the leak checker would notice otherwise).
    Face::applyLigatureResult(&stranger, 1, new FontLigatures(nullptr, 0, nullptr));
    EXPECT_EQ(stranger.ligatureState, 0);
    // A face whose renderer has no tables never asks again.
    Face* dummy = manager().dummyFace();
    dummy->requestLigatures();
    EXPECT_EQ(dummy->ligatureState, 255);
}

class FaceLigaturesConcurrent : public PlatformFontFixture {};

TEST_F(FaceLigaturesConcurrent, TheGraphIsBuiltOnAWorkerAndFindsRangesForTheFace) {
    FontPtr f = font("Fira Code", 14.0f);
    ASSERT_TRUE(f);
    Face* face = f->face;
    face->requestLigatures();
    ASSERT_EQ(face->ligatureState, 1);
    face->requestLigatures(); // in flight: nothing more happens
    // Ticking lets this thread's event loop deliver the result. The bound turns a result that
    // never comes into a failed assertion instead of a hang.
    for (int i = 0; i < 2000000 && face->ligatureState == 1; ++i) {
        async::EventLoop::current().tick();
        std::this_thread::yield();
    }
    ASSERT_EQ(face->ligatureState, 2);
    std::vector<LigatureRange> ranges;
    face->findLigatureRanges("a -> b", ranges);
    ASSERT_FALSE(ranges.empty());
    // The arrow fills bytes 2 and 3, so the range must cover 2 up to 4 but may be wider.
    EXPECT_LE(ranges[0].start, 2);
    EXPECT_GE(ranges[0].end, 4);
}

} // namespace
} // namespace zr::font
