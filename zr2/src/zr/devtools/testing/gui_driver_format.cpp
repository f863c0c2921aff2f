/*
 * Renders a widget as text for the driver's answers: a one-line summary, a JSON object, a JSON
 * style report or an indented tree. The summary and the widget JSON share viewportRect, valueText
 * and the class ids, so they agree on those fields, while the tree prints the rectangle from
 * getRect. Strings taken from widgets and style rules enter the JSON through
 * GUIDriver::jsonString, numbers and fixed words through appendf. The JSON and tree writers append
 * to the caller's string and keep what it already holds.
 */
#include "zr/devtools/testing/gui_driver_format.h"

#include "qk/string/format.h"
#include "qk/string/utf8.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css_paint/css_widget_inspection.h"
#include "zr/widget/zr_widget.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace zr::gui_driver {

namespace {

// The index of a name is its bit number in the state word, so the order must follow the bits: 0x21
// has bits 0 and 5 set and reads as "disabled" and "pressed". The 22 names cover the 22 bits that
// stateWord keeps with its mask.
constexpr const char* kStateNames[] = {
    "disabled",       "visible-focus",  "focus",         "parent-focused", "child-focused", "pressed",
    "parent-pressed", "child-pressed",  "pressed-right", "pressed-other",  "selected",      "parent-selected",
    "active",         "parent-active",  "hovered",       "parent-hovered", "child-hovered", "drop-target",
    "key-editing",    "indeterminate",  "link",          "visited"};

// An id is held as a number here, so a widget that has one gets a fixed placeholder; the id_hash
// printed beside it is what tells such widgets apart.
const char* idText(const ZRWidget& w) {
    return w.getID() != 0 ? "(unavailable)" : "";
}

// Keeps the first four classes in the order the node gives them; further ones are visited but
// dropped. This bounds the length of the class lists in the answers.
std::vector<uint32_t> classIds(const ZRWidget& w) {
    std::vector<uint32_t> ids;
    w.getCSSNode().forEachClass([&](uint32_t hash) {
        if (ids.size() < 4) ids.push_back(hash);
    });
    return ids;
}

// The size must hold the longest expansion and its final zero. Use it for numbers and fixed words
// only: text of unknown length or with quotes in it belongs in jsonString.
void appendf(std::string& out, size_t size, const char* format, auto... args) {
    std::vector<char> buffer(size);
    qk::snPrintf(buffer.data(), size, format, args...);
    out += buffer.data();
}

// Opens the object with "type", "id" and "id_hash".
void identityJson(std::string& out, const ZRWidget& w) {
    // The brace stays open: the caller adds its own fields, the next one starting with a comma,
    // and closes the object.
    out += "{\"type\":";
    GUIDriver::jsonString(out, w.className());
    out += ",\"id\":";
    GUIDriver::jsonString(out, idText(w));
    appendf(out, 32, ",\"id_hash\":%u", unsigned(w.getID()));
}

void ruleJson(std::string& out, const css::CSSInspectRule& rule) {
    out += "{\"selector\":";
    GUIDriver::jsonString(out, rule.selector.view());
    out += ",\"origin\":";
    GUIDriver::jsonString(out, rule.origin);
    // Specificity is packed into one word, eight bits for each part with the weightiest on top:
    // 0x010203 is written as [1,2,3].
    appendf(out, 96, ",\"specificity\":[%u,%u,%u],\"declarations\":[", (rule.specificity >> 16) & 0xFF,
            (rule.specificity >> 8) & 0xFF, rule.specificity & 0xFF);
    for (size_t i = 0; i < rule.declarations.size(); ++i) {
        const css::CSSInspectDecl& d = rule.declarations[i];
        if (i > 0) out += ',';
        out += "{\"property\":";
        GUIDriver::jsonString(out, d.name);
        out += ",\"value\":";
        GUIDriver::jsonString(out, d.value.view());
        appendf(out, 64, ",\"important\":%s,\"overridden\":%s", d.important ? "true" : "false",
                d.overridden ? "true" : "false");
        if (d.isColor) out += ",\"color\":true";
        out += '}';
    }
    out += "]}";
}

} // namespace

qk::RectT<int> viewportRect(const ZRWidget& w) {
    qk::RectT<int> r = w.getRectInRoot();
    // getRectInRoot stops at the root, so the root's own offset is added: a widget at 10,20 in a
    // root placed at 100,50 is reported at 110,70. Without a root the rectangle stays as it is.
    if (const ZRWidget* root = w.getParentRoot()) {
        r.x += root->getRect().x;
        r.y += root->getRect().y;
    }
    return r;
}

uint32_t stateWord(const ZRWidget& w) {
    if (ZRSystem::getCurrentContext() != nullptr) return uint32_t(w.getAutoState(WidgetState::None));
    // The mask keeps bits 0 to 21, the ones that kStateNames can name.
    return uint32_t(w.getStateRaw()) & 0x3FFFFF;
}

// Names come in bit order, whatever the separator: state 5 with "|" gives "disabled|focus", and
// state 0 gives an empty string.
std::string stateNames(uint32_t state, const char* separator) {
    std::string out;
    for (size_t i = 0; i < std::size(kStateNames); ++i) {
        if ((state & (1u << i)) == 0) continue;
        if (!out.empty()) out += separator;
        out += kStateNames[i];
    }
    return out;
}

std::string classIdText(const ZRWidget& w) {
    std::string out;
    for (const uint32_t id : classIds(w)) {
        char piece[16];
        // A piece is at most a dot, a '#' and eight hex digits, so it fits with its final zero in
        // 11 of the 16 bytes. Four classes, the most classIds returns, make 39 characters.
        qk::snPrintf(piece, sizeof(piece), "%s#%08x", out.empty() ? "" : ".", id);
        if (out.size() + std::string_view(piece).size() > 255) break;
        out += piece;
    }
    return out;
}

std::string valueText(const ZRWidget& w) {
    if (w.getSyncType() != ZRValue::Double) return std::to_string(w.getValue());
    const double value = w.getValueDouble();
    char text[32];
    // A float reads as its own shortest digits, not as those of its double.
    const float narrow = float(value);
    // 0.1f widened to double is 0.10000000149011612, but it survives the trip to float and back,
    // so it prints as 0.1. A double such as 1.0/3 does not survive it and prints with its own
    // digits, 0.3333333333333333.
    const std::to_chars_result written = double(narrow) == value
                                             ? std::to_chars(text, text + sizeof(text), narrow)
                                             : std::to_chars(text, text + sizeof(text), value);
    // to_chars writes no final zero, so the end of the text comes from the returned pointer.
    return std::string(text, written.ptr);
}

std::string formatWidgetInfo(const ZRWidget* w) {
    if (w == nullptr) return "none";
    const qk::RectT<int> r = viewportRect(*w);
    char line[512];
    // The temporary strings in the argument list live until the call has returned, which is as
    // long as their c_str pointers are needed. Bit 0 of the stored state means disabled, hence the
    // reversed 0 and 1 for "enabled".
    qk::snPrintf(line, sizeof(line),
                 "type=%s id=%s id_hash=%u text=\"%s\" value=%s rect=%d,%d,%d,%d visible=%d enabled=%d "
                 "css_classes=\"%s\"",
                 w->className(), idText(*w), unsigned(w->getID()), std::string(w->getText().view()).c_str(),
                 valueText(*w).c_str(), r.x, r.y, r.w, r.h, w->getVisibility() == Visibility::Visible ? 1 : 0,
                 (uint32_t(w->getStateRaw()) & 1u) != 0 ? 0 : 1, classIdText(*w).c_str());
    return line;
}

void widgetJson(std::string& out, const ZRWidget* w) {
    if (w == nullptr) {
        out += "null";
        return;
    }
    identityJson(out, *w);
    // JSON has no infinity: a meter at silence may hold one.
    const bool finite = w->getSyncType() != ZRValue::Double || std::isfinite(w->getValueDouble());
    out += ",\"value\":";
    out += finite ? valueText(*w) : std::string("null");
    out += ",\"text\":";
    GUIDriver::jsonString(out, w->getText().view());
    const qk::RectT<int> r = viewportRect(*w);
    // "enabled" is read from the stored bit 0, while the state list below comes from stateWord,
    // which may be the derived state.
    appendf(out, 160, ",\"rect\":{\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d},\"visible\":%s,\"enabled\":%s", r.x, r.y, r.w,
            r.h, w->getVisibility() == Visibility::Visible ? "true" : "false",
            (uint32_t(w->getStateRaw()) & 1u) != 0 ? "false" : "true");
    const uint32_t state = stateWord(*w);
    // The number and the names are taken from the same word: 5 is written as 5 and as
    // ["disabled","focus"].
    appendf(out, 48, ",\"state_bits\":%u,\"state\":[", state);
    bool first = true;
    for (size_t i = 0; i < std::size(kStateNames); ++i) {
        if ((state & (1u << i)) == 0) continue;
        if (!first) out += ',';
        first = false;
        GUIDriver::jsonString(out, kStateNames[i]);
    }
    out += "],\"css_classes\":[";
    first = true;
    // The same hashes as in classIdText, but as plain decimal numbers. A comma, ten digits and the
    // final zero need 12 of the 16 bytes.
    for (const uint32_t id : classIds(*w)) {
        appendf(out, 16, "%s%u", first ? "" : ",", id);
        first = false;
    }
    out += "]}";
}

void stylesJson(std::string& out, const ZRWidget* w) {
    if (w == nullptr) {
        out += "null";
        return;
    }
    identityJson(out, *w);
    out += ",\"css_classes\":[";
    bool first = true;
    std::string_view classes = w->getCSSClassString().view();
    // Splits at single spaces and skips empty pieces, so a run of spaces adds no entry: "a  b"
    // yields "a", an empty piece that is dropped, and "b".
    while (!classes.empty()) {
        const size_t cut = classes.find(' ');
        const std::string_view piece = classes.substr(0, cut);
        if (!piece.empty()) {
            if (!first) out += ',';
            first = false;
            GUIDriver::jsonString(out, piece);
        }
        if (cut == std::string_view::npos) break;
        classes.remove_prefix(cut + 1);
    }
    // The state pseudo-classes the widget matches as it is painted now, the
    // state the rules below are picked by.
    out += "],\"state\":[";
    first = true;
    for (const std::string_view name : css::statePseudoClassNames(uint32_t(w->cssCurrentPaintState()))) {
        if (!first) out += ',';
        first = false;
        GUIDriver::jsonString(out, name);
    }
    std::vector<css::CSSInspectRule> rules;
    css::cssCollectMatchedRules(*w, rules);
    out += "],\"matched_rules\":[";
    first = true;
    // The rules are walked twice: this pass writes the ones that match the widget itself, the next
    // one those with an inheritedFrom. Both keep the collector's order.
    for (const css::CSSInspectRule& rule : rules) {
        if (!rule.inheritedFrom.empty()) continue;
        if (!first) out += ',';
        first = false;
        ruleJson(out, rule);
    }
    out += "],\"inherited\":[";
    bool firstGroup = true;
    // Neighbouring rules with the same source form one group: own, A, A, B gives a group A with
    // two rules and a group B with one. The inner loop moves i on, and always by at least one,
    // since the rule that starts a group matches its own source.
    for (size_t i = 0; i < rules.size();) {
        if (rules[i].inheritedFrom.empty()) {
            ++i;
            continue;
        }
        const std::string_view from = rules[i].inheritedFrom.view();
        if (!firstGroup) out += ',';
        firstGroup = false;
        out += "{\"from\":";
        GUIDriver::jsonString(out, from);
        out += ",\"rules\":[";
        for (bool firstRule = true; i < rules.size() && rules[i].inheritedFrom.view() == from; ++i) {
            if (!firstRule) out += ',';
            firstRule = false;
            ruleJson(out, rules[i]);
        }
        out += "]}";
    }
    out += "],\"computed\":[";
    std::vector<css::CSSComputedEntry> computed;
    css::cssCollectComputed(*w, computed);
    for (size_t i = 0; i < computed.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"property\":";
        GUIDriver::jsonString(out, computed[i].name);
        out += ",\"value\":";
        GUIDriver::jsonString(out, computed[i].text.view());
        if (computed[i].isColor) out += ",\"color\":true";
        out += '}';
    }
    out += "]}";
}

void dumpWidgetTree(const ZRWidget& w, std::string& out, int depth) {
    out.append(size_t(2 * depth), ' ');
    std::string names = stateNames(stateWord(w), "|");
    // Bounds the state part of the fixed line below; a name may be cut at the end.
    if (names.size() > 191) names.resize(191);
    const std::string state = names.empty() ? std::string() : " state=" + names;
    const qk::RectT<int> r = w.getRect();
    char line[768];
    qk::snPrintf(line, sizeof(line), "%s id=%s id_hash=%u rect=%d,%d,%d,%d css=\"%s\"%s", w.className(), idText(w),
                 unsigned(w.getID()), r.x, r.y, r.w, r.h, classIdText(w).c_str(), state.c_str());
    out += line;
    const std::string_view text = w.getText().view();
    if (!text.empty()) {
        // The first 40 bytes, less a character they would cut in two.
        constexpr size_t kShown = 40;
        const bool cut = text.size() > kShown;
        const int shown = cut ? qk::utf8::wholeLength(text.data(), int(kShown)) : int(text.size());
        char piece[80];
        // The precision is needed because a view has no final zero. At most 40 bytes of text, the
        // label, the dots and the quotes stay well within the 80 bytes.
        qk::snPrintf(piece, sizeof(piece), " text=\"%.*s%s\"", shown, text.data(), cut ? "..." : "");
        out += piece;
    }
    out += '\n';
    // The widget's own line is finished before its children follow in sibling order, two spaces
    // deeper.
    for (const ZRWidget* child = w.getFirstChild(); child != nullptr; child = child->getNextSibling())
        dumpWidgetTree(*child, out, depth + 1);
}

} // namespace zr::gui_driver
