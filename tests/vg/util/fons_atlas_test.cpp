/*
 * Exercises FonsAtlas, a texture atlas that hands out rect handles, copies pixels into them and
 * can repack or grow. The tests drive it directly and read its public counters, dirty bounds and
 * buffers as well as its pixels. Two ideas run through them: persistent rects keep their handle
 * and pixels across a repack while transient ones may be dropped, and a generation number,
 * resetId, tells whether a remembered place still holds. Pixel patterns derived from an id show
 * whether data was moved correctly.
 */
#include "vg/util/fons_atlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {


std::unique_ptr<FonsAtlas> makeAtlas(int side, FonsAtlas::TexFormat format) {
    return std::make_unique<FonsAtlas>(side, side, 0, format);
}

// A pattern unique to a rect so moved pixels can be told apart.
uint32_t patternPixel(int id, int x, int y) {
    // The factors keep pixels apart for the sizes used here. Inside a 20 by 20 image the x and y
    // terms add up to at most 19 * 31 + 19 * 131 = 3078, less than the 7919 between two ids, and
    // no two positions share a sum. Larger images or ids could collide.
    return 0xFF000000u | static_cast<uint32_t>((id * 7919 + x * 31 + y * 131) & 0xFFFFFF);
}

std::vector<uint32_t> patternImage(int id, int w, int h) {
    std::vector<uint32_t> image(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[static_cast<size_t>(y * w + x)] = patternPixel(id, x, y);
    return image;
}

// The block takes 3 by 3 pixels, of which the upper left 2 by 2 are white and the rest is zero.
// The dirty maximum is exclusive: 3 stands for pixels 0 to 2. The used area is 9 of 256 * 256 =
// 65536 pixels.
TEST(FonsAtlas, FreshAtlasHoldsTheWhiteBlockAndMarksItDirty) {
    for (auto format : {FonsAtlas::A8, FonsAtlas::RGBA8}) {
        auto atlas = makeAtlas(256, format);
        EXPECT_EQ(atlas->dirtyMinX, 0);
        EXPECT_EQ(atlas->dirtyMinY, 0);
        EXPECT_EQ(atlas->dirtyMaxX, 3);
        EXPECT_EQ(atlas->dirtyMaxY, 3);
        EXPECT_FLOAT_EQ(atlas->packer.usedAreaRatio(), 9.0f / 65536.0f);
        EXPECT_FLOAT_EQ(atlas->invWidth, 1.0f / 256);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const bool white = x < 2 && y < 2;
                if (format == FonsAtlas::A8) {
                    EXPECT_EQ(*atlas->getPixel8(x, y), white ? 0xFF : 0);
                    // The 32-bit accessor answers null on an 8-bit atlas, so a caller has to pick
                    // the accessor that fits the format.
                    EXPECT_EQ(atlas->getPixel32(x, y), nullptr);
                } else {
                    EXPECT_EQ(*atlas->getPixel32(x, y), white ? 0xFFFFFFFFu : 0u);
                }
            }
        }
    }
}

TEST(FonsAtlas, HandlesAreCountedOnceAndGenerationsSkipZero) {
    auto atlas = makeAtlas(256, FonsAtlas::A8);
    int x = 0;
    int y = 0;
    const auto persistent = atlas->allocRect(4, 4, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    const auto plain = atlas->allocRect(4, 4, 1, FONS_RECT_NONE, &x, &y, FonsAtlas::None);
    ASSERT_NE(persistent, kInvalidAtlasRect);
    EXPECT_EQ(atlas->persistentCount, 1);
    atlas->freeRect(persistent);
    atlas->freeRect(persistent);
    atlas->freeRect(plain);
    atlas->freeRect(0x8000);
    // Four frees add one to the count: the repeated free, the FONS_RECT_NONE handle and the
    // out-of-range 0x8000 leave it alone.
    EXPECT_EQ(atlas->freedCount, 1);
    EXPECT_EQ(atlas->persistentCount, 0);
    EXPECT_EQ(atlas->liveCount, 0);

    // Past the 16-bit wrap no generation is 0, the holders' "never placed".
    for (int i = 0; i < 70000; ++i) {
        // 70000 bumps exceed the 65536 values of 16 bits, so the counter wraps at least once
        // wherever it began.
        atlas->bumpResetId();
        ASSERT_NE(atlas->resetId, 0) << "after " << i << " bumps";
    }
}

// Glyphs and pictures remember a place with the generation of the atlas they
// were put in; a later atlas (the next window's) must never accept them.
TEST(FonsAtlas, GenerationsAndSerialsAreNotSharedBetweenAtlases) {
    auto first = makeAtlas(64, FonsAtlas::A8);
    const uint16_t firstFresh = first->resetId;
    first->bumpResetId();
    const uint16_t firstBumped = first->resetId;
    auto second = makeAtlas(64, FonsAtlas::A8);
    EXPECT_NE(second->resetId, firstFresh);
    EXPECT_NE(second->resetId, firstBumped);
    EXPECT_NE(second->serial, first->serial);
    // Destroying an atlas must not release its generations for reuse, since holders may outlive
    // it. That is why firstFresh was saved as a value beforehand.
    first.reset();
    auto third = makeAtlas(64, FonsAtlas::RGBA8);
    EXPECT_NE(third->resetId, firstFresh);
    EXPECT_NE(third->resetId, second->resetId);
    EXPECT_NE(third->serial, second->serial);
}

TEST(FonsAtlas, NoFreeHandleFailsWithoutTouchingThePacker) {
    auto atlas = makeAtlas(64, FonsAtlas::A8);
    // Pretends that all handles are taken while the packer still has room. The handle check has to
    // come before packing: otherwise the failed call would use up space that no handle could ever
    // free. The outputs must stay untouched too, hence the -1 in x.
    atlas->liveCount = atlas->handleCapacity;
    const int nodes = atlas->packer.count;
    const int top = atlas->packer.ymax();
    int x = -1;
    int y = -1;
    EXPECT_EQ(atlas->allocRect(2, 2, 0, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None), kInvalidAtlasRect);
    EXPECT_EQ(atlas->packer.count, nodes);
    EXPECT_EQ(atlas->packer.ymax(), top);
    EXPECT_EQ(x, -1);
}

TEST(FonsAtlas, NextSizesDoubleTheShorterSideAndClampToTheLimit) {
    struct Case {
        int side;
        int w, h, padding; // w < 0: no request
        int width, height;
    };
    // With equal sides and no request the height doubles, so 256 gives 256 x 512. A request 300
    // wide doubles the width instead, because a taller atlas still couldn't hold it. The result is
    // capped at 4096 and may be smaller than the request, as with 5000, so a caller can't take it
    // as proof that the rect will fit.
    const Case cases[] = {
        {256, -1, 0, 0, 256, 512},   {4096, -1, 0, 0, 4096, 4096}, {3000, -1, 0, 0, 4096, 4096},
        {300, -1, 0, 0, 300, 600},   {256, 300, 10, 1, 512, 256},  {256, 10, 10, 1, 256, 512},
        {256, 5000, 10, 0, 4096, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        auto atlas = makeAtlas(c.side, FonsAtlas::A8);
        int w = 0;
        int h = 0;
        if (c.w < 0) {
            atlas->nextAtlasSize(&w, &h);
        } else {
            atlas->nextAtlasSize(c.w, c.h, c.padding, &w, &h);
        }
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    auto full = makeAtlas(4096, FonsAtlas::A8);
    EXPECT_FALSE(full->canExpand());
}

TEST(FonsAtlas, ConvertingCopiesFollowThePixelRules) {
    const unsigned char rgb[] = {10, 20, 30, 40, 50, 60};
    const unsigned char rgba[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const unsigned char coverage[] = {7, 9};
    struct Case {
        FonsAtlas::TexFormat format;
        FonsAtlas::InputFormat input;
        const unsigned char* source;
        uint32_t first, second;
    };
    // In a 32-bit pixel red is the lowest byte and alpha the highest: the bytes 10, 20, 30 become
    // 0xFF1E140A. Coverage turns into white with that alpha. Going to A8 keeps the alpha byte
    // alone, so RGB input, which has none, gives 255. An unknown input format leaves the old
    // pixels, 0x33, in place.
    const Case cases[] = {
        {FonsAtlas::RGBA8, FonsAtlas::InA8, coverage, 0x07FFFFFF, 0x09FFFFFF},
        {FonsAtlas::RGBA8, FonsAtlas::InRGB8, rgb, 0xFF1E140A, 0xFF3C3228},
        {FonsAtlas::RGBA8, FonsAtlas::InRGBA8, rgba, 0x281E140A, 0x50463C32},
        {FonsAtlas::RGBA8, FonsAtlas::InBGRA8, rgba, 0x280A141E, 0x50323C46},
        {FonsAtlas::A8, FonsAtlas::InA8, coverage, 7, 9},
        {FonsAtlas::A8, FonsAtlas::InRGB8, nullptr, 255, 255}, // the source is not read
        {FonsAtlas::A8, FonsAtlas::InRGBA8, rgba, 40, 80},
        {FonsAtlas::A8, FonsAtlas::InBGRA8, rgba, 40, 80},
        {FonsAtlas::A8, static_cast<FonsAtlas::InputFormat>(9), rgba, 0x33, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input));
        auto atlas = makeAtlas(16, c.format);
        atlas->fillRectColor(0, 0, 16, 16, 0x33333333);
        atlas->copyData(5, 5, 2, 1, 8, c.source, c.input);
        if (c.format == FonsAtlas::A8) {
            EXPECT_EQ(*atlas->getPixel8(5, 5), c.first);
            EXPECT_EQ(*atlas->getPixel8(6, 5), c.second);
            // The copy is two pixels wide; the third must still hold the fill, which catches a
            // write past the row's end.
            EXPECT_EQ(*atlas->getPixel8(7, 5), 0x33);
        } else {
            EXPECT_EQ(*atlas->getPixel32(5, 5), c.first);
            EXPECT_EQ(*atlas->getPixel32(6, 5), c.second);
            EXPECT_EQ(*atlas->getPixel32(7, 5), 0x33333333u);
        }
    }
}

TEST(FonsAtlas, FramedCopyWritesOnlyTheInnermostRingWithTransparentEdgeColours) {
    auto atlas = makeAtlas(32, FonsAtlas::RGBA8);
    int x = 0;
    int y = 0;
    // The returned x and y point at the content, with the padding of 2 outside it. The fill below
    // therefore starts at x - 2 and spans 2 + 2 + 2 = 6 pixels.
    const auto handle = atlas->allocRect(2, 2, 2, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    ASSERT_NE(handle, kInvalidAtlasRect);
    atlas->fillRectColor(x - 2, y - 2, 6, 6, 0x12345678);
    // Has to follow the fill, so that the bounds checked further down come from the copy alone.
    atlas->resetDirtyRect();
    const uint32_t image[] = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD};
    atlas->copyData(handle, 8, reinterpret_cast<const unsigned char*>(image), FonsAtlas::InRGBA8, false);
    auto at = [&](int dx, int dy) { return *atlas->getPixel32(x + dx, y + dy); };
    EXPECT_EQ(at(0, 0), 0xFF0000AAu);
    EXPECT_EQ(at(1, 1), 0xFF0000DDu);
    // Ring pixels keep the neighbour's colour and lose its alpha, so a filtered read across the
    // edge fades out without drawing in a foreign colour.
    EXPECT_EQ(at(-1, -1), 0x000000AAu); // corner takes the nearest corner pixel
    EXPECT_EQ(at(2, -1), 0x000000BBu);
    EXPECT_EQ(at(0, 2), 0x000000CCu);
    EXPECT_EQ(at(2, 1), 0x000000DDu);
    EXPECT_EQ(at(-2, -2), 0x12345678u); // the outer padding ring keeps its content
    EXPECT_EQ(at(3, 0), 0x12345678u);
    // The dirty area spans the whole padded rect, x - 2 to x + 4, although the outer ring wasn't
    // written.
    EXPECT_EQ(atlas->dirtyMinX, x - 2);
    EXPECT_EQ(atlas->dirtyMaxX, x + 4);

    auto grey = makeAtlas(32, FonsAtlas::A8);
    const auto glyph = grey->allocRect(2, 2, 1, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None);
    grey->fillRectColor(x - 1, y - 1, 4, 4, 0x77000000);
    const unsigned char cov[] = {1, 2, 3, 4};
    grey->copyData(glyph, 2, cov, FonsAtlas::InA8, false);
    // An 8-bit atlas has no colour to extend, so its ring is plain zero.
    EXPECT_EQ(*grey->getPixel8(x - 1, y), 0);
    EXPECT_EQ(*grey->getPixel8(x + 1, y + 1), 4);
    EXPECT_EQ(*grey->getRectPixel8(glyph, 1, 0), 2);
    // Coordinates are relative to the content; 2 is one past a width of 2 and yields null, not the
    // padding pixel.
    EXPECT_EQ(grey->getRectPixel8(glyph, 2, 0), nullptr);
}

TEST(FonsAtlas, BlendingWithTransparentOrOpaqueColours) {
    auto atlas = makeAtlas(8, FonsAtlas::RGBA8);
    atlas->fillRectColor(0, 0, 8, 8, 0x80102030);
    atlas->blendRectColor(0, 0, 4, 8, 0x00FFFFFF);
    EXPECT_EQ(*atlas->getPixel32(1, 1), 0x80102030u);
    atlas->blendRectColor(4, 0, 4, 8, 0xFF0A0B0C);
    EXPECT_EQ(*atlas->getPixel32(5, 1), 0xFF0A0B0Cu);
    // A quarter-strength blend over 0x80102030, rounded down: (255 * 64 + 16 * 191) / 255 = 75, 32
    // * 191 / 255 = 23 and 48 * 191 / 255 = 35. Alpha stays 0x80, the larger of the two, which
    // gives 0x804B1723.
    atlas->blendRectColor(0, 0, 1, 1, 0x40FF0000);
    // channel = (c * a + d * (255 - a)) / 255, alpha = max
    EXPECT_EQ(*atlas->getPixel32(0, 0), (0x80u << 24) | ((0xFF * 0x40 + 0x10 * 0xBF) / 255) << 16 |
                                            ((0x20 * 0xBF) / 255) << 8 | ((0x30 * 0xBF) / 255));
}

// Runs 300 random steps for each of six seeds and compares all held rects pixel by pixel after
// each completed step. Even seeds repack in place and odd ones through a second buffer, so both
// paths must keep the pixels. The fixed seeds make a failure repeatable.
TEST(FonsAtlas, GrowthAndRepacksKeepEveryLiveRectsPixels) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto atlas = makeAtlas(64, FonsAtlas::RGBA8);
        atlas->maxSize = 512;
        atlas->inPlaceRepack = (seed % 2) == 0;
        struct Held {
            FONSatlasRectHandle handle;
            int id, w, h;
        };
        std::vector<Held> held;
        auto verify = [&]() {
            for (const Held& item : held) {
                ASSERT_TRUE(atlas->isValid(item.handle));
                const auto& r = atlas->rects[item.handle];
                // A repack starts a new generation, and surviving rects have to be carried into
                // it; one left at the old number would count as dropped.
                ASSERT_EQ(r.resetId, atlas->resetId);
                ASSERT_LE(r.x + r.w + 2, atlas->width());
                ASSERT_LE(r.y + r.h + 2, atlas->height());
                for (int y = 0; y < item.h; ++y)
                    for (int x = 0; x < item.w; ++x)
                        ASSERT_EQ(*atlas->getRectPixel32(item.handle, x, y), patternPixel(item.id, x, y));
            }
            // The white block stays where texture lookups expect it.
            ASSERT_EQ(*atlas->getPixel32(1, 1), 0xFFFFFFFFu);
        };
        for (int step = 0; step < 300; ++step) {
            const int choice = static_cast<int>(random() % 10);
            // Of ten choices two free a rect, one repacks, one adds a glyph and six add a picture.
            // With nothing held, a free turns into a picture.
            if (choice < 2 && !held.empty()) {
                const size_t index = random() % held.size();
                atlas->freeRect(held[index].handle);
                held.erase(held.begin() + static_cast<long>(index));
            } else if (choice == 2) {
                ASSERT_TRUE(atlas->repack());
            } else {
                const int w = 1 + static_cast<int>(random() % 20);
                const int h = 1 + static_cast<int>(random() % 20);
                int x = 0;
                int y = 0;
                const bool glyph = choice == 3;
                const auto handle = atlas->allocRect(
                    w, h, 1, glyph ? FONS_RECT_TRANSIENT : FONS_RECT_PERSISTENT, &x, &y,
                    glyph ? FonsAtlas::None : FonsAtlas::RepackExpand);
                // A full atlas is an expected outcome here, for glyphs above all, as they may
                // neither repack nor grow it.
                if (handle == kInvalidAtlasRect) continue;
                const std::vector<uint32_t> image = patternImage(step, w, h);
                atlas->copyData(handle, w * 4, reinterpret_cast<const unsigned char*>(image.data()),
                                FonsAtlas::InRGBA8, false);
                // Glyphs aren't held: a later repack may drop them, and verify() demands that its
                // rects stay valid.
                if (!glyph) held.push_back({handle, step, w, h});
            }
            verify();
            // An assertion inside the lambda leaves just the lambda, so the test has to ask for
            // the failure and stop by itself.
            if (HasFatalFailure()) return;
            atlas->frame();
        }
        EXPECT_GT(atlas->width(), 64); // it had to grow
    }
}

TEST(FonsAtlas, DroppedGlyphsComeBackFromTheInactiveCopy) {
    auto atlas = makeAtlas(64, FonsAtlas::RGBA8);
    int x = 0;
    int y = 0;
    const auto keep = atlas->allocRect(3, 3, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    const auto glyph = atlas->allocRect(4, 2, 1, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None);
    const std::vector<uint32_t> image = patternImage(5, 4, 2);
    atlas->copyData(glyph, 16, reinterpret_cast<const unsigned char*>(image.data()), FonsAtlas::InRGBA8, false);
    uint16_t generation = atlas->resetId;
    ASSERT_NE(keep, kInvalidAtlasRect);

    // The repack moves the persistent rect and drops the glyph. Its old pixels live on in the
    // inactive buffer, and its record keeps the old place and generation needed to find them
    // there. A free of a dropped glyph isn't counted.
    ASSERT_TRUE(atlas->repack(128, 128));
    EXPECT_FALSE(atlas->isValid(glyph));
    EXPECT_EQ(atlas->rects[glyph].x, x); // the record keeps the old place
    EXPECT_EQ(atlas->rects[glyph].resetId, generation);
    atlas->freeRect(glyph);
    EXPECT_EQ(atlas->freedCount, 0);

    uint16_t stale = static_cast<uint16_t>(generation + 1);
    EXPECT_EQ(atlas->tryCopyInactiveRect(glyph, stale), nullptr);
    // The generation is passed in and out: it must match the one the glyph was placed with, and on
    // success it is updated to the current one. The failed try above left the real value alone
    // because it used its own variable.
    ASSERT_NE(atlas->tryCopyInactiveRect(glyph, generation), nullptr);
    EXPECT_EQ(generation, atlas->resetId);
    EXPECT_TRUE(atlas->isValid(glyph));
    EXPECT_EQ(atlas->transientCount, 1);
    for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 4; ++px)
            EXPECT_EQ(*atlas->getRectPixel32(glyph, px, py), patternPixel(5, px, py));
    // The number now matches the inactive buffer, yet the glyph is already back in the current
    // one, so a second copy is refused.
    uint16_t again = static_cast<uint16_t>(atlas->inactiveResetId);
    EXPECT_EQ(atlas->tryCopyInactiveRect(glyph, again), nullptr);

    // A size change lets the copy live until the third frame.
    atlas->frame();
    atlas->frame();
    EXPECT_NE(atlas->inactiveData, nullptr);
    atlas->frame();
    EXPECT_EQ(atlas->inactiveData, nullptr);

    // At the same size it survives while it is kept. An in-place repack of
    // the pixel buffer itself would keep no copy.
    atlas->inPlaceRepack = false;
    ASSERT_TRUE(atlas->repack());
    for (int i = 0; i < 10; ++i)
        atlas->frame();
    EXPECT_NE(atlas->inactiveData, nullptr);
    unsigned char* spare = atlas->inactiveData;
    ASSERT_TRUE(atlas->repack()); // takes the spare over as its buffer
    EXPECT_EQ(atlas->data, spare);
}

// A request smaller than the atlas returns true and changes neither side, so success means at
// least the size asked for, not exactly that size. Growth has to keep the white block as well.
TEST(FonsAtlas, SizesNeverShrink) {
    auto atlas = makeAtlas(128, FonsAtlas::A8);
    EXPECT_TRUE(atlas->expand(64, 64));
    EXPECT_EQ(atlas->width(), 128);
    EXPECT_TRUE(atlas->repack(32, 32));
    EXPECT_EQ(atlas->width(), 128);
    EXPECT_EQ(atlas->height(), 128);
    EXPECT_TRUE(atlas->expand(256, 128));
    EXPECT_EQ(atlas->width(), 256);
    EXPECT_EQ(*atlas->getPixel8(0, 0), 0xFF);
    EXPECT_TRUE(atlas->clear());
    EXPECT_EQ(atlas->liveCount, 0);
}

TEST(FonsAtlas, RetryModesDecideBetweenFailingRepackingAndGrowing) {
    auto atlas = makeAtlas(64, FonsAtlas::A8);
    atlas->maxSize = 128;
    int x = 0;
    int y = 0;
    EXPECT_EQ(atlas->allocRect(100, 10, 0, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None), kInvalidAtlasRect);
    // Repacking rearranges rects within the same 64 pixels, so it can't make room for a width of
    // 100. Expand doubles the width to 128, the limit set above.
    EXPECT_EQ(atlas->allocRect(100, 10, 0, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::Repack), kInvalidAtlasRect);
    EXPECT_EQ(atlas->width(), 64);
    EXPECT_NE(atlas->allocRect(100, 10, 0, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::Expand), kInvalidAtlasRect);
    EXPECT_EQ(atlas->width(), 128);
    EXPECT_EQ(atlas->allocRect(200, 10, 0, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::RepackExpand),
              kInvalidAtlasRect); // larger than the largest atlas
    const auto handle = atlas->allocRect(10, 10, 0, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None);
    // Leaves freed room behind before the modes are asked: a repack has something to win back,
    // while growth is refused at the limit.
    atlas->freeRect(handle);
    EXPECT_TRUE(atlas->canRepackOrExpand(FonsAtlas::Repack));
    EXPECT_FALSE(atlas->canRepackOrExpand(FonsAtlas::Expand));
    EXPECT_FALSE(atlas->canRepackOrExpand(FonsAtlas::None));
}

// The pictures of one scale, placed, then freed when the other scale's take
// their place, over and over as a desktop's scale flips: the atlas takes
// the freed room back and stays the size the first two sets made it.
TEST(FonsAtlas, PicturesOfAScaleLeftBehindAreTakenBackBeforeTheAtlasGrows) {
    auto atlas = makeAtlas(256, FonsAtlas::RGBA8);
    atlas->maxSize = 4096;
    int x = 0;
    int y = 0;
    auto place = [&](int side, std::vector<FONSatlasRectHandle>& set) {
        for (int i = 0; i < 12; ++i) {
            // Both sets are held for a moment, as the new one is placed before the old one is
            // freed. With padding they need 12 * 42 * 42 + 12 * 82 * 82 = 101856 pixels, more than
            // the 65536 of the first atlas, so some growth is unavoidable.
            const auto handle = atlas->allocRect(side, side, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::RepackExpand);
            ASSERT_NE(handle, kInvalidAtlasRect);
            set.push_back(handle);
        }
    };
    std::vector<FONSatlasRectHandle> shown;
    int sizeAfterWarmUp = 0;
    for (int flip = 0; flip < 200; ++flip) {
        std::vector<FONSatlasRectHandle> next;
        // The macro stops the test when an assertion inside place() fails; that assertion alone
        // would just leave the lambda.
        ASSERT_NO_FATAL_FAILURE(place(flip % 2 == 0 ? 40 : 80, next));
        for (FONSatlasRectHandle handle : shown) atlas->freeRect(handle);
        shown = next;
        // By flip 3 both sizes have been placed twice, so later flips need no room that wasn't
        // needed before. Any growth after this point means freed rects weren't reclaimed first.
        if (flip == 3) sizeAfterWarmUp = atlas->width() * atlas->height();
        for (FONSatlasRectHandle handle : shown) ASSERT_TRUE(atlas->isValid(handle)) << "a picture in use went";
    }
    EXPECT_EQ(atlas->width() * atlas->height(), sizeAfterWarmUp)
        << "grew to " << atlas->width() << " x " << atlas->height();
}

} // namespace
