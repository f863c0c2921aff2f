/*
 * Puts a save question between a user action and its effect. Each guarded action hands checkSave a
 * continuation; an unmodified document runs it at once, otherwise it travels through the question
 * and perhaps a save dialog until finish calls it with the cancelled flag. The busy flag spans
 * that whole path, so a second question cannot start meanwhile.
 */
#include "zr_save_checker.h"

#include "zr/containers/message_dialog.h"
#include "zr/file/file_path.h"
#include "zr/runtime/zr_system.h"

#include <string>

namespace zr {

SaveChecker::~SaveChecker() {
    // The hook captures this, so a window that lives on must not keep it.
    if (ZRBaseWindow* target = guardedWindow()) target->setOnCloseRequest({});
}

void SaveChecker::attachToWindow(ZRBaseWindow* target) {
    if (target == nullptr) return;
    if (target != window.get()) window = target;
    target->setOnCloseRequest([this](CloseRequest& request) {
        if (!isModified()) {
            request.accept();
            return;
        }
        // The two flags have opposite senses: checkSave reports cancelled, while done expects
        // permission to close, so cancelled = true becomes done(false).
        request.defer([this](CloseRequest::Continuation done) {
            checkSave(kCloseDialogId, [done](bool cancelled) mutable { done(!cancelled); });
        });
    });
}

void SaveChecker::finish(const qk::Function<void(bool)>& continuation, bool cancelled) {
    // Cleared before the continuation runs, because that may call checkSave again and would be
    // turned away. The local copy keeps the callable alive even if running it destroys the
    // callback that owns the reference.
    busy = false;
    qk::Function<void(bool)> k = continuation;
    if (k) k(cancelled);
}

void SaveChecker::checkSave(ZRID dialogId, qk::Function<void(bool)> continuation) {
    if (busy) return;
    // Comes before the window lookup, so an unmodified document goes ahead, inside this call, even
    // with no window.
    if (!isModified()) {
        if (continuation) continuation(false);
        return;
    }
    ZRBaseWindow* owner = guardedWindow();
    if (owner == nullptr) return;
    busy = true;
    const qk::ImmutableString path = onGetFilePath ? onGetFilePath() : qk::ImmutableString();
    MessageDialog dialog(MessageDialogKind::SaveNoSaveCancel, kQuestionIcon);
    dialog.title = qk::ImmutableString("File has not been saved.");
    dialog.message =
        qk::ImmutableString("Would you like to save '<color #0794f8>" + getFileName().toString() + "</color>' ?");
    dialog.styledText = true;
    dialog.backdrop = true;
    // Path and continuation are captured by value because the parameters end with this call. The
    // save dialog later starts from the path read when the question was asked.
    dialog.callback = [this, path, continuation](ZRID button, ZRMessageDialog*) {
        onAnswer(button, path, continuation);
    };
    dialog.show(owner, dialogId);
}

void SaveChecker::onAnswer(ZRID button, const qk::ImmutableString& path,
                           const qk::Function<void(bool)>& continuation) {
    if (button == message_button::kNoSave) {
        finish(continuation, false);
        return;
    }
    // Any answer other than the two save buttons counts as cancel.
    if (button != message_button::kSave) {
        finish(continuation, true);
        return;
    }
    // busy stays set while this second dialog is open; its result handler calls finish.
    FileDialog dialog(FileDialogKind::Save);
    dialog.setFilterList(filters);
    dialog.setDefaultPath(path);
    ZRBaseWindow* owner = guardedWindow();
    qk::Function<void(const FileDialogResult&)> onResult = [this, continuation](const FileDialogResult& result) {
        if (!result.accepted || result.paths.empty()) {
            finish(continuation, true);
            return;
        }
        saveFile(result.paths.front());
        finish(continuation, false);
    };
    // The window is looked up anew since it may have gone after the question opened. The handler
    // holds its own copy of continuation, so the original is still usable below after the move.
    const bool opened = owner != nullptr && dialog.open(owner, std::move(onResult));
    // No dialog means no answer will ever come: the action is cancelled.
    if (!opened) finish(continuation, true);
}

void SaveChecker::checkSaveNewFile() {
    checkSave(kNewFileDialogId, [this](bool cancelled) {
        if (!cancelled) newFile();
    });
}

void SaveChecker::checkSaveOpenFile() {
    checkSave(kOpenFileDialogId, [this](bool cancelled) {
        if (!cancelled) openFile();
    });
}

void SaveChecker::checkSaveOpenFile(const qk::ImmutableString& path) {
    checkSave(kOpenFileDialogId, [this, path](bool cancelled) {
        if (!cancelled && onOpenFile) onOpenFile(path);
    });
}

void SaveChecker::checkSaveClose() {
    if (guardedWindow() == nullptr) return;
    checkSave(kCloseDialogId, [this](bool cancelled) {
        // Looked up again at answer time, as the window may have disappeared while the question
        // was open.
        ZRBaseWindow* target = guardedWindow();
        if (target == nullptr) return;
        if (cancelled)
            ZRSystem::cancelWindowClose(target);
        else
            target->die();
    });
}

void SaveChecker::openFile() {
    FileDialog dialog(FileDialogKind::Open);
    dialog.setDefaultPath(onGetFilePath ? onGetFilePath() : qk::ImmutableString());
    dialog.setFilterList(filters);
    ZRBaseWindow* owner = guardedWindow();
    if (owner == nullptr) return;
    qk::Function<void(const qk::ImmutableString&)> onPath = [this](const qk::ImmutableString& path) {
        if (onOpenFile) onOpenFile(path);
    };
    dialog.open(owner, std::move(onPath));
}

qk::ImmutableString SaveChecker::getFileName() const {
    const qk::ImmutableString path = onGetFilePath ? onGetFilePath() : qk::ImmutableString();
    // A path like /docs/plan.txt yields plan.txt.
    if (path.empty()) return qk::ImmutableString("Untitled");
    return qk::ImmutableString(FilePath(path).getFileNameView());
}

void SaveChecker::newFile() {
    if (onNewFile) onNewFile();
}

void SaveChecker::saveFile(const qk::ImmutableString& path) {
    if (onSaveFile) onSaveFile(path);
}

} // namespace zr
