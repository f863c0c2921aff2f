#pragma once

#include "window_app.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

namespace e2e {

// A real window holding a tree view with the id "tree"; the view lets go
// of its source before the window closes.
class TreeWindowApp : public WindowApp {
protected:
    // Opens a 320 x 240 window on `scene` and finds the view.
    void openTree(const char* scene, const char* sheet) {
        zr::registerTreeWidgets();
        open(320, 240, scene, sheet);
        if (HasFatalFailure()) return;
        tree = zr::typedCast<zr::ZRTreeView>(widget("tree"));
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        if (tree != nullptr) tree->setSource(nullptr);
        WindowApp::TearDown();
    }

    zr::ZRTreeView* tree = nullptr;
};

} // namespace e2e
