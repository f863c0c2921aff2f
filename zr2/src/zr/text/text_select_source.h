#pragma once

#include "qk/math/vec2.h"
#include "zr/object/typed_object.h"

namespace zr {

class ZRWidget;

// What a text widget offers to a selection that spans several widgets.
// Until the selection areas exist no area is ever joined: every offer to an
// area is declined, so widgets keep their own selection.
class TextSelectSource {
    ZR_TYPED_INTERFACE(TextSelectSource)

public:
    virtual ~TextSelectSource() = default;

    virtual ZRWidget* getTextSelectSourceWidget() = 0;
    virtual void textSelectAll() = 0;
    virtual void textSelectNone() = 0;
    virtual int textSelectGetTextOffset(qk::Vec2T<int> point) = 0;
    virtual void textSelectOffsetToEnd(int offset) = 0;
    virtual void textSelectSet(int start, int end) = 0;
    virtual bool textSelectGet(int& start, int& end) = 0;
    virtual void onTextSelectAreaRemoved() {}
    virtual void onTextSelectAreaAdded() {}

    bool inTextSelectArea() const { return false; }
    void addToTextSelectAreaInContext() {}
    void leaveTextSelectArea() {}
    bool invokeAreaSelectStart(int, bool) { return false; }
    bool invokeAreaSelectStart(int, int, bool) { return false; }
    bool invokeAreaSelectAll() { return false; }
    bool invokeAreaSelectCopy() { return false; }
};

} // namespace zr
