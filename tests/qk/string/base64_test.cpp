#include "qk/string/base64.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string encode(std::string_view bytes) {
    qk::MutableString out;
    qk::base64Encode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), out);
    return std::string(out.view());
}

TEST(Base64, EncodesTheRfcExamples) {
    struct Case {
        char const* in;
        char const* out;
    } const cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(encode(c.in), c.out);
    }
    // Every 6-bit value, including the last two alphabet characters.
    EXPECT_EQ(encode(std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
                                 "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                                 "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                                 48)),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, EncodeAppendsAfterReservingExactly) {
    qk::MutableString out("prefix:");
    unsigned char const data[] = {'a', 'b', 'c', 'd'};
    qk::base64Encode(data, 4, out);
    EXPECT_EQ(out, "prefix:YWJjZA==");
    EXPECT_EQ(out.capacity(), 7u + 8u);

    std::vector<char> vec = {'>', '>'};
    vec.shrink_to_fit();
    qk::base64EncodeTo(vec, data, 4);
    EXPECT_EQ(std::string(vec.begin(), vec.end()), ">>YWJjZA==");
    EXPECT_EQ(vec.capacity(), 10u) << "no terminator, exact capacity";

    std::vector<char> roomy;
    roomy.reserve(100);
    qk::base64EncodeTo(roomy, data, 3);
    EXPECT_EQ(std::string(roomy.begin(), roomy.end()), "YWJj");
    EXPECT_EQ(roomy.capacity(), 100u);
}

struct Base64Case {
    char const* name;
    std::string text;
    bool ok;
    std::string bytes;
};

TEST(Base64, DecodeAcceptsValidAndRejectsInvalidText) {
    std::vector<Base64Case> const cases = {
        {"empty", "", true, ""},
        {"plain", "YWJj", true, "abc"},
        {"one pad", "YWI=", true, "ab"},
        {"two pads", "YQ==", true, "a"},
        {"multiple groups", "Zm9vYmFy", true, "foobar"},
        {"space inside", "YW Jj", true, "abc"},
        {"whitespace of every kind", "\tY\nW\vJ\fj\r ", true, "abc"},
        {"whitespace between pads", "YQ= =", true, "a"},
        {"only spaces", "    ", true, ""},
        {"leftover bits ignored", "YR==", true, "a"},
        {"unpadded", "YQ", false, ""},
        {"alphabet after pad", "Y=Q=", false, ""},
        {"pad then group", "YQ==YWJj", false, ""},
        {"three pads", "YQ===", false, ""},
        {"three pads in a group", "Y===", false, ""},
        {"four pads", "====", false, ""},
        {"bad character", "YWJ!", false, ""},
        {"url-safe alphabet", "YW-_", false, ""},
        {"nul byte", std::string("YW\0j", 4), false, ""},
        {"high byte", "YW\xC3\xA9", false, ""},
        {"count not multiple of four", "YWJjY", false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> out = {'s', 't', 'a', 'l', 'e'};
        EXPECT_EQ(qk::base64Decode(c.text, out), c.ok);
        EXPECT_EQ(out, bytesOf(c.bytes));
        EXPECT_EQ(qk::base64DecodedSize(c.text), c.bytes.size());
    }
}

TEST(Base64, DecodedSizeWithoutDecoding) {
    EXPECT_EQ(qk::base64DecodedSize("YWJjYQ=="), 4u);
    EXPECT_EQ(qk::base64DecodedSize("YWJ!"), 0u);
    EXPECT_EQ(qk::base64DecodedSize("YWJj\nYWJj"), 6u);
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
    std::vector<unsigned char> data;
    uint32_t x = 7;
    for (size_t length = 0; length < 300; ++length) {
        SCOPED_TRACE(length);
        qk::MutableString encoded;
        qk::base64Encode(data.data(), data.size(), encoded);
        EXPECT_EQ(encoded.size(), (data.size() + 2) / 3 * 4);
        std::vector<unsigned char> decoded;
        ASSERT_TRUE(qk::base64Decode(encoded.view(), decoded));
        EXPECT_EQ(decoded, data);
        EXPECT_EQ(qk::base64DecodedSize(encoded.view()), data.size());

        // The general path (whitespace forces it) gives the same bytes.
        std::string spaced;
        for (size_t i = 0; i < encoded.size(); ++i) {
            spaced += encoded[i];
            if (i % 3 == 0) spaced += i % 2 ? '\n' : ' ';
        }
        std::vector<unsigned char> viaGeneral;
        ASSERT_TRUE(qk::base64Decode(spaced, viaGeneral));
        EXPECT_EQ(viaGeneral, data);

        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<unsigned char>(x >> 16));
    }
}

} // namespace
