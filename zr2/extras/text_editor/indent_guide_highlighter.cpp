#include "text_editor/indent_guide_highlighter.h"

#include "zr/text/style_edit.h"
#include "zr/text/style_edit_listener.h"
#include "zr/text/text_props.h"

namespace zr::decorators {

bool IndentGuideHighlighter::hasOnlyTabs(const TextBlock* block) {
    if (block == nullptr) return true;
    for (const TextFragment& f : block->fragments) {
        if (!StyleEdit::textFragmentIsTab(f) && !StyleEdit::textFragmentIsBreak(f)) return false;
    }
    return true;
}

void IndentGuideHighlighter::onBeginPaint(DrawList*, StyleEdit* edit, TextBlock* first, const qk::RectT<int>&,
                                          qk::Vec2T<int> translate, TextProps* props) {
    anchor = edit->caret.pos;
    if (activeAnchorOffset >= 0 && activeIndentLevel >= 0) {
        TextOfs at;
        if (edit->textOfsSetGlobalOfs(at, activeAnchorOffset, false)) anchor = at;
    }
    anchorY = anchor.block != nullptr ? anchor.block->ypos : 0;
    guides.clear();
    guideWidth = edit->dpi == 96 ? 1 : (int(edit->dpi) + 48) / 96;
    FontPtr font = props != nullptr ? props->getFont() : FontPtr();
    drawYOffset = first != nullptr && font ? edit->textBlockCalculateDrawYOffset(*first, font.get()) : 0;
    lineHeight = font ? edit->calculateLineHeight(font.get()) : 0;
    lastBottom = 0;
    pendingActive = false;
    lastPainted = nullptr;

    TextBlock* seed = first;
    while (seed != nullptr && seed != anchor.block && hasOnlyTabs(seed)) seed = seed->prevBlock();
    if (seed == nullptr) return;
    for (const TextFragment& f : seed->fragments) {
        if (!StyleEdit::textFragmentIsTab(f)) break;
        guides.push_back({int(f.x) + translate.x, 0, 0, false});
    }
    const int level = activeIndentLevel;
    if (seed == anchor.block) {
        if (level >= 1 && int(guides.size()) >= level) guides[size_t(level - 1)].active = true;
        return;
    }
    // The anchor line above the first painted line still owns its guide.
    if (level < 1 || int(guides.size()) + 1 < level || anchorY >= seed->ypos) return;
    for (TextBlock* b = seed->prevBlock(); b != nullptr; b = b->prevBlock()) {
        if (b == anchor.block) {
            if (int(guides.size()) >= level) guides[size_t(level - 1)].active = true;
            return;
        }
        if (!hasOnlyTabs(b) && edit->textBlockCountLeadingTabs(*b) < level) return;
    }
}

void IndentGuideHighlighter::processBlock(DrawList* list, StyleEdit* edit, TextBlock* block, int paintX, int paintY) {
    const bool empty = hasOnlyTabs(block);
    if (empty && block != anchor.block) {
        lastPainted = block;
        return;
    }
    const bool emptyAnchor = empty;
    const size_t n = guides.size();
    const int topOfNew = lastBottom;
    size_t k = 0;
    for (const TextFragment& f : block->fragments) {
        if (emptyAnchor && int(f.ofs) >= anchor.ofs) break;
        const int bottom = lineHeight + drawYOffset + paintY + f.y;
        if (!StyleEdit::textFragmentIsTab(f)) {
            lastBottom = bottom;
            break;
        }
        const size_t i = k++;
        if (i < n) {
            guides[i].bottom = bottom;
        } else {
            guides.push_back({int(f.x) + paintX, topOfNew, bottom, false});
            lastBottom = bottom;
        }
        if (int(i) + 1 == activeIndentLevel && (block == anchor.block || pendingActive || anchor.block == lastPainted)) {
            guides[i].active = true;
            pendingActive = false;
        }
        if (emptyAnchor && i >= n) break;
    }
    if (!emptyAnchor) {
        pendingActive = block == anchor.block;
        if (k < n) {
            drawGuides(list, k, edit);
            guides.resize(k);
        }
    }
    lastPainted = block;
}

void IndentGuideHighlighter::markActiveBelow(StyleEdit* edit, TextBlock* from) {
    const int level = activeIndentLevel;
    if (level < 1 || anchor.block == nullptr || anchorY <= from->ypos) return;
    for (TextBlock* b = from; b != nullptr; b = b->nextBlock()) {
        if (b == anchor.block) {
            const bool deeper = hasOnlyTabs(b) || edit->textBlockCountLeadingTabs(*b) > level;
            if (int(guides.size()) >= level && deeper) guides[size_t(level - 1)].active = true;
            return;
        }
        if (b != from && !hasOnlyTabs(b) && edit->textBlockCountLeadingTabs(*b) <= level) return;
    }
}

void IndentGuideHighlighter::onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props,
                                                    bool last) {
    TextBlock* block = props->block;
    processBlock(list, edit, block, props->translate.x, props->translate.y);
    if (!last) return;
    // Guides that go on below the painted area run down to the next line
    // with content.
    for (TextBlock* next = block->nextBlock(); next != nullptr; next = next->nextBlock()) {
        processBlock(list, edit, next, props->translate.x, props->translate.y + (next->ypos - block->ypos));
        if (!hasOnlyTabs(next)) {
            markActiveBelow(edit, next);
            break;
        }
    }
    drawGuides(list, 0, edit);
    guides.clear();
    lastPainted = nullptr;
}

void IndentGuideHighlighter::drawGuides(DrawList* list, size_t from, StyleEdit* edit) {
    if (edit->listener == nullptr) return;
    for (size_t i = from; i < guides.size(); ++i) {
        const Guide& g = guides[i];
        edit->listener->drawRectFill(list, {g.x, g.top, guideWidth, g.bottom - g.top}, g.active ? activeColor : color);
    }
}

} // namespace zr::decorators
