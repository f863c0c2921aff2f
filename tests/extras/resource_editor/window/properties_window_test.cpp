#include "pane_rows.h"
#include "pane_window.h"

#include <gtest/gtest.h>

#include <string>

// The properties pane in a real window: the check box of a property row
// clicked through XTest rewrites exactly that property's line of a resource
// file of the tree, as one undo step.

namespace e2e {
namespace {

constexpr const char* kFile = "fuzz/corpus/widget_inflate/controls.zr2";

class PropertiesWindowConcurrent : public PaneWindow<zr::WindowProperties> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPane(420, 620, kFile);
    }
};

TEST_F(PropertiesWindowConcurrent, ClickingABoolEditorRewritesOnlyItsLine) {
    zr::ZRWidget* label = doc->getWidgetFromNode(doc->getRoot().getNode("ZRBoxLayout>ZRLabel"));
    ASSERT_NE(label, nullptr);
    doc->setSelectedWidget(label, nullptr, true);
    pane->getTreeView()->expandAllRecursive();
    settle();
    const zr::ItemIndex row = propertyRow(*pane, "squeezable");
    ASSERT_TRUE(row.isValid());
    settle();
    zr::ZRCheckBox* box = propertyCheckBox(*pane, row);
    ASSERT_NE(box, nullptr) << shot("grid");
    EXPECT_NE(box->getValue(), 0) << "the file sets squeezable";
    const qk::RectT<int> r = box->getRectInRoot(false);
    click(r.x + std::min(r.w / 2, 8), r.y + r.h / 2);
    settle();

    std::string expected = original;
    const std::string was = "\t\tsqueezable true\n";
    const size_t at = expected.find(was);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, was.size(), "\t\tsqueezable false\n");
    EXPECT_EQ(doc->getSource().toString(), expected) << shot("clicked");
    doc->cmdUndo(nullptr);
    EXPECT_EQ(doc->getSource().toString(), original);
}

} // namespace
} // namespace e2e
