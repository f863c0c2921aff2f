/*
 * Hands a drag to the installed hook, or deletes data and drag image and returns false, since the
 * caller gives both up.
 */
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

ZRWidget::StartDragDropHook startDragDropHook = nullptr;

} // namespace

void ZRWidget::setStartDragDropHook(StartDragDropHook hook) {
    startDragDropHook = hook;
}

bool ZRWidget::startDragDrop(TypedObject* data, ZRWidget* dragImage) {
    if (startDragDropHook != nullptr) return startDragDropHook(this, data, dragImage);
    delete data;
    delete dragImage;
    return false;
}

} // namespace zr
