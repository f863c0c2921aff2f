#pragma once

#include "qk/string/immutable_string.h"
#include "zr/controls/zr_button.h"

namespace zr {

// A button to drag a file out of the program. Moving a held pointer past
// a small threshold asks the owner for the file (one try per press) and
// hands it to the native file drag; without such a move it is a plain
// button.
class ZRFileDragHandle : public ZRButton {
    ZR_TYPED_OBJECT(ZRFileDragHandle, ZRButton)

public:
    using Callback = bool (*)(void* userData, qk::ImmutableString& path);

    ZRFileDragHandle();
    ~ZRFileDragHandle() override;

    bool onEvent(const WidgetEvent& event) override;

    Callback callback = nullptr;
    void* userData = nullptr;

private:
    int threshold() const;
    void startDrag();

    int pressX = 0, pressY = 0;
    bool armed = false;
    bool started = false;
};

} // namespace zr
