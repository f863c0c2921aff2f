#pragma once

#include "zr/platform/backend_i.h"

#include <atomic>
#include <string>
#include <vector>

namespace zr::test {

// A native backend under the test's control: a clock that moves only when
// told, a record of debug output and a count of wake-ups.
class FakeBackend : public BackendI {
public:
    double appGetTime() override { return time; }
    void appDebugOut(const char* text) override { debugLines.emplace_back(text); }
    void appWakeEventLoop() override { wakeCount.fetch_add(1); }
    uint32_t appRequiredRendererViewportCap() override { return requiredCaps; }
    BackendViewportI* appGetViewportsInterface() override { return viewportsInterface; }
    // Hands file dialogs on to a real backend when one is set.
    bool appOpenFileDialog(Viewport* vp, const FileDialogParams& params) override {
        return fileDialogs != nullptr && fileDialogs->appOpenFileDialog(vp, params);
    }

    double time = 1.0;
    std::vector<std::string> debugLines;
    std::atomic<int> wakeCount{0};
    uint32_t requiredCaps = 0;
    BackendViewportI* viewportsInterface = nullptr;
    BackendI* fileDialogs = nullptr;
};

} // namespace zr::test
