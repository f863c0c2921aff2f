#include "zr/runtime/log_sink_debug_out.h"

#include "qk/string/mutable_string.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

constexpr char kEscape = '\x1b';

// Drops every sequence that starts with ESC "[" up to and including the next
// "m"; without an "m" the rest of the text goes with it.
void appendWithoutColours(qk::MutableString& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
            const size_t end = text.find('m', i + 2);
            if (end == std::string_view::npos) return;
            i = end;
            continue;
        }
        out.push_back(text[i]);
    }
}

} // namespace

void LogSinkDebugOut::log(const LogMsg& message) {
    const std::string_view text = message.text.view();
    const bool hasEscape = text.find(kEscape) != std::string_view::npos;
    if (!text.empty() && !hasEscape && text.back() == '\n') {
        ZRSystem::debugOut(message.text.data());
        return;
    }
    // Reused by every call on this thread, so steady logging does not allocate.
    thread_local qk::MutableString scratch;
    scratch.clear();
    scratch.reserve(text.size() + 1);
    if (hasEscape) {
        appendWithoutColours(scratch, text);
    } else {
        scratch.append(text);
    }
    if (scratch.empty() || scratch.back() != '\n') scratch.push_back('\n');
    ZRSystem::debugOut(scratch.c_str());
}

} // namespace zr
