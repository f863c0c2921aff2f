#pragma once

#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// One live touch contact.
struct TouchInfo {
    ZRWidget* widget = nullptr;
    qk::Vec2T<int> widgetPos, widgetDownPos;
    qk::Vec2T<int> rootPos, rootDownPos;
    qk::Vec2T<int> maxMovedAbs, movedRef;
    uint64_t nativeId = 0;
    uint16_t id = 0xFFFF;
    bool ownsPressedState = false;
    uint8_t panEnabled = 1;
    bool panning = false;
};

struct TouchesForWidget {
    int count = 0;
    uint16_t ids[16] = {};
};

// The touches of one context: up to 16, addressed by small ids that are
// reused once freed, each captured by a widget.
class TouchState {
public:
    static constexpr uint16_t kCapacity = 16, kNone = 0xFFFF;

    TouchState();

    uint16_t allocTouchInfo(uint64_t nativeId, ZRWidget* widget);
    void freeTouchID(uint16_t id);
    void freeTouchesForWidget(ZRWidget* widget);
    void setCapturedWidget(uint16_t id, ZRWidget* widget);
    uint16_t getTouchIdFromNative(uint64_t nativeId) const;
    void getTouchIdsForWidget(TouchesForWidget& out, const ZRWidget* widget) const;
    int getTouchCountForWidget(const ZRWidget* widget) const;
    // The tap count of a new touch-down at position on widget.
    int getDownCounter(qk::Vec2T<int> position, ZRWidget* widget);

    bool isValid(uint16_t id) const {
        return id < kCapacity && sparse[id] < count && dense[sparse[id]] == id;
    }
    TouchInfo* get(uint16_t id) { return isValid(id) ? &touches[id] : nullptr; }
    uint16_t getPrimaryTouch() const { return primaryTouch; }
    uint16_t getCount() const { return count; }

private:
    uint16_t count = 0;
    uint16_t dense[kCapacity];
    uint16_t sparse[kCapacity];
    TouchInfo touches[kCapacity];
    uint16_t primaryTouch = kNone;
    ZRWidget* lastDownWidget = nullptr;
    double lastDownTime = -1e300;
    qk::Vec2T<int> lastDownPos;
    int downCounter = 1;

    friend struct InputState;
};

} // namespace zr
