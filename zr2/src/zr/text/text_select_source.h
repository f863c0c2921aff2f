#pragma once

#include "qk/container/link_list.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/object/typed_object.h"

namespace zr {

class TextSelectArea;
class ZRWidget;

// What a text widget offers to a selection that spans several widgets. A
// source belongs to at most one TextSelectArea, which never owns it; the
// source leaves its area when it is destroyed.
class TextSelectSource {
    ZR_TYPED_INTERFACE(TextSelectSource)

public:
    TextSelectSource() = default;
    TextSelectSource(const TextSelectSource&) = delete;
    TextSelectSource& operator=(const TextSelectSource&) = delete;
    virtual ~TextSelectSource();

    virtual ZRWidget* getTextSelectSourceWidget() = 0;
    virtual void textSelectAll() = 0;
    virtual void textSelectNone() = 0;
    // Byte offset nearest to a point in the source widget's coordinates.
    virtual int textSelectGetTextOffset(qk::Vec2T<int> point) = 0;
    virtual void textSelectOffsetToEnd(int offset) = 0;
    virtual void textSelectSet(int begin, int end) = 0;
    virtual bool textSelectGet(int& begin, int& end) = 0;
    // The text the offsets refer to; the widget's text unless the source
    // shows a rewritten form of it (markup removed).
    virtual qk::ImmutableString getTextSelectSourceText();
    virtual void onTextSelectAreaRemoved(TextSelectArea*) {}
    virtual void onTextSelectAreaAdded(TextSelectArea*) {}

    // Joining and leaving; null leaves the current area.
    void addToTextSelectArea(TextSelectArea* newArea);
    // Joins the innermost area being processed, or leaves when there is
    // none; whether the source now has an area.
    bool addToTextSelectAreaInContext();
    void removeFromTextSelectArea();
    TextSelectArea* getTextSelectArea() const { return area; }
    bool inTextSelectArea() const { return area != nullptr; }
    void leaveTextSelectArea() { removeFromTextSelectArea(); }

    // Requests handed to the area; false when there is none and the source
    // must handle them itself.
    bool invokeAreaSelectStart(int begin, int end, bool extend);
    bool invokeAreaSelectStart(int offset, bool extend) { return invokeAreaSelectStart(offset, offset, extend); }
    bool invokeAreaSelectCopy();
    bool invokeAreaSelectAll();
    bool invokeAreaSelectNone();

private:
    friend class TextSelectArea;
    struct AreaLink : qk::Link {
        TextSelectSource* owner = nullptr;
    };
    AreaLink areaLink;
    TextSelectArea* area = nullptr;
};

} // namespace zr
