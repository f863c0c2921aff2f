#include "zr/devtools/debug_info/pages/page_keyboard_input.h"
#include "qk/string/format.h"

#include "qk/string/utf8.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/input/input_state.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle: \"Keyboard Input\"\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tcss-class container-layout\n"
                                 "\tlp\n"
                                 "\t\tpref-width 592\n"
                                 "\t\tpref-height 280\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tZRLogWidget\n"
                                 "\t\t\tid log\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class toolbar\n"
                                 "\t\tZRLabel\n"
                                 "\t\t\ttext: \"Key Events\"\n"
                                 "\t\tZRButton\n"
                                 "\t\t\ttext Clear\n"
                                 "\t\t\tid clear\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tmain-axis-align end\n"
                                 "\t\t\tZRLabel\n"
                                 "\t\t\t\ttext: \"Modifier State\"\n"
                                 "\t\t\tZRBoxLayout\n"
                                 "\t\t\t\tdistribution equal\n"
                                 "\t\t\t\tgravity left top bottom\n"
                                 "\t\t\t\tZRButton\n"
                                 "\t\t\t\t\ttext Ctrl\n"
                                 "\t\t\t\t\tid ctrl\n"
                                 "\t\t\t\t\ttoggle-mode 1\n"
                                 "\t\t\t\t\tcss-class: \"group-button group-single\"\n"
                                 "\t\t\t\t\tignore-input 1\n"
                                 "\t\t\t\t\tfocusable 0\n"
                                 "\t\t\t\tZRButton\n"
                                 "\t\t\t\t\ttext Alt\n"
                                 "\t\t\t\t\tid alt\n"
                                 "\t\t\t\t\ttoggle-mode 1\n"
                                 "\t\t\t\t\tcss-class: \"group-button group-single\"\n"
                                 "\t\t\t\t\tignore-input 1\n"
                                 "\t\t\t\t\tfocusable 0\n"
                                 "\t\t\t\tZRButton\n"
                                 "\t\t\t\t\ttext Shift\n"
                                 "\t\t\t\t\tid shift\n"
                                 "\t\t\t\t\ttoggle-mode 1\n"
                                 "\t\t\t\t\tcss-class: \"group-button group-single\"\n"
                                 "\t\t\t\t\tignore-input 1\n"
                                 "\t\t\t\t\tfocusable 0\n"
                                 "\t\t\t\tZRButton\n"
                                 "\t\t\t\t\ttext Meta\n"
                                 "\t\t\t\t\tid meta\n"
                                 "\t\t\t\t\ttoggle-mode 1\n"
                                 "\t\t\t\t\tcss-class: \"group-button group-single\"\n"
                                 "\t\t\t\t\tignore-input 1\n"
                                 "\t\t\t\t\tfocusable 0\n";

constexpr size_t kNameWidth = 13;

// Key names by value, 1 to kKeyCount - 1.
constexpr const char* kKeyNames[kKeyCount] = {
    "UNDEFINED",   "LeftAlt",     "RightAlt",   "LeftCtrl",    "RightCtrl",   "LeftShift",  "RightShift",
    "LeftMeta",    "RightMeta",   "ContextMenu", "Esc",        "Enter",       "Tab",        "Space",
    "Backspace",   "Up",          "Down",       "Left",        "Right",       "Insert",     "Delete",
    "Home",        "End",         "PageUp",     "PageDown",    "Print",       "Plus",       "Minus",
    "LeftBracket", "RightBracket", "Semicolon", "Quote",       "Comma",       "Period",     "Slash",
    "Backslash",   "Tilde",       "F1",         "F2",          "F3",          "F4",         "F5",
    "F6",          "F7",          "F8",         "F9",          "F10",         "F11",        "F12",
    "NumPad 0",    "NumPad 1",    "NumPad 2",   "NumPad 3",    "NumPad 4",    "NumPad 5",   "NumPad 6",
    "NumPad 7",    "NumPad 8",    "NumPad 9",   "Key 0",       "Key 1",       "Key 2",      "Key 3",
    "Key 4",       "Key 5",       "Key 6",      "Key 7",       "Key 8",       "Key 9",      "Key A",
    "Key B",       "Key C",       "Key D",      "Key E",       "Key F",       "Key G",      "Key H",
    "Key I",       "Key J",       "Key K",      "Key L",       "Key M",       "Key N",      "Key O",
    "Key P",       "Key Q",       "Key R",      "Key S",       "Key T",       "Key U",      "Key V",
    "Key W",       "Key X",       "Key Y",      "Key Z",       "Pad A",       "Pad B",      "Pad X",
    "Pad Y",       "Pad ThumbL",  "Pad ThumbR", "Pad ShlderL", "Pad ShlderR", "Pad Up",     "Pad Down",
    "Pad Left",    "Pad Right",   "Pad Back",   "Pad Start",   "Pad Guide"};

// Every name padded once, so keyToStr hands out views of fixed storage.
const std::array<std::string, kKeyCount>& paddedNames() {
    static const std::array<std::string, kKeyCount> names = [] {
        std::array<std::string, kKeyCount> out;
        for (int i = 0; i < kKeyCount; ++i) {
            out[size_t(i)] = kKeyNames[i];
            out[size_t(i)].resize(kNameWidth, ' ');
        }
        return out;
    }();
    return names;
}

// The UTF-8 of a character code, or a single space when there is none.
struct CharText {
    explicit CharText(int32_t code) {
        length = code >= 1 ? qk::utf8::encode(unsigned(code), bytes) : 0;
        if (length < 1) {
            bytes[0] = ' ';
            length = 1;
        }
    }
    char bytes[8] = {};
    int length = 0;
};

} // namespace

std::string_view PageKeyInput::keyToStr(Key key) {
    const int code = keyCode(key);
    return paddedNames()[size_t(code >= 1 && code < kKeyCount ? code : 0)];
}

PageKeyInput::PageKeyInput()
    : feed("key_input", LogLevel::Info) {
    eventSlot.setCallback(this, &PageKeyInput::onWidgetInvokeEvent);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    altToggle = findWidget<ZRButton>(makeZRID("alt"));
    shiftToggle = findWidget<ZRButton>(makeZRID("shift"));
    ctrlToggle = findWidget<ZRButton>(makeZRID("ctrl"));
    metaToggle = findWidget<ZRButton>(makeZRID("meta"));
    auto* logView = findWidget<ZRLogWidget>(makeZRID("log"));
    // Keys pressed on the page reach the page, not the log.
    setIsFocusable(true);
    if (logView != nullptr) logView->setIsFocusable(false);
    feed.setView(logView);
    if (InputState* input = InputState::current()) eventSlot.connect(input->widgetEvent);
}

PageKeyInput::~PageKeyInput() { eventSlot.disconnect(); }

void PageKeyInput::logLine(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int length = qk::vsnPrintf(line, sizeof(line), format, args);
    va_end(args);
    if (length < 0) return;
    feed.log(LogLevel::Info, std::string_view(line, std::min(size_t(length), sizeof(line) - 1)));
}

void PageKeyInput::onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event, bool&) {
    if (event.type != EventType::KeyDown && event.type != EventType::KeyUp && event.type != EventType::KeyChar)
        return;
    const ModifierKeys mods = event.modifierKeys;
    const std::pair<ZRButton*, ModifierKeys> toggles[] = {
        {altToggle, modifier::kAlt}, {shiftToggle, modifier::kShift}, {ctrlToggle, modifier::kCtrl},
        {metaToggle, modifier::kSuper}};
    for (auto [toggle, bit] : toggles)
        if (toggle != nullptr) toggle->setValue((mods & bit) != 0 ? 1 : 0);
    char modText[9];
    std::snprintf(modText, sizeof(modText), "%s%s%s%s", (mods & modifier::kAlt) ? "A|" : " |",
                  (mods & modifier::kCtrl) ? "C|" : " |", (mods & modifier::kShift) ? "S|" : " |",
                  (mods & modifier::kSuper) ? "M|" : " |");
    const std::string_view repeat = event.repeat ? "repeat" : "";
    if (event.type == EventType::KeyChar) {
        char typed[8] = {};
        qk::utf8::encode(unsigned(event.character), typed);
        logLine("%s : [ %s ]           |%.*s %.*s", "Char  ", typed, 8, modText, int(repeat.size()), repeat.data());
        return;
    }
    const std::string_view name = keyToStr(event.key);
    const CharText ch(event.character), base(event.unshiftedCharacter);
    logLine("%.*s : %.*s   |%.*s %.*s ch:[%.*s] base:[%.*s]", 6, event.type == EventType::KeyDown ? "Down  " : "Up    ",
            int(name.size()), name.data(), 8, modText, int(repeat.size()), repeat.data(), ch.length, ch.bytes,
            base.length, base.bytes);
}

bool PageKeyInput::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.targetId() == makeZRID("clear")) {
        feed.clearView();
        return true;
    }
    if (event.type == EventType::KeyDown && event.key == Key::Esc) return true;
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
