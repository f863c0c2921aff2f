#pragma once

#include "window_manager/zr_window_manager.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/input/dialog_fixture.h"

#include <memory>

namespace zr::test {

// A manager over the viewport's root with two window types, animations
// finishing at once, and the in-app dialogs it asks its questions with.
class LayoutsUiFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        manager = std::make_unique<WindowManager>(vp->root);
        for (const char* name : {"Alpha", "Beta"}) {
            manager->getRegistry().registerInternal(name, []() -> ZRWindow* { return new ZRDockWindow(); }, nullptr,
                                                    {});
        }
    }
    void TearDown() override {
        manager.reset();
        DialogFixture::TearDown();
    }

    std::unique_ptr<WindowManager> manager;
};

} // namespace zr::test
