#include "detached/linux/text_input.h"

#include "qk/string/utf8.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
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

// The characters of an input method's text: wide characters, or multibyte
// text in the locale's encoding. Bytes that do not convert end it.
std::u32string charactersOf(const XIMText& text) {
    std::u32string out;
    if (text.encoding_is_wchar) {
        for (unsigned short i = 0; text.string.wide_char && i < text.length; ++i)
            out.push_back(char32_t(text.string.wide_char[i]));
        return out;
    }
    const char* bytes = text.string.multi_byte;
    if (!bytes)
        return out;
    const char* end = bytes + std::strlen(bytes);
    std::mbstate_t state{};
    while (bytes < end && out.size() < text.length) {
        wchar_t wide = 0;
        size_t used = std::mbrtowc(&wide, bytes, size_t(end - bytes), &state);
        if (used == 0 || used > size_t(end - bytes))
            break;
        out.push_back(char32_t(wide));
        bytes += used;
    }
    return out;
}

// Xlib keeps every callback under one function type and calls each with the
// arguments of its own kind; the detour through void (*)() says so.
template <typename Function>
XIMProc asProc(Function function) {
    return reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(function));
}

} // namespace

struct TextInput::Callbacks {
    static WindowRef& ref(XPointer clientData) { return *reinterpret_cast<WindowRef*>(clientData); }
    static int start(XIC, XPointer clientData, XPointer) {
        ref(clientData).owner->preeditStart(ref(clientData).handle);
        return -1;  // no limit on the composition's length
    }
    static void draw(XIC, XPointer clientData, XPointer callData) {
        WindowRef& r = ref(clientData);
        if (r.owner->queue && callData)
            r.owner->preeditDraw(r.handle, *reinterpret_cast<XIMPreeditDrawCallbackStruct*>(callData),
                                 *r.owner->queue);
    }
    static void done(XIC, XPointer clientData, XPointer) {
        WindowRef& r = ref(clientData);
        if (r.owner->queue)
            r.owner->preeditDone(r.handle, *r.owner->queue);
    }
    // The caret inside the composition is the input method's own business.
    static void caret(XIC, XPointer, XPointer) {}
};

TextInput::~TextInput() {
    close();
}

void TextInput::open(Display* openDisplay, EventQueue* eventQueue) {
    display = openDisplay;
    queue = eventQueue;
    // Input methods hand over their text in the locale's encoding. The
    // locale belongs to the process (a plug-in's host owns it), so it is
    // left as found here; the standalone program picks a UTF-8 one at start.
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
    refs[handle] = {this, handle};
    XIMStyles* styles = nullptr;
    bool callbacks = false;
    if (!XGetIMValues(inputMethod, XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            callbacks |= styles->supported_styles[i] == (XIMPreeditCallbacks | XIMStatusNothing);
        XFree(styles);
    }
    if (callbacks) {
        auto data = reinterpret_cast<XPointer>(&refs[handle]);
        XIMCallback start{data, asProc(&Callbacks::start)};
        XIMCallback draw{data, asProc(&Callbacks::draw)};
        XIMCallback done{data, asProc(&Callbacks::done)};
        XIMCallback caret{data, asProc(&Callbacks::caret)};
        XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDrawCallback, &draw,
                                                    XNPreeditDoneCallback, &done, XNPreeditCaretCallback, &caret,
                                                    nullptr);
        contexts[handle] = XCreateIC(inputMethod, XNInputStyle, XIMPreeditCallbacks | XIMStatusNothing,
                                     XNClientWindow, window, XNFocusWindow, window, XNPreeditAttributes, preedit,
                                     nullptr);
        XFree(preedit);
        onTheSpot[handle] = contexts[handle] != nullptr;
    }
    if (!contexts[handle])
        contexts[handle] = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                     XNClientWindow, window, XNFocusWindow, window, nullptr);
}

void TextInput::detach(WindowHandle handle) {
    if (handle >= kMaxWindows)
        return;
    if (contexts[handle]) {
        XDestroyIC(contexts[handle]);
        contexts[handle] = nullptr;
    }
    onTheSpot[handle] = false;
    marked[handle].clear();
}

bool TextInput::composesInWindow(WindowHandle handle) const {
    return handle < kMaxWindows && onTheSpot[handle];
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
    if (!isTypedText(buffer, length))
        return;
    // A commit replaces the composition.
    if (handle < kMaxWindows && !marked[handle].empty()) {
        marked[handle].clear();
        postMarked(handle, queue);
    }
    queue.postTextInputEvent(handle, buffer, size_t(length));
}

void TextInput::preeditStart(WindowHandle handle) {
    if (handle < kMaxWindows)
        marked[handle].clear();
}

void TextInput::preeditDraw(WindowHandle handle, const XIMPreeditDrawCallbackStruct& draw, EventQueue& queue) {
    if (handle >= kMaxWindows)
        return;
    std::u32string& text = marked[handle];
    // The range comes from another program: keep it inside the text.
    size_t first = size_t(std::max(draw.chg_first, 0));
    first = std::min(first, text.size());
    size_t count = std::min(size_t(std::max(draw.chg_length, 0)), text.size() - first);
    std::u32string inserted = draw.text ? charactersOf(*draw.text) : std::u32string();
    // Only the caret or the highlighting moved.
    if (count == 0 && inserted.empty())
        return;
    text.replace(first, count, inserted);
    postMarked(handle, queue);
}

void TextInput::preeditDone(WindowHandle handle, EventQueue& queue) {
    if (handle >= kMaxWindows || marked[handle].empty())
        return;
    marked[handle].clear();
    postMarked(handle, queue);
}

void TextInput::postMarked(WindowHandle handle, EventQueue& queue) {
    std::string utf8;
    for (char32_t c : marked[handle]) {
        char bytes[8];
        int n = qk::utf8::encode(unsigned(c), bytes);
        if (n > 0)
            utf8.append(bytes, size_t(n));
    }
    queue.postMarkedTextEvent(handle, utf8.data(), utf8.size());
}

} // namespace detached
