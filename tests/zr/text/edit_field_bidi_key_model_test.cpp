#include "key_sequences.h"
#include "pango_cursor.h"
#include "platform_key_fixture.h"
#include "qk/string/grapheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Keys in right-to-left and mixed lines of an edit field, sent as the
// platform sends them, against a model whose caret moves are Pango's: Left
// and Right on the screen, Home and End to the line's logical ends, Shift
// extending the selection, the command key by words the paragraph's way,
// typing and Backspace in between so that the line keeps changing.
//
// A failing sequence is printed with its number; ZR_BIDI_KEY_MODEL_SEQUENCE=N
// runs that one alone and traces every step.

namespace zr::test {
namespace {

using namespace modifier;

const char* const kStarts[] = {
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", // שלום abc עולם
    "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A",             // باس Lead 303 قوي
    "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def",                               // abc שלום def
    "\xD8\xB3\xD8\xB9\xD8\xB1 \xD9\xA1\xD9\xA2\xD9\xA3",                      // سعر ١٢٣
    "",
};

// Letters of both directions, digits, a space and a pointed Hebrew
// letter, typed one code point at a time.
const char* const kPieces[] = {
    "a", "Z", "1", " ", "\xD7\x90", "\xD7\xA9", "\xD8\xA8", "\xD9\xA3", "\xD7\xA9\xD6\xB8",
};

enum class Op : uint8_t {
    Type, Left, Right, ShiftLeft, ShiftRight, Home, End, ShiftHome, ShiftEnd, WordLeft, WordRight,
    ShiftWordLeft, ShiftWordRight, Backspace, Count
};
// Each key as pressed, with its name in a failure.
struct OpKey {
    Key key;
    ModifierKeys modifiers;
    const char* name;
};
const OpKey kOpKeys[] = {
    {Key::None, 0, "type"},
    {Key::Left, 0, "Left"},
    {Key::Right, 0, "Right"},
    {Key::Left, kShift, "Shift+Left"},
    {Key::Right, kShift, "Shift+Right"},
    {Key::Home, 0, "Home"},
    {Key::End, 0, "End"},
    {Key::Home, kShift, "Shift+Home"},
    {Key::End, kShift, "Shift+End"},
    {Key::Left, kSuper, "Ctrl+Left"},
    {Key::Right, kSuper, "Ctrl+Right"},
    {Key::Left, kSuper | kShift, "Shift+Ctrl+Left"},
    {Key::Right, kSuper | kShift, "Shift+Ctrl+Right"},
    {Key::Backspace, 0, "BackSpace"},
};
static_assert(sizeof kOpKeys / sizeof kOpKeys[0] == size_t(Op::Count));

using Step = KeyStep<Op>;

// A fifth of the keys type, so that the line keeps changing.
std::vector<Step> sequence(uint32_t number, int length) {
    return randomKeySteps<Op>(0x2545F491u * (number + 7), length, 40, 8, int(sizeof kPieces / sizeof kPieces[0]));
}

std::string shown(const std::string& text) {
    return shownBytes(text);
}

// What the user meant, with Pango deciding where the caret goes.
class Model {
public:
    explicit Model(std::string start) : text(std::move(start)), caret(int(text.size())) {}
    std::string text;
    int caret = 0;
    int anchor = -1;

    std::pair<int, int> selection() const {
        if (anchor < 0 || anchor == caret) return {-1, -1};
        return {std::min(anchor, caret), std::max(anchor, caret)};
    }

    void apply(const Step& s) {
        pango.setText(text);
        switch (s.op) {
        case Op::Type: {
            const std::string piece = kPieces[s.piece];
            for (int at = 0; at < int(piece.size());) {
                const int from = at;
                qk::utf8::decodeNext(piece.data(), &at, int(piece.size()));
                type(piece.substr(size_t(from), size_t(at - from)));
            }
            break;
        }
        case Op::Left: move(pango.moveVisually(caret, -1), false); break;
        case Op::Right: move(pango.moveVisually(caret, 1), false); break;
        case Op::ShiftLeft: move(pango.moveVisually(caret, -1), true); break;
        case Op::ShiftRight: move(pango.moveVisually(caret, 1), true); break;
        case Op::Home: move(0, false); break;
        case Op::End: move(int(text.size()), false); break;
        case Op::ShiftHome: move(0, true); break;
        case Op::ShiftEnd: move(int(text.size()), true); break;
        case Op::WordLeft: move(wordStep(!pango.rightToLeft()), false); break;
        case Op::WordRight: move(wordStep(pango.rightToLeft()), false); break;
        case Op::ShiftWordLeft: move(wordStep(!pango.rightToLeft()), true); break;
        case Op::ShiftWordRight: move(wordStep(pango.rightToLeft()), true); break;
        case Op::Backspace: backspace(); break;
        case Op::Count: break;
        }
    }

private:
    // The previous or next of Pango's word starts, else the text's end.
    int wordStep(bool back) const {
        const std::vector<int> starts = pango.wordStarts();
        if (back) {
            const auto it = std::lower_bound(starts.begin(), starts.end(), caret);
            return it == starts.begin() ? 0 : *(it - 1);
        }
        const auto it = std::upper_bound(starts.begin(), starts.end(), caret);
        return it == starts.end() ? int(text.size()) : *it;
    }
    void move(int to, bool shift) {
        if (!shift) anchor = -1;
        else if (anchor < 0) anchor = caret;
        caret = to;
        if (anchor == caret) anchor = -1;
    }
    void removeSelection() {
        const auto [from, to] = selection();
        anchor = -1;
        if (from < 0) return;
        text.erase(size_t(from), size_t(to - from));
        caret = from;
    }
    void type(const std::string& codePoint) {
        removeSelection();
        text.insert(size_t(caret), codePoint);
        caret += int(codePoint.size());
    }
    void backspace() {
        if (selection().first >= 0) {
            removeSelection();
            return;
        }
        anchor = -1;
        const int from = qk::grapheme::previous(text, caret);
        text.erase(size_t(from), size_t(caret - from));
        caret = from;
    }

    PangoCursor pango;
};

class EditFieldBidiKeyModel : public PlatformKeyFixture {
protected:
    void send(const Step& s) {
        if (s.op == Op::Type)
            typeKeys(kPieces[s.piece]);
        else
            press(kOpKeys[int(s.op)].key, kOpKeys[int(s.op)].modifiers);
    }
    std::string state(const std::string& t, int c, std::pair<int, int> sel) const {
        std::ostringstream out;
        out << shown(t) << " caret " << c << " selection " << sel.first << "-" << sel.second;
        return out.str();
    }
    // Empty when the field followed the model through the whole sequence.
    std::string run(uint32_t number, int length, bool trace) {
        const char* start = kStarts[number % (sizeof kStarts / sizeof kStarts[0])];
        field->setText(qk::ImmutableString(std::string_view(start)), CaretPosEnd);
        focus();
        Model model(start);
        const std::vector<Step> steps = sequence(number, length);
        std::ostringstream log;
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string name = steps[i].op == Op::Type ? std::string("type ") + shown(kPieces[steps[i].piece])
                                                             : kOpKeys[int(steps[i].op)].name;
            send(steps[i]);
            model.apply(steps[i]);
            const std::string got = state(text(), caret(), selection());
            const std::string meant = state(model.text, model.caret, model.selection());
            if (trace) log << i << ": " << name << " -> " << got << "\n";
            if (got != meant)
                return log.str() + "sequence " + std::to_string(number) + " (ZR_BIDI_KEY_MODEL_SEQUENCE=" +
                       std::to_string(number) + "), step " + std::to_string(i) + ": " + name + "\n  field: " + got +
                       "\n  meant: " + meant;
        }
        return trace ? log.str() : std::string();
    }
};

constexpr int kSequences = 200, kLength = 40;

TEST_F(EditFieldBidiKeyModel, RandomKeysInMixedLinesMoveAsPangoDoes) {
    runKeySequences("ZR_BIDI_KEY_MODEL_SEQUENCE", kSequences,
                    [&](uint32_t n, bool trace) { return run(n, kLength, trace); });
}

// The cases as they were reported: each text pasted, the keys, then "#"
// typed where the caret is (over the selection, if any).
TEST_F(EditFieldBidiKeyModel, TheReportedCasesTypeWhereTheCaretIsDrawn) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<Key, ModifierKeys>> keys;
        std::string after;
    };
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string arabic = "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A";
    const Case cases[] = {
        // Home is the logical start, on the right; Left goes on into the word.
        {"Home, Left three times", shalom + " abc " + olam, {{Key::Home, 0}, {Key::Left, 0}, {Key::Left, 0}, {Key::Left, 0}},
         "\xD7\xA9\xD7\x9C\xD7\x95#\xD7\x9D abc " + olam},
        // End is the logical end, on the left; Shift+Right selects rightwards
        // on the screen, through "قوي " and on into "Lead 303" from its right.
        {"End, Shift+Right six times", arabic,
         {{Key::End, 0}, {Key::Right, kShift}, {Key::Right, kShift}, {Key::Right, kShift}, {Key::Right, kShift},
          {Key::Right, kShift}, {Key::Right, kShift}},
         "\xD8\xA8\xD8\xA7\xD8\xB3 Le#"},
        // From the end, Left enters the Hebrew word at its left end, which
        // is its logical end, and walks it backwards.
        {"Left five times from the end", "abc " + shalom + " def",
         {{Key::Left, 0}, {Key::Left, 0}, {Key::Left, 0}, {Key::Left, 0}, {Key::Left, 0}},
         "abc \xD7\xA9#\xD7\x9C\xD7\x95\xD7\x9D def"},
        {"Ctrl+Left in a right-to-left line goes on", shalom + " abc " + olam, {{Key::Home, 0}, {Key::Left, kSuper}},
         shalom + " #abc " + olam},
        {"Ctrl+Right in a right-to-left line goes back", shalom + " abc " + olam, {{Key::Right, kSuper}},
         shalom + " abc #" + olam},
    };
    focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(qk::ImmutableString(std::string_view(c.text)), CaretPosEnd);
        for (const auto& [k, m] : c.keys)
            press(k, m);
        typeKeys("#");
        EXPECT_EQ(shown(text()), shown(c.after));
    }
}

} // namespace
} // namespace zr::test
