/*
 * Tests a JSON reader that hands out spans of the source text instead of building a tree. Parsing
 * gives a kind and two pointers into the text; members, elements, numbers and decoded strings are
 * then worked out from that span on request. A value is therefore usable only as long as its text
 * exists. Much of the input is malformed on purpose, since the reader accepts what it can and
 * stops quietly at what it cannot.
 */
#include "qk/string/json.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using qk::Json;
using qk::JsonValue;

// The text in a heap block of exactly its length, with no terminator, so
// that the address sanitizer catches any read past the end.
class ExactText {
public:
    // An empty text still gets a one-byte block while its length stays 0, so parse receives a
    // valid pointer in that case too.
    explicit ExactText(std::string_view text) : length_(text.size()), bytes_(new char[text.size() ? text.size() : 1]) {
        memcpy(bytes_.get(), text.data(), text.size());
    }
    const char* data() const { return bytes_.get(); }
    unsigned long size() const { return length_; }
    // The returned value points into bytes_. A temporary ExactText may therefore be parsed and
    // used within one expression, but its value must not be kept beyond that.
    JsonValue parse() const { return Json::parse(data(), length_); }

private:
    unsigned long length_;
    std::unique_ptr<char[]> bytes_;
};

// A value of kind none has null pointers and reads as empty, just like the span of an empty JSON
// string; the kind has to be checked to tell them apart.
std::string spanOf(const JsonValue& v) { return v.begin ? std::string(v.begin, v.end) : std::string(); }

// The size includes room for the terminator. The result is built from the returned length, so a
// decoded NUL inside the text is kept.
std::string decoded(const JsonValue& v, int size = 256) {
    std::vector<char> buffer(static_cast<size_t>(size));
    const int n = Json::toString(v, buffer.data(), size);
    return n < 0 ? "<fail>" : std::string(buffer.data(), static_cast<size_t>(n));
}

TEST(Json, RecognisesEveryKindWithItsSpan) {
    struct Case {
        const char* text;
        uint8_t kind;
        const char* span;
    };
    // A string's span leaves out the quotes and keeps escapes as written, while an array or object
    // includes its brackets. Brackets inside strings do not affect nesting, and an unterminated
    // value runs to the end of the text.
    const Case cases[] = {
        {"null", JsonValue::kNull, "null"},
        {"  true,", JsonValue::kBool, "true"},
        {"false]", JsonValue::kBool, "false"},
        {"truex", JsonValue::kBool, "true"}, // characters after a literal are not examined
        {"\t\r\n-12.5e3 ", JsonValue::kNumber, "-12.5e3"},
        {"+7}", JsonValue::kNumber, "+7"},
        {"0", JsonValue::kNumber, "0"},
        {"12abc", JsonValue::kNumber, "12abc"},
        {"\"a\\\"b\" tail", JsonValue::kString, "a\\\"b"},
        {"\"\"", JsonValue::kString, ""},
        {"\"open", JsonValue::kString, "open"},
        {"\"ends with \\", JsonValue::kString, "ends with \\"},
        {"[1, [2, {\"x\": \"]\"}]] rest", JsonValue::kArray, "[1, [2, {\"x\": \"]\"}]]"},
        {"{\"a\": {\"b\": [1]}} rest", JsonValue::kObject, "{\"a\": {\"b\": [1]}}"},
        {"[1, 2", JsonValue::kArray, "[1, 2"},
        {"{\"a\": \"}", JsonValue::kObject, "{\"a\": \"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExactText text(c.text);
        const JsonValue v = text.parse();
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(spanOf(v), c.span);
    }
}

TEST(Json, MalformedInputGivesKindNone) {
    const char* cases[] = {"", "   ", "x", "nul", "tru", "fals", "True", "NULL", ".5", "}", "]", ",", ":", "'a'"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const ExactText text(c);
        const JsonValue v = text.parse();
        EXPECT_EQ(v.kind, JsonValue::kNone);
        EXPECT_EQ(v.begin, nullptr);
        EXPECT_EQ(v.end, nullptr);
    }
    // A null text must be rejected whatever length comes with it.
    EXPECT_EQ(Json::parse(nullptr, 5).kind, JsonValue::kNone);
}

TEST(Json, LeadingSpacesThenNumber) {
    const ExactText text("  1.5e3");
    EXPECT_EQ(Json::toNumber(text.parse(), -1), 1500.0);
}

TEST(Json, ObjectMembersAndArrayElements) {
    const ExactText text("{\"a\": 1, \"b\" : [true, null], \"s\":\"x\",\"a\": 2}");
    const JsonValue object = text.parse();
    ASSERT_EQ(object.kind, JsonValue::kObject);
    // The count covers all pairs, including the repeated "a", although a lookup by key can reach
    // only the first of them.
    EXPECT_EQ(Json::count(object), 4);
    EXPECT_EQ(Json::toNumber(Json::member(object, "a"), -1), 1.0) << "duplicate keys: the first wins";
    EXPECT_EQ(Json::member(object, "c").kind, JsonValue::kNone);
    EXPECT_TRUE(Json::stringEquals(Json::member(object, "s"), "x"));

    const JsonValue b = Json::member(object, "b");
    ASSERT_EQ(b.kind, JsonValue::kArray);
    EXPECT_EQ(Json::count(b), 2);
    EXPECT_EQ(Json::element(b, 0).kind, JsonValue::kBool);
    EXPECT_TRUE(Json::toBool(Json::element(b, 0), false));
    EXPECT_EQ(Json::element(b, 1).kind, JsonValue::kNull);
    EXPECT_EQ(Json::element(b, 2).kind, JsonValue::kNone);
    // A negative index behaves like 0, whereas an index past the end gives kind none.
    EXPECT_EQ(Json::element(b, -5).kind, JsonValue::kBool);

    // Members of nested values are not members of the outer object.
    const ExactText nested("{\"o\": {\"inner\": 1}}");
    EXPECT_EQ(Json::member(nested.parse(), "inner").kind, JsonValue::kNone);
    EXPECT_EQ(Json::count(Json::member(nested.parse(), "o")), 1);
}

TEST(Json, IterationVisitsElementsInOrder) {
    const ExactText text("[ \"a\" , 2,[3,4],{\"k\":5} ,false ]");
    const JsonValue array = text.parse();
    std::vector<std::string> spans;
    JsonValue v;
    // The value v is both the result and the cursor: nextElement continues from the element it
    // holds and then overwrites it, so it must not be changed between calls.
    for (bool more = Json::firstElement(array, v); more; more = Json::nextElement(array, v)) spans.push_back(spanOf(v));
    EXPECT_EQ(spans, (std::vector<std::string>{"a", "2", "[3,4]", "{\"k\":5}", "false"}));
    EXPECT_EQ(Json::count(array), 5);
}

TEST(Json, WalksEndEarlyOnMalformedContent) {
    struct Case {
        const char* text;
        int count;
    };
    // Parsing only finds where a container ends; faults inside it show up when it is walked. The
    // walk stops at the first one, and what came before still counts, so "[1, x, 3]" gives 1.
    const Case cases[] = {
        {"[]", 0},
        {"[   ]", 0},
        {"{}", 0},
        {"[1 2]", 1},         // missing comma
        {"[1, x, 3]", 1},     // element of kind none
        {"[1,]", 1},          // nothing after the comma
        {"{\"a\" 1}", 0},     // missing colon
        {"{a: 1}", 0},        // key without quotes
        {"{\"a\": x}", 0},    // value of kind none
        {"{\"a\": 1 \"b\": 2}", 1},
        {"[1, 2", 2},         // unterminated: runs to the end of the text
        {"{\"a\": 1, \"b\"", 1},
        {"[\"unterminated", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExactText text(c.text);
        EXPECT_EQ(Json::count(text.parse()), c.count);
    }
    const ExactText empty("[]");
    JsonValue first;
    EXPECT_FALSE(Json::firstElement(empty.parse(), first));
    EXPECT_EQ(Json::count(ExactText("42").parse()), 0);
    JsonValue out;
    // Element walks accept arrays only, although counting works for objects as well.
    EXPECT_FALSE(Json::firstElement(ExactText("{\"a\":1}").parse(), out));
    EXPECT_EQ(Json::member(ExactText("[1]").parse(), "a").kind, JsonValue::kNone);
}

TEST(Json, NumberConversion) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"42", 42.0},
        {"+42", 42.0},
        {"-12.25", -12.25},
        {"1e2", 100.0},
        {"1E+2", 100.0},
        {"25e-1", 2.5},
        {"1.5e3", 1500.0},
        {"12abc", 12.0},        // reads what matches, ignores the rest
        {"-", -0.0},
        {"1e", 1.0},
        {"1.", 1.0},
        {"1e400", INFINITY},
        {"-1e400", -INFINITY},
        {"1e-400", 0.0},
        {"1e23", 1e22 * 10},    // scaled by 1e22, then by 10
        {"1e-30", 1e-22 / 1e8},
        // 23 integer digits: the first 19 stay, the exponent rises by 4.
        {"12345678901234567890123", 1234567890123456789.0 * 1e4},
        // The leading zeros use up the 19 digits.
        {"0.00000000000000000001", 0.0},
        {"0.1234567890123456789999", 1234567890123456789.0 / 1e19},
        // Exponent digits stop accumulating once the value reaches 100000.
        {"1e-9999999999999", 0.0},
        {"0e999999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExactText text(c.text);
        const double value = qk::parseNumberSpan(text.data(), text.data() + text.size());
        // The comparison is exact, and each scaling step rounds. The expected values therefore
        // repeat the steps, such as 1e22 * 10, and a different order of scaling could change the
        // last bit.
        EXPECT_EQ(value, c.expected);
        // Zero and negative zero compare equal, so the sign needs its own check. A lone "-" shows
        // the rule: no digits give 0, and the sign is still applied.
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
    }
}

TEST(Json, ToNumberAndToBoolUseFallbackForOtherKinds) {
    EXPECT_EQ(Json::toNumber(ExactText("\"5\"").parse(), 7.5), 7.5);
    EXPECT_EQ(Json::toNumber(JsonValue{}, -1.0), -1.0);
    struct Case {
        const char* text;
        bool fallback;
        bool expected;
    };
    // Numbers convert by being non-zero, so 0.0 is false and -0.5 is true. Null and strings give
    // the fallback, even a string that spells "true".
    const Case cases[] = {
        {"true", false, true},  {"false", true, false}, {"0.0", true, false}, {"2", false, true},
        {"null", true, true},   {"null", false, false}, {"\"true\"", false, false}, {"-0.5", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json::toBool(ExactText(c.text).parse(), c.fallback), c.expected);
    }
}

TEST(Json, StringEqualsComparesRawContent) {
    const ExactText text("\"a\\nb\"");
    const JsonValue v = text.parse();
    // The span holds a backslash and an n, not a line break, so a key is compared in its escaped
    // form. The whole length must match: a mere prefix is not equal.
    EXPECT_TRUE(Json::stringEquals(v, "a\\nb"));
    EXPECT_FALSE(Json::stringEquals(v, "a\nb"));
    EXPECT_FALSE(Json::stringEquals(v, "a\\n"));
    EXPECT_FALSE(Json::stringEquals(v, nullptr));
    EXPECT_FALSE(Json::stringEquals(ExactText("5").parse(), "5"));
}

TEST(Json, ToStringDecodesEscapesAsUtf8) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // A surrogate pair is joined before encoding: d83d and de00 give 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600, four bytes in UTF-8. A surrogate without its partner becomes the three-byte
    // replacement character, and an unknown escape such as \q yields the character after the
    // backslash.
    const Case cases[] = {
        {"\"plain\"", "plain"},
        {"\"\"", ""},
        {"\"x\\u00e9y\"", "x\xc3\xa9y"},
        {"\"\\u20AC\"", "\xe2\x82\xac"},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
        {"\"\\udc00\"", "\xef\xbf\xbd"},
        {"\"\\ud83dx\"", "\xef\xbf\xbdx"},            // high surrogate alone: only its escape is consumed
        {"\"\\ud83d\\u0041\"", "\xef\xbf\xbd" "A"},   // followed by no low surrogate
        {"\"\\ud83d\\ude0\"", "\xef\xbf\xbd\xef\xbf\xbd"}, // no full pair; the short escape ends decoding
        {"\"\\b\\f\\n\\r\\t\\\"\\\\\\/\\q\"", "\b\f\n\r\t\"\\/q"},
        {"\"a\\u12\"", "a\xef\xbf\xbd"},              // fewer than 6 characters: ends decoding
        {"\"a\\u12g4b\"", "a\xef\xbf\xbd"},           // not hexadecimal: ends decoding
        {"\"\\u0000z\"", std::string("\0z", 2)},
        {"\"ab\\", "ab"},                            // lone backslash at the end of the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExactText text(c.text);
        EXPECT_EQ(decoded(text.parse()), c.expected);
    }
}

TEST(Json, ToStringFailsWithoutRoom) {
    struct Case {
        const char* text;
        int size;
        int expected;
    };
    // The size counts the terminator, so one character needs 2 and an empty string needs 1. The
    // result is the length without the terminator, or -1.
    const Case cases[] = {
        {"\"a\"", 1, -1},
        {"\"a\"", 2, 1},
        {"\"\"", 1, 0},
        {"\"abc\"", 3, -1},
        {"\"abc\"", 4, 3},
        // A \u escape needs 4 bytes plus the terminator whatever it encodes to.
        {"\"abc\\u0041\"", 7, -1},
        {"\"abc\\u0041\"", 8, 4},
        {"\"\\u0041\"", 4, -1},
        {"\"\\n\"", 2, 1},
        {"5", 100, -1},
        {"\"a\"", 0, -1},
        {"\"a\"", -3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.size));
        const ExactText text(c.text);
        // The table passes a size of 100 for the number row, more than this array holds. That
        // works because a value that is not a string is refused before anything is written.
        char buffer[16];
        EXPECT_EQ(Json::toString(text.parse(), buffer, c.size), c.expected);
        if (c.expected >= 0) {
            EXPECT_EQ(buffer[c.expected], '\0');
        }
    }
}

TEST(Json, ReadFloatsAndIntsFromFlatArrays) {
    const ExactText text("[1.5, -2.7, 3e9, -3e9, x, 1e400 ,4]");
    const JsonValue array = text.parse();
    float floats[10] = {};
    // These readers go on past the x, which would stop the element walk, so all seven positions
    // are filled and later values keep their index.
    EXPECT_EQ(Json::readFloats(array, floats, 10), 7u);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], -2.7f);
    EXPECT_EQ(floats[2], 3e9f);
    EXPECT_EQ(floats[4], 0.0f) << "text that is not a number reads as 0";
    EXPECT_EQ(floats[5], INFINITY);
    EXPECT_EQ(floats[6], 4.0f);

    int ints[10] = {};
    EXPECT_EQ(Json::readInts(array, ints, 10), 7u);
    // Fractions are cut towards zero, so -2.7 gives -2. Values outside the range of int, infinity
    // included, are clamped to its limits, because converting them directly would be undefined.
    EXPECT_EQ((std::vector<int>(ints, ints + 7)), (std::vector<int>{1, -2, INT_MAX, INT_MIN, 0, INT_MAX, 4}));

    int few[2] = {};
    // The last argument is the capacity of the output, and the result is the number of entries
    // written, so a longer array is simply cut.
    EXPECT_EQ(Json::readInts(array, few, 2), 2u);
    EXPECT_EQ(Json::readInts(array, few, 0), 0u);
    EXPECT_EQ(Json::readInts(ExactText("{\"a\":1}").parse(), few, 2), 0u);
    EXPECT_EQ(Json::readInts(ExactText("[]").parse(), few, 2), 0u);
    EXPECT_EQ(Json::readInts(ExactText("[1 2]").parse(), few, 2), 1u);
    EXPECT_EQ(Json::readInts(ExactText("[1, 2").parse(), few, 2), 2u);
}

TEST(Json, HexDigits) {
    struct Case {
        const char* text;
        bool ok;
        unsigned int value;
    };
    const Case cases[] = {{"00e9", true, 0xE9}, {"FfFf", true, 0xFFFF}, {"12g4", false, 0}, {"123", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExactText text(c.text);
        unsigned int value = 0;
        // Exactly four digits must be available before the end pointer, so "123" fails without
        // reading further. On failure the value is not checked and should not be relied on.
        EXPECT_EQ(qk::readHex4(text.data(), text.data() + text.size(), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Json, DeepNestingIsWalkedWithoutRecursion) {
    // With 100000 levels, one call per level could exhaust the stack. The span must still end
    // after the last of the 200001 characters, which shows that the brackets were matched through
    // to the outermost one.
    const std::string deep = std::string(100000, '[') + "1" + std::string(100000, ']');
    const ExactText text(deep);
    const JsonValue v = text.parse();
    EXPECT_EQ(v.kind, JsonValue::kArray);
    EXPECT_EQ(v.end, text.data() + text.size());
    EXPECT_EQ(Json::count(v), 1);
}

} // namespace
