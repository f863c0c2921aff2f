/*
 * Holds the text of an editor as a linked list of blocks, one per line in multiline mode, each cut
 * into fragments such as words, spaces, tabs, breaks and tags. Edits change a block's string,
 * split it at line breaks into new blocks and lay the result out, which keeps every line break at
 * the end of its own block. Global offsets are found by walking the list from a remembered anchor,
 * which must be dropped whenever blocks are added or removed. Highlighters and gutter decorators
 * are linked into lists and called in list order on changes and during painting.
 */
#include "zr/text/style_edit.h"

#include "qk/string/string_builder.h"

#include <algorithm>

namespace zr {

// A fragment owns its content object, so a move takes the pointer and leaves null behind;
// otherwise both destructors would delete it. Being noexcept lets a growing container move its
// fragments.
TextFragment::TextFragment(TextFragment&& o) noexcept
    : x(o.x), y(o.y), ofs(o.ofs), len(o.len), lineY(o.lineY), lineHeight(o.lineHeight), kind(o.kind),
      leadingWhiteSpace(o.leadingWhiteSpace), trailingWhiteSpace(o.trailingWhiteSpace),
      syntaxData(o.syntaxData), widthCached(o.widthCached), level(o.level), cachedWidth(o.cachedWidth),
      content(o.content) {
    o.content = nullptr;
}

TextFragment& TextFragment::operator=(TextFragment&& o) noexcept {
    // The guard matters: on self-assignment the content would be deleted and then kept as a
    // dangling pointer.
    if (this != &o) {
        delete content;
        x = o.x;
        y = o.y;
        ofs = o.ofs;
        len = o.len;
        lineY = o.lineY;
        lineHeight = o.lineHeight;
        kind = o.kind;
        leadingWhiteSpace = o.leadingWhiteSpace;
        trailingWhiteSpace = o.trailingWhiteSpace;
        syntaxData = o.syntaxData;
        widthCached = o.widthCached;
        level = o.level;
        cachedWidth = o.cachedWidth;
        content = o.content;
        o.content = nullptr;
    }
    return *this;
}

TextFragment::~TextFragment() {
    delete content;
}

// Prepares an old slot for new text. The kind must return to Text here, because textFragmentInit
// leaves it untouched for ordinary characters and for empty fragments.
void TextFragment::resetForReuse() {
    delete content;
    content = nullptr;
    kind = FragmentKind::Text;
    leadingWhiteSpace = trailingWhiteSpace = widthCached = false;
}

StyleEdit::StyleEdit() {
    // Makes the one empty block that the other methods expect to find through firstBlock.
    clear(true);
}

StyleEdit::~StyleEdit() {
    if (listener != nullptr) listener->caretBlinkStop();
    // Passing false leaves no block behind, unlike every other call of clear here.
    clear(false);
    syntaxHighlighters.removeAll();
    gutterDecorators.removeAll();
}

// ---- Blocks -------------------------------------------------------------------

bool StyleEdit::endsWithBreak(const TextBlock& block) {
    // Looking at the last character is enough, since CR LF also ends in LF.
    const std::string_view s = block.str.view();
    return !s.empty() && (s.back() == '\n' || s.back() == '\r');
}

TextBlock* StyleEdit::newBlockAfter(TextBlock* after) {
    // The anchor remembers a block and its start offset. Inserting a block can shift that offset,
    // so the anchor is forgotten and found again on demand.
    gofsAnchor = nullptr;
    auto* block = new TextBlock;
    block->align = defaultAlign;
    if (after == nullptr)
        blocks.addLast(block);
    else
        blocks.addAfter(block, after);
    return block;
}

void StyleEdit::deleteBlock(TextBlock* block) {
    // The anchor may be this very block or one behind it, so it has to go before the block does.
    gofsAnchor = nullptr;
    // mouseDownFragment points into a block's fragment storage; an address between the first and
    // last fragment means it would dangle after the deletion.
    if (mouseDownFragment != nullptr && !block->fragments.empty() &&
        mouseDownFragment >= &block->fragments.front() && mouseDownFragment <= &block->fragments.back())
        mouseDownFragment = nullptr;
    // Goes through textBlockClear so that removing the widest block also marks the content width
    // as stale.
    textBlockClear(*block);
    blocks.remove(block);
    delete block;
}

void StyleEdit::clear(bool initNew) {
    // Counts up even when the early return below finds nothing to remove.
    ++documentGeneration;
    undoRedo.clear(true, true);
    selectionSelectNothing();
    // A document that is already a single empty block is kept as it is, which saves deleting and
    // rebuilding it.
    if (initNew && blocks.getCount() == 1 && firstBlock()->str.empty()) return;
    if (listener != nullptr) listener->invalidate({0, 0, layoutWidth, layoutHeight});
    while (TextBlock* block = firstBlock())
        deleteBlock(block);
    mouseDownFragment = nullptr;
    contentWidth = contentHeight = 0;
    // The caret still names a deleted block at this point. It must be reset before anything reads
    // it, as findBlock does when it asks the caret's block for its list.
    caret.pos = TextOfs{};
    if (initNew) {
        TextBlock* block = newBlockAfter(nullptr);
        textBlockLayout(*block, true, true);
        caretPlace(block, 0, false, false);
    }
    caretUpdateWantedX();
}

void StyleEdit::setText(const qk::ImmutableString& text, CaretPos pos) {
    if (text.empty()) {
        // Has to be read before clear, which makes the document empty in any case. Setting empty
        // text on an empty document thus reports no change.
        const bool wasEmpty = blocks.getCount() == 1 && firstBlock()->str.empty();
        clear(true);
        caretUpdateWantedX();
        scrollIfNeeded(true, true, false);
        if (!wasEmpty) invokeOnChange();
        return;
    }
    clear(true);
    // After clear there is exactly one empty block; the whole text goes in at offset 0 and is
    // split into lines there.
    textBlockInsertText(*firstBlock(), 0, text.view(), true, true);
    caretPlace(firstBlock(), 0, false, false);
    caretUpdateWantedX();
    scrollIfNeeded(true, false, false);
    if (pos == CaretPosEnd) caretPlace(CaretPosEnd);
    // Emptied again after the insertion, so that undo starts from the new text and cannot go back
    // behind it.
    undoRedo.clear(true, true);
    invokeOnChange();
}

void StyleEdit::getText(qk::ImmutableString& out) const {
    // Blocks keep their own line breaks, so joining them in order gives back the text with nothing
    // added. The first pass only sums the sizes so that the buffer is reserved once.
    size_t total = 0;
    for (TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock())
        total += b->str.size();
    qk::MutableString all;
    all.reserve(total);
    for (TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock())
        all.append(b->str.view());
    out = all.freeze();
}

bool StyleEdit::empty() const {
    // A lone line break, with the empty line after it, shows no text.
    const int count = blocks.getCount();
    if (count > 2 || (count == 2 && !lastBlock()->str.empty())) return false;
    const std::string_view s = firstBlock()->str.view();
    return s.empty() || s == "\n" || s == "\r\n";
}

void StyleEdit::setContentFactory(TextFragmentContentFactory* factory) {
    // Null selects the built-in factory, so the fragment builder can use the pointer without a
    // check. Fragments already built stay as they are until their block is built again.
    contentFactory = factory != nullptr ? factory : &defaultContentFactory;
}

void StyleEdit::textBlockSet(TextBlock& block, std::string_view text) {
    // Called before the string changes, as in the other methods that edit an existing block. The
    // split comes next, so that the layout sees only the block's first line.
    touchBlock(&block);
    block.str.assign(text);
    textBlockSplit(block);
    textBlockLayout(block, true, true);
}

namespace {

// End of the line starting at pos: just after its first LF, CR or CR LF, or
// the end of the text. A NUL byte does not end a line: a block cut there
// would have no line break of its own, and edits after it would show lines
// the text does not have. It only ends the block's fragments.
size_t lineEnd(std::string_view text, size_t pos) {
    const size_t n = text.size();
    // For a, CR, LF, b the CR at index 1 is followed by LF, so the result is 3 and the pair stays
    // together.
    for (size_t i = pos; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') return i + 1;
        if (c == '\r') return (i + 1 < n && text[i + 1] == '\n') ? i + 2 : i + 1;
    }
    return n;
}

} // namespace

void StyleEdit::textBlockSplit(TextBlock& block) {
    const std::string_view text = block.str.view();
    const size_t n = text.size();
    // A break at the very end does not split the block, so the search stops in front of it,
    // whether it is one character or CR LF. For ab and LF, n is 3 and limit is 2: nothing is found
    // and the text stays in one block.
    const size_t limit = (n >= 2 && text.ends_with("\r\n")) ? n - 2 : (n >= 1 ? n - 1 : 0);
    size_t first = n;
    for (size_t i = 0; i < limit; ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            first = lineEnd(text, i);
            break;
        }
    }
    if (first >= n) {
        openLastLine(block);
        return;
    }
    // Every further line goes into its own new block, in order, laid out
    // without propagation; the blocks after them are moved once at the end.
    TextBlock* prev = &block;
    // Two line feeds alone give first = 1: this block keeps one, a new block takes the other, and
    // openLastLine may add an empty line after that.
    for (size_t pos = first; pos < n;) {
        const size_t end = lineEnd(text, pos);
        TextBlock* next = newBlockAfter(prev);
        next->str.assign(text.substr(pos, end - pos));
        textBlockLayout(*next, true, false);
        prev = next;
        pos = end;
    }
    touchBlock(&block);
    // The block is cut only now because text is a view into its string and the loop was still
    // reading from it. The block itself is not laid out here; the callers do that afterwards.
    block.str.resize(first);
    propagateBlockGeometry(*prev);
    // Has an effect only if the last new block is also the last of the document.
    openLastLine(*prev);
}

void StyleEdit::openLastLine(TextBlock& block) {
    // A text that ends in a line break has an empty line after it, where
    // the caret can stand and typing goes on; without it the caret could
    // only stay in front of the break.
    if (!multiline || block.nextBlock() != nullptr || !endsWithBreak(block)) return;
    TextBlock* line = newBlockAfter(&block);
    textBlockLayout(*line, true, false);
    propagateBlockGeometry(block);
}

int StyleEdit::textBlockInsertText(TextBlock& block, int ofs, std::string_view text, bool recurse,
                                   bool propagate) {
    // Offsets outside the block are moved to its nearest end.
    ofs = std::clamp(ofs, 0, block.length());
    // Behind a block's line break is the start of the next block: text put
    // there joins that line instead of making a line without a break.
    if (multiline && ofs == block.length() && endsWithBreak(block) && block.nextBlock() != nullptr)
        return textBlockInsertText(*block.nextBlock(), 0, text, recurse, propagate);
    beginLockScrollbars();
    // Works out how much of the text is taken, which is also the return value. For ab, CR LF, cd:
    // single-line mode takes 2 characters and ignores the rest, multiline without recurse takes 4
    // and stops after the break, and with recurse all 6 go in.
    size_t consumed = text.size();
    const size_t brk = text.find_first_of("\r\n");
    if (brk != std::string_view::npos) {
        if (!multiline)
            consumed = brk;
        else if (!recurse)
            consumed = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? brk + 2 : brk + 1;
    }
    touchBlock(&block);
    block.str.insert(size_t(ofs), text.substr(0, consumed));
    if (multiline) {
        // All lines at once: the text joins the block's text at ofs and the
        // result is cut into lines, the first staying in this block.
        textBlockSplit(block);
        textBlockLayout(block, true, propagate);
    } else {
        textBlockLayout(block, true, propagate);
    }
    endLockScrollbars();
    return int(consumed);
}

// The range must lie inside the block. Removing a block's line break does not join it with the
// next line; textBlockMerge does that and has to be called afterwards.
void StyleEdit::textBlockRemoveContent(TextBlock& block, int ofs, int len) {
    if (len == 0) return;
    touchBlock(&block);
    block.str.erase(size_t(ofs), size_t(len));
    textBlockLayout(block, true, true);
}

void StyleEdit::textBlockMerge(TextBlock& block) {
    TextBlock* next = block.nextBlock();
    if (next == nullptr) return;
    // Two blocks may be joined only once the first has lost its line break, otherwise the break
    // would end up in the middle of a block.
    if (endsWithBreak(block)) return;
    touchBlock(&block);
    // Appended before the next block is deleted, since the view reads from that block's string.
    block.str.append(next->str.view());
    deleteBlock(next);
    block.height = 0;
    textBlockLayout(block, true, true);
}

void StyleEdit::textBlockClear(TextBlock& block) {
    if (mouseDownFragment != nullptr && !block.fragments.empty() &&
        mouseDownFragment >= &block.fragments.front() && mouseDownFragment <= &block.fragments.back())
        mouseDownFragment = nullptr;
    block.fragments.clear();
    // Only a block as wide as the whole content can have set its width. With a content width of
    // 300, clearing a block of 120 changes nothing, while clearing one of 300 calls for a new
    // measurement.
    if (block.width >= contentWidth) contentWidthStale = true;
}

// Counts fragments, not characters, so the block's fragments must be up to date.
int StyleEdit::textBlockCountLeadingTabs(TextBlock& block) {
    int n = 0;
    for (const TextFragment& f : block.fragments) {
        if (f.kind != FragmentKind::Tab) break;
        ++n;
    }
    return n;
}

TextBlock* StyleEdit::findBlock(int y) const {
    // Block bottoms only grow down the list: start from the caret's block,
    // which is near the point for every keyboard move.
    TextBlock* b = caret.pos.block != nullptr && caret.pos.block->getList() == &blocks ? caret.pos.block : firstBlock();
    if (b == nullptr) return nullptr;
    // A block's bottom edge belongs to the next block: with two blocks of height 20, y 20 finds
    // the second. A y above the text gives the first block, one below it gives the last.
    if (b->ypos + b->height > y) {
        while (b->prevBlock() != nullptr && b->prevBlock()->ypos + b->prevBlock()->height > y)
            b = b->prevBlock();
        return b;
    }
    for (; b != nullptr; b = b->nextBlock())
        if (b->ypos + b->height > y) return b;
    return lastBlock();
}

// Lines count from 0, and a number outside the list gives null. The walk starts at the first block
// each time, so the cost grows with the line number.
TextBlock* StyleEdit::findBlockByLineNr(int n) const {
    if (n < 0 || n >= blocks.getCount()) return nullptr;
    TextBlock* b = firstBlock();
    while (n-- > 0)
        b = b->nextBlock();
    return b;
}

// ---- Offsets -------------------------------------------------------------------

int StyleEdit::textOfsGetGlobalOfs(const TextOfs& o) const {
    if (gofsAnchor != nullptr && o.block != nullptr) {
        // Search both ways from the anchor, so nearby blocks cost little.
        const TextBlock* fwd = gofsAnchor;
        const TextBlock* back = gofsAnchor;
        int fwdStart = gofsAnchorStart, backStart = gofsAnchorStart;
        // Both directions advance one block per round, so the cost depends on the distance from
        // the anchor and not on the length of the document.
        for (; fwd != nullptr || back != nullptr; ++gofsBlocksWalked) {
            if (fwd == o.block || back == o.block) {
                const int start = fwd == o.block ? fwdStart : backStart;
                // The found block becomes the new anchor, which makes a run of nearby lookups
                // cheap.
                gofsAnchor = o.block;
                gofsAnchorStart = start;
                return start + o.ofs;
            }
            if (fwd != nullptr) {
                fwdStart += fwd->length();
                fwd = fwd->nextBlock();
            }
            if (back != nullptr) {
                back = back->prevBlock();
                // Going back, the length to subtract is that of the block just entered: from an
                // anchor at 100, a previous block of length 12 starts at 88.
                if (back != nullptr) backStart -= back->length();
            }
        }
        return fwdStart + o.ofs; // not in the list: every block counts
    }
    // Reached without an anchor or with a null block. For null the loop runs to the end, so the
    // sum is the length of the whole text.
    int sum = 0;
    const TextBlock* b = firstBlock();
    for (; b != nullptr && b != o.block; b = b->nextBlock(), ++gofsBlocksWalked)
        sum += b->length();
    if (b != nullptr) textOfsNoteBlockStart(b, sum);
    return sum + o.ofs;
}

bool StyleEdit::textOfsSetGlobalOfs(TextOfs& o, int gofs, bool preferNext) const {
    if (gofs < 0) return false;
    TextBlock* b = firstBlock();
    int start = 0;
    if (gofsAnchor != nullptr) {
        // Walk from the anchor: back while an earlier block may hold the
        // offset (the first block that holds it wins), then forward.
        b = const_cast<TextBlock*>(gofsAnchor);
        start = gofsAnchorStart;
        // Equality also steps back, because an offset at a block's start is held by the end of the
        // block before it.
        while (gofs <= start && b->prevBlock() != nullptr) {
            b = b->prevBlock();
            start -= b->length();
            ++gofsBlocksWalked;
        }
    }
    for (; b != nullptr; b = b->nextBlock(), ++gofsBlocksWalked) {
        // With blocks of length 3 and 2, offset 3 is the end of the first block, or the start of
        // the second when preferNext is set. An offset past the text returns false and leaves o
        // unchanged.
        if (b->length() >= gofs - start) {
            textOfsNoteBlockStart(b, start);
            const int ofs = gofs - start;
            if (preferNext && ofs == b->length() && b->nextBlock() != nullptr)
                o = TextOfs{b->nextBlock(), 0};
            else
                o = TextOfs{b, ofs};
            return true;
        }
        start += b->length();
    }
    return false;
}

bool StyleEdit::textOfsSetOffsetBy(TextOfs& o, int delta, bool preferNext) const {
    // Without a block the delta is taken as an offset from the start of the text.
    if (o.block == nullptr) return textOfsSetGlobalOfs(o, delta, false);
    TextBlock* b = o.block;
    int ofs = o.ofs + delta;
    // Offset 2 in a block of length 3, moved by 3, gives 5; less 3 that is offset 2 in the next
    // block. Running off the last block returns false before o is written.
    while (ofs > b->length()) {
        ofs -= b->length();
        b = b->nextBlock();
        if (b == nullptr) return false;
    }
    if (preferNext && ofs == b->length() && b->nextBlock() != nullptr) {
        b = b->nextBlock();
        ofs = 0;
    }
    o = TextOfs{b, ofs};
    return true;
}

// ---- Fragments ---------------------------------------------------------------------

std::string_view StyleEdit::textFragmentGetString(const TextFragment& f, const TextBlock& block) {
    // The view runs from the fragment's start to the end of the block, not to the end of the
    // fragment, so a reader has to apply the fragment's own length. The start is capped because
    // substr throws when it lies past the end.
    return block.str.view().substr(std::min(size_t(f.ofs), block.str.size()));
}

void StyleEdit::textFragmentInit(TextFragment& f, const TextBlock& block, int ofs, int len) {
    f.ofs = uint32_t(ofs);
    f.len = uint32_t(len);
    // An empty fragment can sit at the very end of the text, where there is no character to read.
    if (len == 0) return;
    // The first character alone decides the kind, so CR LF counts as one break. Words, punctuation
    // and tags keep the default Text.
    switch (block.str[size_t(ofs)]) {
    case '\t': f.kind = FragmentKind::Tab; break;
    case '\n':
    case '\r': f.kind = FragmentKind::Break; break;
    case ' ': f.kind = FragmentKind::Space; break;
    default: break;
    }
}

void StyleEdit::textFragmentClick(TextFragment& f, TextBlock* block, int button, unsigned modifiers) {
    if (f.content != nullptr) f.content->click(block, &f, button, modifiers);
}

bool StyleEdit::isWordbreak(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\t' || u == '\n' || u == '\r' || u == ' ') return true;
    // The ranges cover ASCII punctuation except the percent sign, the underscore and the backtick,
    // which stay part of a word. Bytes from 0x80 up are no breaks either, so multi-byte UTF-8
    // characters are not cut apart.
    return (u >= 0x21 && u <= 0x24) || (u >= 0x26 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) ||
           (u >= 0x5B && u <= 0x5E) || (u >= 0x7B && u <= 0x7E);
}

// Cuts a block's text into fragments, reusing the slots of the previous build. The result has at
// least one fragment, as empty text gives a single empty one; a, space, b and LF give four.
void StyleEdit::textBlockBuildFragments(TextBlock& block) {
    const std::string_view text = block.str.view();
    const size_t n = text.size();
    size_t count = 0;
    // The reference is good only until the next call, since adding a slot can move the storage. A
    // reused slot no longer holds the fragment the mouse was pressed on, so that pointer is
    // dropped.
    auto nextSlot = [&]() -> TextFragment& {
        if (count < block.fragments.size()) {
            TextFragment& f = block.fragments[count++];
            if (mouseDownFragment == &f) mouseDownFragment = nullptr;
            f.resetForReuse();
            return f;
        }
        ++count;
        return block.fragments.emplace_back();
    };
    size_t pos = 0;
    for (;;) {
        TextFragment& f = nextSlot();
        if (pos >= n || text[pos] == '\0') {
            textFragmentInit(f, block, int(pos), 0);
            break;
        }
        const char c = text[pos];
        size_t len = 1;
        bool ends = false;
        bool tag = false;
        if (c == '\t') {
            len = 1;
        } else if (c == '\r' || c == '\n') {
            len = (c == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
            ends = true;
        } else {
            // Tags are tried before words, and only with styling on; otherwise their text is shown
            // as it stands. A result of 0 means that no tag starts here.
            int tagLen = styling ? contentFactory->getContent(text.substr(pos)) : 0;
            if (tagLen > 0) {
                len = size_t(tagLen);
                tag = true;
            } else if (!isWordbreak(c)) {
                len = 0;
                while (pos + len < n && !isWordbreak(text[pos + len]))
                    ++len;
            }
            // Stops after this fragment when a NUL follows, so the text behind it gets no
            // fragments.
            if (pos + len < n && text[pos + len] == '\0') ends = true;
        }
        textFragmentInit(f, block, int(pos), int(len));
        if (tag) {
            std::string_view rest = text.substr(pos);
            // The factory sees the text only up to the next NUL; without one, find returns npos
            // and min keeps it all.
            rest = rest.substr(0, std::min(rest.size(), rest.find('\0')));
            f.content = contentFactory->createFragmentContent(rest, int(len));
        }
        pos += len;
        if (ends || pos >= n) break;
    }
    // Drops the slots left over from a longer earlier text, together with the content they own.
    block.fragments.resize(count);
    // For two spaces, ab, a space and LF, the first two fragments are marked leading and the last
    // two trailing. Where there is no text at all, lastText keeps its start value and every
    // fragment is marked as both.
    bool leading = true;
    size_t lastText = SIZE_MAX;
    for (size_t i = 0; i < count; ++i) {
        TextFragment& f = block.fragments[i];
        if (f.kind == FragmentKind::Text) {
            leading = false;
            lastText = i;
        } else if (leading) {
            f.leadingWhiteSpace = true;
        }
    }
    for (size_t i = lastText == SIZE_MAX ? 0 : lastText + 1; i < count; ++i)
        block.fragments[i].trailingWhiteSpace = true;
    // Comes last, so that highlighters see final kinds and white space marks.
    invokeHighlighterOnFragmentsUpdated(&block);
}

// ---- Highlighters and gutter -----------------------------------------------------------

namespace {

// The cast is unchecked: T must be the type that the given list really holds. The iterator has
// already stepped on when fn runs.
template <typename T, typename F> void forEachLink(qk::LinkList& list, F&& fn) {
    qk::LinkListSafeIterator it(&list, list.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        fn(static_cast<T*>(link));
}

} // namespace

void StyleEdit::addSyntaxHighlighter(SyntaxHighlighter* h, bool first) {
    // A link sits in one list at a time, so it is taken out of its present one first. Adding a
    // highlighter that is already here therefore moves it to the chosen end.
    if (h->getList() != nullptr) h->getList()->remove(h);
    if (first)
        syntaxHighlighters.addFirst(h);
    else
        syntaxHighlighters.addLast(h);
    reformat(true);
    invokeHighlighterOnChange();
}

void StyleEdit::removeSyntaxHighlighter(SyntaxHighlighter* h) {
    // A highlighter that is not in this editor's list is ignored, without the cost of a reformat.
    if (h->getList() != &syntaxHighlighters) return;
    syntaxHighlighters.remove(h);
    reformat(true);
    invokeHighlighterOnChange();
}

void StyleEdit::addGutterDecorator(GutterDecorator* d, bool first) {
    // As with highlighters, adding again moves the decorator, and its place in the list is also
    // its column in the gutter.
    if (d->getList() != nullptr) d->getList()->remove(d);
    if (first)
        gutterDecorators.addFirst(d);
    else
        gutterDecorators.addLast(d);
    reformat(true);
    invokeHighlighterOnChange();
}

void StyleEdit::removeGutterDecorator(GutterDecorator* d) {
    if (d->getList() != &gutterDecorators) return;
    gutterDecorators.remove(d);
    reformat(true);
    invokeHighlighterOnChange();
}

// Asks each decorator for its width and keeps both the columns and their sum: widths 30 and 12
// give a gutter of 42. paintGutter relies on the columns being stored in list order.
void StyleEdit::updateGutterWidth() {
    gutterColumnWidths.clear();
    int sum = 0;
    forEachLink<GutterDecorator>(gutterDecorators, [&](GutterDecorator* d) {
        gutterColumnWidths.push_back(d->getColumnWidth(this));
        sum += gutterColumnWidths.back();
    });
    gutterWidth = sum;
}

// Measures anew without storing anything and reformats only when the sum differs from the width in
// use.
void StyleEdit::checkGutterWidthReformat() {
    int sum = 0;
    forEachLink<GutterDecorator>(gutterDecorators, [&](GutterDecorator* d) { sum += d->getColumnWidth(this); });
    if (sum != gutterWidth) reformat(true);
}

void StyleEdit::invokeOnChange() {
    // The listener hears of a change before the highlighters do.
    if (listener != nullptr) listener->onChange();
    invokeHighlighterOnChange();
}

void StyleEdit::invokeHighlighterOnChange() {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters, [&](SyntaxHighlighter* h) { h->onChange(this); });
}

void StyleEdit::invokeHighlighterOnCaretChanged() {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters, [&](SyntaxHighlighter* h) { h->onCaretChanged(this); });
}

void StyleEdit::invokeHighlighterOnFragmentsUpdated(TextBlock* block) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters, [&](SyntaxHighlighter* h) { h->onFragmentsUpdated(block); });
}

void StyleEdit::styleChanged(const ZRWidget* widget) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters,
                                   [&](SyntaxHighlighter* h) { h->onStyleChanged(this, widget); });
}

void StyleEdit::invokeHighlighterOnBeginPaint(DrawList* list, TextBlock* first, const qk::RectT<int>& area,
                                              qk::Vec2T<int> translate) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters, [&](SyntaxHighlighter* h) {
        h->onBeginPaint(list, this, first, area, translate, &textProps);
    });
}

void StyleEdit::invokeHighlighteronPaintBlock(DrawList* list, const TextPaintProps* props) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters,
                                   [&](SyntaxHighlighter* h) { h->onPaintBlock(list, this, props); });
}

void StyleEdit::invokeHighlighterOnBeforePaintFragment(DrawList* list, const TextPaintProps* props,
                                                       TextFragment* f) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters,
                                   [&](SyntaxHighlighter* h) { h->onBeforePaintFragment(list, props, f); });
}

void StyleEdit::invokeHighlighterOnAfterPaintFragment(DrawList* list, const TextPaintProps* props,
                                                      TextFragment* f) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters,
                                   [&](SyntaxHighlighter* h) { h->onAfterPaintFragment(list, props, f); });
}

void StyleEdit::invokeHighlighterOnEndPaint(DrawList* list) {
    forEachLink<SyntaxHighlighter>(syntaxHighlighters, [&](SyntaxHighlighter* h) { h->onEndPaint(list, this); });
}

void StyleEdit::paintGutter(DrawList* list, const qk::RectT<int>& gutter, qk::Vec2T<int> translate,
                            TextBlock* first, int firstLine, TextProps* props) {
    if (gutterWidth == 0 || gutterDecorators.isEmpty() || listener == nullptr) return;
    // The background is drawn even when there is no block to paint beside it.
    listener->drawGutterBg(list, gutter);
    if (first == nullptr) return;
    int x = 0;
    size_t index = 0;
    forEachLink<GutterDecorator>(gutterDecorators, [&](GutterDecorator* d) {
        // A decorator without a stored width gets 0. Columns follow one another from x 0, so
        // widths 30 and 12 put the second column at 30.
        const int w = index < gutterColumnWidths.size() ? gutterColumnWidths[index] : 0;
        d->onBeginPaint(list, this, first, firstLine, {x, gutter.y, w, gutter.h}, translate, props);
        x += w;
        ++index;
    });
    // A second pass, so that no decorator ends its painting before all of them have begun.
    forEachLink<GutterDecorator>(gutterDecorators, [&](GutterDecorator* d) { d->onEndPaint(list, this); });
}

} // namespace zr
