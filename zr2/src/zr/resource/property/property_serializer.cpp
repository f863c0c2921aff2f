/*
 * Keeps a parsed node tree and its source text in step while single properties change. An update
 * walks a chain of property contexts from the widget inward to the matching node, cuts that node's
 * text or creates the node, refills it from the live property values, and splices the new lines
 * in. The parser positions stored in the nodes index the text, so both splicing steps, the cut and
 * the insertion, also shift the nodes that follow. Tree and text must therefore describe the same
 * state on entry, and the caller has to go on with the text it gets back. A node must be linked
 * into the tree before its text is written, because its indentation and the nodes to shift are
 * found through its links.
 */
#include "zr/resource/property/property_serializer.h"

#include "qk/string/format.h"
#include "qk/string/number_text.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/multi_property_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zr {

namespace {

// Deeper chains are refused: the walk buffers hold this many levels.
constexpr int kMaxChainDepth = 31;
constexpr int kUnsetDimension = -5555;

// The end of the node's own value, children not counted. writeNodeRecursive places an empty value
// right behind the name, so for such a node this is the end of the name.
int textEnd(const ZRNode* node) {
    const ParserPosition& p = node->getPosition();
    return p.valueOffset + p.valueLength;
}

// Follows the last child at each level, since the last descendant is also the last one in the
// text. The line break behind it is not included.
int subtreeEnd(ZRNode* node) {
    while (node->getLastChild() != nullptr)
        node = node->getLastChild();
    return textEnd(node);
}

ZRNode* prevSibling(const ZRNode* node) { return static_cast<ZRNode*>(node->getPrev()); }

// Moves both offsets by the same amount; the lengths stay, as the node's own text does not change.
void shift(ZRNode* node, int delta) {
    ParserPosition p = node->getPosition();
    p.nameOffset += delta;
    p.valueOffset += delta;
    node->setPosition(p);
}

int clampOffset(int offset, std::string_view text) { return std::clamp(offset, 0, int(text.size())); }

// The offset after the first line feed at or after pos, or the text's end.
int lineAfter(std::string_view text, int pos) {
    // In "ab\ncd" position 0 gives 3, and so does position 2, the line feed itself; position 3
    // finds no further line feed and gives 5, the text's end.
    const size_t lf = text.find('\n', size_t(clampOffset(pos, text)));
    return lf == std::string_view::npos ? int(text.size()) : int(lf) + 1;
}

// Replaces the range [start, end). Equal bounds make it a pure insertion, an empty insert a pure
// removal. The bounds must satisfy 0 <= start <= end <= size, because substr throws past the end
// and the reserve size would wrap. The result is built apart, so text may be a view of the string
// that is then assigned.
qk::ImmutableString spliced(std::string_view text, int start, int end, std::string_view inserted) {
    std::string out;
    out.reserve(text.size() - size_t(end - start) + inserted.size());
    out.append(text.substr(0, size_t(start)));
    out.append(inserted);
    out.append(text.substr(size_t(end)));
    return qk::ImmutableString(std::string_view(out));
}

// The reader takes numbers without exponents only: a double whose short
// form has one is written out in full, keeping six significant digits.
void appendDecimal(double v, qk::TempBuffer& out) {
    const qk::ImmutableString text = qk::toString(v);
    if (!std::isfinite(v) || text.view().find_first_of("eE") == std::string_view::npos) {
        out.appendString(text.view());
        return;
    }
    // For 1.5e-7 the exponent is -7, which gives 12 decimals and the text 0.000000150000. For 1e20
    // the count would be -15 and is raised to 1. The smallest double has exponent -324 and needs
    // 329 decimals, within the bound of 330 and the 400 characters of the buffer.
    const int exponent = int(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(5 - exponent, 1, 330);
    char digits[400];
    int n = qk::writeNumber(digits, sizeof digits, v, 'f', decimals);
    n = std::clamp(n, 0, int(sizeof digits) - 1);
    // Drops trailing zeros but keeps one digit behind the point: 0.000000150000 becomes
    // 0.00000015, while 100.0 stays as it is.
    while (n > 2 && digits[n - 1] == '0' && digits[n - 2] != '.')
        --n;
    out.append(digits, n);
}

// Doubles skip the escaping, as they go out as number text. Everything else is taken as a string
// and escaped.
void appendValueText(const ZRValue& value, qk::TempBuffer& out) {
    if (value.getType() == ZRValue::Double) appendDecimal(value.getDouble(), out);
    else PropertySerializer::escapeString(value.getAsString().view(), out);
}

// Only blanks stand before the offset on its line.
bool startsItsLine(std::string_view text, int offset) {
    // Scans backwards from the character before the offset. Reaching the start of the text counts
    // as a line start too, so offset 0 gives true.
    for (int i = std::min(offset, int(text.size())) - 1; i >= 0; --i) {
        if (text[size_t(i)] == '\n') return true;
        if (text[size_t(i)] != '\t' && text[size_t(i)] != ' ') return false;
    }
    return true;
}

std::string_view itemNameOf(const PropertyBase& property) {
    return property.itemName.empty() ? std::string_view("item") : property.itemName.view();
}

// A callback, where set, decides alone; the plain flag is then not looked at.
bool isPublished(const PropertyBase& property, const PropertyContext& context) {
    return property.publishedCallback ? property.publishedCallback(context) : property.published;
}

// A composite with writeAsValue set is treated as a leaf: its node carries one value and its
// members get no nodes of their own.
bool writtenAsMembers(const PropertyBase& property) {
    return property.kind == PropertyKind::Multi && !property.writeAsValue;
}

const PropertyList* subPropertiesOf(const PropertyBase& property) {
    const auto* multi = typedCast<MultiPropertyBase>(&property);
    return multi != nullptr ? multi->getSubProps() : nullptr;
}

// The new node has no usable position until writeInsertedNode gives it one, so nothing may take
// text offsets from it before that.
ZRNode* appendChild(ZRNode* parent, std::string_view name) {
    ZRNode* child = ZRNode::create(name);
    parent->addChild(child);
    return child;
}

// Whether a value is written in design units: by its own hint, or, for a
// number, by a composite above it on the way down from the widget. The
// parent link cannot tell: a member shared by several composites keeps it
// for one of them only.
bool writtenScaled(const PropertyBase& property, bool scaledAbove) {
    // A property's own hint counts for any kind. The hint of a composite above reaches Float and
    // Int members alone, so a text or a switch inside it is written unchanged.
    if ((property.hints & HintScaledDimension) != 0) return true;
    return scaledAbove && (property.kind == PropertyKind::Float || property.kind == PropertyKind::Int);
}

bool holdsScaledHint(const PropertyContext& context) {
    return context.property != nullptr && (context.property->hints & HintScaledDimension) != 0;
}

// Any of the levels [from, to) of a chain, or its root, marks its members as
// scaled.
bool chainScaled(const PropertyContext& root, const PropertyContext* levels, int from, int to) {
    // Index 0 is the innermost level and higher indexes lie nearer the root, so from = 1 leaves
    // out the property itself and from = 0 counts it as a level above its members.
    if (holdsScaledHint(root)) return true;
    for (int i = from; i < to; ++i)
        if (holdsScaledHint(levels[i])) return true;
    return false;
}

// The walk's success flag is dropped. After a failed walk the value is whatever the walk left in
// it, and setChainChildren tests for null before it adds a member.
ZRValue walkValue(const PropertyContext& root, const PropertyContext* levels, int depth) {
    ZRValue value;
    root.property->treeWalkStart(root, levels, depth, PropertyBase::GetVariant, &value);
    return value;
}

} // namespace

// ---- Offsets and positions ---------------------------------------------------

void PropertySerializer::propagateCharacterOffsetsRecursive(ZRNode* node, int delta) {
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        shift(child, delta);
        propagateCharacterOffsetsRecursive(child, delta);
    }
}

void PropertySerializer::propagateCharacterOffsets(ZRNode* node, int delta, bool includeOwnSubtree) {
    if (includeOwnSubtree) propagateCharacterOffsetsRecursive(node, delta);
    // Climbs to the root and moves the later siblings of each level. The ancestors stay, since
    // they begin before the change. If b is cut from a parent a that also holds c, and d follows
    // a, then c and d move and a does not. The node must still be linked, or nothing behind it is
    // found.
    for (ZRNode* level = node; level != nullptr; level = level->getParent()) {
        for (ZRNode* later = level->getNextSibling(); later != nullptr; later = later->getNextSibling()) {
            shift(later, delta);
            propagateCharacterOffsetsRecursive(later, delta);
        }
    }
}

// A child of the root gets 0 and the root itself -1. writeNodeRecursive takes a negative depth to
// mean that the node has no line of its own and its children start at column 0.
int PropertySerializer::calculateIndentLevel(ZRNode* node) {
    int ancestors = 0;
    for (ZRNode* up = node->getParent(); up != nullptr; up = up->getParent())
        ++ancestors;
    return ancestors - 1;
}

int PropertySerializer::getNodeEndPosition(ZRNode* node, bool deep) { return deep ? subtreeEnd(node) : textEnd(node); }

int PropertySerializer::findNextLineStart(std::string_view text, int pos) {
    // A position at or past the end comes back unchanged, not clamped to the text's size as
    // lineAfter would do.
    if (pos >= int(text.size())) return pos;
    return lineAfter(text, pos);
}

int PropertySerializer::findPrevLineStart(std::string_view text, int pos) {
    if (pos < 1 || text.empty()) return 0;
    // The scan includes pos itself: in "ab\ncd" position 4 gives 3, and position 2, the line feed,
    // gives 3 as well. Without a line feed before it the line starts at 0.
    for (int i = std::min(pos, int(text.size()) - 1); i >= 0; --i) {
        if (text[size_t(i)] == '\n') return i + 1;
    }
    return 0;
}

ZRNode* PropertySerializer::findChildByName(ZRNode* parent, std::string_view name, int index) {
    for (ZRNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // The index counts children of this name, from 0, and goes down on a name match alone. A
        // negative index therefore finds nothing.
        if (child->getName() == name && index-- == 0) return child;
    }
    return nullptr;
}

// ---- Value text and subtrees ---------------------------------------------------

void PropertySerializer::escapeString(std::string_view text, qk::TempBuffer& out) {
    static constexpr char kControlLetters[] = "abtnvfr"; // bytes 7 to 13
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up would be negative and
        // pass the test for control characters; as it stands, they reach the last branch and UTF-8
        // text goes out unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 7 && byte <= 13) {
            // A tab is byte 9, so index 2 picks the letter t.
            const char escaped[2] = {'\\', kControlLetters[byte - 7]};
            out.append(escaped, 2);
        } else if (c == '"' || c == '\'' || c == '\\') {
            const char escaped[2] = {'\\', c};
            out.append(escaped, 2);
        } else if (byte == 0) {
            // No spelling brings a NUL back, the reader ends the text there;
            // as an escape the file at least stays plain text.
            out.append("\\0", 2);
        } else if (byte < 0x20 || byte == 0x7F) {
            // Two digits always: a hex digit after the escape stays text.
            const char escaped[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
            out.append(escaped, 4);
        } else {
            out.append(&c, 1);
        }
    }
}

void PropertySerializer::nodeValueToString(ZRNode* node, qk::TempBuffer& out, qk::TempBuffer& scratch) {
    const ZRValue& value = node->getValue();
    // A list is written as its elements with single blanks between them, each one escaped on its
    // own. An empty list yields no text, and its node is then written as a bare name.
    if (value.getType() != ZRValue::Array) {
        appendValueText(value, out);
        return;
    }
    const ZRValueArray* items = value.getArray();
    for (int i = 0; items != nullptr && i < items->count(); ++i) {
        // Rewinds the shared buffer for each element; otherwise every element would repeat the
        // ones before it.
        scratch.setAppendPos(0);
        appendValueText(*items->getValue(i), scratch);
        if (i > 0) out.append(" ", 1);
        out.appendString(scratch.view());
    }
}

bool PropertySerializer::needsQuotes(const ZRValue& value) {
    if (value.getType() != ZRValue::String) return false;
    const qk::ImmutableString& text = value.stringValue();
    // An empty string would leave no value text at all, and a leading blank would merge with the
    // separator behind the name.
    if (text.empty() || text.view().front() == ' ' || text.view().front() == '\t') return true;
    // The plain form types its text: a string that reads as a number, a
    // switch or a list would come back as one.
    ZRValue read;
    // Reads the text back the way the plain form is read and compares. A string "12" that comes
    // back as a number needs quotes, one that returns unchanged does not.
    read.setFromStringAuto(text);
    return read.getType() != ZRValue::String || read.stringValue().view() != text.view();
}

// Writes one line per node, parents before children, with depth as the number of tabs. The offset
// is the place in the final text where the next line starts; it advances only when positions are
// being updated.
void PropertySerializer::writeNodeRecursive(ZRNode* node, qk::TempBuffer& out, int depth, bool updatePositions,
                                            int& offset, std::string_view lineBreak) {
    if (depth >= 0) {
        qk::TempBuffer valueText, scratch;
        const bool quoted = needsQuotes(node->getValue());
        if (quoted) valueText.append("\"", 1);
        nodeValueToString(node, valueText, scratch);
        if (quoted) valueText.append("\"", 1);
        const std::string_view name = node->getName();
        const std::string_view separator = quoted ? ": " : " ";
        for (int i = 0; i < depth; ++i)
            out.append("\t", 1);
        out.appendString(name);
        // Without a value the separator is left out too, so the value offset computed below falls
        // on the end of the name.
        if (valueText.getAppendPos() > 0) {
            out.appendString(separator);
            out.appendString(valueText.view());
        }
        out.appendString(lineBreak);
        if (updatePositions) {
            ParserPosition p = node->getPosition();
            // Each tab is one character. With offset 100, depth 2, name "width" and value 40 the
            // name starts at 102 and the value at 108 with length 2; after a one-character line
            // break the next line starts at 111.
            p.nameOffset = offset + depth;
            p.nameLength = int(name.size());
            p.valueOffset =
                p.nameOffset + p.nameLength + (valueText.getAppendPos() > 0 ? int(separator.size()) : 0);
            // The quotes are part of the buffer, so they count in the length and textEnd lies
            // behind the closing one.
            p.valueLength = valueText.getAppendPos();
            // As the parser marks a value after a colon.
            p.hasColonValue = quoted;
            node->setPosition(p);
            offset = p.valueOffset + p.valueLength + int(lineBreak.size());
        }
    }
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        writeNodeRecursive(child, out, depth + 1, updatePositions, offset, lineBreak);
}

qk::ImmutableString PropertySerializer::serializeNodeTree(ZRNode* node, std::string_view lineBreak) {
    qk::TempBuffer out;
    // Stands in for the running offset, which is not used while positions stay untouched.
    int offset = 0;
    writeNodeRecursive(node, out, 0, false, offset, lineBreak);
    return qk::ImmutableString(out.view());
}

// ---- Cutting and inserting ------------------------------------------------------

qk::ImmutableString PropertySerializer::cutNodeFromSource(std::string_view text, ZRNode* node) {
    // The caller's text is left alone, yet the offsets of the later nodes move. From here on the
    // tree fits the returned string and no longer the one passed in.
    qk::ImmutableString out(text);
    cutNodeFromSource(node, out);
    return out;
}

// Removes the node's text but leaves the node linked with its children and its own position.
// Returns the offset of the cut, which is where updatePropertyInSource writes the node again.
int PropertySerializer::cutNodeFromSource(ZRNode* node, qk::ImmutableString& text) {
    const std::string_view source = text.view();
    const int length = int(source.size());
    const ParserPosition& pos = node->getPosition();
    ZRNode* parent = node->getParent();
    ZRNode* prev = prevSibling(node);
    ZRNode* next = node->getNextSibling();

    // The search for the start of the cut may not go back past the previous sibling's subtree or,
    // for a first child, past the parent's own text.
    const int prevEnd = prev != nullptr ? subtreeEnd(prev) : parent != nullptr ? textEnd(parent) : 0;
    int start = std::max(0, std::min(prevEnd, pos.nameOffset - 1));
    // Finds the line feed nearest before the name, so lines that stand between the previous node
    // and this one are kept. A line feed exactly at prevEnd is outside the loop, but it is then
    // the default start set above.
    for (int i = pos.nameOffset - 1; i > prevEnd; --i) {
        if (i < length && source[size_t(i)] == '\n') {
            start = i;
            break;
        }
    }
    // The line feed belongs to the line before and stays.
    if (start < length && source[size_t(start)] == '\n') ++start;
    // The first line of a text starts a line too.
    const bool atLineStart = start == 0 || (start <= length && source[size_t(start - 1)] == '\n');

    const int limit = next != nullptr ? next->getPosition().nameOffset : length;
    int end = std::min(subtreeEnd(node), length);
    // A node on its own line takes its line break along, but nothing from the next sibling's name
    // on. In "a 1\nb 2\nc 3\n" cutting b gives start 4, and end grows from 7 to 8, which leaves "a
    // 1\nc 3\n".
    if (atLineStart && end < limit) end = std::min(lineAfter(source.substr(0, size_t(clampOffset(limit, source))), end), limit);

    if (!atLineStart && !pos.hasColonValue) {
        const bool prevColon = prev != nullptr && prev->getPosition().hasColonValue;
        const bool nextColon = next != nullptr && next->getPosition().hasColonValue;
        if (prevColon && nextColon) start += 2;
        else if (nextColon && parent != nullptr) {
            const int afterName = parent->getPosition().nameOffset + parent->getPosition().nameLength;
            if (afterName >= 0 && afterName < length && source[size_t(afterName)] == ':') start += 1;
        }
    } else if (!atLineStart && start < length && source[size_t(start)] != ',') {
        // The first pair of a compact line: its separator goes with it, or
        // the next pair would be left behind a stray comma.
        int after = end;
        while (after < length && (source[size_t(after)] == ' ' || source[size_t(after)] == '\t'))
            ++after;
        // In "box a: 1, b: 2" the cut of a runs from its name at 4 over the comma and the blank to
        // 10, leaving "box b: 2". A later pair starts its cut at the comma before it and does not
        // come through here.
        if (after < length && source[size_t(after)] == ',') {
            ++after;
            while (after < length && (source[size_t(after)] == ' ' || source[size_t(after)] == '\t'))
                ++after;
            start = std::max(start, pos.nameOffset);
            end = after;
        }
    }
    // The adjustments above can move start past end; spliced needs an ordered range.
    start = std::min(start, end);

    // After this assignment source may view a string that no longer exists, so the steps below
    // work with the numbers alone.
    text = spliced(source, start, end, {});
    propagateCharacterOffsets(node, -(end - start), false);
    // The range is given in offsets of the text before the cut.
    onContentRemoved(start, end);
    return start;
}

qk::ImmutableString PropertySerializer::cutAndDeleteNode(std::string_view text, ZRNode* node) {
    qk::ImmutableString out(text);
    cutAndDeleteNode(node, out);
    return out;
}

int PropertySerializer::cutAndDeleteNode(ZRNode* node, qk::ImmutableString& text) {
    // The text goes first, because the cut reads the node's position, its siblings and its parent.
    const int start = cutNodeFromSource(node, text);
    // Only a linked node is ours to delete; a root belongs to the caller.
    if (ZRNode* parent = node->getParent()) {
        parent->removeChild(node);
        delete node;
    }
    return start;
}

qk::ImmutableString PropertySerializer::insertNodeAndUpdateSource(std::string_view text, ZRNode* parent,
                                                                  ZRNode* node, ZRNode* before) {
    int at = 0;
    if (before != nullptr) {
        // Taking the start of the line leaves the indentation with the node that follows, and the
        // new lines go in whole above it.
        at = findPrevLineStart(text, before->getPosition().nameOffset);
        parent->insertChildBefore(node, before);
    } else {
        // The place is taken before the node is linked. Afterwards the new node would be the last
        // child, and subtreeEnd would read its position, which is not set yet.
        at = lineAfter(text, subtreeEnd(parent));
        parent->addChild(node);
    }
    qk::ImmutableString out(text);
    writeInsertedNode(node, at, out);
    return out;
}

qk::ImmutableString PropertySerializer::writeInsertedNode(std::string_view text, ZRNode* node, int at) {
    qk::ImmutableString out(text);
    writeInsertedNode(node, at, out);
    return out;
}

int PropertySerializer::writeInsertedNode(ZRNode* node, int at, qk::ImmutableString& text) {
    const std::string_view source = text.view();
    const int length = int(source.size());
    const int insertAt = clampOffset(at, source);
    qk::TempBuffer inserted;
    // At the end of a text without a closing line break one is put in first. Inserting "b 2"
    // behind "a 1" at 3 with a one-character break thus puts the name b at 4. An empty text gets
    // the leading break as well.
    if (at >= length && (source.empty() || source.back() != '\n')) inserted.appendString(lineBreak);
    int offset = insertAt + inserted.getAppendPos();
    // Sets the final positions of the node and its subtree, so the shift below leaves them out and
    // moves only what follows.
    writeNodeRecursive(node, inserted, calculateIndentLevel(node), true, offset, lineBreak);
    text = spliced(source, insertAt, insertAt, inserted.view());
    propagateCharacterOffsets(node, inserted.getAppendPos(), false);
    onContentInserted(insertAt, inserted.view());
    return insertAt;
}

// ---- Updating one property -------------------------------------------------------

qk::ImmutableString PropertySerializer::updatePropertyInSource(std::string_view text, ZRNode* root,
                                                               const PropertyContext& context, bool keepIfMissing) {
    // Without a target, a property or a keyword there is nothing to look up, and the text comes
    // back unchanged.
    if (context.target == nullptr || context.property == nullptr || context.property->keyword.empty())
        return qk::ImmutableString(text);
    // One context per level, from the changed property out to the one on
    // the widget. A context knows the level right above it; further out only
    // the properties' own parent links are left (shared member lists make
    // those ambiguous), and array indexes are unknown, so only existing nodes
    // are rewritten then.
    ContextChain chain;
    chain.push_back(context);
    PropertyContext working = context;
    bool lost = false;
    for (;;) {
        const PropertyBase* up =
            working.parentProperty != nullptr ? working.parentProperty : working.property->parent;
        if (up == nullptr) break;
        const bool known = working.parentProperty == up;
        lost |= !known;
        PropertyContext level = context;
        level.property = up;
        level.parentProperty = nullptr;
        level.immediateTarget = nullptr;
        level.arrayIdx = known && up->isArray ? working.parentArrayIdx : 0;
        level.parentArrayIdx = 0;
        chain.push_back(level);
        working = level;
        working.parentProperty = up->parent;
        // Stops one level past the limit, so that the overload below finds the chain too long and
        // returns the text unchanged. This also ends the loop if parent links form a circle.
        if (chain.size() > size_t(kMaxChainDepth)) break;
    }
    return updatePropertyInSource(text, root, chain, keepIfMissing || lost);
}

qk::ImmutableString PropertySerializer::updatePropertyInSource(std::string_view text, ZRNode* root,
                                                               const ContextChain& chain, bool keepIfMissing) {
    qk::ImmutableString out(text);
    const int n = int(chain.size());
    if (root == nullptr || n == 0 || n > kMaxChainDepth) return out;

    enum class Walk { Found, Missing, MissingItem } walk = Walk::Found;
    ZRNode* current = root;
    ZRNode* arrayNode = nullptr;
    int level = n - 1;
    for (; level >= 0; --level) {
        const PropertyBase* p = chain[size_t(level)].property;
        if (p == nullptr) return out;
        // The search goes from the widget's property at the end of the chain towards the changed
        // one at index 0, each step below the node found before.
        ZRNode* found = current->getNodeInternal(p->keyword.view());
        if (found == nullptr) {
            walk = Walk::Missing;
            break;
        }
        // A list takes two steps, first the node of its keyword and then the item with the wanted
        // index. A negative index stands for the list as a whole and stops at the keyword's node.
        if (p->isArray && chain[size_t(level)].arrayIdx >= 0) {
            ZRNode* item = findChildByName(found, itemNameOf(*p), chain[size_t(level)].arrayIdx);
            if (item == nullptr) {
                walk = Walk::MissingItem;
                arrayNode = found;
                break;
            }
            found = item;
        }
        current = found;
        // Members of such a composite have no nodes, so the composite itself is rewritten even if
        // the change lies deeper.
        if (p->writeAsValue) break;
    }
    // A walk that went all the way leaves level at -1, which means the changed property at index
    // 0. After a break it is the level where the walk stopped.
    const int nodeLevel = std::max(level, 0);
    if (walk != Walk::Found && keepIfMissing) return out;

    ZRNode* node = nullptr;
    int at = 0;
    if (walk == Walk::MissingItem) {
        at = lineAfter(out.view(), subtreeEnd(arrayNode));
        node = appendChild(arrayNode, itemNameOf(*chain[size_t(nodeLevel)].property));
    } else if (walk == Walk::Missing) {
        ZRNode* anchor = nullptr;
        for (ZRNode* c = current->getFirstChild(); c != nullptr && nodePredicate && anchor == nullptr;
             c = c->getNextSibling())
            if (nodePredicate(c)) anchor = c;
        // The node is made for the outermost missing level. It is filled from the whole value of
        // that level below, so the deeper levels come with it.
        node = ZRNode::create(chain[size_t(nodeLevel)].property->keyword.view());
        if (anchor != nullptr) {
            at = findPrevLineStart(out.view(), anchor->getPosition().nameOffset);
            current->insertChildBefore(node, anchor);
        } else {
            at = lineAfter(out.view(), subtreeEnd(current));
            current->addChild(node);
        }
    } else {
        node = current;
        // Asked before the cut, while the node's offset still fits the text.
        const bool compactPair =
            node->getPosition().hasColonValue && !startsItsLine(out.view(), node->getPosition().nameOffset);
        at = cutNodeFromSource(node, out);
        ZRNode* parent = node->getParent();
        if (compactPair && parent != nullptr) {
            // Rewritten on its own line, below the pairs that stay behind.
            ZRNode* sibling = node->getNextSibling();
            while (sibling != nullptr && sibling->getPosition().hasColonValue)
                sibling = sibling->getNextSibling();
            // Unlinked only now, since the search for the next sibling started from this node.
            parent->removeChild(node);
            if (sibling != nullptr) {
                // The cut has already shifted this sibling, so its offset fits the shortened text.
                at = findPrevLineStart(out.view(), sibling->getPosition().nameOffset);
                parent->insertChildBefore(node, sibling);
            } else {
                at = lineAfter(out.view(), subtreeEnd(parent));
                parent->addChild(node);
            }
        }
    }

    // The number of levels between the widget's property and the node. With n = 3 and nodeLevel 0
    // this is 2: chain[2] is the root and chain[0] and chain[1] are the levels. With nodeLevel 2
    // it is 0, and the value is read directly through its own context.
    const int below = n - 1 - nodeLevel;
    if (below < 1) writeNodeValue(node, chain[size_t(nodeLevel)], false);
    else setNodeValueRecursive(node, chain[size_t(n - 1)], &chain[size_t(nodeLevel)], below);
    writeInsertedNode(node, at, out);
    // Reports 2 for a node that was rewritten and 1 for one that was added. The early returns
    // above do not report.
    onUpdateComplete(walk == Walk::Found ? 2 : 1);
    return out;
}

// ---- Rebuilding nodes from values ----------------------------------------------------

ZRValue PropertySerializer::scaledToDesignUnits(const ZRValue& value) const {
    ZRValue out;
    switch (value.getType()) {
    case ZRValue::Int: out.setInt(converter.unscaleInt(value.getInt())); break;
    case ZRValue::Double: {
        const double v = value.getDouble();
        // Zero, values at or below kUnsetDimension and equal densities pass unchanged, and a zero
        // dstDpi would divide by zero. Otherwise 40 with srcDpi 96 and dstDpi 192 becomes 20.
        const bool keep = v == 0 || v <= kUnsetDimension || converter.srcDpi == converter.dstDpi || converter.dstDpi == 0;
        out.setDouble(keep ? v : v * converter.srcDpi / converter.dstDpi);
        break;
    }
    case ZRValue::Array: {
        auto* items = new ZRValueArray();
        for (int i = 0; i < value.getArray()->count(); ++i) {
            // Elements are converted by the same rules, nested lists included.
            if (ZRValue* item = items->addValue()) item->copy(scaledToDesignUnits(*value.getArray()->getValue(i)));
        }
        out.setArray(items, ZRValue::TakeOwnership);
        break;
    }
    default: out.copy(value); break;
    }
    return out;
}

void PropertySerializer::nameIdValue(const PropertyBase& property, ZRValue& value) const {
    // In all these cases the value stays as it is and is later written in its own text form.
    if (property.kind != PropertyKind::Id || value.getType() != ZRValue::Id || !idName) return;
    const ZRID id = ZRID(value.getUint64());
    const std::string_view name = idName(id);
    // A name that does not give the id back is not the one it was made from.
    if (!name.empty() && makeZRID(name) == id) value.setString(qk::ImmutableString(name));
}

void PropertySerializer::setNodeValueRecursive(ZRNode* node, const PropertyContext& context) const {
    // The level above as the context names it; a context that lost it has
    // only the parent link left.
    const PropertyBase* above = context.parentProperty;
    if (above == nullptr && context.property != nullptr) above = context.property->parent;
    writeNodeValue(node, context, above != nullptr && (above->hints & HintScaledDimension) != 0);
}

void PropertySerializer::writeNodeValue(ZRNode* node, const PropertyContext& context, bool scaledAbove) const {
    // The children are rebuilt from the property, so the old ones go first; otherwise a rewritten
    // composite would hold its members twice.
    node->deleteChildren();
    const PropertyBase* p = context.property;
    if (p == nullptr) return;
    if (!writtenAsMembers(*p)) {
        ZRValue value;
        p->getVariant(context, value, false);
        nameIdValue(*p, value);
        node->getValue().copy(writtenScaled(*p, scaledAbove) ? scaledToDesignUnits(value) : value);
        return;
    }
    // A composite below another one is read by walking down from its parent, which becomes the
    // root of a chain with this context as its single level.
    if (context.parentProperty != nullptr) {
        setNodeValueRecursive(node, context.getParentContext(), &context, 1);
        return;
    }
    node->getValue().setNull();
    setMultiChildren(node, context, scaledAbove || holdsScaledHint(context));
}

void PropertySerializer::setMultiChildren(ZRNode* node, const PropertyContext& context, bool scaled) const {
    const PropertyBase& p = *context.property;
    const PropertyList* subs = subPropertiesOf(p);
    if (subs == nullptr) return;
    const auto addMembers = [&](ZRNode* into, const PropertyContext& owner) {
        for (int i = 0; i < subs->count(); ++i) {
            const PropertyBase* sub = subs->get(i);
            const PropertyContext subContext = owner.getChildContext(sub, 0);
            // Unpublished and empty members get no node. A list is the exception: it is written
            // even when empty, as a bare keyword.
            if (!isPublished(*sub, subContext) || (sub->isValueEmpty(subContext) && !sub->isArray)) continue;
            writeNodeValue(appendChild(into, sub->keyword.view()), subContext, scaled);
        }
    };
    // The node's name tells the two uses apart: under the item name it stands for one element and
    // takes the members directly, under the keyword it stands for the list and gets one child per
    // element.
    if (!p.isArray || node->getName() == itemNameOf(p)) {
        addMembers(node, context);
        return;
    }
    const int size = p.arraySize(context);
    for (int i = 0; i < size; ++i) {
        PropertyContext item = context;
        item.setArrayIdx(i);
        addMembers(appendChild(node, itemNameOf(p)), item);
    }
}

// levelContexts[0] belongs to the node itself and the last entry lies just below the root. Depth
// is the number of entries; 0 means that the node is the root property's own.
void PropertySerializer::setNodeValueRecursive(ZRNode* node, const PropertyContext& rootContext,
                                               const PropertyContext* levelContexts, int depth) const {
    if (depth > kMaxChainDepth || depth < 0 || rootContext.property == nullptr) return;
    if (depth == 0) {
        setNodeValueRecursive(node, rootContext);
        return;
    }
    node->deleteChildren();
    const PropertyBase* p = levelContexts[0].property;
    if (!writtenAsMembers(*p)) {
        ZRValue value = walkValue(rootContext, levelContexts, depth);
        nameIdValue(*p, value);
        // Starts at 1 because writtenScaled checks the property's own hint itself.
        const bool scaled = writtenScaled(*p, chainScaled(rootContext, levelContexts, 1, depth));
        node->getValue().copy(scaled ? scaledToDesignUnits(value) : value);
        return;
    }
    node->getValue().setNull();
    setChainChildren(node, rootContext, levelContexts, depth);
}

void PropertySerializer::setChainChildren(ZRNode* node, const PropertyContext& rootContext,
                                          const PropertyContext* levels, int depth) const {
    const PropertyBase& p = *levels[0].property;
    const PropertyList* subs = subPropertiesOf(p);
    // Each member adds one level in front, so there must be room for it.
    if (subs == nullptr || depth + 1 > kMaxChainDepth) return;
    // The member's context in front of the levels above it.
    PropertyContext chain[kMaxChainDepth + 1];
    std::copy(levels, levels + depth, chain + 1);
    // Starts at 0 here, as levels[0] is the composite right above the members being written.
    const bool scaledAbove = chainScaled(rootContext, levels, 0, depth);
    const auto addMembers = [&](ZRNode* into) {
        // Read on each call and not once outside, because the loop over the items changes the
        // index in chain[1] between calls.
        const PropertyContext owner = chain[1];
        for (int i = 0; i < subs->count(); ++i) {
            const PropertyBase* sub = subs->get(i);
            chain[0] = owner.getChildContext(sub, 0);
            if (!isPublished(*sub, chain[0])) continue;
            if (sub->kind == PropertyKind::Multi || sub->isArray) {
                // The callee copies the levels into a buffer of its own, so this chain is intact
                // when the loop goes on.
                setNodeValueRecursive(appendChild(into, sub->keyword.view()), rootContext, chain, depth + 1);
                continue;
            }
            ZRValue value = walkValue(rootContext, chain, depth + 1);
            // Tested before the node is created, so a member without a value leaves no bare
            // keyword behind.
            if (value.isNull()) continue;
            nameIdValue(*sub, value);
            appendChild(into, sub->keyword.view())
                ->getValue()
                .copy(writtenScaled(*sub, scaledAbove) ? scaledToDesignUnits(value) : value);
        }
    };
    if (!p.isArray || node->getName() == itemNameOf(p)) {
        addMembers(node);
        return;
    }
    int size = 0;
    // If the walk fails, the size stays 0 and the list is written without items.
    rootContext.property->treeWalkStart(rootContext, levels, depth, PropertyBase::ArraySize, &size);
    for (int i = 0; i < size; ++i) {
        // Selects the element for the member contexts and for the walk alike, as both read it from
        // chain[1]. The caller's levels are not touched.
        chain[1].setArrayIdx(i);
        addMembers(appendChild(node, itemNameOf(p)));
    }
}

} // namespace zr
