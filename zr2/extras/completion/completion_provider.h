#pragma once

#include "completion/cancellation.h"
#include "completion/completion_item.h"

#include "qk/container/function.h"

#include <cstdint>
#include <string_view>

namespace zr {

class ICompletionDocument;

// Why a provider is asked.
enum class CompletionTriggerKind : uint8_t { Manual = 0, TriggerCharacter = 1, Typing = 3 };

struct CompletionRequest {
    CompletionTriggerKind triggerKind = CompletionTriggerKind::Manual;
    char triggerChar = 0;
    int64_t caretOffset = 0;
    int64_t wordStart = -1;
    // The caret again: the end of the part typed so far.
    int64_t wordEnd = -1;
    const ICompletionDocument* document = nullptr;
    CancellationToken token;
    // Takes the provider's answer, once, on the UI thread.
    qk::Function<void(CompletionList)> callback;
};

class CompletionProvider {
public:
    virtual ~CompletionProvider() = default;
    // Characters that open a session when typed.
    virtual std::string_view triggerCharacters() const { return {}; }
    // Answers through request.callback exactly once, now or later.
    virtual void provideCompletions(const CompletionRequest& request) = 0;
};

} // namespace zr
