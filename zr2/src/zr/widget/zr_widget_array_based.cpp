#include "zr/widget/zr_widget_array_based.h"

#include <algorithm>

namespace zr {

ZRWidgetArrayBased::ZRWidgetArrayBased() {
    setFlag(wflag::kChildArray, true);
}

ZRWidgetArrayBased::~ZRWidgetArrayBased() {
    // The base destructor removes the children after this part is gone: it
    // must not reach for the array any more.
    setFlag(wflag::kChildArray, false);
}

void ZRWidgetArrayBased::addToArray(ZRWidget* child, WidgetZRel rel, ZRWidget* reference) {
    if (reference == nullptr) {
        if (rel == WidgetZRel::After)
            items.insert(items.begin(), child);
        else
            items.push_back(child);
        return;
    }
    // The common case, appending after the last child, needs no search.
    if (rel == WidgetZRel::After && !items.empty() && items.back() == reference) {
        items.push_back(child);
        return;
    }
    auto it = std::find(items.begin(), items.end(), reference);
    if (it == items.end())
        items.push_back(child);
    else
        items.insert(rel == WidgetZRel::After ? it + 1 : it, child);
}

void ZRWidgetArrayBased::removeFromArray(ZRWidget* child) {
    if (child->getNextSibling() == nullptr && !items.empty() && items.back() == child) {
        items.pop_back();
        return;
    }
    auto it = std::find(items.begin(), items.end(), child);
    if (it != items.end()) items.erase(it);
}

int ZRWidgetArrayBased::getArrayIndexOfChild(const ZRWidget* child) const {
    auto it = std::find(items.begin(), items.end(), child);
    return it == items.end() ? -1 : int(it - items.begin());
}

void ZRWidgetArrayBased::rebuildArrayFromLinkedList() {
    items.clear();
    items.reserve(size_t(getChildCount()));
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling())
        items.push_back(c);
}

} // namespace zr
