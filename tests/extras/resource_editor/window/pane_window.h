/*
 * Shows a single resource editor pane in a test window, on a document loaded from the source tree.
 * openWithPane() creates the document before the pane that is constructed on it, and TearDown()
 * takes them down in the opposite order. Tests then change the document or the pane and compare
 * its source with original.
 */
#pragma once

#include "window_app.h"

#include "resource_editor/resource_editor_data.h"
#include "zr/resource/property/property_value_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace e2e {

// A resource editor pane of type P in a real window, over a document that
// holds a resource file of the tree.
template <class P> class PaneWindow : public WindowApp {
protected:
    void openWithPane(int width, int height, const char* file) {
        open(width, height, "ZRWidget\n\tid top\n\tlp\n\t\theight 1\n", "#root { background-color: #ffffff }");
        // A fatal failure in open() only leaves open(), so it has to be looked up here.
        if (HasFatalFailure()) return;
        doc = std::make_unique<zr::ResourceEditorData>();
        std::ifstream in(std::string(ZR_SOURCE_ROOT) + "/" + file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        original = all.str();
        ASSERT_FALSE(original.empty()) << file;
        doc->loadFromString(original);
        pane = new P(*doc);
        zr::LayoutParams params;
        params.setWidth(width - 20);
        params.setHeight(height - 40);
        pane->setLayoutParams(params);
        root->addChildRelative(pane, zr::WidgetZRel::Before, nullptr);
        settle();
    }
    // pane is still null when openWithPane() stopped early; otherwise it is detached from root
    // before it is deleted.
    void TearDown() override {
        if (pane != nullptr) {
            root->removeChild(pane);
            delete pane;
        }
        doc.reset();
        WindowApp::TearDown();
    }

    // The window as it shows now, written as a PNG; the path.
    std::string shot(const std::string& name) {
        capture();
        return saveLastFrame(name);
    }
    // Compares the text engine's copy with the document source and returns the source.
    std::string text() const {
        qk::ImmutableString shown;
        doc->getText(shown);
        EXPECT_EQ(shown.view(), doc->getSource().view()) << "the text engine shows another text";
        return doc->getSource().toString();
    }
    zr::ZRWidget* widgetAt(std::string_view path) { return doc->getWidgetFromNode(doc->getRoot().getNode(path)); }

    std::unique_ptr<zr::ResourceEditorData> doc;
    P* pane = nullptr;
    std::string original;
};

} // namespace e2e
