#pragma once

#include <algorithm>
#include <utility>

#include "qk/container/link_list.h"
#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/region.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/graphics/font/shaped_line.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/input/input_types.h"
#include "zr/text/style_edit_listener.h"
#include "zr/text/syntax_highlighter.h"
#include "zr/text/text_block.h"
#include "zr/text/text_fragment_content.h"
#include "zr/text/text_props.h"
#include "zr/text/undo_redo_stack.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {

class ZRWidget;

enum class CaretStyle : uint32_t { None = 0, Line = 1, Block = 2, BlockOutline = 3 };
enum class WhiteSpaceVisibility : uint8_t { None = 0, Boundary = 1, Leading = 2, Trailing = 3, All = 4 };
enum CaretPos : int { CaretPosBegin = 0, CaretPosEnd = 1 };

// Text-transform keyword ids the engine applies to shown text.
inline constexpr uint8_t kTextTransformUppercase = 38;
inline constexpr uint8_t kTextTransformLowercase = 39;
inline constexpr uint8_t kTextTransformCapitalize = 40;

// The text engine under every editable text: a UTF-8 document kept as a
// list of blocks (one per line, each with its own line-break bytes), cut into
// fragments and laid out incrementally, with caret, selection, undo, editing,
// input handling and painting through a listener. Not a widget. UI thread.
class StyleEdit {
public:
    StyleEdit();
    virtual ~StyleEdit();
    StyleEdit(const StyleEdit&) = delete;
    StyleEdit& operator=(const StyleEdit&) = delete;

    // ---- Document --------------------------------------------------------
    void clear(bool initNew);
    void setText(const qk::ImmutableString& text, CaretPos pos = CaretPosBegin);
    void getText(qk::ImmutableString& out) const;
    bool empty() const;
    void setListener(StyleEditListener* l) { listener = l; }
    void setContentFactory(TextFragmentContentFactory* factory);
    void setDpi(uint16_t value) { dpi = value; }
    void setMultiline(bool on) { multiline = on; }
    // Typed, pasted and dropped text stops at this many characters (code
    // points); 0 takes the default: none for a multi-line text, and for one
    // line what GTK's entry keeps, as a longer line costs every frame its
    // whole length.
    static constexpr int kSingleLineMaxCharacters = 65535;
    void setMaxCharacters(int count) { maxCharacters = std::max(count, 0); }
    // The bound in force, 0 for none: what a paste needs to read at most.
    int characterLimit() const;
    int characterCount() const;
    // Whether an insertion was cut at the bound since the last call.
    bool takeInputCut() { return std::exchange(inputCut, false); }
    void setStyling(bool on) { styling = on; }
    void setReadOnly(bool on) { readOnly = on; }
    void setSelection(bool on) { selectionEnabled = on; }
    void setFocusSelectAll(bool on) { focusSelectAll = on; }
    void setWhitespaceVisibility(WhiteSpaceVisibility v) { whitespaceVisibility = v; }

    TextBlock* firstBlock() const { return static_cast<TextBlock*>(blocks.getHead()); }
    TextBlock* lastBlock() const { return static_cast<TextBlock*>(blocks.getTail()); }
    int blockCount() const { return blocks.getCount(); }

    void textBlockSet(TextBlock& block, std::string_view text);
    void textBlockSplit(TextBlock& block);
    int textBlockInsertText(TextBlock& block, int ofs, std::string_view text, bool recurse, bool propagate);
    void textBlockRemoveContent(TextBlock& block, int ofs, int len);
    void textBlockMerge(TextBlock& block);
    void textBlockClear(TextBlock& block);
    int textBlockCountLeadingTabs(TextBlock& block);
    TextBlock* findBlock(int y) const;
    TextBlock* findBlockByLineNr(int n) const;

    int textOfsGetGlobalOfs(const TextOfs& o) const;
    bool textOfsSetGlobalOfs(TextOfs& o, int gofs, bool preferNext) const;
    bool textOfsSetOffsetBy(TextOfs& o, int delta, bool preferNext) const;
    // Tells the lookups above that `block` starts at global offset `start`,
    // so the next lookup near it walks from there.
    void textOfsNoteBlockStart(const TextBlock* block, int start) const {
        gofsAnchor = block;
        gofsAnchorStart = start;
    }
    // Blocks stepped over by global offset lookups, for tests of their cost.
    mutable int64_t gofsBlocksWalked = 0;

    static bool textFragmentIsBreak(const TextFragment& f) { return f.kind == FragmentKind::Break; }
    static bool textFragmentIsSpace(const TextFragment& f) { return f.kind == FragmentKind::Space; }
    static bool textFragmentIsTab(const TextFragment& f) { return f.kind == FragmentKind::Tab; }
    static FragmentKind textFragmentGetWhiteSpaceKind(const TextFragment& f) { return f.kind; }
    static bool textFragmentIsEmbedded(const TextFragment& f) { return f.content != nullptr; }
    static bool textFragmentIsText(const TextFragment& f) { return f.content == nullptr; }
    static bool textFragmentIsLeadingWhiteSpace(const TextFragment& f) { return f.leadingWhiteSpace; }
    static bool textFragmentIsTrailingWhiteSpace(const TextFragment& f) { return f.trailingWhiteSpace; }
    static std::string_view textFragmentGetString(const TextFragment& f, const TextBlock& block);
    static void textFragmentInit(TextFragment& f, const TextBlock& block, int ofs, int len);
    static void textFragmentClick(TextFragment& f, TextBlock* block, int button, unsigned modifiers);

    static bool isLinebreak(char c) { return c == 0 || c == '\n' || c == '\r'; }
    static bool isSpace(char c) { return c == ' '; }
    static bool isWordbreak(char c);

    // ---- Listener, highlighters, gutter ------------------------------------
    void addSyntaxHighlighter(SyntaxHighlighter* h, bool first);
    void removeSyntaxHighlighter(SyntaxHighlighter* h);
    void addGutterDecorator(GutterDecorator* d, bool first);
    void removeGutterDecorator(GutterDecorator* d);
    void updateGutterWidth();
    void checkGutterWidthReformat();
    void invokeOnChange();
    void invokeHighlighterOnChange();
    void invokeHighlighterOnCaretChanged();
    void invokeHighlighterOnFragmentsUpdated(TextBlock* block);
    void styleChanged(const ZRWidget* widget);
    void invokeHighlighterOnBeginPaint(DrawList* list, TextBlock* first, const qk::RectT<int>& area,
                                       qk::Vec2T<int> translate);
    void invokeHighlighteronPaintBlock(DrawList* list, const TextPaintProps* props);
    void invokeHighlighterOnBeforePaintFragment(DrawList* list, const TextPaintProps* props, TextFragment* f);
    void invokeHighlighterOnAfterPaintFragment(DrawList* list, const TextPaintProps* props, TextFragment* f);
    void invokeHighlighterOnEndPaint(DrawList* list);
    void paintGutter(DrawList* list, const qk::RectT<int>& gutter, qk::Vec2T<int> translate, TextBlock* first,
                     int firstLine, TextProps* props);

    // ---- Measurement and layout -------------------------------------------
    std::string_view displayText(std::string_view text);
    void applyTypography(TextPaintConfig& config) const;
    float textBlockCalculateStringWidth(const TextBlock& block, Font* f, std::string_view text);
    float textBlockCalculateTabWidth(const TextBlock& block, Font* f, float x) const;
    float textFragmentGetWidth(TextFragment& f, const TextBlock* block, Font* font);
    float textFragmentGetStringWidth(TextFragment& f, const TextBlock* block, Font* font, std::string_view part);
    float textFragmentGetCharX(TextFragment& f, const TextBlock* block, Font* font, int n);
    int textFragmentGetHeight(TextFragment& f, const TextBlock* block, Font* font);
    int textFragmentGetBaseline(TextFragment& f, const TextBlock* block, Font* font);
    int calculateLineHeight(Font* f) const;
    int textBlockCalculateLineHeight(const TextBlock&, Font* f) const { return calculateLineHeight(f); }
    int textBlockCalculateBaseline(const TextBlock& block, Font* f) const;
    int textBlockCalculateDrawYOffset(const TextBlock& block, Font* f) const;
    static bool isNeverBreakBefore(std::string_view text, int pos);
    static bool isNeverBreakAfter(std::string_view text, int pos);
    static bool textFragmentGetAllowBreakAfter(const TextFragment& f, const TextBlock* block);
    static bool textFragmentGetAllowBreakBefore(const TextFragment& f, const TextBlock* block);

    void textBlockLayout(TextBlock& block, bool rebuildFragments, bool propagate);
    void textBlockSetAlign(TextBlock& block, TextAlign a);
    float textBlockGetStartIndentation(const TextBlock& block, Font* f, int upTo);
    void textBlockSetSize(TextBlock& block, int oldWidth, int newWidth, int height, bool propagate);
    void propagateBlockGeometry(TextBlock& block);
    void textFragmentUpdateContentPos(const TextFragment& f, const TextBlock* block);
    void reformat(bool rebuildFragments);
    qk::Vec2T<int> getContentSize();
    qk::Vec2T<int> getPaddedContentSize();
    bool getSizeAffectsLayout() const;
    void beginLockScrollbars();
    void endLockScrollbars();

    void setFont(FontSpec spec);
    void setLineSpacing(float value);
    void setLetterSpacing(float value);
    void setWordSpacing(float value);
    void setFontFeatureHandle(uint16_t handle);
    void setTextTransform(uint8_t transform);
    void setPassword(bool on);
    void setWrapping(bool on);
    void setAlign(TextAlign a);
    void setLayoutSize(int w, int h, bool unused = false);

    // ---- Caret, hit testing, scrolling -------------------------------------
    bool caretPlace(TextBlock* block, int ofs, bool allowSnap, bool preferNext);
    bool caretPlace(qk::Vec2T<int> point);
    void caretPlace(CaretPos pos);
    void caretSetGlobalOfs(int gofs, bool allowSnap, bool preferNext);
    int caretGetGlobalOfs() const { return textOfsGetGlobalOfs(caret.pos); }
    int caretGetGlobalOfs(qk::Vec2T<int> point);
    TextOfs caretGetTextOfs(qk::Vec2T<int> point);
    TextOfs caretGetTextOfs(qk::Vec2T<int> point, TextFragment*& hit);
    TextFragment* caretGetFragment();
    void caretUpdatePos();
    void caretUpdateWantedX() { caret.wantedX = caret.x; }
    bool caretMove(bool forward, bool word);
    // Left (-1) or right (+1) on the screen through the caret's display
    // line, whatever the direction of its runs; off its ends as the
    // paragraph runs.
    bool caretMoveVisually(int direction);
    // The caret's display line's logical start (Home) or end (End).
    bool caretPlaceLineEnd(bool end);
    static bool textBlockRunsRightToLeft(const TextBlock& block);
    void caretInvalidate();
    void caretResetBlink();
    void focus(bool focused);
    TextFragment* textBlockFindFragment(TextBlock& block, int ofs, bool preferFirst);
    int textBlockFindFragmentIndex(TextBlock& block, int ofs, bool preferFirst);
    TextFragment* textBlockFindFragment(TextBlock& block, int x, int y);
    int textBlockFindFragmentIndex(TextBlock& block, int x, int y);
    int textFragmentGetCharOfs(TextFragment& f, const TextBlock* block, Font* font, float x);
    static int bulletCharOfs(std::string_view text, float bullet, float x);
    qk::Vec2T<float> textBlockGetPxPos(TextBlock& block, int ofs, bool unused = false);
    qk::Vec2T<int> convertToPointInText(qk::Vec2T<int> p) const;
    void scrollIfNeeded(bool horizontal, bool vertical, bool smooth);
    void setScrollPos(qk::Vec2T<int> pos, bool smooth);

    // ---- Selection -----------------------------------------------------------
    bool selectionIsSelected() const { return selection.start.block != nullptr; }
    bool selectionSelectNothing();
    void selectionCorrectOrder();
    void selectionSelect(const TextOfs& a, const TextOfs& b);
    void selectionSelect(int gofsA, int gofsB);
    void selectionSelect(qk::Vec2T<int> a, qk::Vec2T<int> b);
    void selectionSelectToCaret(TextBlock* oldBlock, int oldOfs);
    bool selectionSelectAll();
    bool selectionIsAllSelected() const;
    bool selectionIsBlockSelected(const TextBlock* block) const;
    bool selectionIsFragmentSelected(const TextBlock* block, TextFragment* f) const;
    void selectionInvalidate();
    void textBlockInvalidate(const TextBlock& block);
    bool selectionGetText(qk::ImmutableString& out) const;
    void selectionCopyToClipboard();
    void selectionRemoveContent();
    void textBlockBuildSelectionRegion(TextBlock& block, int x, int y, TextProps* props, qk::Region& text,
                                       qk::Region& content);
    void textFragmentBuildSelectionRegion(TextFragment& f, const TextPaintProps* props, const TextOfs& start,
                                          const TextOfs& stop, qk::Region& text, qk::Region& content);
    // The spans bytes [from, to) of text fragment f cover as drawn, from its x.
    void textFragmentSpans(TextFragment& f, const TextBlock* block, Font* fnt, int from, int to,
                           std::vector<ShapedLine::Span>& spans);

    // ---- Undo ------------------------------------------------------------------
    void undo();
    void redo();
    void beginUndoGroup() { undoRedo.beginUndoGroup(); }
    void endUndoGroup() { undoRedo.endUndoGroup(); }

    // ---- Editing -----------------------------------------------------------------
    void insertText(std::string_view text, bool atEnd, bool clearUndo);
    void insertBreak(bool keepIndent);
    void insertTab(ModifierKeys modifiers);
    // Whether Tab works on whole lines: a selection from a line's start or
    // over several lines of a multi-line text.
    bool tabIndentsLines() const;
    void insertDuplicateLines();
    void cut();
    void copy();
    // Asks for the clipboard's text and inserts it at the caret once it
    // comes (another program may take a while): over the selection of that
    // moment, as one undo step, as GTK's entries do. Dropped when the engine
    // is gone or its whole text was set anew meanwhile.
    void paste();
    void del();
    // What a paste reads at most: four bytes for each character the engine
    // keeps, and without a character bound enough for any real text.
    size_t pasteReadBytes() const;
    static constexpr size_t kUnboundedPasteBytes = size_t(256) << 20;

    // ---- Input -----------------------------------------------------------------------
    bool keyDown(Key key, ModifierKeys modifiers, int character);
    bool keyChar(int codepoint, ModifierKeys modifiers);
    bool mouseDown(qk::Vec2T<int> point, int button, int clicks, ModifierKeys modifiers, bool touch);
    bool mouseMove(qk::Vec2T<int> point);
    bool mouseUp(qk::Vec2T<int> point, int button, ModifierKeys modifiers, bool touch);

    // ---- Painting --------------------------------------------------------------------
    void paint(DrawList* list, const qk::RectT<int>& area, FontSpec spec, qk::Color color);
    // A line under the text between two global offsets, in paint()'s
    // coordinates: how an input method's composition is told from the text.
    void paintUnderline(DrawList* list, int fromGofs, int toGofs, qk::Color color);
    void textBlockPaint(TextBlock& block, DrawList* list, int x, int y, TextProps* props);
    void textFragmentPaint(TextFragment& f, DrawList* list, const TextPaintProps* props);
    void caretPaint(DrawList* list, qk::Vec2T<int> translate, TextProps* props);
    void invokeHighlighteronPaintBlockBackground(DrawList* list, TextBlock* first, const qk::RectT<int>& area,
                                                 qk::Vec2T<int> translate);

    // ---- State ---------------------------------------------------------------------
    struct Caret {
        int32_t x = 0, y = 0;
        TextOfs pos;
        qk::Color color{0u};
        int32_t width = 4, height = 0;
        int32_t wantedX = 0;
        CaretStyle style = CaretStyle::Line;
        bool on = false;
        bool preferFirst = true;
    };
    struct Selection {
        TextOfs start, stop;
    };

    StyleEditListener* listener = nullptr;
    TextFragmentContentFactory defaultContentFactory;
    TextFragmentContentFactory* contentFactory = &defaultContentFactory;
    qk::LinkList syntaxHighlighters;
    qk::LinkList gutterDecorators;
    int16_t paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    int32_t gutterWidth = 0;
    int32_t layoutWidth = 0, layoutHeight = 0;
    int32_t contentWidth = 0, contentHeight = 0;
    float lineSpacing = 0.0f;
    float letterSpacing = 0.0f;
    uint8_t textTransform = 0;
    std::vector<char> displayBuffer;
    float wordSpacing = 0.0f;
    qk::Color whitespaceColor{0xFF000000u};
    uint16_t dpi = 96;
    uint16_t fontFeatureHandle = 0;
    std::vector<int32_t> gutterColumnWidths;
    qk::LinkList blocks;
    Caret caret;
    Selection selection;
    qk::Color selectionColor{0u};
    UndoRedoStack undoRedo;
    TextProps textProps;
    int32_t scrollX = 0, scrollY = 0;
    uint8_t selectState = 0;
    qk::Vec2T<int> mouseDownPoint{0, 0};
    TextFragment* mouseDownFragment = nullptr;
    FontPtr font;
    FontSpec fontSpec;

    bool multiline = false;
    int maxCharacters = 0;
    bool inputCut = false;
    bool styling = false;
    bool readOnly = false;
    bool selectionEnabled = true;
    WhiteSpaceVisibility whitespaceVisibility = WhiteSpaceVisibility::None;
    bool password = false;
    bool wrapping = false;
    bool focusSelectAll = false;
    bool crlfLineBreaks = false;
    bool shiftSelect = false;
    bool adaptToContent = false;
    bool hasMultiLineBlock = false;
    bool inTextSelectArea = false;
    TextAlign defaultAlign = TextAlign::Undefined;
    bool contentWidthStale = false;
    uint8_t scrollbarLockCount = 0;
    // Changes each time the whole text is replaced: a paste asked for
    // before then no longer fits the text.
    uint32_t documentGeneration = 0;
    // Lives as long as the engine: pastes still on their way look at it.
    std::shared_ptr<int> pasteAlive = std::make_shared<int>(0);

private:
    // Global offsets are found from the block of the last lookup, whose
    // start stays valid while only that block's own text changes; any other
    // change to the block list drops it.
    void touchBlock(const TextBlock* block) {
        if (block != gofsAnchor) gofsAnchor = nullptr;
    }
    mutable const TextBlock* gofsAnchor = nullptr;
    mutable int gofsAnchorStart = 0;

    // Widths of measured words by their bytes: an edit rebuilds its whole
    // line, but most words in it are measured already. Emptied whenever the
    // measuring settings change (every reformat with fragments rebuilt).
    float measureCached(std::string_view bytes);
    std::unordered_map<uint64_t, float> widthCache;

    // Judged by the text, not the fragments: fragments stop at a NUL byte.
    static bool endsWithBreak(const TextBlock& block);
    TextBlock* newBlockAfter(TextBlock* after);
    void deleteBlock(TextBlock* block);
    void textBlockBuildFragments(TextBlock& block);
    void openLastLine(TextBlock& block);
    int layoutLine(TextBlock& block, size_t first, float startX, float avail, float& lineWidth);
    void orderLineForDisplay(TextBlock& block, size_t first, size_t end, float startX, uint8_t baseLevel);
    // A fragment of neutral characters (spaces, punctuation) in a
    // right-to-left stretch: its carets run from its right edge.
    bool runsMirrored(const TextFragment& f, std::string_view text) const;
    float widthOf(std::string_view text);
    float bulletWidth();
    float hyphenWidth();
    int drawOffset(Font* f) const;
    void selectionSetRaw(const TextOfs& a, const TextOfs& b);
    bool placeAtPoint(int x, int y);
    void moveCaretByBytes(TextBlock* block, int ofs, int delta);
    void insertAtCaret(std::string_view text, bool atEnd, bool clearUndo);
    // The caret stops of fragment's display line (style_edit_visual.cpp);
    // false for a block wholly left to right, whose stops are its offsets.
    bool caretLineStops(const TextBlock& block, int fragment);
    bool caretPlaceOnLine(TextBlock* block, int ofs, bool lineEnd);
    // Where the caret is drawn in a line that turns; false elsewhere.
    bool caretStrongX(TextBlock& block, TextFragment& f, float& x);
    // For x left or right of the display line of fragment `index` in a
    // block that turns: the offset whose caret is drawn at that end.
    bool lineEndBeside(TextBlock& block, int index, int x, int& ofs);
    // The left and right edges of bytes [from, to) as drawn.
    void extentOf(TextBlock& block, int from, int to, float& left, float& right);
    void deleteByKey(Key key, ModifierKeys modifiers);
    TextOfs wordStartAt(TextOfs at);
    void selectWordsAfterMove();
    void extendFromAnchor(qk::Vec2T<int> p);
    void afterUserEdit(bool scroll);
};

} // namespace zr
