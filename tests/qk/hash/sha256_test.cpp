/*
 * Verifies the SHA-256 digest from whole messages down to the block function. Most tests hash a
 * message through one helper and compare lowercase hex text, so a mismatch prints readably. The
 * last test bypasses message handling and feeds the same blocks and state to the portable and the
 * hardware compression code, which must agree.
 */
#include "qk/hash/sha256.h"
#include "qk/hash/sha256_blocks.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string hex(unsigned char const* bytes, size_t n) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The high four bits come first, matching the usual way digests are written.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string digestOf(std::string const& message) {
    unsigned char out[32];
    // The length is passed separately, so an empty message or one with zero bytes inside is hashed
    // by its size and not up to a terminator.
    qk::sha256(reinterpret_cast<unsigned char const*>(message.data()), message.size(), out);
    return hex(out, 32);
}

struct Vector {
    char const* name;
    std::string message;
    char const* digest;
};

TEST(Sha256, MatchesThePublishedTestVectors) {
    std::vector<Vector> const vectors = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448-bit message", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896-bit message",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"one million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (auto const& v : vectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(digestOf(v.message), v.digest);
    }
}

// Tail lengths around the one-or-two final block boundary (55/56) and the
// whole-block boundary (63/64/65); digests of that many 'a' bytes, computed
// independently with a reference tool.
TEST(Sha256, PaddingBoundariesTakeOneOrTwoFinalBlocks) {
    // Padding adds one marker byte and an eight-byte length. 55 + 9 = 64 still fits one block,
    // while 56 + 9 = 65 needs a second. The same step recurs a block later: 119 + 9 = 128 fills
    // two blocks and 120 needs three.
    struct Case {
        size_t length;
        char const* digest;
    } const cases[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {120, "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(digestOf(std::string(c.length, 'a')), c.digest);
    }
}

TEST(Sha256, DigestDependsOnEveryByteAndOnlyOnTheGivenLength) {
    std::string message(200, 'x');
    std::string const base = digestOf(message);
    // These are the first and last byte of the first block, the first byte of the second, and the
    // last byte of the message, which sits in the padded final block.
    for (size_t i : {0u, 63u, 64u, 199u}) {
        std::string changed = message;
        // Flips only the lowest bit, the smallest possible change.
        changed[i] ^= 1;
        EXPECT_NE(digestOf(changed), base) << i;
    }
    unsigned char out[32];
    std::string longer = message + "trailing bytes not hashed";
    // The buffer is longer than the length given, so reading past that length would change the
    // digest.
    qk::sha256(reinterpret_cast<unsigned char const*>(longer.data()), message.size(), out);
    EXPECT_EQ(hex(out, 32), base);
}

TEST(Sha256, HardwareAndPortableBlocksAgree) {
    // The hardware routine may run only where the processor has the instructions, so this check
    // must precede the call.
    if (!qk::sha256blocks::hasHardware()) GTEST_SKIP() << "no SHA extensions on this processor";
    std::vector<unsigned char> data(64 * 37);
    uint32_t x = 12345;
    for (auto& b : data) {
        // Wraps modulo 2^32 and yields the same bytes on each run. The top byte is taken because
        // the low bits of such a generator repeat quickly.
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    // An arbitrary starting state shows that both routines continue from the state they are given
    // instead of resetting it.
    uint32_t portable[8] = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF};
    uint32_t hardware[8];
    std::memcpy(hardware, portable, sizeof portable);
    qk::sha256blocks::compressPortable(portable, data.data(), 37);
    // Several blocks in one call also test that each block's result feeds into the next. The state
    // is updated in place, hence the two separate copies.
    qk::sha256blocks::compressHardware(hardware, data.data(), 37);
    EXPECT_EQ(std::memcmp(portable, hardware, sizeof portable), 0);
}

} // namespace
