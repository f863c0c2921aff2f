/*
 * Answers the commands that look up widgets, replay recorded events and flip the overlay switches.
 * Arguments arrive as key=value text that findArg() picks apart. Lookups go through
 * widgetByFirstToken(), resolveTargetWidget() or findWidget(), starting at the root that
 * targetRoot() gives. The first two write their own error answer and return null, so a caller that
 * gets null must return without answering again. Short answers are printed into fixed buffers,
 * while the tree, JSON and event answers grow in a string and go out through writeResponseBytes().
 */
#include "qk/string/format.h"
#include "zr/containers/zr_window.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/devtools/testing/gui_driver_format.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// The query commands: finding widgets and reading their state, the event
// ring, and the overlay switches.

namespace zr {

using gui_driver::formatWidgetInfo;
using gui_driver::valueText;
using gui_driver::viewportRect;

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return GUIDriver::equalsIgnoreCase(a, b);
}

// An empty part matches nothing, so by=text without a val finds no widget instead of the first
// one. The size test also keeps the loop's bound meaningful: for "Save as" and "as" the start
// index runs from 0 to 5 and matches at 5.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty() || part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (equalsIgnoreCase(text.substr(i, part.size()), part)) return true;
    return false;
}

// Compares hashes, and just the first four classes of the widget's CSS node count. forEachClass()
// is given no way to stop early, so the counter makes later classes fall through.
bool hasClassId(const ZRWidget& w, uint32_t id) {
    int seen = 0;
    bool found = false;
    w.getCSSNode().forEachClass([&](uint32_t hash) {
        if (seen++ < 4 && hash == id) found = true;
    });
    return found;
}

// Compares the name with all level + 1 entries that classNameList() fills in, not with a single
// class name. The level is checked first because the list is written into a fixed array of 32; a
// deeper type is reported as no match.
bool matchesType(const ZRWidget& w, std::string_view name) {
    const char* names[32];
    const int level = w.typeLevel();
    if (level >= 32) return false;
    w.classNameList(names);
    for (int i = 0; i <= level; ++i)
        if (equalsIgnoreCase(names[i], name)) return true;
    return false;
}

// Indexed by an event entry's code in cmdEvents(), so the order here must follow the numbering of
// the event types. A code past the end is printed as "Other".
const char* const kEventNames[] = {"Click",       "LongClick", "MouseDown", "MouseUp",      "MouseMove",
                                   "TouchDown",   "TouchUp",   "TouchMove", "TouchCancel",  "Wheel",
                                   "Changed",     "Edit",      "KeyDown",   "KeyUp",        "KeyPressed",
                                   "KeyChar",     "HoverChanged", "Shortcut", "ContextMenu", "Menu",
                                   "DragEnter",   "DragOver",  "DragLeave", "DragDrop",     "AnimationStop",
                                   "Custom"};

} // namespace

// Scans for key=value pairs divided by blanks, where a value in double quotes may hold blanks: in
// by=text val="Save as" nth=1 the key val gives Save as. There is no escape for a quote inside a
// value. The result is a view into text and lives no longer than that buffer. A missing key and an
// empty value both come back empty, so callers can't tell them apart.
std::string_view GUIDriver::findArg(std::string_view text, std::string_view key) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const size_t tokenStart = i;
        while (i < text.size() && !blank(text[i]) && text[i] != '=') ++i;
        // A bare word without '=' is stepped over, so positional tokens may stand among the pairs.
        if (i == text.size() || text[i] != '=') {
            while (i < text.size() && !blank(text[i])) ++i;
            continue;
        }
        const std::string_view name = text.substr(tokenStart, i - tokenStart);
        size_t valueStart = i + 1, valueEnd;
        if (valueStart < text.size() && text[valueStart] == '"') {
            ++valueStart;
            valueEnd = text.find('"', valueStart);
            // A quote left open ends the scan.
            if (valueEnd == std::string_view::npos) return {};
            // Scanning resumes behind the closing quote, so an '=' inside a quoted value is not
            // taken for another pair.
            i = valueEnd + 1;
        } else {
            valueEnd = valueStart;
            while (valueEnd < text.size() && !blank(text[valueEnd])) ++valueEnd;
            i = valueEnd;
        }
        // The first pair with this key wins; a later duplicate is not reached.
        if (equalsIgnoreCase(name, key)) return text.substr(valueStart, valueEnd - valueStart);
    }
    return {};
}

// Walks the tree below root without recursion and returns the match with index nth, counted from
// zero in pre-order. An unknown predicate word gives null, just as a search without a match does.
// The predicate "window" ignores val.
ZRWidget* GUIDriver::findWidget(ZRWidget* root, std::string_view by, std::string_view val, int nth) {
    if (root == nullptr) return nullptr;
    int kind = -1;
    if (equalsIgnoreCase(by, "type")) kind = 0;
    else if (equalsIgnoreCase(by, "text")) kind = 1;
    else if (equalsIgnoreCase(by, "class")) kind = 2;
    else if (equalsIgnoreCase(by, "id")) kind = 3;
    else if (equalsIgnoreCase(by, "window")) kind = 4;
    if (kind < 0) return nullptr;
    const ZRID hash = makeZRID(val);
    const auto matches = [&](const ZRWidget& w) {
        switch (kind) {
        case 0: return matchesType(w, val);
        case 1: return containsIgnoringCase(w.getText().view(), val);
        case 2: return hasClassId(w, hash);
        case 3: return w.getID() == hash;
        default: return w.isOfTypeId(ZRWindow::staticTypeId());
        }
    };
    // A negative nth is treated as 0, the first match.
    int remaining = std::max(nth, 0);
    // Pre-order: a widget before its children.
    ZRWidget* w = root;
    while (w != nullptr) {
        // The counter drops only on a match, thanks to the short circuit. With nth=2 the first two
        // matches take it from 2 to 0 and the third is returned.
        if (matches(*w) && remaining-- == 0) return w;
        if (ZRWidget* child = w->getFirstChild()) {
            w = child;
            continue;
        }
        while (w != nullptr && w != root && w->getNextSibling() == nullptr) w = w->getParent();
        // After a leaf, the walk has climbed to the nearest ancestor that has a next sibling.
        // Reaching root ends it, so siblings of root are not visited even when root sits inside a
        // larger tree.
        w = (w == nullptr || w == root) ? nullptr : w->getNextSibling();
    }
    return nullptr;
}

// Tries id_hash, then id, then by, and the first one present decides: a failed id lookup does not
// fall back to by. The command name serves the error text alone. On null the error answer has
// already been written.
ZRWidget* GUIDriver::resolveTargetWidget(std::string_view args, const char* commandName) {
    ZRWidget* root = targetRoot();
    if (root == nullptr) {
        writeResponse("ERROR no root widget");
        return nullptr;
    }
    ZRWidget* found = nullptr;
    if (const std::string_view idHash = findArg(args, "id_hash"); !idHash.empty()) {
        const uint32_t id = uint32_t(parseInt(idHash));
        // An id hash of 0 is answered as not found without a search.
        found = id != 0 ? root->getWidgetInternal(id, ZRWidget::staticTypeId()) : nullptr;
    } else if (const std::string_view id = findArg(args, "id"); !id.empty()) {
        found = root->getWidgetInternal(makeZRID(id), ZRWidget::staticTypeId());
    } else if (const std::string_view by = findArg(args, "by"); !by.empty()) {
        found = findWidget(root, by, findArg(args, "val"), parseInt(findArg(args, "nth")));
    } else {
        char text[128];
        qk::snPrintf(text, sizeof(text), "ERROR %s requires id=, id_hash=, or by=/nth=", commandName);
        writeResponse(text);
        return nullptr;
    }
    if (found == nullptr) writeResponse("ERROR widget not found");
    return found;
}

// Takes the widget's id as a plain word, hashes it and searches from the target root. A missing
// root is reported as widget not found.
ZRWidget* GUIDriver::widgetByFirstToken(std::string_view args) {
    const std::string_view id = nextToken(args);
    if (id.empty()) {
        writeResponse("ERROR missing widget id");
        return nullptr;
    }
    ZRWidget* root = targetRoot();
    ZRWidget* found = root != nullptr ? root->getWidgetInternal(makeZRID(id), ZRWidget::staticTypeId()) : nullptr;
    if (found == nullptr) writeResponse("ERROR widget not found");
    return found;
}

void GUIDriver::cmdQueryWidget(std::string_view args) {
    if (ZRWidget* w = widgetByFirstToken(args)) writeResponse("OK " + formatWidgetInfo(w));
}

void GUIDriver::cmdQueryWidgetAt(std::string_view args) {
    const qk::Vec2T<int> p = readPoint(args);
    ZRWidget* root = targetRoot();
    const ZRWidget* found = nullptr;
    // The search wants a point relative to the root, so the root's own position comes off first: a
    // point at 130,50 with the root at 100,20 is looked up at 30,30. When nothing is hit, null
    // goes to formatWidgetInfo() and the answer still starts with OK.
    if (root != nullptr) found = root->findWidgetAtPointInViewports({p.x - root->getRect().x, p.y - root->getRect().y}, nullptr);
    writeResponse("OK " + formatWidgetInfo(found));
}

void GUIDriver::cmdQueryTree(std::string_view args) {
    ZRWidget* root = targetRoot();
    if (root == nullptr) {
        writeResponse("ERROR no root widget");
        return;
    }
    const std::string_view id = nextToken(args);
    // Without an id the dump covers the whole tree, otherwise just the part under the named
    // widget.
    ZRWidget* from = id.empty() ? root : root->getWidgetInternal(makeZRID(id), ZRWidget::staticTypeId());
    if (from == nullptr) {
        writeResponse("ERROR widget not found");
        return;
    }
    std::string out = "OK\n";
    gui_driver::dumpWidgetTree(*from, out, 0);
    writeResponseBytes(out.data(), out.size(), requestId);
}

void GUIDriver::cmdQueryFocused(std::string_view) {
    writeResponse("OK " + formatWidgetInfo(ZRWidget::getFocusedWidget()));
}

void GUIDriver::cmdQueryText(std::string_view args) {
    ZRWidget* w = widgetByFirstToken(args);
    if (w == nullptr) return;
    char text[512];
    qk::snPrintf(text, sizeof(text), "OK text=\"%s\"", std::string(w->getText().view()).c_str());
    writeResponse(text);
}

void GUIDriver::cmdQueryValue(std::string_view args) {
    ZRWidget* w = widgetByFirstToken(args);
    if (w == nullptr) return;
    writeResponse("OK value=" + valueText(*w));
}

void GUIDriver::cmdQueryRect(std::string_view args) {
    ZRWidget* w = widgetByFirstToken(args);
    if (w == nullptr) return;
    const qk::RectT<int> r = viewportRect(*w);
    char text[96];
    qk::snPrintf(text, sizeof(text), "OK rect=%d,%d,%d,%d", r.x, r.y, r.w, r.h);
    writeResponse(text);
}

// The line end is part of the bytes here. Going through a string rather than a fixed buffer lets
// the JSON be of any length.
void GUIDriver::writeJsonAnswer(const std::string& json) {
    const std::string out = "OK " + json + "\n";
    writeResponseBytes(out.data(), out.size(), requestId);
}

void GUIDriver::cmdPick(std::string_view args) {
    const std::string_view by = findArg(args, "by");
    if (by.empty()) {
        writeResponse("ERROR PICK requires by=... [val=...]");
        return;
    }
    const std::string_view val = findArg(args, "val");
    // The predicate "window" tests the type alone and so needs no val; the others would have
    // nothing to compare with.
    if (val.empty() && !equalsIgnoreCase(by, "window")) {
        writeResponse("ERROR PICK requires val=... for this predicate");
        return;
    }
    ZRWidget* root = targetRoot();
    if (root == nullptr) {
        writeResponse("ERROR no root widget");
        return;
    }
    std::string json;
    // A search without a match is not an error for PICK: widgetJson() gets null and the answer is
    // still OK.
    gui_driver::widgetJson(json, findWidget(root, by, val, parseInt(findArg(args, "nth"))));
    writeJsonAnswer(json);
}

void GUIDriver::cmdInspect(std::string_view args) {
    std::string_view id = findArg(args, "id");
    // Accepts both id=name and the bare name.
    if (id.empty()) id = nextToken(args);
    if (id.empty()) {
        writeResponse("ERROR INSPECT requires id=...");
        return;
    }
    ZRWidget* root = targetRoot();
    std::string json;
    gui_driver::widgetJson(json,
                           root != nullptr ? root->getWidgetInternal(makeZRID(id), ZRWidget::staticTypeId()) : nullptr);
    writeJsonAnswer(json);
}

void GUIDriver::cmdStyles(std::string_view args) {
    ZRWidget* root = targetRoot();
    ZRWidget* found = nullptr;
    std::string_view id = findArg(args, "id");
    const std::string_view by = findArg(args, "by");
    // The bare word is read as an id only when neither key is given; otherwise it would pick up
    // the text of a by= pair.
    if (id.empty() && by.empty()) id = nextToken(args);
    if (id.empty() && by.empty()) {
        writeResponse("ERROR STYLES requires id=... or by=...[ val=...]");
        return;
    }
    if (root != nullptr) {
        // When both are present, id wins and by is ignored.
        found = !id.empty() ? root->getWidgetInternal(makeZRID(id), ZRWidget::staticTypeId())
                            : findWidget(root, by, findArg(args, "val"), parseInt(findArg(args, "nth")));
    }
    std::string json;
    gui_driver::stylesJson(json, found);
    writeJsonAnswer(json);
}

// Replays entries from the ring by sequence number. Numbers start at 1, and number s lives in slot
// (s - 1) % kEventRingSize. since=N starts at N + 1, so a client can pass back the last number it
// has seen. A max outside 1 to kEventRingSize falls back to the whole ring.
void GUIDriver::cmdEvents(std::string_view args) {
    const uint32_t n = eventCount;
    const std::string_view since = findArg(args, "since");
    const uint32_t start = since.empty() ? 1u : uint32_t(parseInt(since)) + 1u;
    const int maxArg = parseInt(findArg(args, "max"));
    const uint32_t limit = maxArg >= 1 && maxArg <= kEventRingSize ? uint32_t(maxArg) : uint32_t(kEventRingSize);
    uint32_t first = start;
    // Moves the start up to the oldest entry the ring can still hold. With a ring of 8 and 20
    // events recorded, that is 20 - 7 = 13, so since=5 begins at 13 and first_seq tells the client
    // about the gap.
    if (n >= uint32_t(kEventRingSize) && n - (kEventRingSize - 1) >= start) first = n - (kEventRingSize - 1);
    // Ends at the newest event or after limit entries, whichever comes first. When the client is
    // up to date, first is n + 1 and last is n, so the list stays empty.
    const uint32_t last = n < first + limit ? n : first + limit - 1;
    char head[96];
    qk::snPrintf(head, sizeof(head), "OK {\"next_seq\":%u,\"first_seq\":%u,\"events\":[", n, first);
    std::string out = head;
    bool firstEntry = true;
    // Number 0 belongs to no event, and s - 1 would wrap for it, so the loop stops there.
    for (uint32_t s = first; s <= last && s != 0; ++s) {
        const EventEntry& e = events[(s - 1) % kEventRingSize];
        // A slot that holds another number than expected is left out rather than shown under the
        // wrong one.
        if (e.seq != s) continue;
        if (!firstEntry) out += ',';
        firstEntry = false;
        char piece[96];
        const char* kind = e.kind == WidgetEventKind ? "event" : e.kind == FocusGained ? "focus_gained" : "focus_lost";
        qk::snPrintf(piece, sizeof(piece), "{\"seq\":%u,\"kind\":\"%s\"", e.seq, kind);
        out += piece;
        if (e.kind == WidgetEventKind) {
            out += ",\"type\":\"";
            out += e.code < std::size(kEventNames) ? kEventNames[e.code] : "Other";
            out += '"';
        } else {
            // For focus changes the code field carries the reason, printed as a plain number.
            qk::snPrintf(piece, sizeof(piece), ",\"reason\":%u", unsigned(e.code));
            out += piece;
        }
        qk::snPrintf(piece, sizeof(piece), ",\"widget_id_hash\":%u", e.widgetIdHash);
        out += piece;
        if (e.widgetClass != nullptr) {
            out += ",\"widget_class\":";
            jsonString(out, e.widgetClass);
        }
        if (e.widgetIdText != nullptr && e.widgetIdText[0] != 0) {
            out += ",\"widget_id\":";
            jsonString(out, e.widgetIdText);
        }
        out += '}';
    }
    out += "]}\n";
    writeResponseBytes(out.data(), out.size(), requestId);
}

// Unlike FPS, an empty word is an error here. The answer gives the state after the switch along
// with the last pointer position.
void GUIDriver::cmdCursor(std::string_view args) {
    const std::string_view word = nextToken(args);
    if (equalsIgnoreCase(word, "show")) showCursor = true;
    else if (equalsIgnoreCase(word, "hide")) showCursor = false;
    else if (equalsIgnoreCase(word, "toggle")) showCursor = !showCursor;
    else {
        writeResponse("ERROR CURSOR requires show|hide|toggle");
        return;
    }
    char text[96];
    qk::snPrintf(text, sizeof(text), "OK {\"show\":%s,\"x\":%d,\"y\":%d}", showCursor ? "true" : "false",
                 pointerPos.x, pointerPos.y);
    writeResponse(text);
}

void GUIDriver::cmdFps(std::string_view args) {
    // A reference into the system options, so the assignments below take effect directly and the
    // answer reads back the same flag.
    bool& show = ZRSystem::getOptions().showFrameRate;
    const std::string_view word = nextToken(args);
    if (equalsIgnoreCase(word, "show") || equalsIgnoreCase(word, "on")) show = true;
    else if (equalsIgnoreCase(word, "hide") || equalsIgnoreCase(word, "off")) show = false;
    else if (equalsIgnoreCase(word, "toggle")) show = !show;
    else if (!word.empty() && !equalsIgnoreCase(word, "query")) {
        writeResponse("ERROR FPS requires show|hide|toggle|query");
        return;
    }
    writeResponse(show ? "OK {\"show\":true}" : "OK {\"show\":false}");
}

// A reset also answers with the counters, as they stand after it. An empty word means query.
void GUIDriver::cmdFrames(std::string_view args) {
    PlatformIO& io = ZRSystem::getIO();
    const std::string_view word = nextToken(args);
    if (equalsIgnoreCase(word, "reset")) {
        io.resetFrameCost();
    } else if (!word.empty() && !equalsIgnoreCase(word, "query")) {
        writeResponse("ERROR FRAMES requires reset|query");
        return;
    }
    const FrameCost& c = io.frameCost;
    using ull = unsigned long long;
    // No frames counted, as may be the case after a reset, gives a mean of 0 instead of a division
    // by zero.
    const double mean = c.frames > 0 ? double(c.cpuNsTotal) / double(c.frames) : 0.0;
    char text[1024];
    // Variadic arguments are not converted to what the format expects, so the casts must match
    // %lld and %llu, and the arguments must keep the order of the keys. Times are held in
    // nanoseconds and printed in milliseconds: 2500000 becomes 2.500.
    qk::snPrintf(
        text, sizeof(text),
        "OK "
        "{\"frames\":%lld,\"cpu_ms_total\":%.3f,\"cpu_ms_mean\":%.3f,\"cpu_ms_max\":%.3f,\"over_2ms\":%lld,"
        "\"over_8ms\":%lld,\"over_16ms\":%lld,\"driver_ms\":%.3f,\"lists_total\":%llu,\"lists_max\":%llu,"
        "\"rebuilds_total\":%llu,\"rebuilds_max\":%llu,\"async_jobs_total\":%llu,\"async_builds_total\":%llu,"
        "\"stale_frames\":%llu,\"stale_lists_total\":%llu,\"triangles_total\":%llu,\"triangles_max\":%llu,"
        "\"draws_total\":%llu,\"draws_max\":%llu,\"upload_total\":%llu,\"upload_max\":%llu,\"resident_"
        "bytes\":%llu,"
        "\"cached_mesh_bytes\":%llu,\"cmdlist_bytes\":%llu,\"cmdlist_used\":%llu,\"frame_bytes\":%llu,"
        "\"cache_table_bytes\":%llu,\"scratch_bytes\":%llu,\"timeout_ms\":%d,\"timeout_min_ms\":%d}",
        (long long)c.frames, double(c.cpuNsTotal) * 1e-6, mean * 1e-6, double(c.cpuNsMax) * 1e-6,
        (long long)c.over2ms, (long long)c.over8ms, (long long)c.over16ms, double(c.driverNs) * 1e-6,
        ull(c.listsTotal), ull(c.listsMax), ull(c.rebuildsTotal), ull(c.rebuildsMax), ull(c.asyncJobsTotal),
        ull(c.asyncBuildsTotal), ull(c.staleFrames), ull(c.staleListsTotal), ull(c.trianglesTotal),
        ull(c.trianglesMax), ull(c.drawsTotal), ull(c.drawsMax), ull(c.uploadTotal), ull(c.uploadMax),
        ull(c.residentBytes), ull(c.cachedMeshBytes), ull(c.cmdlistBytes), ull(c.cmdlistUsed),
        ull(c.frameBytes), ull(c.cacheTableBytes), ull(c.scratchBytes), c.timeoutMs, c.timeoutMinMs);
    writeResponse(text);
}

} // namespace zr
