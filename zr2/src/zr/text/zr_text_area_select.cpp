/*
 * Turns pointer positions into byte offsets in the laid-out text and builds selection, copying and
 * the context menu on them. onEvent shifts the pointer by contentOffset into text space and picks
 * a gesture; the gesture finds an offset with byteIndexFromPoint and stores the range through
 * setSelection, which also sends the notification. A drag keeps its starting range in anchorStart
 * and anchorEnd while mouseSelecting is set. When an enclosing select area accepts a gesture, it
 * takes the drag over and the local drag state is reset.
 */
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/text_select_area.h"
#include "zr/text/zr_text_area.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

const ZRID kPopupMenuId = makeZRID("popupmenu");
const ZRID kCopyId = makeZRID("copy");
const ZRID kSelectAllId = makeZRID("selectall");
constexpr ZRID kSeparatorId = 0;

bool isWordWhitespace(uint8_t c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Bytes of 0x80 and above are not breaks, so a word selection doesn't split a multi-byte UTF-8
// character. An underscore isn't one either: "foo_bar" is a single word, "foo-bar" is two.
bool ZRTextArea::isWordbreak(uint8_t c) {
    switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    case '@':
    case '!':
    case '#':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

// ---- Hit testing ------------------------------------------------------------

int ZRTextArea::verticalAlignOffsetY() const {
    // Leftover height goes above the text, half of it for value 2 and all of it for value 3. With
    // 100 pixels inside the padding and three lines of 20, the offset is 20 or 40.
    if (verticalAlign != 2 && verticalAlign != 3) return 0;
    const qk::EdgeInset& p = getPadding();
    const int d = getRect().h - p.top - p.bottom - getNumDisplayLines() * getLineHeightPixels();
    // Text taller than the widget starts at the top, never above it.
    if (d <= 0) return 0;
    return verticalAlign == 2 ? d / 2 : d;
}

int ZRTextArea::alignOffsetX(int lineWidth) const {
    const int width = getPaddingRect().w;
    const bool limit = width > 0 && lineWidth >= width;
    // An ellipsis at the start pins the line's end to the right edge whatever the alignment; a
    // line that is too wide fills the width and gets offset 0.
    if (overflowEllipsis && ellipsisMode == TextEllipsisMode::Start)
        return width - (limit ? width : lineWidth);
    // With overflow ellipsis a long line counts as exactly the available width, so its offset is
    // 0. Without it the offset may be negative: a right-aligned line of 260 in a width of 200
    // starts at -60.
    const int w = overflowEllipsis && limit ? width : lineWidth;
    const TextAlign align = textAlign != TextAlign::Undefined ? textAlign : styleTextAlign;
    if (align == TextAlign::Right) return width - w;
    if (align == TextAlign::Center) return int(std::lround(double(width - w) * 0.5));
    return 0;
}

// Returns -1 when the width isn't known, which callers must tell apart from an empty line's 0.
int ZRTextArea::lineWidthPixels(int displayLine) const {
    if (wordWrap) {
        if (wrapLines.empty()) return -1;
        const int index = displayLine - wrapCountTree.prefix(wrapLines.front().docLine);
        if (index < 0 || index >= int(wrapLines.size())) return -1;
        return wrapLines[size_t(index)].width;
    }
    const DocLine* line = getDocLine(displayLine);
    // Unwrapped lines store their width in unscaled font units, and a display line is then the
    // same as a document line.
    return line != nullptr ? int(std::lround(font->scale * line->width)) : -1;
}

bool ZRTextArea::isPointOverText(qk::Vec2T<int> p) const {
    const int lines = getNumDisplayLines();
    if (layoutText().empty() || !font || lines == 0) return false;
    const int lineH = getLineHeightPixels();
    const int y = p.y - getPadding().top - verticalAlignOffsetY();
    if (lineH <= 0 || y < 0 || y >= lines * lineH) return false;
    const int line = std::clamp(y / lineH, 0, lines - 1);
    int w = lineWidthPixels(line);
    if (w < 0) return false;
    const int o = alignOffsetX(w);
    const int avail = getPaddingRect().w;
    // Text cut by an ellipsis covers no more than the available width.
    if (overflowEllipsis && avail >= 1) w = std::min(w, avail);
    const int x = p.x - getPadding().left;
    return x >= o && x < o + w;
}

// Unlike isPointOverText this accepts points outside the text: above or below, they fall on the
// first or last line. It returns -1, with displayLine also -1, only when there is no text, font or
// line to measure.
int ZRTextArea::byteIndexFromPoint(qk::Vec2T<int> p, int& displayLine) const {
    displayLine = -1;
    const int lines = getNumDisplayLines();
    const int lineH = getLineHeightPixels();
    if (layoutText().empty() || !font || lines == 0 || lineH <= 0) return -1;
    displayLine = std::clamp((p.y - getPadding().top - verticalAlignOffsetY()) / lineH, 0, lines - 1);
    int length = 0;
    const int start = displayLineStart(displayLine, length);
    if (wordWrap && lineWidthPixels(displayLine) < 0) {
        // Not wrapped yet: the start of its document line is the best guess.
        return docLines[size_t(displayLineToDocLine(displayLine))].start;
    }
    const int x = p.x - getPadding().left - alignOffsetX(std::max(lineWidthPixels(displayLine), 0));
    if (length == 0) return start;
    const std::string_view line = layoutText().substr(size_t(start), size_t(length));
    // A shaped line may run right to left: its own hit test knows which end is which.
    return start + FontStash::textHitTest(measureConfig(), line, float(x));
}

// ---- Selection --------------------------------------------------------------

void ZRTextArea::notifySelection() {
    invalidate();
    // Inside a select area the widget only repaints and sends no event of its own.
    if (inTextSelectArea()) return;
    WidgetEvent event(EventType::Custom);
    event.value = int32_t(kSelectionEventId);
    invokeEvent(event);
}

// The ends may come in either order. An unchanged range returns early, so a drag within one
// character sends no repeated events.
void ZRTextArea::setSelection(int a, int b) {
    const int s = std::min(a, b), e = std::max(a, b);
    if (s == selectionStart && e == selectionEnd) return;
    selectionStart = s;
    selectionEnd = e;
    notifySelection();
}

void ZRTextArea::textSelectAll() {
    if (!textSelectable) return;
    const int length = int(layoutText().size());
    // Empty text gives -1, -1, the mark for no selection, instead of an empty range at 0.
    if (length > 0)
        setSelection(0, length);
    else
        setSelection(-1, -1);
}

void ZRTextArea::textSelectNone() {
    if (!textSelectable || selectionStart < 0) return;
    setSelection(-1, -1);
}

void ZRTextArea::textSelectSet(int start, int end) {
    if (!textSelectable) return;
    if (layoutText().empty())
        setSelection(-1, -1);
    else
        setSelection(start, end);
}

void ZRTextArea::textSelectOffsetToEnd(int offset) {
    if (!textSelectable || layoutText().empty()) return;
    const int length = int(layoutText().size());
    setSelection(std::min(offset, length), std::max(offset, length));
}

// A start of -1 means no selection. An empty range, as left by a single click, still returns true,
// although getSelection yields no text for it.
bool ZRTextArea::textSelectGet(int& start, int& end) {
    if (selectionStart < 0) {
        start = end = -1;
        return false;
    }
    start = selectionStart;
    end = selectionEnd;
    return true;
}

int ZRTextArea::textSelectGetTextOffset(qk::Vec2T<int> point) {
    // The point is in widget coordinates; a scrolled text sits contentOffset
    // further on, as it does for the widget's own events.
    if (layoutText().empty()) return -1;
    return byteIndexFromPoint({point.x + contentOffset.x, point.y + contentOffset.y});
}

qk::ImmutableString ZRTextArea::getSelection() const {
    if (selectionStart < 0 || selectionEnd <= selectionStart) return {};
    // The offsets refer to the text as displayed, so formatted text must be cut from displayText,
    // not from the source with its markup.
    const qk::ImmutableString& source = textFormatType != TextFormatType::None ? displayText : text;
    // Both ends are limited to the current length, since textSelectSet stores offsets without
    // checking them.
    const size_t start = std::min(size_t(selectionStart), source.size());
    const size_t end = std::min(size_t(selectionEnd), source.size());
    return source.substrCopy(start, end - start);
}

bool ZRTextArea::textSelectCopy() {
    ZRSystem::setClipboardText(getSelection().view());
    return textSelectable;
}

void ZRTextArea::setTextSelectable(bool on) {
    if (on == textSelectable) return;
    textSelectable = on;
    if (on) return;
    mouseSelecting = false;
    anchorStart = anchorEnd = -1;
    if (selectionStart >= 0) {
        // Cleared directly, because textSelectNone does nothing once textSelectable is false; this
        // way no selection event is sent.
        selectionStart = selectionEnd = -1;
        invalidate();
    }
    leaveTextSelectArea();
}

void ZRTextArea::setUseTextSelectArea(bool on) {
    if (on == useTextSelectArea) return;
    useTextSelectArea = on;
    if (!on) leaveTextSelectArea();
}

// ---- Mouse selection --------------------------------------------------------

bool ZRTextArea::mouseSelectStart(qk::Vec2T<int> p, MouseButton button, ModifierKeys modifiers, bool touch) {
    if (touch || button != MouseButton::Left || !textSelectable || layoutText().empty()) return false;
    const int offset = byteIndexFromPoint(p);
    if (offset < 0) return false;
    const bool shift = (modifiers & modifier::kShift) != 0;
    // The enclosing area is asked first. If it takes the gesture, the local anchor must go, or a
    // later move would change this widget's selection as well.
    if (invokeAreaSelectStart(offset, shift)) {
        mouseSelecting = false;
        anchorStart = anchorEnd = -1;
        return true;
    }
    mouseSelecting = true;
    invalidateLayout(1);
    // Shift extends from the existing anchor: with the anchor at 10, a click at 25 selects 10 to
    // 25 and a click at 4 selects 4 to 10. Without an anchor, shift acts like a plain click.
    if (!shift || anchorStart < 0) {
        anchorStart = anchorEnd = offset;
        setSelection(offset, offset);
    } else {
        setSelection(std::min(anchorStart, offset), std::max(anchorEnd, offset));
    }
    return true;
}

bool ZRTextArea::doubleClick(qk::Vec2T<int> p) {
    if (!textSelectable) return false;
    int line;
    const int offset = byteIndexFromPoint(p, line);
    // The gesture counts as handled even when it selects nothing, here and for a click past the
    // end of the line.
    if (offset < 0) return true;
    const int doc = displayLineToDocLine(line);
    const int lineStart = docLines[size_t(doc)].start;
    const int lineEnd = lineStart + int(getDocLineStr(doc).size());
    if (offset < lineStart || offset >= lineEnd) return true;
    const std::string_view t = layoutText();
    const auto at = [&](int i) { return uint8_t(t[size_t(i)]); };
    // In "foo bar" a double click at offset 5 grows to 4 and 7. A click on blanks takes the whole
    // run of blanks, while one on another break character, such as a hyphen, takes just that byte.
    int s = offset, e = offset + 1;
    if (isWordWhitespace(at(offset))) {
        while (s > lineStart && isWordWhitespace(at(s - 1)))
            --s;
        while (e < lineEnd && isWordWhitespace(at(e)))
            ++e;
    } else if (!isWordbreak(at(offset))) {
        while (s > lineStart && !isWordbreak(at(s - 1)))
            --s;
        while (e < lineEnd && !isWordbreak(at(e)))
            ++e;
    }
    setSelection(s, e);
    if (invokeAreaSelectStart(s, e, false)) {
        mouseSelecting = false;
        anchorStart = anchorEnd = -1;
        return true;
    }
    // The whole word becomes the anchor, so it stays selected whichever way the drag goes on.
    anchorStart = s;
    anchorEnd = e;
    mouseSelecting = true;
    invalidateLayout(1);
    return true;
}

bool ZRTextArea::tripleClick(qk::Vec2T<int> p) {
    if (!textSelectable) return false;
    int line;
    const int offset = byteIndexFromPoint(p, line);
    if (offset < 0) return true;
    const int doc = displayLineToDocLine(line);
    const int s = docLines[size_t(doc)].start;
    // Ends where the next document line starts, so the line break is included. A wrapped line is
    // selected across all its display lines.
    const int e = doc + 1 < int(docLines.size()) ? docLines[size_t(doc) + 1].start : int(layoutText().size());
    if (offset < s || offset >= e) return true;
    setSelection(s, e);
    if (invokeAreaSelectStart(s, e, false)) {
        mouseSelecting = false;
        anchorStart = anchorEnd = -1;
        return true;
    }
    anchorStart = s;
    anchorEnd = e;
    mouseSelecting = true;
    invalidateLayout(1);
    return true;
}

bool ZRTextArea::mouseSelectUpdate(qk::Vec2T<int> p) {
    if (!textSelectable || !mouseSelecting || anchorStart < 0) {
        mouseSelecting = false;
        return false;
    }
    const int offset = byteIndexFromPoint(p);
    // A failed lookup ends the drag, so later moves do nothing until a new press.
    if (offset < 0) {
        mouseSelecting = false;
        return false;
    }
    // The anchor range is always kept: from a word at 4 to 7, dragging to 12 gives 4 to 12 and
    // dragging to 1 gives 1 to 7.
    setSelection(std::min(anchorStart, offset), std::max(anchorEnd, offset));
    return true;
}

bool ZRTextArea::mouseSelectUpdate() {
    qk::Vec2T<int> p = convertFromRoot(getMouseMoveRootPos());
    p.x += contentOffset.x;
    p.y += contentOffset.y;
    // A pointer outside the view selects up to the nearest visible pixel. The last one is origin
    // plus size minus 1, and counting the size as at least 1 keeps the clamp bounds in order for
    // an empty rectangle.
    p.x = std::clamp(p.x, visibleRect.x, visibleRect.x + std::max(visibleRect.w, 1) - 1);
    p.y = std::clamp(p.y, visibleRect.y, visibleRect.y + std::max(visibleRect.h, 1) - 1);
    return mouseSelectUpdate(p);
}

bool ZRTextArea::mouseSelectStop() {
    const bool was = mouseSelecting;
    mouseSelecting = false;
    return was;
}

int ZRTextArea::getSelectionScrollSpeed(int pos, int low, int high, uint16_t dpi, double deltaSeconds) {
    return TextSelectArea::selectionScrollStep(pos, low, high, dpi, deltaSeconds);
}

void ZRTextArea::mouseSelectScroll() {
    ZRWidget* scroller = nullptr;
    qk::Vec2T<int> speed = TextSelectArea::selectionDragScrollStep(getParent(), uiScale,
                                                                   ZRSystem::getRenderDeltaTime(), &scroller);
    if (scroller == nullptr) return;
    // The visible rectangle moves along at once, so the next mouseSelectUpdate clamps the pointer
    // to the scrolled view.
    visibleRect.x += speed.x;
    visibleRect.y += speed.y;
    scrollByRecursive(speed);
    invalidateLayout(1);
}

// ---- Context menu and events ------------------------------------------------

std::span<const ZRTextArea::ContextState::MenuEntry> ZRTextArea::prepareContextMenu() {
    ContextState& state = contextState();
    // The entries are created once and kept; their disabled bits are worked out anew on each call,
    // since selection and text change in between.
    if (state.menuItems.empty())
        state.menuItems = {{kCopyId, 0, "Copy"}, {kSeparatorId, 0, ""}, {kSelectAllId, 0, "Select All"}};
    for (ContextState::MenuEntry& item : state.menuItems) {
        bool disabled = false;
        if (item.id == kCopyId)
            disabled = selectionStart < 0 || selectionEnd <= selectionStart;
        else if (item.id == kSelectAllId)
            disabled = layoutText().empty();
        // Only the disabled bit is touched, so other flags on an entry survive.
        item.flags = disabled ? (item.flags | kMenuDisabled) : (item.flags & ~kMenuDisabled);
    }
    return state.menuItems;
}

bool ZRTextArea::showContextMenu(qk::Vec2T<int> p) {
    if (!textSelectable) return false;
    // p is in the text's space; the menu opens in the widget's, just above
    // and left of the pointer.
    showTextContextMenu(this, {p.x - contentOffset.x - 1, p.y - contentOffset.y - 1}, prepareContextMenu());
    return true;
}

bool ZRTextArea::onEvent(const WidgetEvent& event) {
    // Event positions are relative to the widget; adding the scroll offset gives the text space
    // that the hit tests expect.
    const qk::Vec2T<int> pos{event.targetX + contentOffset.x, event.targetY + contentOffset.y};
    EventType type = event.type;
    uint32_t shortcut = uint32_t(event.value);
    // A click on a popup menu entry takes the same path as a shortcut, with the command id in the
    // event's value.
    if (type == EventType::Click && event.targetId() == kPopupMenuId) type = EventType::Shortcut;
    switch (type) {
    case EventType::Shortcut:
        if (shortcut == kSelectAllId) {
            // A selectable text offers the command to its select area first and falls back to its
            // own text if that declines.
            if (!textSelectable || !invokeAreaSelectAll()) textSelectAll();
            return true;
        }
        if (shortcut == kCopyId) {
            if (!textSelectable || !invokeAreaSelectCopy()) textSelectCopy();
            return true;
        }
        return false;
    case EventType::MouseDown: {
        if (event.target != this) break;
        // Clicks cycle through three gestures: counts 1, 2 and 3 give 0, 1 and 2, and a fourth
        // starts again at 0. A count below 1 is treated as a single click.
        const int gesture = ((std::max(event.count, 1) - 1) % 3);
        if (gesture == 2 && textSelectable) return tripleClick(pos);
        if (gesture == 1 && textSelectable) return doubleClick(pos);
        if (mouseSelectStart(pos, event.button, event.modifierKeys, event.touch)) return true;
        break;
    }
    case EventType::MouseUp:
        if (event.target == this && mouseSelecting) {
            mouseSelecting = false;
            return true;
        }
        break;
    case EventType::MouseMove:
        // Outside a drag mouseSelectUpdate returns false, and the move goes on to the base class.
        if (event.target == this && mouseSelectUpdate(pos)) return true;
        break;
    case EventType::ContextMenu:
        if (event.target == this && showContextMenu(pos)) return true;
        break;
    default:
        break;
    }
    return ZRWidget::onEvent(event);
}

MouseCursor ZRTextArea::onGetMouseCursor() {
    if (!textSelectable || getHoveredWidget() != this) return {};
    qk::Vec2T<int> p = convertFromRoot(getMouseMoveRootPos());
    p.x += contentOffset.x;
    p.y += contentOffset.y;
    // The text cursor shows only over the line's actual extent, not over the blank space beside or
    // below it.
    return isPointOverText(p) ? MouseCursor(int32_t(MouseCursorKind::Text)) : MouseCursor();
}

} // namespace zr
