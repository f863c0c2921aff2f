#pragma once

#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {

// A platform that answers requests for the clipboard's text later, as
// another program does: the test gives each answer when it likes, oldest
// first. It stands in for the platform while it lives; the askers it
// never answered hear a failure at the end.
class LateClipboard {
public:
    LateClipboard() {
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.requestClipboardTextFn = &ask;
        io.clipboardUser = this;
    }
    ~LateClipboard() {
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.requestClipboardTextFn = nullptr;
        io.clipboardUser = nullptr;
        for (uint64_t id : asked) io.clipboardReads.answer(id, ClipboardTextResult{ClipboardTextStatus::Failed, {}, {}});
    }
    LateClipboard(const LateClipboard&) = delete;
    LateClipboard& operator=(const LateClipboard&) = delete;

    void answer(const std::string& text, ClipboardTextStatus status = ClipboardTextStatus::Whole,
                const char* problem = "") {
        ASSERT_FALSE(asked.empty()) << "nothing was asked";
        const uint64_t id = asked.front();
        asked.erase(asked.begin());
        ProcessEnv::ms_processEnv.io.invokeClipboardText(id, {status, qk::ImmutableString(text), problem});
    }
    // Questions not answered yet.
    size_t waiting() const { return asked.size(); }

private:
    static ClipboardTextAsk ask(void* user, uint64_t id, size_t, std::string&) {
        static_cast<LateClipboard*>(user)->asked.push_back(id);
        return ClipboardTextAsk::Asked;
    }

    std::vector<uint64_t> asked;
};

} // namespace zr::test
