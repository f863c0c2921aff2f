#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/containers/zr_base_window.h"
#include "zr/file/zr_id.h"
#include "zr/runtime/context_services.h"
#include "zr/widget/widget_listener.h"

#include <vector>

namespace zr {

// Guards a document window against losing unsaved changes: before a new
// document, another file or closing the window it asks Save, Don't Save or
// Cancel, saves through a save dialog when asked, and only then lets the
// action go on. The owner supplies the document through the callbacks; all
// of them may be empty.
class SaveChecker {
public:
    static constexpr ZRID kNewFileDialogId = 0x517BAAFE;
    static constexpr ZRID kOpenFileDialogId = 0xA1AE6FC8;
    static constexpr ZRID kCloseDialogId = 0xF592B364;
    static constexpr ZRID kQuestionIcon = 0xD9C053FC;

    SaveChecker() = default;
    // Takes its close hook back from a window that outlives it.
    ~SaveChecker();
    SaveChecker(const SaveChecker&) = delete;
    SaveChecker& operator=(const SaveChecker&) = delete;

    // Watches the window and routes its close requests through the question.
    void attachToWindow(ZRBaseWindow* target);
    // continuation(cancelled) runs once the user decided; not at all when a
    // question is already open or there is no window to ask in.
    void checkSave(ZRID dialogId, qk::Function<void(bool)> continuation);
    void checkSaveNewFile();
    void checkSaveOpenFile();
    void checkSaveOpenFile(const qk::ImmutableString& path);
    void checkSaveClose();
    // Picks a file to open; asks nothing.
    void openFile();
    // The document's file name, "Untitled" without a path.
    qk::ImmutableString getFileName() const;
    void newFile();
    void saveFile(const qk::ImmutableString& path);

    bool isBusy() const { return busy; }

    std::vector<FileDialogFilter> filters;
    qk::Function<void(const qk::ImmutableString&)> onSaveFile;
    qk::Function<void()> onNewFile;
    qk::Function<void(const qk::ImmutableString&)> onOpenFile;
    qk::Function<qk::ImmutableString()> onGetFilePath;
    qk::Function<bool()> onIsModified;

private:
    bool isModified() const { return onIsModified && onIsModified(); }
    ZRBaseWindow* guardedWindow() const { return typedCast<ZRBaseWindow>(window.get()); }
    void onAnswer(ZRID button, const qk::ImmutableString& path, const qk::Function<void(bool)>& continuation);
    void finish(const qk::Function<void(bool)>& continuation, bool cancelled);

    bool busy = false;
    WidgetSafePtrT<ZRBaseWindow> window;
};

} // namespace zr
