#pragma once

#include "qk/string/immutable_string.h"
#include "zr/controls/zr_button.h"

namespace zr {

// A button from which the user drags a file out of the program: once the
// pressed pointer has moved more than 4 design pixels, the owner is asked
// for a path (once per press) and a native drag of that file starts. A
// press without that movement clicks as any button does.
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
