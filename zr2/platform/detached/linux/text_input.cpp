#include "detached/linux/text_input.h"

#include "qk/string/utf8.h"

#include "detached/linux/xlib.h"
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>

namespace detached {

namespace {

// The keypad's Delete and Insert with Shift are Shift+Delete and
// Shift+Insert (a cut, a paste), as GTK has them, not the digits of the
// level Shift reaches.
bool isShiftedKeypadEditingKey(const XKeyEvent& key) {
    if (!(key.state & ShiftMask))
        return false;
    const KeySym plain = XkbKeycodeToKeysym(key.display, KeyCode(key.keycode), int((key.state >> 13) & 3), 0);
    return plain == XK_KP_Delete || plain == XK_KP_Insert;
}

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

std::string utf8Of(const std::u32string& text) {
    std::string utf8;
    for (char32_t c : text) {
        char bytes[8];
        int n = qk::utf8::encode(unsigned(c), bytes);
        if (n > 0)
            utf8.append(bytes, size_t(n));
    }
    return utf8;
}

// Xlib keeps every callback under one function type and calls each with the
// arguments of its own kind; the detour through void (*)() says so.
template <typename Function>
XIMProc asProc(Function function) {
    return reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(function));
}

// Whether locale modifiers ("@im=ibus@foo=bar") name a method a server
// runs; Xlib serves "", "none" and "local" itself.
bool namesServerMethod(const char* modifiers) {
    if (!modifiers)
        return false;
    const char* at = std::strstr(modifiers, "@im=");
    if (!at)
        return false;
    at += 4;
    const std::string name(at, std::strcspn(at, "@"));
    return !name.empty() && name != "none" && name != "local";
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
    // Xlib frees the method and its contexts once this returns.
    static void destroyed(XIM, XPointer clientData, XPointer) {
        auto* method = reinterpret_cast<MethodRef*>(clientData);
        TextInput* owner = method->owner;
        delete method;
        if (!owner)
            return;
        owner->methodRef = nullptr;
        owner->serverEnded();
    }
    static void announced(Display*, XPointer clientData, XPointer) {
        reinterpret_cast<TextInput*>(clientData)->serverAnnounced();
    }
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
    openConfigured();
    if (inputMethod)
        return;
    watchForServer(true);
    openOwnMethod();
}

void TextInput::openConfigured() {
    const char* modifiers = XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    // Without a method named (XMODIFIERS unset), Xlib opens its own one:
    // that must be closed like the one asked for by "@im=none".
    fromServer = inputMethod != nullptr && namesServerMethod(modifiers);
    if (!fromServer)
        return;
    methodRef = new MethodRef{this};
    XIMCallback destroyed{reinterpret_cast<XPointer>(methodRef), asProc(&Callbacks::destroyed)};
    XSetIMValues(inputMethod, XNDestroyCallback, &destroyed, nullptr);
}

void TextInput::openOwnMethod() {
    // No server for the configured method: Xlib's own one still composes.
    XSetLocaleModifiers("@im=none");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    fromServer = false;
}

void TextInput::watchForServer(bool on) {
    if (on == watching || !display)
        return;
    // Xlib keeps the watch with the modifiers in force: those the user set.
    XSetLocaleModifiers("");
    auto self = reinterpret_cast<XPointer>(this);
    if (on)
        watching = XRegisterIMInstantiateCallback(display, nullptr, nullptr, nullptr, &Callbacks::announced, self);
    else
        watching = !XUnregisterIMInstantiateCallback(display, nullptr, nullptr, nullptr, &Callbacks::announced, self);
}

void TextInput::releaseMethod() {
    // A server's contexts are left to the server: asking it to destroy
    // them waits for an answer that may never come.
    for (WindowHandle h = 0; h < kMaxWindows; ++h) {
        if (contexts[h] && !fromServer)
            XDestroyIC(contexts[h]);
        contexts[h] = nullptr;
        onTheSpot[h] = false;
        contextFocused[h] = false;
    }
    if (inputMethod && !fromServer)
        XCloseIM(inputMethod);
    if (methodRef)
        methodRef->owner = nullptr;
    methodRef = nullptr;
    inputMethod = nullptr;
    fromServer = false;
}

void TextInput::close() {
    watchForServer(false);
    releaseMethod();
    for (WindowHandle h = 0; h < kMaxWindows; ++h) {
        windows[h] = 0;
        marked[h].clear();
    }
    display = nullptr;
}

void TextInput::serverEnded() {
    inputMethod = nullptr;
    fromServer = false;
    for (WindowHandle h = 0; h < kMaxWindows; ++h) {
        contexts[h] = nullptr;
        onTheSpot[h] = false;
        contextFocused[h] = false;
        if (marked[h].empty())
            continue;
        // The composition stays in its field, as text typed.
        const std::string typed = utf8Of(marked[h]);
        marked[h].clear();
        if (queue) {
            postMarked(h, *queue);
            queue->postTextInputEvent(h, typed.data(), typed.size());
        }
    }
    serverGone = true;
}

void TextInput::afterMethodChanges() {
    if (!display || !(serverGone || serverBack))
        return;
    if (serverGone) {
        serverGone = false;
        watchForServer(true);
        openOwnMethod();
    } else {
        serverBack = false;
        if (usesServer())
            return;
        watchForServer(false);
        releaseMethod();
        openConfigured();
        if (!inputMethod) {
            watchForServer(true);
            openOwnMethod();
        }
    }
    for (WindowHandle h = 0; h < kMaxWindows; ++h)
        if (windows[h])
            createContext(h);
}

void TextInput::attach(WindowHandle handle, unsigned long window) {
    if (!display || handle >= kMaxWindows)
        return;
    detach(handle);
    windows[handle] = window;
    refs[handle] = {this, handle};
    createContext(handle);
}

void TextInput::createContext(WindowHandle handle) {
    if (!inputMethod)
        return;
    const Window window = windows[handle];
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
    // A new context starts without the focus: it takes it if it should.
    contextFocused[handle] = false;
    applyFocus(handle);
}

void TextInput::detach(WindowHandle handle) {
    if (handle >= kMaxWindows)
        return;
    if (contexts[handle] && inputMethod)
        XDestroyIC(contexts[handle]);
    contexts[handle] = nullptr;
    windows[handle] = 0;
    onTheSpot[handle] = false;
    focused[handle] = false;
    contextFocused[handle] = false;
    takesText[handle] = false;
    takesTextWanted[handle].store(false, std::memory_order_relaxed);
    dropsDone[handle] = dropsWanted[handle].load(std::memory_order_relaxed);
    marked[handle].clear();
}

bool TextInput::composesInWindow(WindowHandle handle) const {
    return handle < kMaxWindows && onTheSpot[handle];
}

void TextInput::setFocus(WindowHandle handle, bool hasFocus) {
    if (handle >= kMaxWindows)
        return;
    focused[handle] = hasFocus;
    applyWishes(handle);
}

void TextInput::setTakesText(WindowHandle handle, bool wanted) {
    if (handle < kMaxWindows)
        takesTextWanted[handle].store(wanted, std::memory_order_release);
}

void TextInput::dropComposition(WindowHandle handle) {
    if (handle < kMaxWindows)
        dropsWanted[handle].fetch_add(1, std::memory_order_acq_rel);
}

void TextInput::applyWishes(WindowHandle handle) {
    const uint32_t drops = dropsWanted[handle].load(std::memory_order_acquire);
    if (drops != dropsDone[handle]) {
        dropsDone[handle] = drops;
        // Emptied first: what the method sends while it resets changes nothing.
        const bool composing = !marked[handle].empty();
        marked[handle].clear();
        if (composing && contexts[handle])
            if (char* rest = XmbResetIC(contexts[handle]))
                XFree(rest);
        // Tells the framework that what follows is a composition of its own.
        if (queue)
            postMarked(handle, *queue);
    }
    takesText[handle] = takesTextWanted[handle].load(std::memory_order_acquire);
    applyFocus(handle);
}

void TextInput::applyFocus(WindowHandle handle) {
    const bool wanted = contexts[handle] && focused[handle] && takesText[handle];
    if (wanted == contextFocused[handle])
        return;
    contextFocused[handle] = wanted;
    if (wanted)
        XSetICFocus(contexts[handle]);
    else
        XUnsetICFocus(contexts[handle]);
}

WindowHandle TextInput::handleOfWindow(unsigned long window) const {
    for (WindowHandle h = 0; h < kMaxWindows; ++h)
        if (windows[h] == window)
            return h;
    return kNoWindow;
}

bool TextInput::filter(XEvent& event) {
    if (!display)
        return false;
    if (event.type == KeyPress || event.type == KeyRelease) {
        const WindowHandle handle = event.xkey.window ? handleOfWindow(event.xkey.window) : kNoWindow;
        if (handle != kNoWindow) {
            applyWishes(handle);
            // Where no text is typed the keys are keys (notes, shortcuts):
            // the method would build a composition nobody sees.
            if (!takesText[handle])
                return false;
        }
    }
    const bool taken = XFilterEvent(&event, 0);
    afterMethodChanges();
    return taken;
}

void TextInput::keyPressed(XEvent& event, WindowHandle handle, EventQueue& queue) {
    char buffer[256];
    int length = 0;
    KeySym keysym = 0;
    afterMethodChanges();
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
    if (!isTypedText(buffer, length) || isShiftedKeypadEditingKey(event.xkey))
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
    const std::string utf8 = utf8Of(marked[handle]);
    queue.postMarkedTextEvent(handle, utf8.data(), utf8.size());
}

} // namespace detached
