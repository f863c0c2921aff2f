#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace detached {

// What our clipboard hands out for each target another client may ask for:
// the target's name, the type the answer is written with, and its bytes
// (shared between targets that answer the same bytes), or, when bytes is
// null, what makes them on the first request (a conversion a large text
// should not pay for at each copy; nothing when it fails, and the request
// is refused). A target the data cannot be given as is left out, so that
// the request is refused.
struct ClipboardOffer {
    std::string target;
    std::string type;
    std::shared_ptr<const std::string> bytes;
    std::function<std::optional<std::string>()> make = {};
};

// Text in the compound text encoding, nothing where it cannot be written
// so: an X conversion, which the clipboard gives where the locale has one.
using CompoundTextOf = std::function<std::optional<std::string>(std::string_view utf8)>;

// Text as GTK's entry gives it: UTF8_STRING as it is, text/plain;charset=
// utf-8 with its line breaks as CR LF, text/plain so too in ASCII with
// escapes for the rest (bytes that are no UTF-8 written as U+FFFD
// throughout, so no reader gets invalid UTF-8), STRING in Latin-1 with
// escapes for the rest, COMPOUND_TEXT through `compound`, and TEXT as
// COMPOUND_TEXT where that can be had, else as STRING. STRING and compound
// text have LF line breaks and no control characters but tab and LF. A
// file list adds text/uri-list.
std::vector<ClipboardOffer> textOffers(std::string_view text, std::string_view uriList = {},
                                       const CompoundTextOf& compound = {});
std::vector<ClipboardOffer> imageOffers(std::string_view png);

// The text with every byte that starts no UTF-8 sequence written as U+FFFD.
std::string validUtf8Of(std::string_view bytes);
// Each line break (CR LF, a lone CR, a lone LF) written as `end`.
std::string withLineEnds(std::string_view text, std::string_view end);
// Valid UTF-8 in ASCII: every other character as \uXXXX, or \UXXXXXXXX
// beyond U+FFFF, in lower-case hex.
std::string asciiWithEscapes(std::string_view utf8);
// The same in Latin-1, escaping only what lies beyond it.
std::string latin1WithEscapes(std::string_view utf8);
// Valid UTF-8 without the C0 and C1 control characters, tab and LF aside.
std::string withoutControls(std::string_view utf8);

} // namespace detached
