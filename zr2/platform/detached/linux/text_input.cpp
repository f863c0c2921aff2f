#include "detached/linux/text_input.h"

#include "qk/string/utf8.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// X.h names its empty resource id None, as the key vocabulary does.
#undef None

namespace detached {

namespace {

// Control characters and the private use area are keys, not text.
bool isTypedText(const char* text, int length) {
    if (length <= 0)
        return false;
    const char* cursor = text;
    uint32_t first = qk::utf8::decode(cursor, text + length);
    return first >= 0x20 && first != 0x7F && !(first >= 0xE000 && first <= 0xF8FF);
}

} // namespace

TextInput::~TextInput() {
    close();
}

void TextInput::open(Display* openDisplay) {
    display = openDisplay;
    XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!inputMethod) {
        // No server for the configured method: Xlib's own one still composes.
        XSetLocaleModifiers("@im=none");
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    }
}

void TextInput::close() {
    for (WindowHandle h = 0; h < kMaxWindows; ++h)
        detach(h);
    if (inputMethod)
        XCloseIM(inputMethod);
    inputMethod = nullptr;
}

void TextInput::attach(WindowHandle handle, unsigned long window) {
    if (!inputMethod || handle >= kMaxWindows)
        return;
    detach(handle);
    contexts[handle] = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                 window, XNFocusWindow, window, nullptr);
}

void TextInput::detach(WindowHandle handle) {
    if (handle < kMaxWindows && contexts[handle]) {
        XDestroyIC(contexts[handle]);
        contexts[handle] = nullptr;
    }
}

void TextInput::setFocus(WindowHandle handle, bool focused) {
    if (handle >= kMaxWindows || !contexts[handle])
        return;
    if (focused)
        XSetICFocus(contexts[handle]);
    else
        XUnsetICFocus(contexts[handle]);
}

bool TextInput::filter(XEvent& event) {
    return inputMethod && XFilterEvent(&event, 0);
}

void TextInput::keyPressed(XEvent& event, WindowHandle handle, EventQueue& queue) {
    char buffer[256];
    int length = 0;
    KeySym keysym = 0;
    XIC context = handle < kMaxWindows ? contexts[handle] : nullptr;
    if (context) {
        Status status = 0;
        length = Xutf8LookupString(context, &event.xkey, buffer, sizeof(buffer) - 1, &keysym, &status);
        if (status != XLookupChars && status != XLookupBoth)
            length = 0;
    } else {
        // Without an input method the lookup gives Latin-1: only ASCII is
        // the same in UTF-8.
        length = XLookupString(&event.xkey, buffer, sizeof(buffer) - 1, &keysym, nullptr);
        for (int i = 0; i < length; ++i)
            if (static_cast<unsigned char>(buffer[i]) >= 0x80)
                length = 0;
    }
    if (isTypedText(buffer, length))
        queue.postTextInputEvent(handle, buffer, size_t(length));
}

} // namespace detached
