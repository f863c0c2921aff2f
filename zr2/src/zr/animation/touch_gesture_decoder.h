#pragma once

#include "qk/container/function.h"
#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

class WidgetEvent;
class ZRWidget;

// Up to four touches a gesture decoder follows; positions in root
// coordinates as last stored.
struct WigetTouchTracker {
    static constexpr uint16_t kFree = 0xFFFF;
    static constexpr uint8_t kNoIndex = 255;
    static constexpr uint8_t kSlots = 4;

    struct Slot {
        qk::Vec2T<int> position;
        uint16_t touchId = kFree;
    };

    uint8_t count = 0;
    Slot slots[kSlots];

    // The slot of a touch id, kNoIndex when untracked or above 15.
    uint8_t findTrackIndex(uint16_t id) const;
    // Takes the first free slot; kNoIndex when all four are used.
    uint8_t addTrackedTouchId(uint16_t id);
    void removeTrackedIndex(uint8_t index);
    void clearTrackedTouches();
    // The first used slot after index; kNoIndex counts as before slot 0.
    uint8_t getNextTrackedIndex(uint8_t index) const;
};

// Turns two fingers on one widget into pinch zoom and pan through the
// widget's kinetic scroller: the touches that go down on it are captured,
// and while two are down each move zooms by the change of their span and
// moves the content with their centre. A widget that wants this owns one,
// points it at itself and hands it each event before handling the event.
class TouchGestureDecoder {
public:
    qk::Function<void(qk::Vec2T<int> centre, qk::Vec2T<int> centreDelta, double scale)> onPinchMove;
    qk::Function<void(qk::Vec2T<int> centre)> onPinchStart;
    qk::Function<void()> onPinchEnd;

    enum State : uint8_t { Idle = 0, Pinching = 1, Ended = 2 };

    virtual ~TouchGestureDecoder() = default;

    virtual void setTargetWidget(ZRWidget* widget);
    // True when the decoder consumed the event.
    virtual bool handleEvent(const WidgetEvent& event);

    // The midpoint of the first two tracked touches in the target's scroll
    // root; (0, 0) with fewer than two or without a target.
    qk::Vec2T<int> getCenter() const;
    void onGestureStart();
    void updatePinchZoom();
    void onGestureEnded();

    const WigetTouchTracker& getTracker() const { return tracker; }
    State getState() const { return state; }

private:
    bool onTouchDown(const WidgetEvent& event);
    bool onTouchUp(const WidgetEvent& event);
    bool onTouchMove(const WidgetEvent& event);

    WigetTouchTracker tracker;
    ZRWidget* target = nullptr;
    State state = Idle;
};

} // namespace zr
