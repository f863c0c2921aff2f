/*
 * Turns the cell clipboard into one line of text and back. The text is a tag, then the version,
 * cell count and origin, then for each cell six numbers and its aux bytes, all parted by
 * whitespace. Reading checks each number against its range and collects the cells in a local
 * vector, so the clipboard is replaced only after they have all been read.
 */
#include "zraudio/seq/step_edit_model.h"

#include <cstring>

namespace zr::seq {
namespace {

constexpr char kTag[] = "ZRSTEPCELLS";
// sizeof also counts the closing zero, so the tag proper is 11 characters.
constexpr size_t kTagLength = sizeof(kTag) - 1;
constexpr int kVersion = 2;
// Larger numbers are refused before they can overflow anything.
constexpr long long kMaxMagnitude = 1000000;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads whitespace-separated decimal integers from a text of known length.
class IntReader {
public:
    // The end pointer bounds each read, so the text needs no closing zero.
    IntReader(const char* at, const char* end) : at_(at), end_(end) {}

    void skipSpace() {
        while (at_ < end_ && isSpace(*at_))
            ++at_;
    }
    bool atEnd() const { return at_ == end_; }
    const char* at() const { return at_; }
    void advance(size_t n) { at_ += n; }

    bool next(int& out) {
        skipSpace();
        if (at_ == end_)
            return false;
        bool negative = *at_ == '-';
        if (negative)
            ++at_;
        long long value = 0;
        const char* digits = at_;
        while (at_ < end_ && *at_ >= '0' && *at_ <= '9') {
            value = value * 10 + (*at_++ - '0');
            // Tested after each digit, so value cannot pass 10,000,009 before a long number is
            // refused.
            if (value > kMaxMagnitude)
                return false;
        }
        // Refuses a minus sign without digits and a number with other characters attached, such as
        // 12x.
        if (at_ == digits || (at_ < end_ && !isSpace(*at_)))
            return false;
        out = int(negative ? -value : value);
        return true;
    }

    // One token within [lo, hi].
    bool next(int& out, int lo, int hi) { return next(out) && out >= lo && out <= hi; }

private:
    const char* at_;
    const char* end_;
};

void appendNumber(std::string& text, int value) {
    text += ' ';
    text += std::to_string(value);
}

bool readCell(IntReader& in, int version, const uint8_t (&auxDefault)[8], EditStep& cell) {
    int step, row, velocity, flags, ratchet, octave;
    if (!in.next(step, 0, 255) || !in.next(row, 0, 127) || !in.next(velocity, 1, 127) || !in.next(flags, 0, 255) ||
        !in.next(ratchet, 0, 8) || !in.next(octave, -8, 8))
        return false;
    cell = EditStep();
    cell.step = step;
    cell.row = int16_t(row);
    cell.velocity = uint8_t(velocity);
    cell.flags = uint8_t(flags);
    cell.ratchet = uint8_t(ratchet);
    cell.octave = int8_t(octave);
    // The clipboard carries no ids; pasteAt gives each pasted cell a new one.
    cell.id = 0;
    std::memcpy(cell.aux, auxDefault, sizeof cell.aux);
    // A version 1 cell ends here and keeps the default aux bytes copied above.
    if (version < 2)
        return true;
    for (uint8_t& aux : cell.aux) {
        int value;
        if (!in.next(value, 0, 255))
            return false;
        aux = uint8_t(value);
    }
    return true;
}

} // namespace

std::string StepEditModel::clipboardText() const {
    if (clipboard.empty())
        return {};
    std::string text = kTag;
    for (int value : {kVersion, int(clipboard.size()), int(clipOriginStep), int(clipOriginRow)})
        appendNumber(text, value);
    for (const EditStep& c : clipboard) {
        // The order must match readCell. A cell at step 2, row 5 with default values gives "2 5
        // 100 0 1 0", followed by its eight aux values.
        for (int value : {int(c.step), int(c.row), int(c.velocity), int(c.flags), int(c.ratchet), int(c.octave)})
            appendNumber(text, value);
        for (uint8_t aux : c.aux)
            appendNumber(text, aux);
    }
    return text;
}

bool StepEditModel::clipboardFromText(const char* text, size_t length) {
    if (!text || length == 0)
        return false;
    IntReader in(text, text + length);
    in.skipSpace();
    const size_t left = size_t(text + length - in.at());
    // The length test comes first because the character after the tag is read too. It must be
    // whitespace, so a longer word that merely begins with the tag is refused.
    if (left <= kTagLength || std::memcmp(in.at(), kTag, kTagLength) != 0 || !isSpace(in.at()[kTagLength]))
        return false;
    in.advance(kTagLength);

    int version, count, originStep, originRow;
    if (!in.next(version, 1, 2) || !in.next(count, 1, kMaxCells) || !in.next(originStep) || originStep < 0 ||
        !in.next(originRow) || originRow < 0)
        return false;
    // The count has been limited to kMaxCells by now, so the text cannot ask for a huge
    // allocation.
    std::vector<EditStep> cellsRead(static_cast<size_t>(count));
    for (EditStep& cell : cellsRead)
        if (!readCell(in, version, auxDefault, cell))
            return false;
    int extra;
    if (in.next(extra))
        return false;

    clipboard = std::move(cellsRead);
    clipOriginStep = originStep;
    clipOriginRow = originRow;
    return true;
}

} // namespace zr::seq
