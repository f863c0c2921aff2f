/*
 * Places the manager's widgets by hand in scaled pixels: search and filters at the top, buttons
 * and the status line at the bottom, and the columns in what is left between. layout measures from
 * both edges inwards, then has the columns settle before layoutDetails fills the details pane,
 * whose width depends on them.
 */
#include "zra/presets/preset_manager.h"

#include "qk/string/grapheme.h"

#include <algorithm>
#include <cmath>

namespace zra {

namespace {

// Lengths in design units at one UI scale; button widths come from an
// estimate of their text's width rather than from the font, by characters
// as read (a tag in another script or an emoji is not as wide as its bytes).
struct Units {
    // Each length is rounded on its own: at a scale of 1.5, u(10) is 15. A button with four
    // characters is 46 wide at scale 1, from 7.5 * 4 + 16.
    float s;
    int operator()(double v) const { return int(std::lround(v * s)); }
    int button(const zr::ZRButton* b) const {
        return int(std::lround((7.5 * double(qk::grapheme::count(b->getText().view())) + 16) * s));
    }
};

} // namespace

void PresetManager::layout() {
    const Units u{uiScale > 0 ? uiScale : 1.0f};
    const qk::RectT<int> r = getPaddingRect();
    const int m = u(10), row = u(24), g = u(6), right = r.x + r.w - m;
    const int top = r.y + m;
    searchField.setRect(r.x + m, top, u(260), row);
    favouritesFilter->setRect(r.x + m + u(260) + g, top, u(44), row);
    int cx = r.x + m + u(260) + g + u(44) + g;
    // Keeps room for the add-tag button, a gap and the close button. A chip that does not fit gets
    // an empty rectangle, and the loop goes on, as a later, narrower one may still fit.
    const int limit = right - row - g - u(28);
    for (zr::ZRButton* chip : tagChips) {
        const int w = u.button(chip);
        if (cx + w > limit) {
            chip->setRect(0, 0, 0, 0);
            continue;
        }
        chip->setRect(cx, top, w, row);
        cx += w + u(4);
    }
    addTagButton->setRect(cx, top, u(28), row);
    closeButton->setRect(right - row, top, row, row);

    // Counted up from the bottom edge: the status row comes first, with the command buttons one
    // gap above it.
    const int by = r.y + r.h - m - row - g - row;
    int bx = r.x + m;
    for (zr::ZRButton* b : {newBankButton, duplicateBankButton, renameBankButton, deleteBankButton, importButton,
                            exportButton, copyButton, cutButton, pasteButton, deletePresetsButton, favButton}) {
        if (b == copyButton) bx += u(18);
        const int w = u.button(b);
        b->setRect(bx, by, w, row);
        bx += w + u(4);
    }
    const int ly = r.y + r.h - m - row;
    const int pw = u.button(previewButton);
    previewButton->setRect(right - pw, ly, pw, row);
    statusLabel.setRect(r.x + m, ly, std::max(0, right - pw - g - (r.x + m)), row);

    const int cy = top + row + g;
    const int cw = std::max(0, r.w - 2 * m), ch = std::max(0, by - cy - g);
    columns.setRect(r.x + m, cy, cw, ch);
    // The columns now, so that the details are laid out at their new width.
    columns.validateLayout();
    layoutDetails(row, u.s);
}

void PresetManager::layoutDetails(int row, float scale) {
    const Units u{scale > 0 ? scale : 1.0f};
    const int W = detailsPane.getRect().w;
    // poll compares this with the pane's present width and lays the details out again when they
    // differ.
    detailsWidth = W;
    const int e = u(8), q = u(5), inner = std::max(0, W - 2 * e);
    nameField.setRect(e, e, inner, row);
    caption.setRect(e, e + row + q, inner, row);
    int x = e, y = e + 3 * q + 2 * row;
    for (size_t t = 0; t < tagToggles.size(); ++t) {
        const int w = u.button(tagToggles[t]);
        // The first toggle stays on the first line even if it is too wide, so no empty line is
        // left above it.
        if (t > 0 && x + w > W - e) {
            x = e;
            y += row + u(4);
        }
        tagToggles[t]->setRect(x, y, w, row);
        x += w + u(4);
    }
    if (fieldEdits.empty()) return;
    y += row + 2 * q;
    for (size_t i = 0; i < fieldEdits.size(); ++i) {
        // An entry that is no PmField is a button and gets a fixed width. With a pane 300 wide at
        // scale 1, a field starts at 72 and is 220 wide, ending 8 short of the edge.
        const auto* field = zr::typedCast<PmField>(fieldEdits[i]);
        const int h = field != nullptr && field->getMultiline() ? 2 * row : row;
        const int w = field == nullptr ? u(56) : std::max(0, inner - u(64));
        if (i < fieldLabels.size()) fieldLabels[i]->setRect(e, y, u(64), row);
        fieldEdits[i]->setRect(e + u(64), y, w, h);
        y += q + h;
    }
}

} // namespace zra
