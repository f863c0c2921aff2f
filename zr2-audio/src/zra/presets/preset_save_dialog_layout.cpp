/*
 * Places the dialog's widgets in the panel and words the line that names the target bank. layout()
 * is one pass from top to bottom: a y cursor walks over title, name, tags, metadata fields, bank
 * line, tree and buttons, and the panel's height is read from where it ends. Lengths are worked
 * out anew from the scale and the texts, so a change to the toggles, the tree or the scale takes
 * effect at the next layout(). updateWhere() sets only a text and moves nothing.
 */
#include "zra/presets/preset_save_dialog.h"

#include "qk/string/grapheme.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <cmath>

namespace zra {

namespace {

// Design units at the dialog's scale, halves away from zero.
struct Scaled {
    // At a scale of 1.25, 14 units are 17.5 and become 18 pixels. Each length is rounded by
    // itself, so a sum of rounded parts may differ by a pixel from the rounded sum.
    float s;
    int operator()(double units) const { return int(std::lround(units * s)); }
    // Widths estimated from the text's characters as read instead of measuring.
    int button(std::string_view text) const { return (*this)(double(qk::grapheme::count(text)) * 7.5 + 16); }
    // A caption of six characters takes 6 * 7.5 + 10 = 55 units.
    int inlineCaption(std::string_view text) const { return (*this)(double(qk::grapheme::count(text)) * 7.5 + 10); }
};

bool isInline(MetaKind kind) { return kind == MetaKind::Toggle || kind == MetaKind::Rating; }

} // namespace

// Needs a valid index of a slotted bank, since b.layout is read without a test. With four slots
// and presets in 0, 1 and 3 the answer is 2.
int PresetSaveDialog::firstFreeSlot(int bank) const {
    const BankRec& b = library->index.banks[size_t(bank)];
    std::vector<bool> used(size_t(b.layout->slots), false);
    for (int n : b.presets) {
        const int slot = library->index.presets[size_t(n)].slot;
        // A preset without a slot in the bank's range takes up none; without this test it would
        // write outside the vector.
        if (slot >= 0 && slot < b.layout->slots) used[size_t(slot)] = true;
    }
    const auto it = std::find(used.begin(), used.end(), false);
    return it == used.end() ? -1 : int(it - used.begin());
}

void PresetSaveDialog::updateWhere() {
    if (library == nullptr || bankIndex < 0 || size_t(bankIndex) >= library->index.banks.size()) {
        whereLabel.setText(qk::ImmutableString("(no bank)"));
        return;
    }
    const BankRec& b = library->index.banks[size_t(bankIndex)];
    std::string text = b.path;
    if (b.slotted()) {
        const int slot = firstFreeSlot(bankIndex);
        // A bank layout without labels of its own is counted from one: slot 0 reads "slot 1".
        if (slot < 0)
            text += "   (full)";
        else
            text += "   slot " + (b.layout->slotLabel ? b.layout->slotLabel(slot) : std::to_string(slot + 1));
    }
    whereLabel.setText(qk::ImmutableString(text));
}

void PresetSaveDialog::layout() {
    if (library == nullptr) return;
    const Scaled u{uiScale > 0 ? uiScale : 1.0f};
    const int pad = u(14), row = u(24), gap4 = u(4), gap8 = u(8), captionW = u(84);
    const qk::RectT<int> self = getRect();
    // At scale 1 in an editor 500 wide, W is min(600, 500 - 24) = 476, R is 462, x0 is 98 and FW
    // is 364. The max calls keep a tiny editor from giving negative widths.
    const int W = std::min(u(600), std::max(0, self.w - 2 * u(12)));
    const int R = W - pad, x0 = pad + captionW, FW = std::max(0, R - x0), stepY = row + gap8;

    titleLabel.setRect(pad, pad, W - row - 2 * pad, row);
    closeButton->setRect(R - row, pad, row, row);
    int y = pad + gap4 + row + gap8;
    nameCaption.setRect(pad, y, captionW, row);
    nameField.setRect(x0, y, FW, row);

    y += stepY;
    tagsCaption.setRect(pad, y, captionW, row);
    int x = x0;
    // Wraps only when something already stands on the row, so a toggle wider than the row does not
    // leave an empty row above it. The wrap moves the shared y, which pushes down what follows.
    auto flow = [&](zr::ZRWidget* w, int width) {
        if (x > x0 && x + width > R) {
            x = x0;
            y += row + gap4;
        }
        w->setRect(x, y, width, row);
        x += width + gap4;
    };
    for (zr::ZRButton* t : tagToggles) flow(t, u.button(t->getText().view()));
    flow(&tagField, u(96));

    y += stepY;
    const std::vector<MetaField>& fields = library->config.fields;
    bool previousInline = false;
    int runX = 0;
    for (size_t i = 0; i < fieldWidgets.size() && i < fieldCaptions.size() && i < fields.size(); ++i) {
        zr::ZRLabel* cap = fieldCaptions[i];
        if (!isInline(fields[i].kind)) {
            // Toggles and ratings leave y on their own row so that neighbours can join it; a
            // full-width field after them has to step off that row first.
            if (previousInline) y += stepY;
            const int h = fields[i].kind == MetaKind::LongText ? 2 * row + gap8 : row;
            cap->setRect(pad, y, captionW, row);
            fieldWidgets[i]->setRect(x0, y, FW, h);
            y += gap8 + h;
            previousInline = false;
            continue;
        }
        // The first of an inline run has its caption in the caption column; later ones begin at
        // runX, one row height after the widget before them. At scale 1 the first ends at 98 + 64,
        // so the second caption starts at 186.
        int bx = x0;
        if (!previousInline) {
            cap->setRect(pad, y, captionW, row);
        } else {
            const int cw = u.inlineCaption(cap->getText().view());
            cap->setRect(runX, y, cw, row);
            bx = runX + cw;
        }
        fieldWidgets[i]->setRect(bx, y, u(64), row);
        runX = bx + u(64) + row;
        previousInline = true;
    }
    // A run that ends the list has not moved y yet.
    if (previousInline) y += stepY;

    y += gap4;
    const int bw = u.button(chooseButton->getText().view());
    saveToCaption.setRect(pad, y, captionW, row);
    chooseButton->setRect(R - bw, y, bw, row);
    whereLabel.setRect(x0, y, std::max(0, FW - gap8 - bw), row);

    y += stepY;
    if (treeShown) {
        bankTree.setRect(x0, y, FW, u(190));
        bankTree.setVisibility(zr::Visibility::Visible);
        y += gap8 + u(190);
    } else {
        bankTree.setVisibility(zr::Visibility::Invisible);
    }

    y += gap4;
    saveButton->setRect(R - u(72), y, u(72), row);
    cancelButton->setRect(R - u(72) - u(80) - gap8, y, u(80), row);
    statusLabel.setRect(pad, y, std::max(0, R - u(72) - u(80) - pad - 2 * gap8), row);
    // Only now does the status line have its new width, which the shortened path is fitted to.
    fitStatus();

    // The height ends one pad below the button row, but never exceeds the dialog's own.
    const int H = std::min(y + row + pad, self.h);
    panel.setRect(std::max(0, (self.w - W) / 2), std::max(0, (self.h - H) / 2), W, H);
}

} // namespace zra
