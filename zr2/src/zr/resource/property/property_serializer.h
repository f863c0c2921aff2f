#pragma once

#include "qk/container/function.h"
#include "qk/container/small_vector.h"
#include "qk/math/dimension_converter.h"
#include "qk/memory/temp_buffer.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/resource/property/property_context.h"

#include <string_view>

namespace zr {

class ZRNode;

// Writes property changes into resource text without reformatting it. The
// node tree read from the text is kept beside it: edits cut a node's lines,
// insert a subtree at a line boundary or rewrite the nodes of one property,
// and then move the recorded byte offsets of every later node so that the
// tree keeps pointing into the text. Line numbers are not maintained.
// Editors derive from it and watch the three hooks.
class PropertySerializer {
public:
    static constexpr std::string_view kDefaultLineBreak = "\n";
    // Holds for nodes that stand for widgets: new property nodes go in front
    // of the first of them, so properties stay above child widgets.
    using NodePredicate = qk::Function<bool(ZRNode*)>;
    using ContextChain = qk::SmallVector<PropertyContext, 16>;
    // The name an id was made from, or empty when it is not known.
    using IdNameLookup = qk::Function<std::string_view(ZRID)>;

    explicit PropertySerializer(qk::DimensionConverter converter) : converter(converter) {}
    virtual ~PropertySerializer() = default;

    // The text with the nodes of the context's property rewritten from its
    // current value. With keepIfMissing, a property that has no node yet
    // leaves the text as it is; otherwise its node is created.
    virtual qk::ImmutableString updatePropertyInSource(std::string_view text, ZRNode* root,
                                                       const PropertyContext& context, bool keepIfMissing);
    // The same for a chain of contexts, innermost first, the last one on the
    // widget whose node is root.
    virtual qk::ImmutableString updatePropertyInSource(std::string_view text, ZRNode* root,
                                                       const ContextChain& chain, bool keepIfMissing);
    // Links node under parent (before `before`, or last) and writes it in.
    virtual qk::ImmutableString insertNodeAndUpdateSource(std::string_view text, ZRNode* parent, ZRNode* node,
                                                          ZRNode* before);
    virtual qk::ImmutableString writeInsertedNode(std::string_view text, ZRNode* node, int at);
    // Writes the subtree of a linked node at offset at; answers where it went.
    virtual int writeInsertedNode(ZRNode* node, int at, qk::ImmutableString& text);
    virtual qk::ImmutableString cutNodeFromSource(std::string_view text, ZRNode* node);
    // Cuts the node's text (it stays in the tree); answers where the cut was.
    virtual int cutNodeFromSource(ZRNode* node, qk::ImmutableString& text);
    virtual qk::ImmutableString cutAndDeleteNode(std::string_view text, ZRNode* node);
    virtual int cutAndDeleteNode(ZRNode* node, qk::ImmutableString& text);

    // Hooks for editors; byte ranges of the text before the change.
    virtual void onContentRemoved(int start, int end) {
        (void)start;
        (void)end;
    }
    virtual void onContentInserted(int at, std::string_view inserted) {
        (void)at;
        (void)inserted;
    }
    // 1: a node was created, 2: an existing node was rewritten.
    virtual void onUpdateComplete(int kind) { (void)kind; }

    // The node and its subtree as text, for copying; positions untouched.
    static qk::ImmutableString serializeNodeTree(ZRNode* node, std::string_view lineBreak = "\n");

    // Rebuilds the node's value and children from the property's value.
    void setNodeValueRecursive(ZRNode* node, const PropertyContext& context) const;
    // The same for a node `depth` levels below rootContext's property, its
    // values read by walking from the root along levelContexts (innermost
    // first, depth of them).
    void setNodeValueRecursive(ZRNode* node, const PropertyContext& rootContext,
                               const PropertyContext* levelContexts, int depth) const;

    static void propagateCharacterOffsets(ZRNode* node, int delta, bool includeOwnSubtree);
    static void propagateCharacterOffsetsRecursive(ZRNode* node, int delta);
    static int calculateIndentLevel(ZRNode* node);
    static int getNodeEndPosition(ZRNode* node, bool deep);
    static int findNextLineStart(std::string_view text, int pos);
    static int findPrevLineStart(std::string_view text, int pos);
    static void escapeString(std::string_view text, qk::TempBuffer& out);
    // A string the plain form would not give back as written (empty, with
    // leading blanks, or typed as a number, a switch or a list on reading)
    // is written quoted after a colon.
    static bool needsQuotes(const ZRValue& value);
    static void nodeValueToString(ZRNode* node, qk::TempBuffer& out, qk::TempBuffer& scratch);
    static ZRNode* findChildByName(ZRNode* parent, std::string_view name, int index);
    // Appends the node (depth >= 0) and its children at depth + 1; with
    // updatePositions the nodes get the offsets they are written at,
    // counted from offset.
    static void writeNodeRecursive(ZRNode* node, qk::TempBuffer& out, int depth, bool updatePositions, int& offset,
                                   std::string_view lineBreak);

    qk::DimensionConverter converter;
    std::string_view lineBreak = kDefaultLineBreak;
    NodePredicate nodePredicate;
    // An Id value is written as its name where this knows one (the hash
    // alone reads back as a number); else as the number.
    IdNameLookup idName;

private:
    void nameIdValue(const PropertyBase& property, ZRValue& value) const;
    ZRValue scaledToDesignUnits(const ZRValue& value) const;
    // scaledAbove: a composite above the node's property on the way down
    // from the widget marks its numbers as scaled.
    void writeNodeValue(ZRNode* node, const PropertyContext& context, bool scaledAbove) const;
    void setMultiChildren(ZRNode* node, const PropertyContext& context, bool scaled) const;
    void setChainChildren(ZRNode* node, const PropertyContext& rootContext, const PropertyContext* levels,
                          int depth) const;
};

} // namespace zr
