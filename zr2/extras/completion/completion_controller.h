#pragma once

#include "completion/cancellation.h"
#include "completion/completion_model.h"
#include "completion/completion_provider.h"

#include "qk/string/mutable_string.h"
#include "zr/model/zr_fuzzy_score.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {

class ICompletionDocument;
class ICompletionView;

// Runs code completion for one editor: opens a session on a trigger
// character, a typed word or a request, asks the providers group by group
// in ascending priority until one group answers with items, refilters as
// the user types and puts the accepted item in place of the typed word.
class CompletionController {
public:
    enum StartFlags : uint32_t { None = 0, KeepOpen = 1 };

    CompletionController() { model.setRecencyTable(&mruTable); }
    ~CompletionController();
    CompletionController(const CompletionController&) = delete;
    CompletionController& operator=(const CompletionController&) = delete;

    void setDocument(ICompletionDocument* doc) { document = doc; }
    void setView(ICompletionView* v) { view = v; }
    ICompletionDocument* getDocument() const { return document; }

    // Null is ignored; providers stay for the controller's life.
    void addProvider(CompletionProvider* provider, int32_t priority);
    void rebuildTriggerChars();
    bool isTriggerChar(char ch) const;

    void triggerManual();
    void startSession(CompletionTriggerKind kind, char ch, uint32_t flags);
    void queryGroup(int32_t priority);
    // A provider's answer outside the request's own callback.
    void onProviderResult(const CompletionList& list);
    void refilterFromDocument();

    // Before an ASCII character is inserted: accepts the selected item when
    // ch is one of its commit characters. The host inserts ch either way.
    bool beforeType(char ch);
    // After every insertion or deletion.
    void afterTextChanged();
    bool acceptSelected();

    void moveSelection(int delta);
    void setSelectedIndex(int index);
    void updateSelection();
    void updateView();
    void reposition();
    void onCaretMoved();
    void cancel();

    bool firstGroup(int32_t& out) const;
    bool nextGroupAfter(int32_t group, int32_t& out) const;

    bool isActive() const { return active; }
    int getSelectedIndex() const { return selectedIndex; }
    int getPendingRequests() const { return pendingRequests; }
    int64_t getAnchorStart() const { return anchorStart; }
    const CompletionModel& getModel() const { return model; }
    const FuzzyMruTable& getRecencyTable() const { return mruTable; }

private:
    struct ProviderEntry {
        CompletionProvider* provider = nullptr;
        int32_t priority = 0;
    };

    void closeSession();
    void receive(const CompletionList& list);
    bool hasResults() const { return !model.getResults().empty(); }

    ICompletionDocument* document = nullptr;
    ICompletionView* view = nullptr;
    std::vector<ProviderEntry> providers;
    std::vector<char> triggerChars;
    FuzzyMruTable mruTable;
    CompletionModel model;
    bool active = false;
    int32_t pendingRequests = 0;
    int32_t selectedIndex = 0;
    int32_t currentGroup = 0;
    bool groupHadResults = false;
    int64_t anchorStart = -1;
    int64_t sessionCaret = -1;
    // What every provider of the session hears; each gets its own token and callback.
    CompletionRequest requestTemplate;
    CancellationSource cancelSource;
    bool autoTrigger = true;
    int32_t minWordLength = 1;
    bool replaceWholeWord = true;
    qk::MutableString queryBuffer;
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

} // namespace zr
