/*
 * Test doubles for the parties around a CompletionController, and a host that wires them to a real
 * one. Text typed through the host enters the document byte by byte, with the controller told
 * before and after, and the controller works through the document and view interfaces. The view
 * draws nothing: it keeps the latest rows and selection and counts calls, so a test reads the
 * outcome from plain fields.
 */
#pragma once

#include "completion/completion_controller.h"
#include "completion/completion_document.h"
#include "completion/completion_view.h"

#include <string>
#include <vector>

namespace zr::test {

// A document over a std::string with a caret.
class StringDocument : public ICompletionDocument {
public:
    int64_t caretOffset() const override { return caret; }
    int64_t textLength() const override { return int64_t(text.size()); }
    // Clamps the range to the text, so a range outside it or a reversed one yields an empty result
    // instead of a throw. With the text "abc", the range -2 to 9 gives "abc" and 3 to 5 gives
    // nothing.
    void getText(int64_t start, int64_t end, qk::MutableString& out) const override {
        out.clear();
        start = std::max<int64_t>(start, 0);
        end = std::min<int64_t>(end, textLength());
        if (start < end) out.append(std::string_view(text).substr(size_t(start), size_t(end - start)));
    }
    char charAt(int64_t offset) const override {
        return offset >= 0 && offset < textLength() ? text[size_t(offset)] : 0;
    }
    // Takes the range as it is, without the clamping of getText: start must lie within the text,
    // since std::string::replace throws past its end. The caret lands behind the new text, so
    // replacing 2 to 4 with "xyz" leaves it at 5.
    void replaceRange(int64_t start, int64_t end, std::string_view with, int64_t& newCaret) override {
        text.replace(size_t(start), size_t(end - start), with);
        caret = start + int64_t(with.size());
        newCaret = caret;
    }

    std::string text;
    int64_t caret = 0;
};

// Writes down what the controller asks of its view.
class RecordingView : public ICompletionView {
public:
    void refresh(const CompletionModel& model, int selected) override {
        rows.clear();
        for (size_t r = 0; r < model.getResults().size(); ++r)
            rows.push_back(model.itemOfRow(int(r)).label.toString());
        selection = selected;
        ++refreshes;
    }
    void setSelection(int index) override { selection = index; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void reposition() override { ++repositions; }

    std::vector<std::string> rows;
    int selection = -1;
    int refreshes = 0;
    int repositions = 0;
    bool visible = false;
};

// Offers fixed labels, at once or when told to.
class ScriptedProvider : public CompletionProvider {
public:
    explicit ScriptedProvider(std::vector<std::string> labels, std::string triggers = "", bool deferred = false)
        : labels(std::move(labels)), triggers(std::move(triggers)), deferred(deferred) {}

    std::string_view triggerCharacters() const override { return triggers; }
    void provideCompletions(const CompletionRequest& request) override {
        // Stored before any answer goes out, because answer() finds the callback through its index
        // in this list.
        requests.push_back(request);
        if (!deferred) answer(requests.size() - 1);
    }
    // A deferred provider's requests can be answered in any order, which lets a test deliver a
    // late reply. The items are built from the labels and commit characters as they are now, not
    // as they were at the time of the request.
    void answer(size_t which) {
        CompletionList list;
        for (const std::string& l : labels) {
            CompletionItem item;
            item.label = qk::ImmutableString(l);
            item.commitCharacters = qk::ImmutableString(commit);
            list.items.push_back(item);
        }
        requests[which].callback(list);
    }

    std::vector<std::string> labels;
    std::string triggers;
    std::string commit;
    bool deferred;
    std::vector<CompletionRequest> requests;
};

// The editor's part: typing and deleting at the caret, as the text editor
// tells the controller about them.
struct CompletionHost {
    CompletionHost() {
        controller.setDocument(&doc);
        controller.setView(&view);
    }
    void type(std::string_view text) {
        for (char ch : text) {
            // Where char is signed, the bytes of a non-ASCII character are negative: they are
            // inserted without a beforeType call, but afterTextChanged still follows.
            if (ch > 0) controller.beforeType(ch);
            doc.text.insert(size_t(doc.caret), 1, ch);
            ++doc.caret;
            controller.afterTextChanged();
        }
    }
    void backspace() {
        // The caret steps back first, so it must be at least 1 on entry. One byte goes, not one
        // character.
        doc.text.erase(size_t(--doc.caret), 1);
        controller.afterTextChanged();
    }

    // Declared before the controller, so the document and view it points to outlive it.
    StringDocument doc;
    RecordingView view;
    CompletionController controller;
};

} // namespace zr::test
