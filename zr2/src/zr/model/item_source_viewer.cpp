/*
 * Ties a viewer to one source and an optional widget builder, and routes widget requests between
 * the two. Attaching means putting the viewer's link in the source's viewer list, which setSource,
 * detachForSourceDelete and the destructor keep in step with the source pointer. The build and
 * commit calls need a source to be set; hasRowCompanions also answers without one.
 */
#include "zr/model/item_source_viewer.h"

namespace zr {

ItemSourceViewer::~ItemSourceViewer() {
    if (qk::LinkList* list = link.getList()) list->remove(&link);
}

void ItemSourceViewer::setSource(ItemSource* newSource, ItemWidgetBuilder* newBuilder, bool notify) {
    // A builder never stays without a source, so a non-null builder implies a source below.
    if (newSource == nullptr) newBuilder = nullptr;
    if (newSource == source && newBuilder == builder) return;
    // The hook runs while the old source and builder are still in place.
    if (notify) onBeforeSourceChange();
    // Changing only the builder keeps the viewer's place in the list. A new source gets it at the
    // front, so the list runs from newest to oldest.
    if (newSource != source) {
        if (qk::LinkList* list = link.getList()) list->remove(&link);
        source = newSource;
        if (source != nullptr) source->getViewerList().addFirst(&link);
    }
    builder = newBuilder;
    if (notify) onAfterSourceChanged();
}

void ItemSourceViewer::detachForSourceDelete() {
    // The onBeforeSourceDelete hook may already have detached this viewer; a second pair of change
    // callbacks is then skipped.
    if (source == nullptr && builder == nullptr) return;
    onBeforeSourceChange();
    if (qk::LinkList* list = link.getList()) list->remove(&link);
    source = nullptr;
    builder = nullptr;
    onAfterSourceChanged();
}

void ItemSourceViewer::doBeforeSourceDelete() {
    onBeforeSourceDelete();
    detachForSourceDelete();
}

// The builder's answer is final here, even when it is null; only the editor calls fall back to the
// source.
ZRWidget* ItemSourceViewer::buildItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, int& columnSpan) {
    if (builder != nullptr) return builder->createItemWidget(source, index, column, reuse, this, columnSpan);
    return source->createItemWidget(index, column, reuse, this, columnSpan);
}

void ItemSourceViewer::updateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row) {
    if (builder != nullptr) builder->updateItemRowWidget(source, update, index, row, this);
    else source->onUpdateItemRowWidget(update, index, row, this);
}

uint32_t ItemSourceViewer::getRowCompanions(const ItemIndex& index) {
    if (builder != nullptr) return builder->getRowCompanions(source, index, this);
    return source->getRowCompanions(index);
}

ZRWidget* ItemSourceViewer::buildRowCompanionWidget(const ItemIndex& index, uint32_t which, ZRWidget* reuse) {
    if (builder != nullptr) return builder->createRowCompanionWidget(source, index, which, reuse, this);
    return source->createRowCompanionWidget(index, which, reuse, this);
}

// Either side can ask for companions: the source by its capability flag, or the builder.
bool ItemSourceViewer::hasRowCompanions() {
    if (source == nullptr) return false;
    if ((source->getCapabilities() & ItemSource::RowCompanionWidgets) != 0) return true;
    return builder != nullptr && builder->hasRowCompanions();
}

ZRWidget* ItemSourceViewer::buildEditorWidget(const ItemIndex& index, int column) {
    if (builder != nullptr)
        if (ZRWidget* editor = builder->createEditorWidget(source, index, column, this)) return editor;
    return source->createEditorWidget(index, column, this);
}

// A builder that returns false passes the commit on to the source, which can then receive an
// editor the builder made.
bool ItemSourceViewer::commitEditorValue(const ItemIndex& index, int column, ZRWidget* editor) {
    if (builder != nullptr && builder->commitEditorValue(source, index, column, editor)) return true;
    return source->commitEditorValue(index, column, editor);
}

} // namespace zr
