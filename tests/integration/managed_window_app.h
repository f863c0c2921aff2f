#pragma once

#include "window_app.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

namespace e2e {

// The window harness with openbox managing the server's windows; skips the
// test where openbox does not take the server. Subclasses open their window
// after this SetUp, and it stops the window manager after the window is gone.
class ManagedWindowApp : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        managed = NativeWindow::startWindowManager();
        if (!managed) GTEST_SKIP() << "no openbox";
    }
    void TearDown() override {
        if (styledRoot && viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
        if (managed) NativeWindow::stopWindowManager();
    }
    // Opens the scene with popups allowed X windows of their own and the
    // sheet on the main viewport's root too, where popups lie beside the
    // styled widgets; fails the test unless the manager shows the window.
    void openWithPopupWindows(int width, int height, const char* resource, const char* sheet) {
        allowPopupWindows();
        open(width, height, resource, sheet);
        if (HasFatalFailure()) return;
        viewport->root->setOwnStyleContext(&styles);
        styledRoot = true;
        settle();
        ASSERT_TRUE(waitUntilViewable(native->xWindow())) << "the window manager shows the window";
    }

    bool managed = false;
    bool styledRoot = false;
};

} // namespace e2e
