/*
 * Checks the byte format that stores colours, values and gradients, and the cleaning of look names
 * into file names. Data starts with an 8-byte header, and each record after it carries an id, a
 * payload length and the payload. Reading goes in two steps: readRecords splits the buffer by the
 * lengths, then a typed reader judges one payload. Damage to the framing therefore ends the list,
 * while a bad payload only fails its own reader.
 */
#include "zraudio/widgets/anlv_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

TEST(AnlvData, WritesTheFormatByteForByte) {
    std::vector<uint8_t> out;
    anlv::beginData(out);
    anlv::putColour(out, 0x0102, qk::Color(0x80332211u)); // red 0x11, green 0x22, blue 0x33, alpha 0x80
    anlv::putValue(out, 7, 1.0);
    qk::Gradient gradient;
    gradient.addStop(0.25f, qk::Color(0xFF0000FFu), 0.5f);
    anlv::putGradient(out, 9, gradient);
    anlv::putBytes(out, 4, "AB");
    // Id and length take two bytes each, low byte first. The gradient's length of 14 is 2 for the
    // stop count plus 12 for its one stop: position and midpoint as floats, then the colour.
    const std::vector<uint8_t> expected = {
        'A', 'N', 'L', 'V', 1, 0, 0, 0,
        0x02, 0x01, 4, 0, 0x33, 0x22, 0x11, 0x80,                 // colour: B, G, R, A
        7, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,               // 1.0 as a double
        9, 0, 14, 0, 1, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0x3F, 0, 0, 0xFF, 0xFF, // 0.25, 0.5, red
        4, 0, 2, 0, 'A', 'B'};
    EXPECT_EQ(out, expected);
}

TEST(AnlvData, RecordsRoundTrip) {
    std::vector<uint8_t> out;
    anlv::beginData(out);
    qk::Gradient gradient;
    gradient.addStop(0.0f, qk::Color(0xFF102030u), 0.5f);
    gradient.addStop(1.0f, qk::Color(0x80405060u), 0.3f);
    anlv::putGradient(out, 20, gradient);
    anlv::putColour(out, 21, qk::Color(0x11223344u));
    anlv::putValue(out, 22, -3.25);
    anlv::putGradient(out, 23, qk::Gradient());
    const std::vector<anlv::Record> records = anlv::readRecords(out.data(), out.size());
    ASSERT_EQ(records.size(), 4u);
    qk::Gradient back;
    ASSERT_TRUE(anlv::readGradient(records[0], back));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.stops[1].color.value, 0x80405060u);
    EXPECT_FLOAT_EQ(back.stops[1].midpoint, 0.3f);
    qk::Color colour;
    ASSERT_TRUE(anlv::readColour(records[1], colour));
    EXPECT_EQ(colour.value, 0x11223344u);
    double value = 0.0;
    ASSERT_TRUE(anlv::readValue(records[2], value));
    EXPECT_EQ(value, -3.25);
    // The target still holds the two stops read earlier, so a count of 0 shows that reading
    // replaces the old stops instead of adding to them.
    ASSERT_TRUE(anlv::readGradient(records[3], back));
    EXPECT_EQ(back.count(), 0) << "an empty gradient record";
    // Records carry no type, but a colour's payload is 4 bytes where a value needs 8.
    EXPECT_FALSE(anlv::readValue(records[1], value)) << "a colour is no value";
}

TEST(AnlvData, RefusesBadHeadersAndStopsAtARecordRunningPastTheEnd) {
    std::vector<uint8_t> out;
    anlv::beginData(out);
    EXPECT_TRUE(anlv::hasValidHeader(out.data(), out.size())) << "8 bytes: valid, no records";
    EXPECT_TRUE(anlv::readRecords(out.data(), out.size()).empty());
    EXPECT_FALSE(anlv::hasValidHeader(nullptr, 8));
    EXPECT_FALSE(anlv::hasValidHeader(out.data(), 7));
    std::vector<uint8_t> wrongVersion = out;
    wrongVersion[4] = 2;
    EXPECT_FALSE(anlv::hasValidHeader(wrongVersion.data(), wrongVersion.size()));
    std::vector<uint8_t> wrongMagic = out;
    wrongMagic[0] = 'X';
    EXPECT_TRUE(anlv::readRecords(wrongMagic.data(), wrongMagic.size()).empty());

    anlv::putValue(out, 1, 2.0);
    anlv::putValue(out, 2, 3.0);
    // The buffer was 8 + 12 + 12 = 32 bytes. The second record's payload starts at byte 24 and
    // claims 8, but only 7 are left; the first record is still returned.
    out.pop_back(); // the second record is now one byte short
    const std::vector<anlv::Record> records = anlv::readRecords(out.data(), out.size());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 1);

    // A gradient claiming more stops than it holds reads as nothing.
    const uint8_t shortGradient[] = {'A', 'N', 'L', 'V', 1, 0, 0, 0, 5, 0, 2, 0, 3, 0};
    // The frame is sound, since the length of 2 matches what follows, so the record is listed. Its
    // payload is only the count, 3, which would need 2 + 3 * 12 = 38 bytes.
    const std::vector<anlv::Record> gradients = anlv::readRecords(shortGradient, sizeof shortGradient);
    ASSERT_EQ(gradients.size(), 1u);
    qk::Gradient g;
    EXPECT_FALSE(anlv::readGradient(gradients[0], g));
}

TEST(AnlvData, GradientStopsAreKeptWithinTheirRanges) {
    std::vector<uint8_t> out;
    anlv::beginData(out);
    qk::Gradient wild;
    // Stops are pushed straight into the vector to get position -2 and midpoint 7 into the
    // gradient; they come back as 0 and 1. With the 70 below there are 71 stops, of which 64
    // remain.
    wild.stops.push_back({qk::Color(0xFFFFFFFFu), -2.0f, 7.0f});
    for (int i = 0; i < 70; ++i) wild.stops.push_back({qk::Color(0xFF000000u), 0.5f, 0.5f});
    anlv::putGradient(out, 3, wild);
    const std::vector<anlv::Record> records = anlv::readRecords(out.data(), out.size());
    ASSERT_EQ(records.size(), 1u);
    qk::Gradient back;
    ASSERT_TRUE(anlv::readGradient(records[0], back));
    EXPECT_EQ(back.count(), anlv::kMaxGradientStops) << "at most 64 stops are written";
    EXPECT_EQ(back.stops[0].position, 0.0f);
    EXPECT_EQ(back.stops[0].midpoint, 1.0f);
}

TEST(AnlvData, LookNamesAreCleanedBeforeTheyBecomePaths) {
    struct Case {
        const char* name;
        const char* clean;
    };
    // Spaces and dots are trimmed at the ends, while separators, reserved characters and control
    // characters become dashes. So "../../etc/passwd" loses its leading dots and keeps the inner
    // pair as plain text between dashes. A long name is cut to 47 characters, and a name of dots
    // alone becomes empty, which callers have to expect.
    const Case cases[] = {
        {" .my/look.", "my-look"},
        {"a\\b*c:d<e>f?g\"h|i", "a-b-c-d-e-f-g-h-i"},
        {"..", ""},
        {"tab\there", "tab-here"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"0123456789012345678901234567890123456789012345678901", "01234567890123456789012345678901234567890123456"},
        {"MODERN", "MODERN"},
    };
    for (const Case& c : cases) EXPECT_EQ(anlv::cleanLookName(c.name), c.clean) << c.name;
    EXPECT_EQ(anlv::lookFilePath("/looks/scope", "my-look"), "/looks/scope/my-look.zralook");
}

} // namespace
} // namespace zr::test
