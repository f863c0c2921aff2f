/*
 * Turns XInput 2 pointer events into core X events, wheel steps, touchpad pans and touch records.
 * init checks for the extension, selects device changes and lists the pointer devices; handle then
 * takes each event and either fills in a core event for its caller or posts to the queue itself.
 * Scroll valuators give running totals, so each axis keeps its last value and counts nothing until
 * it has one. Whatever may have moved those totals unseen, such as another device taking over or
 * the pointer coming back, makes the axes start afresh.
 */
#include "detached/linux/xi_pointer.h"

#include "detached/linux/xlib.h"
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace detached {

namespace {

// By X convention buttons 4 to 7 are wheel steps up, down, left and right, not real buttons.
constexpr int kFirstWheelButton = 4, kLastWheelButton = 7;

// Read by init alone, so a change takes effect at the next init and leaves a running connection as
// it is.
std::atomic<bool> s_allowed{true};

// XIMaskIsSet does not check its bounds, and the server sends masks of varying length. With a
// length of 1 only bits 0 to 7 can be read; higher ones count as unset.
bool maskHas(const unsigned char* mask, int maskLength, int bit) {
    return bit >= 0 && bit < maskLength * 8 && XIMaskIsSet(mask, bit);
}

// The core event state: modifiers, layout group and the held buttons.
unsigned coreState(const XIDeviceEvent& event) {
    unsigned state = unsigned(event.mods.effective) & 0xFF;
    // The layout group sits in bits 13 and 14 of a core state: group 1 adds 0x2000.
    state |= (unsigned(event.group.effective) & 3) << 13;
    // A core state has room for five buttons only. Button 1 sets 0x100 and button 3 sets 0x400.
    for (int b = 1; b <= 5; ++b)
        if (maskHas(event.buttons.mask, event.buttons.mask_len, b))
            state |= Button1Mask << (b - 1);
    return state;
}

// The fields every core pointer event shares with its XInput 2 counterpart.
template <typename Core, typename Xi>
void copyPointerFields(Core& core, const Xi& event) {
    core.serial = event.serial;
    core.display = event.display;
    core.window = event.event;
    core.root = event.root;
    core.subwindow = event.child;
    core.time = event.time;
    // Rounded down, not toward zero: -0.5 becomes -1, while a plain cast would give 0 and put a
    // point just outside the window inside it.
    core.x = int(std::floor(event.event_x));
    core.y = int(std::floor(event.event_y));
    core.x_root = int(std::floor(event.root_x));
    core.y_root = int(std::floor(event.root_y));
}

// The core event an XInput 2 button or motion event stands for.
XEvent coreEventOf(int evtype, const XIDeviceEvent& event) {
    XEvent core{};
    XButtonEvent& b = core.xbutton;  // shares its layout with the motion event
    core.type = evtype == XI_ButtonPress ? ButtonPress : evtype == XI_ButtonRelease ? ButtonRelease : MotionNotify;
    copyPointerFields(b, event);
    b.state = coreState(event);
    b.same_screen = True;
    // In the union is_hint lies where button does, so only the one that belongs to the event's
    // type may be written.
    if (core.type == MotionNotify)
        core.xmotion.is_hint = NotifyNormal;
    else
        b.button = unsigned(event.detail);
    return core;
}

// The core crossing event of an XInput 2 one; the modes and details have
// the same numbers.
XEvent crossingEventOf(int evtype, const XIEnterEvent& event) {
    XEvent core{};
    XCrossingEvent& c = core.xcrossing;
    core.type = evtype == XI_Enter ? EnterNotify : LeaveNotify;
    copyPointerFields(c, event);
    c.mode = event.mode;
    c.detail = event.detail;
    c.same_screen = event.same_screen;
    c.focus = event.focus;
    c.state = unsigned(event.mods.effective) & 0xFF;
    return core;
}

// The value of one valuator in an event, when the event carries it.
bool valuatorValue(const XIValuatorState& state, int number, double& value) {
    if (!maskHas(state.mask, state.mask_len, number))
        return false;
    // The values are packed: only valuators whose bit is set have an entry. With bits 0, 1 and 3
    // set, valuator 3 is at index 2, the number of set bits below it.
    int index = 0;
    for (int i = 0; i < number; ++i)
        index += maskHas(state.mask, state.mask_len, i);
    value = state.values[index];
    return true;
}

} // namespace

void XiPointer::setAllowed(bool allowed) {
    s_allowed.store(allowed);
}

bool XiPointer::init(Display* openDisplay) {
    display = openDisplay;
    // The version goes in as the one wanted and comes back as the one agreed on. Touch events need
    // 2.2, so anything lower counts as no extension.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!s_allowed.load() || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        // The query may already have stored a real opcode. The negative one keeps selectRawEvents
        // from selecting anything.
        opcode = -1;
        return false;
    }
    // Selected before the devices are read, so that a device changing in between still brings an
    // event and a new reading.
    selectRawEvents();
    readDevices();
    return true;
}

// While the opcode is negative the wish is only remembered; init applies it through
// selectRawEvents.
void XiPointer::watchRawMotion(bool on) {
    rawMotion = on;
    selectRawEvents();
}

void XiPointer::watchRawPresses(bool on) {
    rawPresses = on;
    selectRawEvents();
}

void XiPointer::selectRawEvents() {
    if (opcode < 0)
        return;
    // Devices that come, go or change their valuators, always.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XISetMask(bits, XI_DeviceChanged);
    XIEventMask mask{XIAllDevices, int(sizeof(bits)), bits};
    // Raw events once for each motion or press, through the master device.
    unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
    if (rawMotion)
        XISetMask(rawBits, XI_RawMotion);
    if (rawPresses)
        XISetMask(rawBits, XI_RawButtonPress);
    // Both masks go out every time. A selection replaces the earlier one for the same group of
    // devices, so an empty raw mask is what switches the raw events off.
    XIEventMask masks[] = {mask, {XIAllMasterDevices, int(sizeof(rawBits)), rawBits}};
    XISelectEvents(display, DefaultRootWindow(display), masks, 2);
}

bool XiPointer::rawPressOf(int evtype, const void* data, unsigned& button, unsigned long& time) {
    if (evtype != XI_RawButtonPress)
        return false;
    const auto& event = *static_cast<const XIRawEvent*>(data);
    button = unsigned(event.detail);
    time = event.time;
    return true;
}

// A motion along one axis may carry only that valuator. The flag of the other then stays false and
// its value 0, which must not be read as a position.
bool XiPointer::rawMotionOf(int evtype, const void* data, RawMotion& raw) {
    if (evtype != XI_RawMotion)
        return false;
    const auto& event = *static_cast<const XIRawEvent*>(data);
    raw = {event.sourceid, event.time, false, false, 0, 0};
    raw.hasX = valuatorValue(event.valuators, 0, raw.x);
    raw.hasY = valuatorValue(event.valuators, 1, raw.y);
    return true;
}

void XiPointer::select(unsigned long window) {
    if (!isActive())
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // The three touch types must be selected together, or the server refuses the request.
    for (int type : {XI_ButtonPress, XI_ButtonRelease, XI_Motion, XI_Enter, XI_Leave, XI_TouchBegin, XI_TouchUpdate,
                     XI_TouchEnd})
        XISetMask(bits, type);
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISelectEvents(display, window, &mask, 1);
}

bool XiPointer::grab(unsigned long window) {
    // This already fills in the device, before the grab is known to hold; a failed grab has to set
    // it back to -1.
    if (!isActive() || !XIGetClientPointer(display, 0, &grabbed)) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (int type : {XI_ButtonPress, XI_ButtonRelease, XI_Motion})
        XISetMask(bits, type);
    XIEventMask mask{grabbed, int(sizeof(bits)), bits};
    if (XIGrabDevice(display, grabbed, window, CurrentTime, 0, GrabModeAsync, GrabModeAsync, False, &mask) ==
        GrabSuccess)
        return true;
    grabbed = -1;
    return false;
}

void XiPointer::ungrab() {
    // A negative device means no grab is held, so calling this without one does nothing.
    if (grabbed >= 0) XIUngrabDevice(display, grabbed, CurrentTime);
    grabbed = -1;
}

bool XiPointer::owns(const XEvent& event) const {
    // Other extensions send generic events too, so the type alone is not enough; the opcode tells
    // whose it is.
    return isActive() && event.type == GenericEvent && event.xcookie.extension == opcode;
}

// Both lists are built anew, which also forgets every axis's last value. The first scroll motion
// after a reading therefore only sets the origin. Pointers into the old list are no longer valid.
void XiPointer::readDevices() {
    devices.clear();
    positionDevices.clear();
    int count = 0;
    XIDeviceInfo* infos = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Events name the physical device in sourceid, and the lists are searched by it, so the
        // master pointers are left out.
        if (infos[i].use != XISlavePointer)
            continue;
        readDevice(&infos[i]);
        if (hasAbsoluteAxes(&infos[i]))
            positionDevices.push_back(infos[i].deviceid);
    }
    if (infos)
        XIFreeDeviceInfo(infos);
}

void XiPointer::readDevice(const void* data) {
    const auto& info = *static_cast<const XIDeviceInfo*>(data);
    ScrollDevice device;
    device.id = info.deviceid;
    for (int c = 0; c < info.num_classes; ++c) {
        const XIAnyClassInfo* any = info.classes[c];
        if (any->type == XIScrollClass) {
            const auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(any);
            // scroll divides by the increment, so an axis with 0 is not kept.
            if (scroll->increment != 0)
                device.axes.push_back({scroll->number, scroll->scroll_type == XIScrollTypeVertical,
                                       scroll->increment, 0, false});
        } else if (any->type == XITouchClass) {
            // Dependent touches move a pointer, as on a touchpad; a touchscreen's are direct and
            // do not set this.
            device.touchpad |= reinterpret_cast<const XITouchClassInfo*>(any)->mode == XIDependentTouch;
        }
    }
    // A device without scroll axes is not listed, and scroll then treats its motions as plain
    // ones.
    if (device.axes.empty())
        return;
    // Touchpad drivers that report no touches still have their own settings.
    int propertyCount = 0;
    Atom* properties = XIListProperties(display, info.deviceid, &propertyCount);
    for (const char* name : {"libinput Tapping Enabled", "Synaptics Off"}) {
        // Looks the name up without creating it. The result is 0 when nothing on the server has
        // used it, and the loop is then skipped.
        Atom known = XInternAtom(display, name, True);
        for (int p = 0; known && p < propertyCount; ++p)
            device.touchpad |= properties[p] == known;
    }
    if (properties)
        XFree(properties);
    setDevice(std::move(device));
}

bool XiPointer::hasAbsoluteAxes(const void* data) {
    const auto& info = *static_cast<const XIDeviceInfo*>(data);
    // The pointer's own two axes; the relative mode binds nothing, since the
    // server's XTest device and VNC servers give positions in it too.
    int absolute = 0;
    for (int c = 0; c < info.num_classes; ++c) {
        const XIAnyClassInfo* any = info.classes[c];
        if (any->type != XIValuatorClass)
            continue;
        const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(any);
        // Valuators from 2 up, such as pressure, may be absolute on any device and say nothing of
        // position, so they are not counted.
        if (valuator->number < 2 && valuator->mode == XIModeAbsolute)
            ++absolute;
    }
    return absolute == 2;
}

MotionReport XiPointer::reportOf(int evtype, const void* data) const {
    if (evtype != XI_Motion)
        return {};
    const int source = static_cast<const XIDeviceEvent*>(data)->sourceid;
    return {source, std::find(positionDevices.begin(), positionDevices.end(), source) != positionDevices.end()};
}

// Replaces the entry with the same id, so an id stands in the list once and deviceOf finds the
// latest state.
void XiPointer::setDevice(ScrollDevice device) {
    for (ScrollDevice& known : devices) {
        if (known.id == device.id) {
            known = std::move(device);
            return;
        }
    }
    devices.push_back(std::move(device));
}

ScrollDevice* XiPointer::deviceOf(int id) {
    for (ScrollDevice& device : devices)
        if (device.id == id)
            return &device;
    return nullptr;
}

const ScrollDevice* XiPointer::findDevice(int id) const {
    return const_cast<XiPointer*>(this)->deviceOf(id);
}

unsigned long XiPointer::windowOf(int evtype, const void* data) {
    switch (evtype) {
    case XI_ButtonPress:
    case XI_ButtonRelease:
    case XI_Motion:
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd: return static_cast<const XIDeviceEvent*>(data)->event;
    case XI_Enter:
    case XI_Leave: return static_cast<const XIEnterEvent*>(data)->event;
    default: return 0;
    }
}

// Scrolling over other windows moves the totals while we hear nothing. With a last value of 100, a
// present one of 400 and an increment of 15, the next motion would otherwise scroll 20 clicks at
// once.
void XiPointer::pointerEntered(EventQueue& queue) {
    for (ScrollDevice& device : devices)
        for (ScrollAxis& axis : device.axes)
            axis.lastKnown = false;
    endPan(queue);
}

void XiPointer::endPan(EventQueue& queue) {
    if (panHandle == kNoWindow)
        return;
    queue.postTouchPadEvent(panHandle, Gesture::PanRelease, 0, 0, 0, 0, 1, 0, 0, 0);
    panHandle = kNoWindow;
    // The fraction of a pixel left over belongs to the pan that ended and must not shift the next
    // one.
    panRemainderX = panRemainderY = 0;
}

// Returns true only when core was filled in and the caller should go on with it. False covers
// events dealt with here, those without a window and those of no interest.
bool XiPointer::handle(int evtype, const void* data, WindowHandle handle, EventTranslator& translator,
                       EventQueue& queue, XEvent& core) {
    switch (evtype) {
    case XI_HierarchyChanged: readDevices(); return false;
    case XI_DeviceChanged: {
        const auto& changed = *static_cast<const XIDeviceChangedEvent*>(data);
        // This reason means the device itself changed, perhaps its axes too, so the lists are read
        // again. Otherwise only the origins are dropped.
        if (changed.reason == XIDeviceChange) {
            readDevices();
            return false;
        }
        // Another device now drives the pointer: its valuators start afresh.
        if (ScrollDevice* device = deviceOf(changed.sourceid))
            for (ScrollAxis& axis : device->axes)
                axis.lastKnown = false;
        return false;
    }
    case XI_Enter:
    case XI_Leave:
        core = crossingEventOf(evtype, *static_cast<const XIEnterEvent*>(data));
        return true;
    case XI_ButtonPress:
    case XI_ButtonRelease:
    case XI_Motion: return handle != kNoWindow && translatePointer(evtype, data, handle, translator, queue, core);
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd:
        // Touches go to the queue as their own records, so no core event comes of them.
        if (handle != kNoWindow)
            translateTouch(evtype, data, handle, queue);
        return false;
    default: return false;
    }
}

bool XiPointer::translatePointer(int evtype, const void* data, WindowHandle handle, EventTranslator& translator,
                                 EventQueue& queue, XEvent& core) {
    const auto& event = *static_cast<const XIDeviceEvent*>(data);
    const bool wheelButton = event.detail >= kFirstWheelButton && event.detail <= kLastWheelButton;
    if (evtype != XI_Motion) {
        // Clicks the server makes up from scroll valuators: the valuators
        // themselves were reported already.
        if (wheelButton && (event.flags & XIPointerEmulated))
            return false;
        // A real click ends a pan in progress; a wheel button leaves it running.
        if (!wheelButton)
            endPan(queue);
    } else if (!scroll(data, handle, translator, queue)) {
        endPan(queue);
    }
    // Reached by motions that scrolled as well, so the position they carry is still passed on as a
    // core motion.
    core = coreEventOf(evtype, event);
    return true;
}

// Returns true when the event turned into a wheel step or a pan. A first value, or one that has
// not changed, returns false, and the caller then ends any pan.
bool XiPointer::scroll(const void* data, WindowHandle handle, EventTranslator& translator, EventQueue& queue) {
    const auto& event = *static_cast<const XIDeviceEvent*>(data);
    ScrollDevice* device = deviceOf(event.sourceid);
    if (!device)
        return false;
    double clicksX = 0, clicksY = 0;
    bool moved = false;
    for (ScrollAxis& axis : device->axes) {
        double value = 0;
        if (!valuatorValue(event.valuators, axis.number, value))
            continue;
        // The first value after a change of device only sets the origin.
        if (axis.lastKnown) {
            // From 120 to 135 with an increment of 15 is one click; a touchpad's step of 3 is 0.2
            // of one. A negative increment turns the direction round.
            double clicks = (value - axis.last) / axis.increment;
            (axis.vertical ? clicksY : clicksX) += clicks;
            moved |= clicks != 0;
        }
        // Updated even when nothing was counted, so that the next difference starts here.
        axis.last = value;
        axis.lastKnown = true;
    }
    if (!moved)
        return false;
    const int x = int(std::floor(event.event_x)), y = int(std::floor(event.event_y));
    const Modifier modifiers = KeyTranslator::translateModifiers(coreState(event));
    if (!device->touchpad) {
        // Positive valuator motion scrolls right and down, like buttons 7 and 5.
        translator.wheelBy(handle, x, y, float(clicksX) * EventTranslator::kWheelStep,
                           float(-clicksY) * EventTranslator::kWheelStep, modifiers, queue);
        return true;
    }
    // One pan runs at a time. If it belonged to another window, it is released there before one
    // starts here.
    if (panHandle != handle) {
        endPan(queue);
        panHandle = handle;
        queue.postTouchPadEvent(handle, Gesture::PanStart, x, y, 0, 0, 1, 0, 0, modifiers);
    }
    // The content follows the fingers, against the scroll direction; the
    // fractions of pixels carry over to the next motion.
    panRemainderX -= clicksX * kPanPixelsPerClick;
    panRemainderY -= clicksY * kPanPixelsPerClick;
    // Cut toward zero, so both directions behave alike: a remainder of -2.75 moves by -2 and keeps
    // -0.75.
    const int dx = int(std::trunc(panRemainderX)), dy = int(std::trunc(panRemainderY));
    panRemainderX -= dx;
    panRemainderY -= dy;
    // Less than a whole pixel posts nothing, but the motion still counts as scrolling, so the pan
    // goes on.
    if (dx != 0 || dy != 0)
        queue.postTouchPadEvent(handle, Gesture::PanMove, x, y, dx, dy, 1, 0, 0, modifiers);
    return true;
}

void XiPointer::translateTouch(int evtype, const void* data, WindowHandle handle, EventQueue& queue) {
    const auto& event = *static_cast<const XIDeviceEvent*>(data);
    auto* touch = new TouchEvent(handle);
    touch->phase = evtype == XI_TouchBegin ? TouchPhase::Down : evtype == XI_TouchEnd ? TouchPhase::Up
                                                                                       : TouchPhase::Move;
    touch->x = int(std::floor(event.event_x));
    touch->y = int(std::floor(event.event_y));
    // For touch events detail is the id of the touch, the same from its begin to its end, which
    // ties its records together.
    touch->touchId = int32_t(uint32_t(event.detail));
    touch->modifiers = KeyTranslator::translateModifiers(coreState(event));
    queue.post(touch);
}

} // namespace detached
