#include "key_sequences.h"
#include "platform_key_fixture.h"
#include "qk/string/grapheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Random key sequences of ordinary typing on an edit field, sent as the
// platform sends them, against a model of what the user meant: the text,
// the caret and the selection, stepping and deleting by whole characters
// (grapheme clusters), and undo taking back one edit at a time (typing over a selection is one).
//
// A failing sequence is printed with its number; ZR_KEY_MODEL_SEQUENCE=N
// runs that one alone and traces every step.

namespace zr::test {
namespace {

using namespace modifier;

// Typed one code point at a time, so that marks, joiners and regional
// indicators join what stands before the caret as they arrive.
const char* const kPieces[] = {
    "a",
    "b",
    "\xC3\xA9",                                   // é, one code point
    "e\xCC\x81",                                  // e, combining acute
    "\xCC\x81",                                   // a lone combining acute
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6",
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",           // thumbs up, medium skin tone
    "\xE2\x80\x8D",                               // a lone zero width joiner
    "\xF0\x9F\x87\xAF",                           // regional indicator J
    "\xF0\x9F\x87\xB5",                           // regional indicator P
    "\xE0\xA4\x95\xE0\xA4\xBF",                   // कि
    "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3",       // น้ำ
    "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB",       // 한 as jamo
    "\xE1\x85\xA1",                               // a lone medial jamo
};
constexpr int kPieceCount = int(sizeof kPieces / sizeof kPieces[0]);

enum class Op : uint8_t {
    Type, Left, Right, Home, End, ShiftLeft, ShiftRight, ShiftHome, ShiftEnd, Backspace, Delete, Undo,
    Cut, Copy, Paste, Enter, Count
};
const char* const kOpNames[] = {"type",       "Left",       "Right",     "Home",      "End",    "Shift+Left",
                                "Shift+Right", "Shift+Home", "Shift+End", "BackSpace", "Delete", "Ctrl+Z",
                                "Ctrl+X",      "Ctrl+C",     "Ctrl+V",    "Enter"};

using Step = KeyStep<Op>;

// One sequence, the same for its number on every machine. Typing is a
// third of all keys, so that texts grow. Enter only where the field takes
// line breaks; elsewhere that roll types.
std::vector<Step> sequence(uint32_t number, int length, bool lines) {
    std::vector<Step> steps = randomKeySteps<Op>(0x9E3779B9u * (number + 1), length, 36, 12, kPieceCount);
    if (!lines)
        for (Step& s : steps)
            if (s.op == Op::Enter) s = Step{Op::Type, 0};
    return steps;
}

std::string shown(const std::string& text) {
    return shownBytes(text);
}

std::string describe(const Step& s) {
    return s.op == Op::Type ? std::string("type ") + shown(kPieces[s.piece]) : kOpNames[int(s.op)];
}

// What the user meant, step by step.
class Model {
public:
    std::string text;
    int caret = 0;
    int anchor = -1; // the selection's fixed end while Shift extends it
    std::string clipboard;

    bool selected() const { return anchor >= 0 && anchor != caret; }
    std::pair<int, int> selection() const {
        if (!selected()) return {-1, -1};
        return {std::min(anchor, caret), std::max(anchor, caret)};
    }

    void apply(const Step& s) {
        switch (s.op) {
        case Op::Type: {
            int at = 0;
            const std::string piece = kPieces[s.piece];
            while (at < int(piece.size())) {
                const int start = at;
                qk::utf8::decodeNext(piece.data(), &at, int(piece.size()));
                type(piece.substr(size_t(start), size_t(at - start)));
            }
            break;
        }
        case Op::Left: move(previous(), false); break;
        case Op::Right: move(next(), false); break;
        case Op::Home: move(lineStart(), false); break;
        case Op::End: move(lineEnd(), false); break;
        case Op::ShiftLeft: move(previous(), true); break;
        case Op::ShiftRight: move(next(), true); break;
        case Op::ShiftHome: move(lineStart(), true); break;
        case Op::ShiftEnd: move(lineEnd(), true); break;
        case Op::Backspace: remove(previous()); break;
        case Op::Delete: remove(next()); break;
        case Op::Undo: undo(); break;
        // Cut and copy without a selection leave text and clipboard alone.
        case Op::Cut:
            if (selected()) {
                clipboard = selectedText();
                removeSelection();
            }
            break;
        case Op::Copy:
            if (selected()) clipboard = selectedText();
            break;
        case Op::Paste: paste(); break;
        case Op::Enter: type("\n"); break;
        case Op::Count: break;
        }
    }

private:
    struct Edit {
        int at;
        std::string bytes;
        bool insert;
        // What typing over a selection took away: the same undo puts it back.
        std::string replaced;
    };
    std::vector<Edit> edits;

    int next() const { return qk::grapheme::next(text, caret); }
    int previous() const { return qk::grapheme::previous(text, caret); }
    int lineStart() const {
        const size_t brk = caret == 0 ? std::string::npos : text.rfind('\n', size_t(caret) - 1);
        return brk == std::string::npos ? 0 : int(brk) + 1;
    }
    int lineEnd() const {
        const size_t brk = text.find('\n', size_t(caret));
        return brk == std::string::npos ? int(text.size()) : int(brk);
    }
    std::string selectedText() const {
        const auto [from, to] = selection();
        return text.substr(size_t(from), size_t(to - from));
    }

    void move(int to, bool shift) {
        if (!shift) anchor = -1;
        else if (anchor < 0) anchor = caret;
        caret = to;
        if (anchor == caret) anchor = -1;
    }
    void cut(int from, int to) {
        edits.push_back({from, text.substr(size_t(from), size_t(to - from)), false, {}});
        text.erase(size_t(from), size_t(to - from));
        caret = from;
        anchor = -1;
    }
    void removeSelection() {
        if (selected()) cut(selection().first, selection().second);
        anchor = -1;
    }
    // Characters typed one after another at the place the last one ended
    // make one edit, up to the first line break in it. Typing or pasting
    // over a selection is one edit with the selection's removal.
    void type(const std::string& codePoint) { insert(codePoint, true); }
    void paste() {
        if (clipboard.empty()) return;
        int end = 0;
        qk::utf8::decodeNext(clipboard.data(), &end, int(clipboard.size()));
        insert(clipboard, end == int(clipboard.size()));
    }
    void insert(const std::string& bytes, bool joins) {
        std::string replaced;
        if (selected()) {
            replaced = selectedText();
            const int from = selection().first;
            text.erase(size_t(from), replaced.size());
            caret = from;
        }
        anchor = -1;
        if (joins && replaced.empty() && !edits.empty() && edits.back().insert &&
            edits.back().at + int(edits.back().bytes.size()) == caret &&
            edits.back().bytes.find('\n') == std::string::npos)
            edits.back().bytes += bytes;
        else
            edits.push_back({caret, bytes, true, replaced});
        text.insert(size_t(caret), bytes);
        caret += int(bytes.size());
    }
    void remove(int other) {
        if (selected()) {
            removeSelection();
            return;
        }
        anchor = -1;
        if (other != caret) cut(std::min(caret, other), std::max(caret, other));
    }
    // Undo takes the last edit back; text it puts back longer than a byte
    // comes back selected, the caret after it.
    void undo() {
        if (edits.empty()) return;
        const Edit e = edits.back();
        edits.pop_back();
        anchor = -1;
        if (e.insert) {
            text.erase(size_t(e.at), e.bytes.size());
            caret = e.at;
            if (!e.replaced.empty()) putBack(e.at, e.replaced);
        } else {
            putBack(e.at, e.bytes);
        }
    }
    void putBack(int at, const std::string& bytes) {
        text.insert(size_t(at), bytes);
        caret = at + int(bytes.size());
        if (bytes.size() > 1) anchor = at;
    }
};

class EditFieldKeyModel : public PlatformKeyFixture {
protected:
    void send(const Step& s) {
        switch (s.op) {
        case Op::Type: typeKeys(kPieces[s.piece]); break;
        case Op::Left: press(Key::Left); break;
        case Op::Right: press(Key::Right); break;
        case Op::Home: press(Key::Home); break;
        case Op::End: press(Key::End); break;
        case Op::ShiftLeft: press(Key::Left, kShift); break;
        case Op::ShiftRight: press(Key::Right, kShift); break;
        case Op::ShiftHome: press(Key::Home, kShift); break;
        case Op::ShiftEnd: press(Key::End, kShift); break;
        case Op::Backspace: press(Key::Backspace); break;
        case Op::Delete: press(Key::Delete); break;
        case Op::Undo: press(Key::Z, kSuper); break;
        case Op::Cut: press(Key::X, kSuper); break;
        case Op::Copy: press(Key::C, kSuper); break;
        case Op::Paste: press(Key::V, kSuper); break;
        case Op::Enter: press(Key::Enter); break;
        case Op::Count: break;
        }
    }

    // Empty when the field followed the model through the whole sequence.
    std::string run(uint32_t number, int length, bool trace) {
        field->setText("", CaretPosBegin);
        ZRSystem::setClipboardText("");
        focus();
        Model model;
        const std::vector<Step> steps = sequence(number, length, field->getMultiline());
        std::ostringstream log;
        for (size_t i = 0; i < steps.size(); ++i) {
            send(steps[i]);
            model.apply(steps[i]);
            std::ostringstream state;
            state << shown(text()) << " caret " << caret() << " selection " << selection().first << "-"
                  << selection().second;
            std::ostringstream meant;
            meant << shown(model.text) << " caret " << model.caret << " selection " << model.selection().first
                  << "-" << model.selection().second;
            if (trace) log << i << ": " << describe(steps[i]) << " -> " << state.str() << "\n";
            if (state.str() != meant.str()) {
                std::ostringstream failure;
                failure << "sequence " << number << " (ZR_KEY_MODEL_SEQUENCE=" << number << "), step " << i
                        << ": " << describe(steps[i]) << "\n  field: " << state.str() << "\n  meant: " << meant.str()
                        << "\n  keys:";
                for (size_t k = 0; k <= i; ++k) failure << (k == 0 ? " " : ", ") << describe(steps[k]);
                return log.str() + failure.str();
            }
        }
        return trace ? log.str() : std::string();
    }
};

constexpr int kSequences = 300, kLength = 40;

TEST_F(EditFieldKeyModel, RandomKeySequencesDoWhatTheUserMeant) {
    runKeySequences("ZR_KEY_MODEL_SEQUENCE", kSequences, [&](uint32_t n, bool trace) { return run(n, kLength, trace); });
}

// A multi-line field keeps to the model as well, Enter and lines included.
TEST_F(EditFieldKeyModel, AMultiLineFieldFollowsTheModelToo) {
    field->setMultiline(true);
    for (uint32_t n = 1000; n < 1040; ++n) {
        const std::string failure = run(n, kLength, false);
        if (!failure.empty()) {
            ADD_FAILURE() << failure;
            break;
        }
    }
}

} // namespace
} // namespace zr::test
