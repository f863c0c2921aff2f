/*
 * Runs completion sessions on a document: typing or a manual trigger starts one, providers are
 * asked in groups of ascending priority, and their items are filtered by the text between the
 * session's anchor and the caret. startSession sets the anchor and asks the first group, and
 * receive takes in each answer and turns to the next group only if the current one found nothing.
 * While a session is active, afterTextChanged refilters, restarts or closes it. Each session has
 * its own cancellation source, so late answers to an earlier one are dropped.
 */
#include "completion/completion_controller.h"

#include "completion/completion_document.h"
#include "completion/completion_view.h"

#include <algorithm>

namespace zr {

CompletionController::~CompletionController() {
    // Tells providers that still poll a token to stop; callbacks that arrive later are turned away
    // by the expired aliveToken.
    cancelSource.cancel();
}

// Lower priority values are asked first, and equal values form one group. A provider added twice
// is asked twice.
void CompletionController::addProvider(CompletionProvider* provider, int32_t priority) {
    if (provider == nullptr) return;
    providers.push_back({provider, priority});
    rebuildTriggerChars();
}

void CompletionController::rebuildTriggerChars() {
    triggerChars.clear();
    for (const ProviderEntry& p : providers)
        for (char ch : p.provider->triggerCharacters())
            if (std::find(triggerChars.begin(), triggerChars.end(), ch) == triggerChars.end())
                triggerChars.push_back(ch);
}

bool CompletionController::isTriggerChar(char ch) const {
    return ch != 0 && std::find(triggerChars.begin(), triggerChars.end(), ch) != triggerChars.end();
}

void CompletionController::triggerManual() {
    startSession(CompletionTriggerKind::Manual, 0, KeepOpen);
}

// The model keeps its items until the next startSession clears it, so other methods test active as
// well as the results.
void CompletionController::closeSession() {
    active = false;
    pendingRequests = 0;
    selectedIndex = 0;
    cancelSource.cancel();
    if (view != nullptr) view->hide();
}

void CompletionController::startSession(CompletionTriggerKind kind, char ch, uint32_t flags) {
    if (document == nullptr) return;
    // Old tokens share the old source's flag, which stays set after the source is replaced; the
    // new session starts with a flag of its own.
    cancelSource.cancel();
    cancelSource = CancellationSource();
    const int64_t caret = document->caretOffset();
    int64_t start = 0;
    int64_t end = 0;
    document->getWordRange(caret, start, end);
    // With "foo.ba" and the caret at 6, a word start of 4 makes 4 the anchor and "ba" the query.
    anchorStart = start;
    sessionCaret = caret;
    active = true;
    pendingRequests = 0;
    selectedIndex = 0;
    model.clear();
    requestTemplate.triggerKind = kind;
    requestTemplate.triggerChar = ch;
    requestTemplate.caretOffset = caret;
    requestTemplate.wordStart = start;
    requestTemplate.wordEnd = caret;
    requestTemplate.document = document;
    int32_t first = 0;
    if (firstGroup(first)) queryGroup(first);
    // Providers may answer during queryGroup, and such an answer may already have closed the
    // session, hence the test of active.
    if (pendingRequests == 0 && (flags & KeepOpen) == 0 && !hasResults() && active) closeSession();
}

void CompletionController::queryGroup(int32_t priority) {
    currentGroup = priority;
    groupHadResults = false;
    const auto inGroup = [priority](const ProviderEntry& p) { return p.priority == priority; };
    const int32_t count = int32_t(std::count_if(providers.begin(), providers.end(), inGroup));
    if (count == 0) return;
    // Counted before asking anyone, so answers given at once balance it.
    pendingRequests += count;
    // Copied: a synchronous answer may start the next group meanwhile.
    const std::vector<ProviderEntry> asked = providers;
    for (const ProviderEntry& p : asked) {
        if (!inGroup(p)) continue;
        CompletionRequest request = requestTemplate;
        request.token = cancelSource.token();
        request.callback = [this, alive = std::weak_ptr<int>(aliveToken),
                            token = cancelSource.token()](CompletionList list) {
            // alive comes first, because this may be used only while the controller exists; the
            // token then rejects answers to a cancelled session.
            if (alive.expired() || token.isCancelled()) return;
            receive(list);
        };
        p.provider->provideCompletions(request);
    }
}

void CompletionController::onProviderResult(const CompletionList& list) {
    receive(list);
}

void CompletionController::receive(const CompletionList& list) {
    if (!active) return;
    // The floor keeps a surplus answer from making the count negative.
    pendingRequests = std::max(pendingRequests - 1, 0);
    if (!list.items.empty()) groupHadResults = true;
    model.addItems(list.items);
    int32_t next = 0;
    // If one provider of a group returns nothing and another returns three items, later groups are
    // not asked. Asking a group raises pendingRequests first, so the refilter below does not close
    // the session while answers are due.
    if (pendingRequests == 0 && !groupHadResults && nextGroupAfter(currentGroup, next)) queryGroup(next);
    refilterFromDocument();
}

void CompletionController::refilterFromDocument() {
    if (document == nullptr) return;
    const int64_t caret = document->caretOffset();
    if (caret < anchorStart) {
        if (active) closeSession();
        return;
    }
    document->getText(anchorStart, caret, queryBuffer);
    model.refilter(queryBuffer.view());
    if (hasResults()) {
        selectedIndex = 0;
        if (active && view != nullptr) {
            view->refresh(model, 0);
            if (!view->isVisible()) view->show();
        }
        return;
    }
    // An empty result is final only when no request is open.
    if (pendingRequests > 0 || !active) return;
    closeSession();
}

// Accepts the selected item if the character is one of its commit characters. The result is false
// even then.
bool CompletionController::beforeType(char ch) {
    if (active && hasResults() && selectedIndex >= 0 && size_t(selectedIndex) < model.getResults().size() &&
        model.itemOfRow(selectedIndex).commitCharacters.view().find(ch) != std::string_view::npos)
        acceptSelected();
    return false;
}

void CompletionController::afterTextChanged() {
    if (document == nullptr) return;
    const int64_t caret = document->caretOffset();
    if (caret < 1) {
        if (active) closeSession();
        return;
    }
    const char ch = document->charAt(caret - 1);
    if (!active) {
        if (ch == 0) return;
        if (isTriggerChar(ch)) {
            startSession(CompletionTriggerKind::TriggerCharacter, ch, KeepOpen);
            return;
        }
        if (!autoTrigger || !document->isWordChar(ch)) return;
        int64_t start = 0;
        int64_t end = 0;
        document->getWordRange(caret, start, end);
        // With a minWordLength of 2, "a" starts nothing and "ab" starts a session.
        if (caret - start < minWordLength) return;
        startSession(CompletionTriggerKind::Typing, 0, None);
        return;
    }
    if (caret < anchorStart || ch == 0) {
        closeSession();
    } else if (document->isWordChar(ch)) {
        refilterFromDocument();
    } else if (isTriggerChar(ch)) {
        // A new session moves the anchor, so text before the trigger character no longer filters.
        startSession(CompletionTriggerKind::TriggerCharacter, ch, KeepOpen);
    } else {
        closeSession();
    }
}

bool CompletionController::acceptSelected() {
    if (!active || !hasResults() || document == nullptr || selectedIndex < 0 ||
        size_t(selectedIndex) >= model.getResults().size())
        return false;
    // A copy: replacing the text may reach back into the model.
    const CompletionItem item = model.itemOfRow(selectedIndex);
    int64_t end = document->caretOffset();
    int64_t start = anchorStart;
    // Only the end moves: with anchor 4, caret 6 and a word ending at 9, 4 to 9 is replaced
    // instead of 4 to 6.
    if (replaceWholeWord) {
        int64_t wordStart = 0;
        document->getWordRange(end, wordStart, end);
    }
    // An item's own range overrides both; a negative start means it has none.
    if (item.replaceStart >= 0 && item.replaceEnd >= item.replaceStart) {
        start = item.replaceStart;
        end = item.replaceEnd;
    }
    int64_t newCaret = 0;
    document->replaceRange(start, end, item.textToInsert().view(), newCaret);
    mruTable.noteUse(item.recencyId());
    // Replacing the text may already have closed the session through the change handlers.
    if (active) closeSession();
    return true;
}

void CompletionController::moveSelection(int delta) {
    const int n = int(model.getResults().size());
    if (!active || n == 0) return;
    // Wraps both ways: with 5 rows, row 0 and delta -1, the remainder is -1, and adding 5 gives
    // row 4.
    selectedIndex = ((selectedIndex + delta) % n + n) % n;
    if (view != nullptr) view->setSelection(selectedIndex);
}

void CompletionController::setSelectedIndex(int index) {
    const int n = int(model.getResults().size());
    if (!active || n == 0) return;
    selectedIndex = std::clamp(index, 0, n - 1);
    if (view != nullptr) view->setSelection(selectedIndex);
}

void CompletionController::updateSelection() {
    if (active && view != nullptr) view->setSelection(selectedIndex);
}

void CompletionController::updateView() {
    if (!active || view == nullptr) return;
    view->refresh(model, selectedIndex);
    if (!view->isVisible()) view->show();
}

void CompletionController::reposition() {
    if (active && view != nullptr) view->reposition();
}

// Ends the session on any reported move, so caret steps caused by typing must not be reported
// here.
void CompletionController::onCaretMoved() {
    if (active) closeSession();
}

void CompletionController::cancel() {
    if (active) closeSession();
}

bool CompletionController::firstGroup(int32_t& out) const {
    if (providers.empty()) return false;
    out = std::min_element(providers.begin(), providers.end(), [](const ProviderEntry& a, const ProviderEntry& b) {
              return a.priority < b.priority;
          })->priority;
    return true;
}

bool CompletionController::nextGroupAfter(int32_t group, int32_t& out) const {
    bool found = false;
    for (const ProviderEntry& p : providers) {
        // Finds the smallest priority above group: from 0 among 0, 20 and 10 it gives 10. out is
        // read only once found is set, and stays untouched if there is no later group.
        if (p.priority <= group || (found && p.priority >= out)) continue;
        out = p.priority;
        found = true;
    }
    return found;
}

} // namespace zr
