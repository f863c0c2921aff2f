/*
 * Checks the recording side of command lists by calling the cl functions and then reading the raw
 * bytes they leave in the buffer. A command is a 16-byte header, with its type at byte 0 and
 * payload size at byte 4, followed by a payload padded to a multiple of 16. Offsets into that
 * buffer identify commands and open layers, so these tests pin down the byte layout as well as the
 * growth policy, list-local paint numbering, glyph storage and handle reuse. Nothing here submits
 * a list for drawing; the lists are only recorded, reset, compacted and destroyed.
 */
#include "vg_test_support.h"

#include "vg/command_list.h"
#include "zr/graphics/font/positioned_glyph.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vgtest::ContextFixture;

// A plain struct rather than a gtest fixture, so a test can build a fresh one for each case in a
// loop. The base is constructed first and destroyed last, which keeps ctx valid in both the
// constructor and the destructor.
struct ListFixture : ContextFixture {
    ListFixture() { h = vg::createCommandList(ctx, 0); }
    ~ListFixture() { vg::destroyCommandList(ctx, h); }
    vg::CommandList& list() { return *vg::getCommandList(ctx, h); }
    // Takes the offset of a command's header and skips past it. Fetch the pointer again after
    // recording, since growth can replace the buffer.
    const uint8_t* payloadAt(uint32_t offset) { return list().commandBuffer + offset + vg::kCommandHeaderSize; }
    uint32_t typeAt(uint32_t offset) { return vg::getAt<uint32_t>(list().commandBuffer + offset, 0); }
    uint32_t sizeAt(uint32_t offset) { return vg::getAt<uint32_t>(list().commandBuffer + offset, 4); }
    vg::CommandListHandle h;
};

TEST(CommandList, RecordsHeadersWithPaddedPayloadSizes) {
    struct Case {
        const char* name;
        std::function<void(vg::Context*, vg::CommandListHandle)> record;
        vg::CommandType type;
        // Payload bytes after padding, without the header.
        uint32_t size;
    };
    const float points[6] = {1, 2, 3, 4, 5, 6};
    const vg::DashParameters dash{4, 0.5f, 1};
    // Sizes follow from rounding the natural payload up to 16. A polyline stores a 4-byte count
    // and 8 bytes per point, so 3 points take 28 bytes and become 32, while 0 points still take 4
    // and become 16. An empty payload stays 0.
    const Case cases[] = {
        {"empty payload", [](auto c, auto h) { vg::clBeginPath(c, h); }, vg::CommandType::BeginPath, 0},
        {"17 bytes", [](auto c, auto h) { vg::clAllocCommand(c, vg::getCommandList(c, h), vg::CommandType::Rect, 17); },
         vg::CommandType::Rect, 32},
        {"polyline of 3", [&](auto c, auto h) { vg::clPolyline(c, h, points, 3); }, vg::CommandType::Polyline, 32},
        {"polyline of 0", [&](auto c, auto h) { vg::clPolyline(c, h, points, 0); }, vg::CommandType::Polyline, 16},
        {"arc", [](auto c, auto h) { vg::clArc(c, h, 1, 2, 3, 0, 1, vg::Winding::CW); }, vg::CommandType::Arc, 32},
        {"dashed pattern stroke",
         [&](auto c, auto h) { vg::clStrokePathDashed(c, h, vg::ImagePatternHandle{0, 1}, 0xFFu, 2, 0, dash); },
         vg::CommandType::StrokePathDashedImagePattern, 32},
        {"texture box ex",
         [](auto c, auto h) {
             const uint16_t insets[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             vg::clTexImageBoxEx(c, h, 3, 0, 0, 10, 10, insets, 0xFFu, true, 1);
         },
         vg::CommandType::TexImageBoxEx, 48},
        {"box shadow", [](auto c, auto h) { vg::clBoxShadow(c, h, 0, 0, 1, 1, 1, 1, 0xFFu, true, 1, 1, 1, 1, 1); },
         vg::CommandType::BoxShadow, 64},
        {"layer", [](auto c, auto h) { vg::clBeginLayer(c, h, vg::LayerDesc{}); }, vg::CommandType::BeginLayer, 80},
        {"nested list", [](auto c, auto h) { vg::clSubmitCommandList(c, h, 7); }, vg::CommandType::SubmitCommandList,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list puts each command at offset 0 and makes its first allocation visible as a
        // capacity of 256.
        ListFixture f;
        c.record(f.ctx, f.h);
        EXPECT_EQ(f.typeAt(0), static_cast<uint32_t>(c.type));
        EXPECT_EQ(f.sizeAt(0), c.size);
        EXPECT_EQ(f.list().commandBufferPos, c.size + 16);
        EXPECT_EQ(f.list().commandBufferCapacity, 256u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(f.list().commandBuffer) % 16, 0u);
    }
}

TEST(CommandList, BufferGrowsByDoublingAndExactlyForOneHugeCommand) {
    ListFixture f;
    std::vector<float> many(2 * 100);
    vg::clPolyline(f.ctx, f.h, many.data(), 100); // 804 bytes natural, 816 + 16
    // Doubling 256 would not hold the command, so the capacity is exactly what it needs.
    EXPECT_EQ(f.list().commandBufferCapacity, 832u);
    const uint32_t before = f.ctx->liveStats.cmdListBytes;
    for (int i = 0; i < 10; ++i)
        vg::clRect(f.ctx, f.h, 0, 0, 1, 1);
    // Each rectangle takes 32 bytes. The first needs 864, so 832 doubles to 1664, and all ten end
    // at 1152 without growing again.
    EXPECT_EQ(f.list().commandBufferCapacity, 1664u);
    EXPECT_EQ(f.ctx->liveStats.cmdListBytes - before, 832u);
    // Reset rewinds the position but keeps the memory for the next recording; compacting an empty
    // list is what releases it.
    vg::resetCommandList(f.ctx, f.h);
    EXPECT_EQ(f.list().commandBufferPos, 0u);
    EXPECT_EQ(f.list().commandBufferCapacity, 1664u);
    vg::compactCommandList(f.ctx, f.h);
    EXPECT_EQ(f.list().commandBuffer, nullptr);
    EXPECT_EQ(f.list().commandBufferCapacity, 0u);
    vg::clClosePath(f.ctx, f.h);
    EXPECT_EQ(f.list().commandBufferCapacity, 256u);
    // With one payload-free command recorded, compacting trims the 256 bytes to the 16 of its
    // header.
    vg::compactCommandList(f.ctx, f.h);
    EXPECT_EQ(f.list().commandBufferCapacity, 16u);
}

TEST(CommandList, IndexedTriListPacksItsArraysWithoutPadding) {
    ListFixture f;
    const float xy[6] = {0, 0, 1, 0, 0, 1};
    const uint32_t color = 0xFF00FF00u;
    const uint16_t idx[3] = {0, 1, 2};
    vg::clIndexedTriList(f.ctx, f.h, xy, nullptr, 3, &color, 1, idx, 3, 9);
    const uint8_t* p = f.payloadAt(0);
    // The 18 fixed bytes are four 4-byte counts and the 2-byte image. Each count directly precedes
    // its array, and only the total is padded, from 52 to 64.
    EXPECT_EQ(f.sizeAt(0), 64u); // 18 + 24 + 4 + 6 = 52
    EXPECT_EQ(vg::getAt<uint32_t>(p, 0), 3u);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 28), 0u); // no coordinates
    EXPECT_EQ(vg::getAt<uint32_t>(p, 32), 1u);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 36), color);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 40), 3u);
    // Indices start at 44, so the third lies at 44 + 2 * 2 = 48.
    EXPECT_EQ(vg::getAt<uint16_t>(p, 48), 2u);
    EXPECT_EQ(vg::getAt<uint16_t>(p, 50), 9u); // the image right after the last index
}

TEST(CommandList, PaintCreatorsHandOutListLocalHandles) {
    ListFixture f;
    const vg::GradientHandle lin = vg::clCreateLinearGradient(f.ctx, f.h, 0, 0, 1, 1, 0, 0);
    const vg::GradientHandle rad = vg::clCreateRadialGradient(f.ctx, f.h, 0, 0, 1, 2, 0, 0);
    // A box shadow takes a gradient slot too, index 2 here, though it returns no handle.
    vg::clBoxShadow(f.ctx, f.h, 0, 0, 1, 1, 0, 0, 0, false, 0, 0, 0, 0, 0);
    const vg::ImagePatternHandle pat = vg::clCreateImagePattern(f.ctx, f.h, 0, 0, 1, 1, 0, 2);
    // Bit 16 marks a handle as local to the list and the low bits hold its index. Patterns count
    // separately from gradients, so the first pattern is 0x10000 again.
    EXPECT_EQ(vg::handleWord(lin), 0x10000u);
    EXPECT_EQ(vg::handleWord(rad), 0x10001u);
    EXPECT_EQ(vg::handleWord(pat), 0x10000u);
    EXPECT_EQ(f.list().numGradients, 3u);
    const uint32_t colors[10] = {};
    const float stops[10] = {};
    const uint32_t at = f.list().commandBufferPos;
    const vg::GradientHandle many = vg::clCreateMultiStopLinearGradient(f.ctx, f.h, 0, 0, 1, 1, colors, stops, 10, 0);
    // Ten stops are cut to 8. Ten would need at least 20 + 10 * 8 = 100 bytes and pad to 112, not
    // 96.
    EXPECT_EQ(vg::getAt<uint32_t>(f.payloadAt(at), 16), 8u);
    EXPECT_EQ(f.sizeAt(at), 96u);
    // Zero stops still yield a handle and use up an index.
    const vg::GradientHandle none = vg::clCreateMultiStopLinearGradient(f.ctx, f.h, 0, 0, 1, 1, colors, stops, 0, 0);
    EXPECT_EQ(many.idx, 3);
    EXPECT_EQ(none.idx, 4);
}

TEST(CommandList, LayersFormAStackThroughTheirPayloads) {
    ListFixture f;
    vg::clBeginLayer(f.ctx, f.h, vg::LayerDesc{});
    const uint32_t a = f.list().openLayerOffset;
    vg::clCreateLinearGradient(f.ctx, f.h, 0, 0, 1, 1, 0, 0);
    vg::clBeginLayer(f.ctx, f.h, vg::LayerDesc{});
    const uint32_t b = f.list().openLayerOffset;
    vg::clCreateLinearGradient(f.ctx, f.h, 0, 0, 1, 1, 0, 0);
    vg::clCreateLinearGradient(f.ctx, f.h, 0, 0, 1, 1, 0, 0);
    vg::clBeginClip(f.ctx, f.h, vg::ClipRule::In);
    vg::clEndLayer(f.ctx, f.h);
    // A layer's EndOffset is the position just past its EndLayer command, so it is sampled right
    // after the call.
    const uint32_t endB = f.list().commandBufferPos;
    vg::clEndLayer(f.ctx, f.h);
    const uint32_t pos = f.list().commandBufferPos;
    vg::clEndLayer(f.ctx, f.h); // none open: nothing recorded
    EXPECT_EQ(f.list().commandBufferPos, pos);
    // Taken only after all recording, because these commands outgrow the first 256 bytes. The open
    // layer offset is added directly, without the header size that payloadAt adds.
    const uint8_t* la = f.list().commandBuffer + a;
    const uint8_t* lb = f.list().commandBuffer + b;
    EXPECT_EQ(vg::getAt<uint32_t>(lb, vg::LayerPayload::EndOffset), endB);
    EXPECT_EQ(vg::getAt<uint32_t>(la, vg::LayerPayload::EndOffset), pos);
    EXPECT_EQ(vg::getAt<uint32_t>(lb, vg::LayerPayload::EnclosingOffset), a);
    EXPECT_EQ(vg::getAt<uint32_t>(la, vg::LayerPayload::EnclosingOffset), vg::kNoLayerOffset);
    EXPECT_EQ(vg::getAt<uint16_t>(lb, vg::LayerPayload::GradientCount), 2u);
    // Counts include nested layers: one gradient of its own plus the two in the inner layer.
    EXPECT_EQ(vg::getAt<uint16_t>(la, vg::LayerPayload::GradientCount), 3u);
    EXPECT_EQ(vg::getAt<uint32_t>(lb, vg::LayerPayload::ContainsClip), 1u);
    // A clip marks the innermost open layer only.
    EXPECT_EQ(vg::getAt<uint32_t>(la, vg::LayerPayload::ContainsClip), 0u);
    EXPECT_EQ(f.list().openLayerOffset, vg::kNoLayerOffset);
}

TEST(CommandList, LayersTurnCachingOffForGoodAndNestedClipsMarkThem) {
    ContextFixture f;
    const vg::CommandListHandle child = vg::createCommandList(f.ctx, 0);
    // The child's clip lies outside any layer of its own, so it is the submit that must carry the
    // fact over to the parent's open layer.
    vg::clBeginClip(f.ctx, child, vg::ClipRule::In);
    const vg::CommandListHandle parent = vg::createCommandList(f.ctx, vg::CommandListFlags::Cacheable);
    vg::clSubmitCommandList(f.ctx, parent, child); // no layer open: nothing marked
    vg::clBeginLayer(f.ctx, parent, vg::LayerDesc{});
    const uint32_t layer = vg::getCommandList(f.ctx, parent)->openLayerOffset;
    vg::clSubmitCommandList(f.ctx, parent, child);
    vg::CommandList& p = *vg::getCommandList(f.ctx, parent);
    EXPECT_EQ(vg::getAt<uint32_t>(p.commandBuffer + layer, vg::LayerPayload::ContainsClip), 1u);
    EXPECT_EQ(p.flags & vg::CommandListFlags::Cacheable, 0u);
    // Reset happens with the layer still open: it must forget that layer, yet not restore the
    // Cacheable flag given at creation.
    vg::resetCommandList(f.ctx, parent);
    EXPECT_EQ(p.flags & vg::CommandListFlags::Cacheable, 0u);
    EXPECT_EQ(p.openLayerOffset, vg::kNoLayerOffset);
    EXPECT_EQ(p.numGradients, 0u);
    vg::destroyCommandList(f.ctx, parent);
    vg::destroyCommandList(f.ctx, child);
}

TEST(CommandList, PositionedGlyphsGoToTheGlyphBuffer) {
    ListFixture f;
    const zr::PositionedGlyph glyphs[3] = {{1.0f, 10}, {2.0f, 11}, {3.0f, 12}};
    // A made-up address: recording must store the font pointer without reading through it.
    auto* font = reinterpret_cast<zr::Font*>(uintptr_t(0x1234));
    // A count of zero records no command and allocates no glyph buffer.
    vg::clPosText(f.ctx, f.h, font, glyphs, 0, 0, 0, 0);
    EXPECT_EQ(f.list().commandBufferPos, 0u);
    EXPECT_EQ(f.list().glyphBuffer, nullptr);
    vg::clPosText(f.ctx, f.h, font, glyphs, 2, 5, 6, 0xFFu);
    vg::clPosText(f.ctx, f.h, font, glyphs + 2, 1, 7, 8, 0xFFu);
    EXPECT_EQ(f.list().glyphBufferCapacity, 128u);
    EXPECT_EQ(f.list().glyphBufferPos, 3 * sizeof(zr::PositionedGlyph));
    // The first text command has 28 payload bytes, padded to 32, plus its header, so the second
    // starts at 48.
    const uint8_t* second = f.payloadAt(48);
    EXPECT_EQ(vg::getAt<zr::Font*>(second, 0), font);
    EXPECT_EQ(vg::getAt<float>(second, 8), 7.0f);
    // The glyph position is a byte offset into glyphBuffer, not an index; the two glyphs of the
    // first call come before it.
    EXPECT_EQ(vg::getAt<uint32_t>(second, 20), 2 * sizeof(zr::PositionedGlyph));
    EXPECT_EQ(vg::getAt<uint32_t>(second, 24), 1u);
    zr::PositionedGlyph back;
    std::memcpy(&back, f.list().glyphBuffer + 2 * sizeof(back), sizeof(back));
    EXPECT_EQ(back.glyph, 12);
}

TEST(CommandList, HandlesRunOutAndComeBackMostRecentFirst) {
    vg::ContextConfig config;
    config.maxCommandLists = 3;
    ContextFixture f(&config);
    vg::CommandListHandle h[3];
    for (auto& x : h)
        x = vg::createCommandList(f.ctx, 0);
    EXPECT_EQ(vg::createCommandList(f.ctx, 0), vg::kInvalidHandle);
    vg::destroyCommandList(f.ctx, h[1]);
    // If the second call freed the slot again, two later lists could end up sharing it.
    vg::destroyCommandList(f.ctx, h[1]); // twice: harmless
    EXPECT_FALSE(vg::isCommandListValid(f.ctx, h[1]));
    // The new handle equals the old one, so a stale copy of a destroyed handle names whichever
    // list gets the slot next.
    EXPECT_EQ(vg::createCommandList(f.ctx, 0), h[1]);
    vg::clRect(f.ctx, h[0], 0, 0, 1, 1);
    // Counts recorded bytes, 16 of header and 16 of payload, rather than the buffer's capacity.
    EXPECT_EQ(f.ctx->liveStats.cmdListUsedBytes, 32u);
    // Lists still alive when the context goes are freed with it (ASan checks).
}

} // namespace
