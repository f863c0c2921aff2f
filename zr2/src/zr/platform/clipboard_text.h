#pragma once

#include "qk/string/immutable_string.h"

#include <string>

namespace zr {

// How a read of the clipboard's text ended.
enum class ClipboardTextStatus {
    Whole,   // all of it (empty when the clipboard holds no text)
    Cut,     // more than the reader asked for: text holds its beginning
    Failed,  // nothing usable arrived
};

// How the platform took a request for the clipboard's text: asked another
// program (the answer comes later), knew it at once (our own), or could
// not ask.
enum class ClipboardTextAsk { Asked, KnownNow, Unavailable };

// What the user is told of a text that was cut.
inline constexpr const char* kClipboardTextCutProblem =
    "The clipboard holds more text than fits here: only its beginning was pasted.";

struct ClipboardTextResult {
    ClipboardTextStatus status = ClipboardTextStatus::Whole;
    qk::ImmutableString text;
    // For the user, when the text was cut or the read failed.
    std::string problem;
};

} // namespace zr
