#pragma once

#include "window_app.h"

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
        WindowApp::TearDown();
        if (managed) NativeWindow::stopWindowManager();
    }

    bool managed = false;
};

} // namespace e2e
