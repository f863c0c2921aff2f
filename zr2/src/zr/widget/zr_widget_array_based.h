#pragma once

#include "zr/widget/zr_widget.h"

#include <vector>

namespace zr {

// A widget that also keeps its children in an array, in list order, so that
// getChild and getIndexOfChild answer in constant time.
class ZRWidgetArrayBased : public ZRWidget {
    ZR_TYPED_OBJECT(ZRWidgetArrayBased, ZRWidget)

public:
    ZRWidgetArrayBased();
    ~ZRWidgetArrayBased() override;

    void addToArray(ZRWidget* child, WidgetZRel rel, ZRWidget* reference);
    void removeFromArray(ZRWidget* child);
    void clearArray() { items.clear(); }
    ZRWidget* getChildInArray(int index) const {
        return index < 0 || index >= int(items.size()) ? nullptr : items[size_t(index)];
    }
    int getArrayIndexOfChild(const ZRWidget* child) const;
    void verifyArrayMatchesList() const {}
    // Stops keeping the array so that a subclass can fill it in bulk.
    std::vector<ZRWidget*>& suspendBackingArray() {
        setFlag(wflag::kChildArray, false);
        return items;
    }
    void resumeBackingArray(std::vector<ZRWidget*>& array) {
        (void)array;
        setFlag(wflag::kChildArray, true);
    }
    void rebuildArrayFromLinkedList();

private:
    std::vector<ZRWidget*> items;
};

} // namespace zr
