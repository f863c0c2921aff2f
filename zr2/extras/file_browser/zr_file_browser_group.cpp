#include "file_browser/zr_file_browser.h"

// The path travels to the other widgets of the sender's group, once: widgets
// that answer by broadcasting themselves are not heard while it runs.

namespace zr {

namespace {

bool broadcasting = false;

ZRWidget* groupRootOf(ZRWidget* w) {
    ZRWidget* top = w;
    for (ZRWidget* up = w; up != nullptr; up = up->getParent()) {
        if (up->isGroupRoot()) return up;
        top = up;
    }
    return top;
}

} // namespace

void ZRFileBrowser::updateGroupWidgets(std::string_view path, ZRWidget* from) {
    if (from == nullptr || from->getGroupID() == 0 || broadcasting) return;
    broadcasting = true;
    const ZRID group = from->getGroupID();
    const qk::ImmutableString text(path);
    ZRWidget* root = groupRootOf(from);
    for (ZRWidget* w = root; w != nullptr; w = w->findNextDeep(root, 0)) {
        if (w == from || w->getGroupID() != group) continue;
        if (auto* browser = typedCast<ZRFileBrowser>(w))
            browser->setSelectedPath(text.view(), false);
        else
            w->setText(text);
    }
    broadcasting = false;
}

} // namespace zr
