/*
 * Feeds small texts to the parser and checks the callbacks it makes, in order. A recording target
 * turns each callback into a word of a transcript, so that a whole parse can be compared with one
 * expected string, and keeps the position of each token in a separate list. Most tests go through
 * the parse helper; the position test also supplies the text in tiny pieces to show that chunk
 * borders leave no trace in the events.
 */
#include "zr/resource/parser/parser.h"

#include "zr/object/zr_value.h"
#include "zr/resource/parser/parser_stream.h"
#include "zr/resource/parser/parser_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// Gives the value part of a token's word, with a letter for its type, so that the integer 1 and
// the string 1 cannot be confused. A null value adds nothing, which leaves a bare name in the
// transcript. Numbers are converted on a copy, so the caller's value is left alone.
std::string describe(const ZRValue& value) {
    ZRValue copy(value);
    switch (value.getType()) {
    case ZRValue::Null: return "";
    case ZRValue::String: return "=S:" + value.stringValue().toString();
    case ZRValue::Int: return "=I:" + copy.getString().toString();
    case ZRValue::Double: return "=D:" + copy.getString().toString();
    case ZRValue::Bool: return value.getBool() ? "=B:true" : "=B:false";
    case ZRValue::Array: {
        std::string out = "=A:[";
        for (int i = 0; i < value.getArray()->count(); ++i)
            out.append(i ? "," : "").append(value.getArray()->getValue(i)->getAsString().view());
        return out + "]";
    }
    default: return "=?";
    }
}

// Writes every event as a short word: tokens as name=Kind:text, ">" and "<"
// for levels, "#" comments and "!" errors with their line.
struct Recorder : ParserTarget {
    // The separator is written only between events, so an empty text gives an empty transcript.
    void add(const std::string& event) { transcript.append(transcript.empty() ? "" : " | ").append(event); }
    void onError(const ParserPosition& position, std::string_view message) override {
        add(std::string("!").append(std::to_string(position.line)).append(":").append(message));
    }
    void onComment(const ParserPosition&, std::string_view text) override { add(std::string("#").append(text)); }
    // Only tokens store a position. Comments, errors and level changes do not, so index i in the
    // list belongs to the i-th token. A line without a name shows up as a word starting with the
    // equals sign.
    void onToken(const ParserPosition& position, std::string_view name, ZRValue& value) override {
        add(std::string(name).append(describe(value)));
        positions.push_back(position);
    }
    void enter() override { add(">"); }
    void leave() override { add("<"); }

    std::string transcript;
    std::vector<ParserPosition> positions;
};

// Hands out the text a few bytes at a time, so lines cross chunk borders.
struct TrickleStream : ParserStream {
    TrickleStream(std::string_view text, int step) : text(text), step(step) {}
    // Gives at most step bytes, never more than the buffer holds, and drops them from the front of
    // the view. Once the text is used up it returns 0, which tells the parser that the stream has
    // ended.
    int getMoreData(char* buffer, int capacity) override {
        int n = std::min({capacity, step, int(text.size())});
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(size_t(n));
        return n;
    }
    // A view that does not own its bytes: the caller's text must outlive the stream.
    std::string_view text;
    int step;
};

// A return value of 0 from read means success, even when the parser has reported skipped lines
// through onError.
Recorder parse(std::string_view text) {
    Recorder recorder;
    DataParserStream stream(text);
    Parser parser;
    EXPECT_EQ(parser.read(&stream, &recorder), 0);
    return recorder;
}

struct Case {
    const char* text;
    const char* events;
};

TEST(ResourceParser, LineShapesGiveTheirTokens) {
    // The colon decides most of these results. After a colon, quotes are stripped, bare words are
    // not values, and a level is opened for further pairs on the same line, so enter and leave
    // appear even when nothing follows. Without it, the rest of the line is the value: quotes
    // stay, true and no become booleans, and 1 2 3 becomes an array. Only tabs set the depth; a
    // line indented with spaces becomes a nameless string. A line indented too far is dropped, and
    // parsing goes on with the next one.
    const Case cases[] = {
        {"WindowInfo\n\ttitle Nodes\n", "WindowInfo | > | title=S:Nodes"},
        {"visible: true", "visible | > | <"},
        {"visible true", "visible=B:true"},
        {"visible no", "visible=B:false"},
        {"visible: 'true'", "visible=S:true | > | <"},
        {"text 'hello'", "text=S:'hello'"},
        {"text: 'hello'", "text=S:hello | > | <"},
        {"text: \"it's\"", "text=S:it's | > | <"},
        {"text: 'it\\'s'", "text=S:it's | > | <"},
        {"text: 'open", "text=S:open | > | <"},
        {"size: -1", "size=I:-1 | > | <"},
        {"size: +1", "size | > | <"},
        {"size: .5", "size=D:0.5 | > | <"},
        {"color: #abc", "color=S:#abc | > | <"},
        {"color: #abcde", "color | > | <"},
        {"ref: @tree>path", "ref=S:@tree>path | > | <"},
        {"ref: @k: 1", "ref | > | @k=I:1 | <"},
        {"a: 1, b: 2", "a=I:1 | > | b=I:2 | <"},
        {"lp: width: 10, height: 20", "lp | > | width=I:10 | height=I:20 | <"},
        {"name: 5, extra: 1", "name=I:5 | > | extra=I:1 | <"},
        {"css-class: \"flat narrow\"", "css-class=S:flat narrow | > | <"},
        {"v: [1, 2]", "v=S:[1 | > | <"},
        {"pair: a b: 1", "pair | > | a b=I:1 | <"},
        {"v 1 2 3", "v=A:[1,2,3]"},
        {"v 1.5", "v=D:1.5"},
        {"lone", "lone"},
        {"trailing   ", "trailing"},
        {"", ""},
        {" \t \n\n\t\n", ""},
        {"a\n    b 1", "a | =S:b 1"},
        {"a\n\tb\n\t\tc\nd", "a | > | b | > | c | < | < | d"},
        {"a\n\t\tb\n\tc", "a | !2:Indentation error. (Line skipped) | > | c"},
        {" \tname", "=S:name"},
        {"a 1\r\nb 2\r\n", "a=I:1 | b=I:2"},
        {"a x\r", "a=S:x\r"},
        {"a x\ry 1", "a=S:x\ry 1"},
        {"# hi \n\t\t\t# deep\na", "# hi  | # deep | a"},
        {"\xEF\xBB\xBF" "a 1", "a=I:1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).transcript, c.events) << "text: " << c.text;
    // A NUL byte ends its line early.
    EXPECT_EQ(parse(std::string_view("a\0b 1\nc", 7)).transcript, "a | c");
}

TEST(ResourceParser, EscapesInValues) {
    const Case cases[] = {
        {"t a\\nb", "t=S:a\nb"},
        {"t a\\qb", "t=S:a\\qb"},
        {"t a\\xzb", "t=S:azb"},
        {"t \\xE9", "t=S:\xC3\xA9"},
        {"t \\x4", "t=S:\x04"},
        {"t \\u20AC!", "t=S:\xE2\x82\xAC!"},
        {"t \\u41G", "t=S:AG"},
        {"t a\\0b", "t=S:a"},
        {"t \\\"\\'\\\\", "t=S:\"'\\"},
        {"t \\a\\b\\f\\r\\t\\v", "t=S:\a\b\f\r\t\v"},
        {"t x\\", "t=S:x\\"},
        {"t: 'a\\tb'", "t=S:a\tb | > | <"},
        {"t: 'a\\\\'", "t=S:a\\ | > | <"},
        {"t: 'a\\\\\\''", "t=S:a\\' | > | <"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).transcript, c.events) << "text: " << c.text;
}

TEST(ResourceParser, ValuesContinuedOverLines) {
    // A colon value followed by a backslash at the line end goes on in the next line. The pieces
    // are joined as text, so 1, 2 and 3 give the string 123 and not a number. The token is sent
    // only after the last piece, which is why a comment in between comes before it, and no empty
    // level follows it. A level opened earlier on the line, as by lp, is still closed.
    const Case cases[] = {
        {"text: 'first part ' \\\n\t'second part'", "text=S:first part second part"},
        // Comments and blank lines in between are reported and skipped;
        // indentation of the pieces does not change the depth.
        {"a: 'x' \\\n# c\n\n\t\t\t'y'\nb", "# c | a=S:xy | b"},
        {"a: 1, \\\n'2' \\\n  3\nb", "a=S:123 | b"},
        {"lp: w: 'a' \\\n'b'\nc", "lp | > | w=S:ab | < | c"},
        {"p\n\tlp: w: 'a' \\\n'b'\n\tc", "p | > | lp | > | w=S:ab | < | c"},
        // A value still open at the end is never delivered.
        {"a: 'x' \\", ""},
        {"a: 'x' \\\n", ""},
        // In the plain form a backslash at the end is text.
        {"a x \\\nb", "a=S:x \\ | b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).transcript, c.events) << "text: " << c.text;
}

TEST(ResourceParser, PositionsCountBytesOfTheStream) {
    std::string text = "a 1\n\tbb: 'x', k: 22 \n  \tlong value text\n";
    Recorder whole = parse(text);
    // Stops the test here if the count is off, since the checks below index the list directly.
    ASSERT_EQ(whole.positions.size(), 4u);

    // Offsets of names and values count from the start of the stream, not of the line; on this
    // first line the two agree.
    const ParserPosition& a = whole.positions[0];
    EXPECT_EQ(a.line, 1);
    EXPECT_EQ(a.lineOffset, 0);
    EXPECT_EQ(a.nameOffset, 0);
    EXPECT_EQ(a.nameLength, 1);
    EXPECT_EQ(a.valueOffset, 2);
    EXPECT_EQ(a.valueLength, 1);
    EXPECT_FALSE(a.hasColonValue);

    const ParserPosition& bb = whole.positions[1];
    EXPECT_EQ(bb.line, 2);
    EXPECT_EQ(bb.lineOffset, 4);
    EXPECT_EQ(bb.nameOffset, 5);
    EXPECT_EQ(bb.nameLength, 2);
    EXPECT_EQ(bb.valueOffset, 9);
    EXPECT_EQ(bb.valueLength, 4); // 'x',
    EXPECT_TRUE(bb.hasColonValue);

    // The second pair on the same line has its own offsets. Its length of 3 covers 22 and the
    // blank behind it.
    const ParserPosition& k = whole.positions[2];
    EXPECT_EQ(k.nameOffset, 14);
    EXPECT_EQ(k.nameLength, 1);
    EXPECT_EQ(k.valueOffset, 17);
    EXPECT_EQ(k.valueLength, 3);

    // Spaces before the tab make this a nameless line: the name length is 0, and the value starts
    // at 24, after two spaces and a tab from 21.
    const ParserPosition& line3 = whole.positions[3];
    EXPECT_EQ(line3.line, 3);
    EXPECT_EQ(line3.lineOffset, 21);
    EXPECT_EQ(line3.nameLength, 0);
    EXPECT_EQ(line3.valueOffset, 24);
    EXPECT_EQ(line3.valueLength, 15);

    // The same text handed over in small pieces gives the same events.
    for (int step : {1, 3, 7}) {
        Recorder trickled;
        // Built anew for each step, because reading uses up the view inside the stream.
        TrickleStream stream(text, step);
        Parser parser;
        ASSERT_EQ(parser.read(&stream, &trickled), 0);
        EXPECT_EQ(trickled.transcript, whole.transcript);
        ASSERT_EQ(trickled.positions.size(), whole.positions.size());
        for (size_t i = 0; i < whole.positions.size(); ++i) {
            EXPECT_EQ(trickled.positions[i].lineOffset, whole.positions[i].lineOffset) << step;
            EXPECT_EQ(trickled.positions[i].valueOffset, whole.positions[i].valueOffset) << step;
        }
    }
}

TEST(ResourceParser, ByteOrderMarkIsSkippedButCounted) {
    Recorder recorder = parse("\xEF\xBB\xBF" "a 1\nb 2");
    EXPECT_EQ(recorder.transcript, "a=I:1 | b=I:2");
    ASSERT_EQ(recorder.positions.size(), 2u);
    // The mark takes three bytes, so the first line starts at 3 and the second at 3 + 4 = 7.
    EXPECT_EQ(recorder.positions[0].lineOffset, 3);
    EXPECT_EQ(recorder.positions[0].nameOffset, 3);
    EXPECT_EQ(recorder.positions[1].lineOffset, 7);
}

TEST(ResourceParser, MultilinePositionReachesTheLastPiece) {
    Recorder recorder = parse("t: 'ab' \\\n  'cd' tail");
    ASSERT_EQ(recorder.positions.size(), 1u);
    const ParserPosition& t = recorder.positions[0];
    // The line is that of the last piece, while the name and value offsets still point into the
    // first line.
    EXPECT_EQ(t.line, 2);
    EXPECT_EQ(t.nameOffset, 0);
    EXPECT_EQ(t.valueOffset, 3);
    // From byte 3 the value spans 14 bytes, line break and second indent included, and so ends
    // just before tail at byte 17.
    EXPECT_EQ(t.valueLength, 14); // up to and including the closing quote and blank
}

TEST(ResourceParser, LongLinesAndDeepNestingAreBounded) {
    std::string longValue(5000, 'x');
    EXPECT_EQ(parse("k " + longValue).transcript, "k=S:" + longValue);

    std::string deep;
    // Writes one line more than the limit allows. With a limit of 3 there would be four lines
    // indented by 0 to 3 tabs, and the fourth would be refused.
    for (int depth = 0; depth <= Parser::kMaxDepth; ++depth)
        deep += std::string(size_t(depth), '\t') + "n\n";
    Recorder recorder = parse(deep);
    const std::string tooDeep =
        std::string("!").append(std::to_string(Parser::kMaxDepth + 1)).append(":Nesting too deep. (Line skipped)");
    EXPECT_NE(recorder.transcript.find(tooDeep),
              std::string::npos);
    // The refused line gives an error but no token, so the count equals the limit.
    EXPECT_EQ(recorder.positions.size(), size_t(Parser::kMaxDepth));
}

TEST(ResourceParser, CharacterTests) {
    EXPECT_TRUE(Parser::isStartOfColor("#abc"));
    // Three, four and eight digits pass here, and a comma may end the colour; five or ten digits
    // do not.
    EXPECT_TRUE(Parser::isStartOfColor("#abcd,"));
    EXPECT_TRUE(Parser::isStartOfColor("#aabbccdd"));
    EXPECT_FALSE(Parser::isStartOfColor("#abcde"));
    EXPECT_FALSE(Parser::isStartOfColor("#aabbccddee"));
    EXPECT_TRUE(Parser::isStartOfReference("@a>b c:d"));
    // A colon inside the first word makes it a name, as in the ref: @k: 1 case above; in the line
    // before, the colon comes only after a blank.
    EXPECT_FALSE(Parser::isStartOfReference("@a:b"));
    EXPECT_TRUE(Parser::isEndQuote("ab", "ab" + 1, 'b'));
    const char* escaped = "a\\'";
    // One backslash before the quote escapes it. In the doubled case the two backslashes form an
    // escaped backslash, so the quote does end the text.
    EXPECT_FALSE(Parser::isEndQuote(escaped, escaped + 2, '\''));
    const char* doubled = "a\\\\'";
    EXPECT_TRUE(Parser::isEndQuote(doubled, doubled + 3, '\''));
    char hex[] = "fG";
    char* cursor = hex;
    // The second argument is the largest number of digits to read. Reading stops early at G and
    // leaves the cursor on it; a limit of 0 reads nothing and gives 0.
    EXPECT_EQ(Parser::parseHex(cursor, 4), 15);
    EXPECT_EQ(cursor, hex + 1);
    EXPECT_EQ(Parser::parseHex(cursor, 0), 0);
    EXPECT_TRUE(Parser::isPendingMultiline(" \t\\"));
    // The backslash must be the last character: a blank after it cancels the continuation.
    EXPECT_FALSE(Parser::isPendingMultiline(" \\ "));
}

} // namespace
} // namespace zr
