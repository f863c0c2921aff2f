#pragma once

#include <vector>

#include "detached/linux/event_translator.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// One scroll valuator of a pointing device: which valuator, which way, how
// much of it makes one wheel click, and the value it last had.
struct ScrollAxis {
    int number = 0;
    bool vertical = true;
    double increment = 1;
    double last = 0;
    bool lastKnown = false;
};

// A device that scrolls through valuators. Touchpads pan the content by
// pixels; other devices (wheels) move the wheel by fractions of clicks.
struct ScrollDevice {
    int id = 0;
    bool touchpad = false;
    std::vector<ScrollAxis> axes;
};

// What the server says of one motion of the pointer: which device made it
// (0 when not told) and whether that device's axes are absolute.
struct MotionReport {
    int device = 0;
    bool absolute = false;
};

// A device's raw motion, which the server reports before the motion of the
// pointer it makes (and never for a warp): a step, or for some devices the
// position; an axis the device did not move is missing.
struct RawMotion {
    int device = 0;
    unsigned long time = 0;
    bool hasX = false, hasY = false;
    double x = 0, y = 0;
};

// Pointer, smooth scrolling and touch input through XInput 2.2. Buttons and
// motion become the same records as the core events they replace; scroll
// valuators move the wheel smoothly or, on touchpads, make pan gestures;
// touches become touch records. When the server lacks XInput 2.2 nothing is
// selected and the core events keep coming. Main thread, with the Context's
// mutex held while it posts.
class XiPointer {
public:
    // Finds the extension and the devices; false when the server cannot
    // give XInput 2.2.
    bool init(_XDisplay* display);
    // Off: init() leaves the extension alone, as on a server without it.
    // For tests of the core path; process-wide, read by init().
    static void setAllowed(bool allowed);
    bool isActive() const { return opcode >= 0; }
    // Takes the window's buttons, motion and touches as XInput 2 events.
    void select(unsigned long window);
    // An active grab of the client's pointer for the window, its events
    // reported to it; the press's own grab gives way. False when refused.
    bool grab(unsigned long window);
    void ungrab();

    // True for a generic event of the extension, whose data then has to be
    // fetched and handed to handle().
    bool owns(const _XEvent& event) const;
    // The window a fetched extension event happened in; 0 for events of no window.
    static unsigned long windowOf(int evtype, const void* data);
    // One fetched extension event (the cookie's data). Device changes update
    // the scroll valuators; scrolls and touches of the window of `handle`
    // (kNoWindow: not one of ours) are posted. True when the event stands
    // for a core pointer event, given in `core` to be handled as one.
    bool handle(int evtype, const void* data, WindowHandle handle, EventTranslator& translator, EventQueue& queue,
                _XEvent& core);

    // The pointer came in from elsewhere: valuator values seen before are
    // stale, and a pan in progress is over.
    void pointerEntered(EventQueue& queue);
    void endPan(EventQueue& queue);

    // Raw motion events of every device, on or off (the mouse lock reads
    // them while it holds the pointer).
    void watchRawMotion(bool on);
    // A fetched raw motion event; false for any other event.
    static bool rawMotionOf(int evtype, const void* data, RawMotion& raw);
    // Raw button presses of every device, wherever they happen, on or off
    // (an editor inside a host that holds the keys hears of clicks outside).
    void watchRawPresses(bool on);
    // A fetched raw press: its button and time; false for any other event.
    static bool rawPressOf(int evtype, const void* data, unsigned& button, unsigned long& time);
    // What the server says of a fetched motion event's device: whether its
    // axes are absolute, one that gives the hand's position (a tablet, a
    // virtual machine's pointer).
    MotionReport reportOf(int evtype, const void* data) const;
    // Whether the server describes a device (an XIDeviceInfo) that way.
    static bool hasAbsoluteAxes(const void* info);

    // The scroll valuators of a device, as the server describes it.
    void setDevice(ScrollDevice device);
    const ScrollDevice* findDevice(int id) const;

    // Pan pixels for one scroll click of a touchpad.
    static constexpr double kPanPixelsPerClick = 15;

private:
    ScrollDevice* deviceOf(int id);
    void readDevices();
    void selectRawEvents();
    void readDevice(const void* info);
    bool translatePointer(int evtype, const void* data, WindowHandle handle, EventTranslator& translator,
                          EventQueue& queue, _XEvent& core);
    void translateTouch(int evtype, const void* data, WindowHandle handle, EventQueue& queue);
    // Posts what the device's scroll valuators moved by; false when none moved.
    bool scroll(const void* data, WindowHandle handle, EventTranslator& translator, EventQueue& queue);

    _XDisplay* display = nullptr;
    int opcode = -1;
    int grabbed = -1; // the device grab() holds
    bool rawMotion = false;
    bool rawPresses = false;
    std::vector<ScrollDevice> devices;
    std::vector<int> positionDevices;
    WindowHandle panHandle = kNoWindow;
    double panRemainderX = 0;
    double panRemainderY = 0;
};

} // namespace detached
