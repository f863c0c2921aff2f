/*
 * Keeps the link between a text source and its selection area, and forwards selection requests
 * from the source to that area. Joining a new area first leaves the old one, so a source is never
 * linked to two.
 */
#include "zr/text/text_select_source.h"

#include "zr/text/text_select_area.h"
#include "zr/widget/zr_widget.h"

namespace zr {

TextSelectSource::~TextSelectSource() { removeFromTextSelectArea(); }

qk::ImmutableString TextSelectSource::getTextSelectSourceText() {
    ZRWidget* widget = getTextSelectSourceWidget();
    return widget != nullptr ? widget->getText() : qk::ImmutableString();
}

void TextSelectSource::addToTextSelectArea(TextSelectArea* newArea) {
    // Joining the present area again does nothing, so the added notices are not repeated.
    if (newArea == area) return;
    removeFromTextSelectArea();
    // The pointer is set before the area is told, so code called from the next steps already sees
    // the source as a member.
    area = newArea;
    if (newArea == nullptr) return;
    newArea->addSource(this);
    newArea->onAddedTextSelectSource(this);
    onTextSelectAreaAdded(newArea);
}

bool TextSelectSource::addToTextSelectAreaInContext() { return TextSelectArea::addSourceToAreaInContext(this); }

void TextSelectSource::removeFromTextSelectArea() {
    if (area == nullptr) return;
    // The area calls back with the notice; it must see the source as still
    // belonging to it until it has unlinked it.
    area->removeSource(this);
    area = nullptr;
}

bool TextSelectSource::invokeAreaSelectStart(int begin, int end, bool extend) {
    // False tells the source to handle the request itself.
    if (area == nullptr) return false;
    area->onSourceSelectStart(this, begin, end, extend);
    return true;
}

bool TextSelectSource::invokeAreaSelectCopy() {
    if (area == nullptr) return false;
    area->textSelectCopyToClipboard();
    return true;
}

bool TextSelectSource::invokeAreaSelectAll() {
    if (area == nullptr) return false;
    area->textSelectAll();
    return true;
}

bool TextSelectSource::invokeAreaSelectNone() {
    if (area == nullptr) return false;
    area->textSelectNone();
    return true;
}

} // namespace zr
