#pragma once

#include "qk/math/color.h"
#include "zr/text/syntax_highlighter.h"
#include "zr/text/text_block.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zr {

class ResourceEditorData;
class ZRNode;

// Colours resource text from the parsed node tree rather than from tokens:
// every node's recorded name and value ranges, and the document's comment
// lines, are stamped as a class into the engine's fragments, which painting
// turns into a colour and font. Also marks the selected widget's name.
class NodeSyntaxHighlighter : public SyntaxHighlighter {
public:
    enum SyntaxClass : uint16_t {
        Plain = 0,
        Comment = 1,
        WidgetName = 2,
        Keyword = 3,
        Variable = 4,
        Number = 5,
        String = 6,
    };
    static constexpr int kClassCount = 7;
    // The class lives in the low ten bits of a fragment's highlighter data.
    static constexpr uint16_t kClassMask = 0x3FF;

    NodeSyntaxHighlighter();

    // What colouring reads: the editor's style, the 1-based comment line
    // numbers in ascending order and the document's node-to-widget map.
    void link(const ZRWidget* editor, const std::vector<int>* commentLines, const ResourceEditorData* document);

    void onPaintBlock(DrawList* list, StyleEdit* engine, const TextPaintProps* props) override;
    void onBeforePaintFragment(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
    void onAfterPaintFragment(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
    void onStyleChanged(StyleEdit* engine, const ZRWidget* widget) override;

    // Stamps the classes of the whole text of engine from root's tree.
    void updateFragmentColors(ZRNode& root, StyleEdit& engine);
    // Stamps cls from the fragment holding `from` up to, not including, the
    // first fragment of to's block that starts at or after `to`.
    static void setSyntaxData(uint16_t cls, const TextOfs& from, const TextOfs& to);
    static uint16_t classOf(const TextFragment& fragment) { return fragment.syntaxData & kClassMask; }

    void setNodeHighlight(const TextOfs& start, int length);
    void clearNodeHighlight() { setNodeHighlight(TextOfs{}, 0); }
    const TextOfs& getNodeHighlightStart() const { return highlightStart; }
    int getNodeHighlightLength() const { return highlightLength; }

    std::array<qk::Color, kClassCount> colors;
    qk::Color highlightColor{0u};

private:
    void markNodes(ZRNode& root, StyleEdit& engine);
    void markComments(StyleEdit& engine);

    TextOfs highlightStart;
    int highlightLength = 0;
    ZRNode* lastRoot = nullptr;
    StyleEdit* lastEngine = nullptr;
    const ZRWidget* editor = nullptr;
    const std::vector<int>* commentLines = nullptr;
    const ResourceEditorData* document = nullptr;
};

} // namespace zr
