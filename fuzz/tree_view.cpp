// Replays source changes, scrolls, jumps, expands, collapses and partial
// reveals of subtrees on an offscreen tree view, once plainly and once with
// inserted rows growing in and removed rows leaving as ghosts, and, after every frame,
// compares its built rows with the visible pre-order computed naively. Any disagreement aborts; freed
// rows touched again show under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/zr/tree/tree_model_check.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"

namespace {

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    if (size > 1200) return 0;
    std::string failure;
    for (const bool rowAnims : {false, true}) {
        zr::test::TreeModelCheck check(true, rowAnims);
        failure = check.run(data, size);
        if (!failure.empty()) {
            if (rowAnims) failure += " (with row animations)";
            break;
        }
    }
    if (zr::WidgetContextState* state = zr::WidgetContextState::current()) state->deletePendingWidgets();
    if (!failure.empty()) {
        std::fprintf(stderr, "tree model check: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
