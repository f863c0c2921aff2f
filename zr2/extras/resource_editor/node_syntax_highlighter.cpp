#include "resource_editor/node_syntax_highlighter.h"

#include "resource_editor/resource_editor_data.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/text/style_edit.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <string_view>

namespace zr {

namespace {

void stamp(TextFragment& f, uint16_t cls) {
    f.syntaxData = uint16_t((f.syntaxData & ~NodeSyntaxHighlighter::kClassMask) | cls);
}

// The last fragment of the block that starts at or before ofs.
size_t fragmentAt(const TextBlock& block, int ofs) {
    const auto& frags = block.fragments;
    const auto after = std::upper_bound(frags.begin(), frags.end(), ofs,
                                        [](int o, const TextFragment& f) { return o < int(f.ofs); });
    return after == frags.begin() ? 0 : size_t(after - frags.begin()) - 1;
}

// Turns global byte offsets into block positions, walking only forward.
struct ForwardCursor {
    TextBlock* block = nullptr;
    int start = 0;

    bool moveTo(int offset, TextOfs& out) {
        if (block == nullptr || offset < start) return false;
        while (offset >= start + block->length() && block->nextBlock() != nullptr) {
            start += block->length();
            block = block->nextBlock();
        }
        if (offset > start + block->length()) return false;
        out = TextOfs{block, offset - start};
        return true;
    }
    // Stamps [from, from + length) without moving this cursor.
    void mark(uint16_t cls, int from, int length) const {
        ForwardCursor walk = *this;
        TextOfs a, b;
        if (!walk.moveTo(from, a)) return;
        if (!walk.moveTo(from + length, b)) b = TextOfs{walk.block, walk.block->length()};
        NodeSyntaxHighlighter::setSyntaxData(cls, a, b);
    }
};

uint16_t valueClass(const ZRValue& value) {
    switch (value.getType()) {
    case ZRValue::Type::String:
        return is_number_only(value.stringValue().view()) ? NodeSyntaxHighlighter::Number : NodeSyntaxHighlighter::String;
    case ZRValue::Type::Double:
    case ZRValue::Type::Int: return NodeSyntaxHighlighter::Number;
    default: return NodeSyntaxHighlighter::Plain;
    }
}

// The node after n in depth-first order below root, or null.
ZRNode* nextInTree(ZRNode* n, const ZRNode* root, bool descend) {
    if (descend && n->getFirstChild() != nullptr) return n->getFirstChild();
    while (n != root && n->getNextSibling() == nullptr)
        n = n->getParent();
    return n == root ? nullptr : n->getNextSibling();
}

} // namespace

NodeSyntaxHighlighter::NodeSyntaxHighlighter()
    : colors{qk::Color{0xFF000000u}, qk::Color{0xFF969696u}, qk::Color{0xFF0000FFu}, qk::Color{0xFFFC71D9u},
             qk::Color{0xFFBBFF0Fu}, qk::Color{0xFF00FF00u}, qk::Color{0xFF42DFF4u}} {}

void NodeSyntaxHighlighter::link(const ZRWidget* editorWidget, const std::vector<int>* lines,
                                 const ResourceEditorData* doc) {
    editor = editorWidget;
    commentLines = lines;
    document = doc;
}

void NodeSyntaxHighlighter::setNodeHighlight(const TextOfs& start, int length) {
    highlightStart = start;
    highlightLength = start.block != nullptr ? std::max(0, length) : 0;
}

// ---- Colouring -------------------------------------------------------------------------

void NodeSyntaxHighlighter::setSyntaxData(uint16_t cls, const TextOfs& from, const TextOfs& to) {
    if (from.block == nullptr || to.block == nullptr) return;
    TextBlock* block = from.block;
    size_t i = fragmentAt(*block, from.ofs);
    bool first = true;
    for (;;) {
        for (; i < block->fragments.size(); ++i) {
            TextFragment& f = block->fragments[i];
            if (!first && block == to.block && int(f.ofs) >= to.ofs) return;
            stamp(f, cls);
            first = false;
        }
        if (block == to.block || block->nextBlock() == nullptr) return;
        block = block->nextBlock();
        i = 0;
    }
}

void NodeSyntaxHighlighter::updateFragmentColors(ZRNode& root, StyleEdit& engine) {
    lastRoot = &root;
    lastEngine = &engine;
    // Fragments reused after an edit keep their old stamp.
    for (TextBlock* b = engine.firstBlock(); b != nullptr; b = b->nextBlock())
        for (TextFragment& f : b->fragments)
            stamp(f, Plain);
    markComments(engine);
    markNodes(root, engine);
}

void NodeSyntaxHighlighter::markComments(StyleEdit& engine) {
    if (commentLines == nullptr) return;
    auto next = commentLines->begin();
    int line = 1;
    for (TextBlock* b = engine.firstBlock(); b != nullptr; b = b->nextBlock(), ++line) {
        while (next != commentLines->end() && *next < line)
            ++next;
        if (next == commentLines->end()) return;
        if (*next != line) continue;
        for (TextFragment& f : b->fragments)
            stamp(f, Comment);
        ++next;
    }
}

void NodeSyntaxHighlighter::markNodes(ZRNode& root, StyleEdit& engine) {
    ForwardCursor cursor{engine.firstBlock(), 0};
    int running = 0;
    for (ZRNode* n = &root; n != nullptr;) {
        const ParserPosition& p = n->getPosition();
        const int s = p.nameOffset;
        if (s >= running) {
            TextOfs at;
            if (!cursor.moveTo(s, at)) return;
            running = s;
            const uint16_t nameClass =
                document != nullptr && document->getWidgetFromNode(n) != nullptr ? WidgetName : Keyword;
            if (p.nameLength > 0) cursor.mark(nameClass, s, p.nameLength);
            if (p.valueOffset >= 0 && p.valueLength > 0 && p.valueOffset >= s + p.nameLength)
                cursor.mark(valueClass(n->getValue()), p.valueOffset, p.valueLength);
        }
        n = nextInTree(n, &root, s >= 0);
    }
}

// ---- Painting --------------------------------------------------------------------------

void NodeSyntaxHighlighter::onStyleChanged(StyleEdit*, const ZRWidget* widget) {
    if (widget != nullptr) {
        struct Source {
            std::string_view name;
            qk::Color* target;
        };
        const Source sources[] = {{"--text-editor-tag-comment", &colors[Comment]},
                                  {"--text-editor-tag-keyword", &colors[Keyword]},
                                  {"--text-editor-text", &colors[Plain]},
                                  {"--text-editor-tag-number", &colors[Number]},
                                  {"--text-editor-tag-string", &colors[String]},
                                  {"--text-editor-tag-variable", &colors[Variable]},
                                  {"--text-editor-tag-class", &colors[WidgetName]},
                                  {"--text-editor-node-highlight", &highlightColor}};
        for (const Source& s : sources)
            *s.target = widget->getCSSVarColor(s.name, *s.target);
    }
    clearFontSpecCache();
}

void NodeSyntaxHighlighter::onBeforePaintFragment(DrawList*, const TextPaintProps* props, TextFragment* fragment) {
    TextProps::Data* state = props->props->push();
    const uint16_t cls = classOf(*fragment);
    if (cls >= kClassCount) return;
    state->color = colors[cls];
    if (cls == Comment) state->spec.setStyle(FontStyle::Italic);
    else if (cls == WidgetName) state->spec.setWeight(FontWeight::Bold);
    else return;
    updateFontSpecCache(state->spec);
    for (const CachedFont* slot : {&boldFont, &italicFont, &boldItalicFont})
        if (slot->font && sameFontSpec(slot->spec, state->spec)) state->font = slot->font;
}

void NodeSyntaxHighlighter::onAfterPaintFragment(DrawList*, const TextPaintProps* props, TextFragment*) {
    props->props->Pop();
}

void NodeSyntaxHighlighter::onPaintBlock(DrawList* list, StyleEdit* engine, const TextPaintProps* props) {
    if (highlightLength <= 0 || props->block != highlightStart.block || props->listener == nullptr) return;
    TextBlock& block = *props->block;
    const TextOfs stop{&block, std::min(highlightStart.ofs + highlightLength, block.length())};
    qk::Region text, content;
    for (size_t i = fragmentAt(block, highlightStart.ofs); i < block.fragments.size(); ++i) {
        TextFragment& f = block.fragments[i];
        if (int(f.ofs) >= stop.ofs) break;
        engine->textFragmentBuildSelectionRegion(f, props, highlightStart, stop, text, content);
    }
    for (int i = 0; i < text.count(); ++i)
        props->listener->drawTextSelectionBg(list, text.rect(i), highlightColor);
}

} // namespace zr
