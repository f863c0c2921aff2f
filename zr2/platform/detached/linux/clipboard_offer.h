#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace detached {

// What our clipboard hands out for each target another client may ask for:
// the target's name, the type the answer is written with, and its bytes
// (shared between targets that answer the same bytes). A target the data
// cannot be given as is left out, so that the request is refused.
struct ClipboardOffer {
    std::string target;
    std::string type;
    std::shared_ptr<const std::string> bytes;
};

// Text as UTF8_STRING and text/plain;charset=utf-8 (bytes that are no
// UTF-8 written as U+FFFD, so no reader gets invalid UTF-8), as STRING and
// TEXT in Latin-1 where every character fits, and as text/plain where it is
// ASCII. A file list adds text/uri-list.
std::vector<ClipboardOffer> textOffers(std::string_view text, std::string_view uriList = {});
std::vector<ClipboardOffer> imageOffers(std::string_view png);

// The text in Latin-1, or nothing when a character lies beyond it.
std::optional<std::string> latin1OfUtf8(std::string_view utf8);
// The text with every byte that starts no UTF-8 sequence written as U+FFFD.
std::string validUtf8Of(std::string_view bytes);

} // namespace detached
