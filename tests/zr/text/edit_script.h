/*
 * Drives a StyleEdit from bytes and stops at the first step whose result is wrong. Each pass of
 * run() notes the text, caret and selection, performs one operation and, where the outcome can be
 * predicted, compares the new text with one built by replaced(). Steps without a prediction, such
 * as Enter, Tab or duplicate, still have to pass checkInvariants(), and undo and redo have to land
 * on a text already in the set of seen hashes. After the last byte the whole undo list is unwound
 * and replayed.
 */
#pragma once

// Runs a byte string as a script of edits on a StyleEdit and checks the
// document after every step against a plain string model: the exact text
// for typing, pasting, cutting and selection deletes, the removed range's
// position for key deletes, the block invariants always, and at the end that
// undoing everything restores the first text and redoing restores the last.
// Shared by the engine tests and the fuzz target.

#include "qk/string/immutable_string.h"
#include "qk/string/utf8.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/style_edit.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>

namespace zr::test {

inline std::string engineText(const StyleEdit& edit) {
    qk::ImmutableString out;
    edit.getText(out);
    return out.toString();
}

// Block structure, fragments, geometry, caret and selection; empty when all hold.
inline std::string checkInvariants(StyleEdit& edit) {
    if (edit.firstBlock() == nullptr) return "no block";
    int line = 0, y = 0;
    for (TextBlock* b = edit.firstBlock(); b != nullptr; b = b->nextBlock(), ++line) {
        const std::string_view s = b->str.view();
        if (b->lineNr != line) return "line number " + std::to_string(line);
        // Each block starts where the heights before it end: with two blocks 19 high, the third
        // must be at 38.
        if (b->ypos != y) return "ypos of line " + std::to_string(line);
        y += b->height;
        if (edit.multiline) {
            // Takes one trailing break off before looking for others. CR LF has to be tested
            // first, since it also ends with LF and would leave its CR behind as an inner break:
            // "ab\r\n" has size 4 and cut becomes 2. Only the last block may lack a break.
            size_t cut = s.size();
            if (s.ends_with("\r\n")) cut -= 2;
            else if (s.ends_with("\n") || s.ends_with("\r")) cut -= 1;
            else if (b->nextBlock() != nullptr) return "block without break at line " + std::to_string(line);
            if (s.substr(0, cut).find_first_of("\r\n") != std::string_view::npos)
                return "inner break at line " + std::to_string(line);
        }
        // Even an empty block needs a fragment.
        if (b->fragments.empty()) return "no fragments at line " + std::to_string(line);
        uint32_t at = 0;
        for (const TextFragment& f : b->fragments) {
            // Fragments must follow each other without gap or overlap, so each starts exactly
            // where the one before it ended.
            if (f.ofs != at || f.ofs + f.len > s.size()) return "fragment gap at line " + std::to_string(line);
            at = f.ofs + f.len;
        }
        // Stopping before the end of the block is accepted only at a NUL byte, which a paste of
        // raw bytes can bring in.
        if (at != s.size() && s[at] != '\0') return "fragments end early at line " + std::to_string(line);
    }
    if (edit.contentHeight != y) return "content height";
    const TextOfs& c = edit.caret.pos;
    if (c.block == nullptr || c.ofs < 0 || c.ofs > c.block->length()) return "caret out of range";
    // An offset can look valid while its block has left the list, so membership is checked as
    // well.
    if (c.block->getList() != &edit.blocks) return "caret in a deleted block";
    if (edit.selectionIsSelected()) {
        const TextOfs& a = edit.selection.start;
        const TextOfs& b = edit.selection.stop;
        if (a.block->getList() != &edit.blocks || b.block->getList() != &edit.blocks) return "stale selection";
        // Global offsets compare correctly across blocks, where the local ones would not. Equal
        // ends fail too: a reported selection must hold at least one byte.
        if (edit.textOfsGetGlobalOfs(a) >= edit.textOfsGetGlobalOfs(b)) return "selection not ordered";
        if (a.ofs < 0 || a.ofs > a.block->length() || b.ofs < 0 || b.ofs > b.block->length())
            return "selection out of range";
    }
    return {};
}

// Keeps a reference, so the editor must outlive this object. The seen hashes are not cleared
// between calls to run(), so a second run also accepts the texts of the first.
class EditScript {
public:
    explicit EditScript(StyleEdit& e) : edit(e) {}

    // Returns an empty string when every check held, else what failed.
    std::string run(std::span<const uint8_t> script) {
        size_t i = 0;
        // Reads 0 once the script is used up, so an operation cut short still gets its arguments
        // and any byte string is a valid script.
        auto next = [&]() -> uint8_t { return i < script.size() ? script[i++] : 0; };
        // The final unwinding empties the undo list and expects this text, so the editor must come
        // in without earlier undo records.
        start = engineText(edit);
        seen.insert(hash(start));
        while (i < script.size()) {
            const std::string before = engineText(edit);
            const int caret = edit.caretGetGlobalOfs();
            const bool sel = edit.selectionIsSelected();
            // Without a selection both ends are the caret, which makes replaced() a plain
            // insertion.
            const int s = sel ? edit.textOfsGetGlobalOfs(edit.selection.start) : caret;
            const int e = sel ? edit.textOfsGetGlobalOfs(edit.selection.stop) : caret;
            // Must come before replaced(), because substr() throws when its start lies past the
            // end of the text.
            if (caret > int(before.size()) || e > int(before.size()) || s > e)
                return "caret or selection beyond the text: " + std::to_string(caret) + " " + std::to_string(s) + " " +
                       std::to_string(e) + " in " + std::to_string(before.size()) + " bytes";
            // Replacing a selection records the removal on its own, so
            // undo may pass through the text without the selection.
            if (sel) seen.insert(hash(replaced(before, s, e, {})));
            // Changing the number of operations changes what existing scripts do: byte 16 is
            // operation 2 with 14 of them, but would be 1 with 15.
            const uint8_t op = next() % 14;
            std::string expected;
            bool exact = false;
            switch (op) {
            case 0: { // type one character
                // The mask keeps cp at or below 0x1FFF, so it takes at most three UTF-8 bytes and
                // never reaches the surrogates. Bytes 0x00 and 0x21 give 0x100.
                const unsigned lo = next(), hi = next() & 0x1F;
                const unsigned cp = lo | hi << 8;
                edit.keyChar(int(cp), 0);
                // Character 0 gets no prediction, only the checks that follow every step.
                if (cp != 0) {
                    char bytes[4];
                    const int n = qk::utf8::encode(cp, bytes);
                    expected = replaced(before, s, e, std::string(bytes, size_t(n)));
                    exact = true;
                }
                break;
            }
            case 1: { // paste raw bytes
                std::string text;
                // Takes 0 to 23 bytes as they come, so the text may hold invalid UTF-8, NULs and
                // line breaks.
                for (int n = next() % 24; n > 0; --n)
                    text += char(next());
                ZRSystem::setClipboardText(text);
                edit.paste();
                if (!text.empty()) {
                    expected = replaced(before, s, e, text);
                    exact = true;
                }
                break;
            }
            case 2: { // select a range by global offsets
                // One more than the length, so the position after the last byte can be chosen and
                // an empty text does not divide by zero. The ends may come out in reverse; the
                // invariants then demand an ordered selection.
                const int size = int(before.size()) + 1;
                const int a0 = next(), a1 = next(), b0 = next(), b1 = next();
                const int a = (a0 | a1 << 8) % size;
                const int b = (b0 | b1 << 8) % size;
                edit.selectionSelect(a, b);
                expected = before;
                exact = true;
                break;
            }
            case 3:
            case 4: { // Backspace / Delete with modifiers
                const bool back = op == 3;
                // Bits 1 to 3 vary freely, giving eight combinations; the other bits stay clear.
                const ModifierKeys mods = next() & 0xE;
                edit.keyDown(back ? Key::Backspace : Key::Delete, mods, 0);
                if (trace != nullptr) *trace += "modifiers " + std::to_string(mods) + "\n";
                const std::string after = engineText(edit);
                // A selection is removed exactly, whatever the modifiers. Without one, how much
                // goes is left to the engine and only the place of the removed range is checked.
                if (sel) {
                    expected = replaced(before, s, e, {});
                    exact = true;
                } else if (!keyDeleteOk(before, after, caret, back)) {
                    return fail("key " + std::to_string(op) + " with caret " + std::to_string(caret) +
                                    " removed a range away from it", before, after);
                }
                break;
            }
            case 5: edit.keyDown(Key::Enter, 0, 0); break;
            case 6: edit.keyDown(Key::Tab, next() & 2, 0); break;
            case 7: { // caret movement
                static constexpr Key keys[] = {Key::Left, Key::Right, Key::Home,   Key::End,
                                               Key::Up,   Key::Down,  Key::PageUp, Key::PageDown};
                const Key key = keys[next() % 8];
                const ModifierKeys mods = next() & 0xE;
                edit.keyDown(key, mods, 0);
                // Moving or extending the selection must leave every byte of the text alone.
                expected = before;
                exact = true;
                break;
            }
            case 8: edit.undo(); break;
            case 9: edit.redo(); break;
            case 10: { // cut; password text stays where it is
                edit.cut();
                if (sel && !edit.password) {
                    expected = replaced(before, s, e, {});
                    exact = true;
                }
                break;
            }
            case 11: edit.keyDown(Key::D, modifier::kSuper, 'd'); break;
            case 12: edit.del(); break;
            case 13: {
                const int lo = next(), hi = next();
                edit.caretSetGlobalOfs((lo | hi << 8) % (int(before.size()) + 1), true, next() & 1);
                break;
            }
            }
            const std::string after = engineText(edit);
            if (trace != nullptr)
                *trace += std::to_string(op) + ": " + quoted(before) + " -> " + quoted(after) + "\n";
            if (exact && after != expected) return fail("operation " + std::to_string(op), expected, after);
            // Has to run before the new text joins the set below, or it would always pass. A hash
            // collision can hide a wrong text but cannot reject a right one.
            if ((op == 8 || op == 9) && seen.count(hash(after)) == 0)
                return fail("undo or redo made a text never seen before", before, after);
            if (trace != nullptr && edit.selectionIsSelected())
                *trace += "  selection " + std::to_string(edit.selection.start.block->lineNr) + ":" +
                          std::to_string(edit.selection.start.ofs) + " - " +
                          std::to_string(edit.selection.stop.block->lineNr) + ":" +
                          std::to_string(edit.selection.stop.ofs) + "\n";
            const std::string broken = checkInvariants(edit);
            if (!broken.empty()) return "after operation " + std::to_string(op) + ": " + broken;
            seen.insert(hash(after));
        }
        // Redo goes back exactly to where the script ended, not over records
        // that were already undone then.
        const std::string last = engineText(edit);
        // The number of records still applied, which tells the replay where to stop: with 3 left
        // to undo and 2 to redo, it ends at 3.
        const size_t records = edit.undoRedo.undos.size();
        // The guard ends the loop even if undo() stops shrinking the list, so the comparison after
        // it is still reached.
        for (size_t guard = 0; !edit.undoRedo.undos.empty() && guard < 100000; ++guard)
            edit.undo();
        if (engineText(edit) != start) return fail("undo all", start, engineText(edit));
        for (size_t guard = 0; edit.undoRedo.undos.size() < records && guard < 100000; ++guard)
            edit.redo();
        if (engineText(edit) != last) return fail("redo all", last, engineText(edit));
        return checkInvariants(edit);
    }

    // When set, every step is written here.
    std::string* trace = nullptr;

private:
    static std::string quoted(const std::string& s) {
        std::string out = "\"";
        // Read as unsigned so that bytes from 0x80 up print as two digits, \xC3 for instance,
        // instead of being sign-extended.
        for (unsigned char c : s) {
            if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else {
                char buf[8];
                snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            }
        }
        return out + "\"";
    }
    static size_t hash(const std::string& s) { return std::hash<std::string>{}(s); }

    // The text with [s, e) replaced by what the engine lets in at that place.
    std::string replaced(const std::string& text, int s, int e, std::string ins) const {
        // A single-line field takes an insertion only up to its first break: "ab\ncd" goes in as
        // "ab".
        if (!edit.multiline) {
            const size_t brk = ins.find_first_of("\r\n");
            if (brk != std::string::npos) ins.resize(brk);
        }
        // The end is exclusive: "hello" with 1, 3 and "X" becomes "hXlo".
        return text.substr(0, size_t(s)) + ins + text.substr(size_t(e));
    }

    // Accepts a removal only if it is one range touching the caret, ending there for Backspace and
    // starting there for Delete. Backspace at 7 in "one two" leaving "one " gives k = 3 and from =
    // 4, which matches. Removing nothing also passes, as it must at the edges of the text.
    static bool keyDeleteOk(const std::string& before, const std::string& after, int caret, bool back) {
        if (after.size() > before.size()) return false;
        const size_t k = before.size() - after.size();
        if (k == 0) return after == before;
        // For Backspace this wraps around when k exceeds the caret; the next line returns before
        // the value is used.
        const size_t from = back ? size_t(caret) - k : size_t(caret);
        if (back && size_t(caret) < k) return false;
        if ((back ? size_t(caret) : size_t(caret) + k) > before.size()) return false;
        return after == before.substr(0, from) + before.substr(from + k);
    }

    static std::string fail(const std::string& what, const std::string& want, const std::string& got) {
        // The sizes are those of the full texts, so a difference in length shows even when both
        // are cut to the same 80 bytes.
        return what + ": expected " + std::to_string(want.size()) + " bytes \"" + want.substr(0, 80) + "\", got " +
               std::to_string(got.size()) + " bytes \"" + got.substr(0, 80) + "\"";
    }

    StyleEdit& edit;
    std::string start;
    std::unordered_set<size_t> seen;
};

} // namespace zr::test
