// Resource text opened in the resource editor is outside input: the text
// (up to the first zero byte) is loaded as the document, and the bytes after
// it are a script of structural commands, property writes and undo. After
// every step the source pane's engine shows the document's text and that
// text parses; undoing everything gives back the loaded bytes.
#include "resource_editor/resource_editor_data.h"
#include "widget_context.h"
#include "zr/runtime/zr_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n---\n%.*s\n---\n", what, int(text.size()), text.data());
    __builtin_trap();
}

void collect(zr::ResourceEditorData& doc, zr::ZRWidget* parent, std::vector<zr::ZRWidget*>& out) {
    for (zr::ZRWidget* w = parent->getContentRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        if (doc.getNodeFromWidget(w) != nullptr) out.push_back(w);
        collect(doc, w, out);
    }
}

// The engine shows the source and the source reads as resource text.
void check(zr::ResourceEditorData& doc) {
    qk::ImmutableString shown;
    doc.getText(shown);
    if (shown.view() != doc.getSource().view()) fail("the engine shows another text", doc.getSource().view());
    zr::ZRNode fresh;
    if (!fresh.readStringData(doc.getSource().view(), zr::NodeReadFlags::None))
        fail("the text no longer parses", doc.getSource().view());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::widgetContext();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string text(input.substr(0, split));
    const std::string_view script = split < input.size() ? input.substr(split + 1) : std::string_view();

    zr::ZRSystem::setClipboardText({});
    zr::ResourceEditorData doc;
    doc.loadFromString(text);
    check(doc);
    // Two bytes a step: the command and which widget it works on.
    for (size_t i = 0; i + 1 < script.size() && i < 64; i += 2) {
        std::vector<zr::ZRWidget*> widgets;
        collect(doc, &doc.getBuildContainer(), widgets);
        const auto pick = uint8_t(script[i + 1]);
        zr::ZRWidget* target = widgets.empty() ? nullptr : widgets[pick % widgets.size()];
        doc.setSelectedWidget(target, nullptr, false);
        switch (uint8_t(script[i]) % 8) {
        case 0: doc.cmdCut(nullptr); break;
        case 1: doc.cmdCopy(); doc.cmdPaste(nullptr); break;
        case 2: doc.cmdDuplicate(nullptr); break;
        case 3: doc.cmdDelete(nullptr); break;
        case 4:
            if (target != nullptr) {
                target->setOpacity(float(pick % 101) / 100.0f);
                doc.writeChangedProperty("opacity", zr::PropertyContext(target, nullptr, 0), nullptr, false);
            }
            break;
        case 5:
            if (target != nullptr) {
                target->setID(zr::ZRID(pick) + 1);
                doc.writeChangedProperty("id", zr::PropertyContext(target, nullptr, 0), nullptr, false);
            }
            break;
        case 6:
            if (widgets.size() > 1) {
                zr::ZRNode* into = doc.getNodeFromWidget(widgets[(pick / 7) % widgets.size()]);
                doc.dropNodes({doc.getNodeFromWidget(target)}, into, nullptr, (pick & 1) != 0);
            }
            break;
        default: doc.cmdUndo(nullptr); break;
        }
        doc.clearObsoleteWidgets();
        check(doc);
    }
    while (!doc.undoRedo.undos.empty())
        doc.cmdUndo(nullptr);
    check(doc);
    if (doc.getSource().view() != text) fail("undoing everything does not give back the loaded text", doc.getSource().view());
    return 0;
}
