// Feeds arbitrary bytes to the analyzer view as saved settings or as a look
// file of the spectrum or the oscilloscope (the first byte picks): bytes it
// refuses must leave every setting as it was, and settings it accepted must
// save to data that loads back to the same settings.

#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zraudio/widgets/zr_analyzer_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    check(context != nullptr);
    zr::ZRSystem::setCurrentContext(context);
    return context;
}

std::vector<uint8_t> saved(const zr::ZRAnalyzerView& view) {
    std::vector<uint8_t> out;
    view.saveSettings(out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    if (size == 0) return 0;
    const auto mode = zr::ZRAnalyzerView::Mode(data[0] % 3 == 1 ? 0 : data[0] % 3 == 2 ? 2 : 3);
    ++data;
    --size;
    {
        auto view = std::make_unique<zr::ZRAnalyzerView>();
        const std::vector<uint8_t> before = saved(*view);
        const bool read = mode == zr::ZRAnalyzerView::kAllModes ? view->loadSettings(data, size)
                                                                 : view->decode(data, size, mode);
        if (!read) {
            check(saved(*view) == before);
        } else {
            if (mode != zr::ZRAnalyzerView::kAllModes) view->applyAll(mode);
            const std::vector<uint8_t> first = saved(*view);
            check(view->loadSettings(first.data(), first.size()));
            check(saved(*view) == first);
        }
    }
    if (zr::WidgetContextState* state = zr::WidgetContextState::current()) state->deletePendingWidgets();
    return 0;
}
