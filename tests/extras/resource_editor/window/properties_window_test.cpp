#include "pane_window.h"

#include "resource_editor/window_properties.h"
#include "zr/controls/zr_check_box.h"
#include "zr/resource/property/property_base.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <string>

// The properties pane in a real window: the check box of a property row
// clicked through XTest rewrites exactly that property's line of a resource
// file of the tree, as one undo step.

namespace e2e {
namespace {

constexpr const char* kFile = "fuzz/corpus/widget_inflate/controls.zr2";

zr::ZRCheckBox* firstCheckBox(zr::ZRWidget* w) {
    if (w == nullptr) return nullptr;
    if (auto* box = zr::typedCast<zr::ZRCheckBox>(w)) return box;
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (zr::ZRCheckBox* found = firstCheckBox(c)) return found;
    return nullptr;
}

class PropertiesWindowConcurrent : public PaneWindow<zr::WindowProperties> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPane(420, 620, kFile);
    }
    // The grid's row of a property, scrolled into view; its index in the
    // tree (through the filter).
    zr::ItemIndex rowOf(std::string_view keyword) {
        zr::PropertyTreeItemSource& source = pane->getItemSource();
        zr::PropertyTree& tree = source.getPropertyTree();
        const auto find = [&](auto& self, zr::PropertyTree::Handle parent) -> zr::PropertyTree::Handle {
            for (auto h = tree.firstChildOf(parent); h != zr::PropertyTree::kNone; h = tree.nextSiblingOf(h)) {
                const zr::PropertyBase* p = tree.getData(h).context.property;
                if (p != nullptr && p->keyword == keyword && !tree.getData(h).isGroup()) return h;
                if (const auto inner = self(self, h); inner != zr::PropertyTree::kNone) return inner;
            }
            return zr::PropertyTree::kNone;
        };
        const zr::ItemIndex shown = pane->getProxy().mapFromInputIndex(source.indexFromNode(find(find, tree.getRoot())));
        pane->getTreeView()->scrollToIndex(shown);
        settle();
        return shown;
    }
};

TEST_F(PropertiesWindowConcurrent, ClickingABoolEditorRewritesOnlyItsLine) {
    zr::ZRWidget* label = doc->getWidgetFromNode(doc->getRoot().getNode("ZRBoxLayout>ZRLabel"));
    ASSERT_NE(label, nullptr);
    doc->setSelectedWidget(label, nullptr, true);
    pane->getTreeView()->expandAllRecursive();
    settle();
    const zr::ItemIndex row = rowOf("squeezable");
    ASSERT_TRUE(row.isValid());
    zr::ZRTreeView* tree = pane->getTreeView();
    tree->validateList();
    zr::ZRVirtualTreeRow* rowWidget = tree->getRowWidget(row);
    ASSERT_NE(rowWidget, nullptr) << shot("grid");
    zr::ZRCheckBox* box = firstCheckBox(tree->getCellWidget(rowWidget, 1));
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
