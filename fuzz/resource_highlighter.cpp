// Resource text opened in the resource editor is coloured from its parsed
// node tree: the recorded name and value ranges of every node and the
// comment lines are stamped into the text engine's fragments. The input up
// to the first zero byte is loaded as the document (parsed, widgets built)
// and coloured; the bytes after it then replace the engine's text without a
// new parse and the old tree colours it again, as it does when an edit no
// longer parses. Every fragment must end with a class the painter knows and
// nothing outside the class bits may change.
#include "resource_editor/node_syntax_highlighter.h"
#include "resource_editor/resource_editor_data.h"
#include "widget_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Marks the bits above the class in every fragment, so that a stamp that
// spills over them shows.
constexpr uint16_t kForeignBits = uint16_t(~zr::NodeSyntaxHighlighter::kClassMask);

void markForeignBits(zr::StyleEdit& engine) {
    for (zr::TextBlock* b = engine.firstBlock(); b != nullptr; b = b->nextBlock())
        for (zr::TextFragment& f : b->fragments)
            f.syntaxData = uint16_t(f.syntaxData | kForeignBits);
}

void check(zr::StyleEdit& engine, const char* when) {
    int line = 1;
    for (zr::TextBlock* b = engine.firstBlock(); b != nullptr; b = b->nextBlock(), ++line) {
        for (const zr::TextFragment& f : b->fragments) {
            if (zr::NodeSyntaxHighlighter::classOf(f) >= zr::NodeSyntaxHighlighter::kClassCount ||
                (f.syntaxData & kForeignBits) != kForeignBits) {
                std::fprintf(stderr, "%s: fragment at %u of line %d has syntax data %#x\n", when, f.ofs, line,
                             unsigned(f.syntaxData));
                __builtin_trap();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::widgetContext();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view loaded = input.substr(0, split);

    zr::ResourceEditorData doc;
    doc.loadFromString(loaded);
    zr::NodeSyntaxHighlighter highlighter;
    highlighter.link(nullptr, &doc.getCommentLines(), &doc);
    markForeignBits(doc);
    highlighter.updateFragmentColors(doc.getRoot(), doc);
    check(doc, "loaded text");

    if (split < input.size()) {
        doc.setText(qk::ImmutableString(input.substr(split + 1)));
        markForeignBits(doc);
        highlighter.updateFragmentColors(doc.getRoot(), doc);
        check(doc, "another text under the old tree");
    }
    doc.clearObsoleteWidgets();
    return 0;
}
