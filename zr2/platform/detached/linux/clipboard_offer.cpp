#include "detached/linux/clipboard_offer.h"

#include <algorithm>

#include "qk/string/utf8.h"

namespace detached {

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes one character, stepping over a byte that starts none.
unsigned nextCodePoint(const char*& p, const char* end) {
    const unsigned codePoint = qk::utf8::decode(p, end);
    if (codePoint != qk::utf8::kInvalid)
        return codePoint;
    // decode answers U+FFFF as invalid; its bytes are still UTF-8.
    if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBF\xBF") {
        p += 3;
        return 0xFFFF;
    }
    ++p;
    return kReplacement;
}

} // namespace

std::optional<std::string> latin1OfUtf8(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        const unsigned codePoint = nextCodePoint(p, end);
        if (codePoint > 0xFF)
            return std::nullopt;
        latin1 += char(codePoint);
    }
    return latin1;
}

std::string validUtf8Of(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* at = p;
        const unsigned codePoint = nextCodePoint(p, end);
        if (codePoint == kReplacement && p - at == 1) {
            char encoded[4];
            text.append(encoded, size_t(qk::utf8::encode(kReplacement, encoded)));
        } else {
            text.append(at, size_t(p - at));
        }
    }
    return text;
}

std::vector<ClipboardOffer> textOffers(std::string_view text, std::string_view uriList) {
    auto utf8 = std::make_shared<const std::string>(validUtf8Of(text));
    std::vector<ClipboardOffer> offers{{"UTF8_STRING", "UTF8_STRING", utf8},
                                       {"text/plain;charset=utf-8", "text/plain;charset=utf-8", utf8}};
    if (isAscii(*utf8)) {
        // ASCII is its own Latin-1: the same bytes serve every target.
        offers.push_back({"text/plain", "text/plain", utf8});
        offers.push_back({"STRING", "STRING", utf8});
        offers.push_back({"TEXT", "STRING", utf8});
    } else if (std::optional<std::string> latin1 = latin1OfUtf8(*utf8)) {
        auto bytes = std::make_shared<const std::string>(std::move(*latin1));
        offers.push_back({"STRING", "STRING", bytes});
        offers.push_back({"TEXT", "STRING", bytes});
    }
    if (!uriList.empty())
        offers.push_back({"text/uri-list", "text/uri-list", std::make_shared<const std::string>(uriList)});
    return offers;
}

std::vector<ClipboardOffer> imageOffers(std::string_view png) {
    return {{"image/png", "image/png", std::make_shared<const std::string>(png)}};
}

} // namespace detached
