// Inflates arbitrary resource text into widgets, through the widgets'
// keywords or through their reflected properties (the first byte picks),
// and checks the tree that comes out: every widget below the receiver, no
// deeper than the text can nest, and all of them gone with the receiver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

namespace {

// The receiver's children sit at depth 1.
int deepest(const zr::ZRWidget* widget, int depth) {
    int out = depth;
    for (zr::ZRWidget* c = widget->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getParent() != widget) std::abort();
        const int d = deepest(c, depth + 1);
        if (d > out) out = d;
    }
    return out;
}

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    zr::registerDefaultWidgets();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    if (size == 0) return 0;
    const bool byReflection = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const int64_t before = zr::ZRWidget::getLiveWidgetCount();
    auto* root = new zr::ZRWidget();
    const bool read = byReflection ? zr::autowidgetLoadStringData(root, text)
                                   : zr::ZRSystem::getWidgetsReader()->loadStringData(root, text);
    if (!read) std::abort();
    // Every widget comes from one node line, and lines nest only so deep; a
    // scroll container puts its content one level lower, in its scroll root.
    if (deepest(root, 0) > 2 * (zr::Parser::kMaxDepth + 1)) std::abort();
    if (root->getFlag(zr::wflag::kEventsSuspended)) std::abort();
    delete root;
    if (zr::WidgetContextState* state = zr::WidgetContextState::current()) state->deletePendingWidgets();
    if (zr::ZRWidget::getLiveWidgetCount() != before) std::abort();
    return 0;
}
