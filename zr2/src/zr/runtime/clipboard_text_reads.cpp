/*
 * Pairs late clipboard answers with their askers, and cuts text to a byte limit without splitting
 * a character.
 */
#include "zr/runtime/clipboard_text_reads.h"

#include "qk/string/utf8.h"

#include <algorithm>

namespace zr {

uint64_t ClipboardTextReads::add(Receiver receiver) {
    // Numbers start at 1 and are not handed out again, so a repeated answer finds no entry.
    waiting.emplace_back(++lastId, std::move(receiver));
    return lastId;
}

bool ClipboardTextReads::answer(uint64_t id, const ClipboardTextResult& result) {
    const auto it = std::find_if(waiting.begin(), waiting.end(), [id](const auto& entry) { return entry.first == id; });
    if (it == waiting.end()) return false;
    // Taken out first: the receiver may ask again.
    Receiver receiver = std::move(it->second);
    waiting.erase(it);
    receiver(result);
    return true;
}

ClipboardTextResult boundedClipboardText(std::string_view text, size_t maxBytes) {
    ClipboardTextResult result;
    if (text.size() <= maxBytes) {
        result.text = qk::ImmutableString(text);
        return result;
    }
    // Whole characters only.
    const char* p = text.data();
    const char* const end = text.data() + maxBytes;
    const char* kept = p;
    while (p < end) {
        // A broken byte counts as one character.
        if (qk::utf8::decode(p, text.data() + text.size()) == qk::utf8::kInvalid) ++p;
        // Decoding may read past the limit, so a character that straddles it shows up here. With a
        // limit of 4, "abc" and a two-byte character take p from 3 to 5, and kept stays at 3.
        if (p > end) break;
        kept = p;
    }
    result.status = ClipboardTextStatus::Cut;
    result.text = qk::ImmutableString(std::string_view(text.data(), size_t(kept - text.data())));
    result.problem = kClipboardTextCutProblem;
    return result;
}

} // namespace zr
