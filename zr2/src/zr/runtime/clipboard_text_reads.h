#pragma once

#include "qk/container/function.h"
#include "zr/platform/clipboard_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zr {

// Reads of the clipboard's text that the platform answers later: each asker
// is kept under a number until its answer comes. App thread only.
class ClipboardTextReads {
public:
    using Receiver = qk::Function<void(const ClipboardTextResult&)>;

    uint64_t add(Receiver receiver);
    // Runs and forgets the receiver of that number; false when none waits.
    bool answer(uint64_t id, const ClipboardTextResult& result);
    size_t pending() const { return waiting.size(); }

private:
    std::vector<std::pair<uint64_t, Receiver>> waiting;
    uint64_t lastId = 0;
};

// The text's first characters within maxBytes; status Cut when that is
// not all of it.
ClipboardTextResult boundedClipboardText(std::string_view text, size_t maxBytes);

} // namespace zr
