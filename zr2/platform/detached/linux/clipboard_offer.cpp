/*
 * Builds the list of targets a copied text or image is offered under, with the conversions they
 * need. textOffers first makes the text valid UTF-8, which the escaping and filtering steps rely
 * on, then shares that one string between targets whose bytes would be the same and leaves the
 * others to lambdas. The lambdas hold the string and the compound text conversion by value, so
 * they stay usable after textOffers has returned.
 */
#include "detached/linux/clipboard_offer.h"

#include <algorithm>

#include "qk/string/utf8.h"

namespace detached {

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Control characters in ASCII text but tab and LF.
bool hasAsciiControls(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
    });
}

// Decodes one character, stepping over a byte that starts none.
unsigned nextCodePoint(const char*& p, const char* end) {
    // The steps below count on p still being at the failed character when decode gives up.
    const unsigned codePoint = qk::utf8::decode(p, end);
    if (codePoint != qk::utf8::kInvalid)
        return codePoint;
    // decode answers U+FFFF as invalid; its bytes are still UTF-8.
    if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBF\xBF") {
        p += 3;
        return 0xFFFF;
    }
    // Only one byte is skipped, so a good character right behind a stray one survives: C3 41 gives
    // U+FFFD and then "A".
    ++p;
    return kReplacement;
}

// Runs `take` on each character in turn until it answers false; whether
// every character was taken.
template <typename Take> bool eachCodePoint(std::string_view text, Take take) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end)
        if (!take(nextCodePoint(p, end)))
            return false;
    return true;
}

// Valid UTF-8 with every character above `limit` as \uXXXX, or \UXXXXXXXX
// beyond U+FFFF, in lower-case hex, and the others as single bytes.
std::string escapedAbove(std::string_view utf8, unsigned limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    eachCodePoint(utf8, [&](unsigned codePoint) {
        if (codePoint <= limit) {
            out += char(codePoint);
            return true;
        }
        const int digits = codePoint > 0xFFFF ? 8 : 4;
        out += digits == 8 ? "\\U" : "\\u";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += kHex[(codePoint >> shift) & 0xF];
        return true;
    });
    return out;
}

} // namespace

std::string validUtf8Of(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* at = p;
        const unsigned codePoint = nextCodePoint(p, end);
        // A U+FFFD that really stands in the text takes three bytes, so a step of one byte tells a
        // bad byte from it.
        if (codePoint == kReplacement && p - at == 1) {
            char encoded[4];
            text.append(encoded, size_t(qk::utf8::encode(kReplacement, encoded)));
        } else {
            text.append(at, size_t(p - at));
        }
    }
    return text;
}

std::string withLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += end;
        // Only an LF right after a CR belongs to the same break: CR LF is one, LF CR is two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

std::string asciiWithEscapes(std::string_view utf8) {
    return escapedAbove(utf8, 0x7F);
}

std::string latin1WithEscapes(std::string_view utf8) {
    return escapedAbove(utf8, 0xFF);
}

std::string withoutControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        const char* at = p;
        const unsigned codePoint = nextCodePoint(p, end);
        // Tested on characters, not bytes: 0x80 to 0x9F also occur as continuation bytes, as in C3
        // 80 for U+00C0.
        const bool control = (codePoint < 0x20 && codePoint != '\t' && codePoint != '\n') ||
                             (codePoint >= 0x7F && codePoint < 0xA0);
        if (!control)
            out.append(at, size_t(p - at));
    }
    return out;
}

std::vector<ClipboardOffer> textOffers(std::string_view text, std::string_view uriList,
                                       const CompoundTextOf& compound) {
    auto utf8 = std::make_shared<const std::string>(validUtf8Of(text));
    const bool oneLine = utf8->find_first_of("\r\n") == std::string::npos;
    const bool ascii = isAscii(*utf8);
    // STRING and compound text allow no CR nor other control characters.
    auto plain = [utf8] { return withoutControls(withLineEnds(*utf8, "\n")); };
    // Without line breaks, and for text/plain and STRING in ASCII (STRING
    // also without control characters), these are the same bytes as
    // UTF8_STRING's.
    const bool plainAscii = oneLine && ascii && !hasAsciiControls(*utf8);
    ClipboardOffer string{"STRING", "STRING", plainAscii ? utf8 : nullptr,
                          [plain] { return latin1WithEscapes(plain()); }};
    std::vector<ClipboardOffer> offers{{"UTF8_STRING", "UTF8_STRING", utf8}};
    if (compound) {
        ClipboardOffer compoundText{"COMPOUND_TEXT", "COMPOUND_TEXT", nullptr,
                                    [plain, compound] { return compound(plain()); }};
        offers.push_back(compoundText);
        // For TEXT the owner picks the encoding, so the type written with the answer, not the
        // target, tells the reader how to decode it.
        offers.push_back({"TEXT", "COMPOUND_TEXT", nullptr, compoundText.make});
    } else {
        offers.push_back({"TEXT", "STRING", string.bytes, string.make});
    }
    offers.push_back(string);
    offers.push_back({"text/plain;charset=utf-8", "text/plain;charset=utf-8", oneLine ? utf8 : nullptr,
                      [utf8] { return withLineEnds(*utf8, "\r\n"); }});
    offers.push_back({"text/plain", "text/plain", oneLine && ascii ? utf8 : nullptr,
                      [utf8] { return asciiWithEscapes(withLineEnds(*utf8, "\r\n")); }});
    if (!uriList.empty())
        offers.push_back({"text/uri-list", "text/uri-list", std::make_shared<const std::string>(uriList)});
    return offers;
}

// The bytes are copied, so the view need only last for this call.
std::vector<ClipboardOffer> imageOffers(std::string_view png) {
    return {{"image/png", "image/png", std::make_shared<const std::string>(png)}};
}

} // namespace detached
