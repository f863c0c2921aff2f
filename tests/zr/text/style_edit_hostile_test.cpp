#include "qk/string/utf8.h"
#include "recording_listener.h"

#include <gtest/gtest.h>
#include <random>

namespace zr::test {
namespace {

class StyleEditHostile : public StyleEditFixture {};

TEST_F(StyleEditHostile, CaretStopsNeverSplitACharacter) {
    // Valid two-, three- and four-byte characters among stray and cut bytes.
    const std::string original = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC3x\xE2\x82 \x80\x80y";
    // Byte offsets inside a valid sequence, where no caret may stop.
    const std::vector<int> inside = {1, 3, 4, 6, 7, 8};
    for (bool forward : {true, false}) {
        set(original, forward ? CaretPosBegin : CaretPosEnd);
        std::vector<int> stops;
        for (int guard = 0; guard < 64; ++guard) {
            stops.push_back(caret());
            if (!edit->caretMove(forward, false)) break;
        }
        for (int stop : stops)
            EXPECT_EQ(std::count(inside.begin(), inside.end(), stop), 0) << "stop at " << stop;
        EXPECT_EQ(stops.back(), forward ? int(original.size()) : 0);
    }
    // Deleting character by character removes whole characters only.
    set(original, CaretPosEnd);
    std::vector<size_t> sizes;
    while (!text().empty()) {
        ASSERT_TRUE(edit->keyDown(Key::Backspace, 0, 0));
        sizes.push_back(text().size());
    }
    for (size_t s : sizes)
        EXPECT_EQ(std::count(inside.begin(), inside.end(), int(s)), 0) << s;
}

TEST_F(StyleEditHostile, FiftyMegabytesOnOneLine) {
    // Measuring every glyph is the cost here: the single-line engine, whose
    // only difference is where the text is cut, gets a smaller paste, and
    // keeps of it what fits its bound.
    for (bool multiline : {true, false}) {
        SCOPED_TRACE(multiline ? "multi-line" : "single line");
        std::string huge(multiline ? 50u << 20 : 1u << 20, 'w');
        for (size_t i = 4096; i < huge.size(); i += 4096)
            huge[i] = ' ';
        edit->setMultiline(multiline);
        set("start end");
        moveTo(6);
        ZRSystem::setClipboardText(huge);
        edit->paste();
        ZRSystem::setClipboardText("");
        const int kept = multiline ? int(huge.size()) : StyleEdit::kSingleLineMaxCharacters - 9;
        EXPECT_EQ(edit->blockCount(), 1);
        EXPECT_EQ(edit->firstBlock()->length(), kept + 9);
        EXPECT_EQ(caret(), kept + 6);
        EXPECT_EQ(checkInvariants(*edit), "");
        edit->undo();
        EXPECT_EQ(text(), "start end");
    }
}

// A paste beyond the engine's character bound keeps the text's beginning
// in whole characters, says it was cut, and is one undo step. The read
// itself asks for no more than four bytes a character, so a text of
// characters of four bytes that fills the bound exactly is cut too.
TEST_F(StyleEditHostile, APasteBeyondTheBoundIsCutAndSaysSo) {
    struct Case {
        const char* name;
        bool multiline;
        int limit;  // 0: the engine's default
        std::string offered;
        size_t keptCharacters;
        bool cut;
    };
    const std::string snowmen = [] {
        std::string text;
        for (int i = 0; i < StyleEdit::kSingleLineMaxCharacters + 10; ++i)
            text += "\xE2\x98\x83";  // three bytes each
        return text;
    }();
    const std::string faces = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80";  // four bytes each
    const Case cases[] = {
        {"one line past the default", false, 0, snowmen, size_t(StyleEdit::kSingleLineMaxCharacters), true},
        {"many lines take it whole", true, 0, snowmen, size_t(StyleEdit::kSingleLineMaxCharacters) + 10, false},
        {"a set bound on many lines", true, 10, "abcdefghijklmnop", 10, true},
        {"a set bound on one line", false, 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, true},
        {"just within the bound", false, 4, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, false},
        {"the read's bound filled exactly", false, 2, faces, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setMultiline(c.multiline);
        edit->setMaxCharacters(c.limit);
        set("");
        edit->takeInputCut();
        ZRSystem::setClipboardText(c.offered);
        edit->paste();
        ZRSystem::setClipboardText("");
        const std::string kept = text();
        EXPECT_EQ(size_t(qk::utf8::countCharacters(kept.data(), int(kept.size()))), c.keptCharacters);
        EXPECT_EQ(kept, c.offered.substr(0, kept.size()));
        EXPECT_EQ(edit->takeInputCut(), c.cut);
        EXPECT_EQ(listener.pasteProblems, std::vector<std::string>{}) << "a cut is told as the field's cut";
        edit->undo();
        EXPECT_EQ(text(), "");
    }
    edit->setMaxCharacters(0);
}

TEST_F(StyleEditHostile, AMillionLines) {
    std::string lines;
    lines.reserve(8u << 20);
    for (int i = 0; i < 1000000; ++i)
        lines += (i % 3 == 0) ? "x\r\n" : "ab\n";
    set(lines);
    // The final break opens one more, empty line.
    ASSERT_EQ(edit->blockCount(), 1000001);
    EXPECT_EQ(checkInvariants(*edit), "");
    // Edits in the middle and at the end shift everything below.
    moveTo(int(lines.size() / 2));
    type("middle\n");
    edit->selectionSelect(10, 40);
    edit->keyDown(Key::Delete, 0, 0);
    edit->caretPlace(CaretPosEnd);
    type("end");
    EXPECT_EQ(checkInvariants(*edit), "");
    while (!edit->undoRedo.undos.empty())
        edit->undo();
    EXPECT_EQ(text(), lines);
    EXPECT_EQ(checkInvariants(*edit), "");
    edit->selectionSelectAll();
    edit->del();
    EXPECT_EQ(edit->blockCount(), 1);
    edit->undo();
    EXPECT_EQ(text(), lines);
}

TEST_F(StyleEditHostile, UnbalancedAndDeeplyNestedTags) {
    edit->setStyling(true);
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += (i % 3 == 0) ? "<bold>" : (i % 3 == 1 ? "<color #0f0>a" : "<italic>");
    deep += "\n";
    for (int i = 0; i < 30000; ++i)
        deep += "</>";
    deep += "<u><color <hr></ </</u>>>\n<<<>>><color #zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz>";
    set(deep);
    edit->paint(nullptr, {0, 0, 400, 300}, spec, qk::Color{0xFF000000u});
    EXPECT_LE(edit->textProps.count, 20000u);
    EXPECT_EQ(checkInvariants(*edit), "");
    edit->setWrapping(true);
    edit->setLayoutSize(80, 300);
    edit->paint(nullptr, {0, 0, 80, 300}, spec, qk::Color{0xFF000000u});
    EXPECT_EQ(checkInvariants(*edit), "");
}

// Random scripts of edits, moves, clipboard use, undo and redo, checked
// against a plain string after every step.
TEST_F(StyleEditHostile, RandomEditScriptsMatchAPlainStringModel) {
    const char* starts[] = {"", "plain text", "a\r\nb\rc\nd", "\t\tindented\n\tline\n", "<u>x</u> <hr>\n\xFF\xC3"};
    for (int seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng{unsigned(seed)};
        edit->setMultiline(seed % 4 != 0);
        edit->setStyling(seed % 2 == 0);
        edit->setWrapping(seed % 3 == 0);
        edit->crlfLineBreaks = seed % 5 == 0;
        set(starts[seed % 5]);
        std::vector<uint8_t> script(600);
        for (uint8_t& b : script)
            b = uint8_t(rng());
        EditScript runner(*edit);
        std::string trace;
        runner.trace = &trace;
        ASSERT_EQ(runner.run(script), "") << trace;
    }
}

} // namespace
} // namespace zr::test
