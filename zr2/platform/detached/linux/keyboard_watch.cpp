#include "detached/linux/keyboard_watch.h"

#include "detached/linux/key_translator.h"

#include "detached/linux/xlib.h"
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace detached {

bool KeyboardWatch::init(Display* xDisplay) {
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(xDisplay, &opcode, &eventBase, &errorBase, &major, &minor)) {
        eventBase = -1;
        return false;
    }
    xcb_connection_t* connection = XGetXCBConnection(xDisplay);
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        eventBase = -1;
        return false;
    }
    deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    display = xDisplay;
    // A new keyboard comes when another device takes over the core keyboard
    // (the real one after XTest's, say) or a keymap is loaded whole; a map
    // change when single keys change. Of the state only the group matters
    // here: modifiers come with every key event.
    const unsigned mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, mask, mask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    return deviceId >= 0;
}

KeyboardWatch::Change KeyboardWatch::changeOf(const XEvent& event, uint32_t& group) const {
    if (eventBase < 0 || event.type != eventBase)
        return Change::None;
    const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
    case XkbNewKeyboardNotify:
    case XkbMapNotify: return Change::Keymap;
    case XkbStateNotify:
        group = uint32_t(xkb.state.group);
        return Change::Group;
    default: return Change::None;
    }
}

bool KeyboardWatch::load(KeyTranslator& keys, uint32_t& group) const {
    if (!display || deviceId < 0)
        return false;
    return keys.loadFromServer(XGetXCBConnection(display), deviceId, group);
}

} // namespace detached
