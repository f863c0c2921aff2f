/*
 * Runs a file dialog through the desktop portal, with zenity as fallback, and brings either one's
 * outcome into one answer shape. The waiting happens on a worker of the Context, which then posts
 * the answer to the event queue as a record.
 */
#include "detached/linux/file_dialog.h"

#include "detached/linux/context.h"
#include "detached/linux/portal_file_chooser.h"
#include "detached/linux/zenity_file_chooser.h"

namespace detached {

using zr::platform::FileDialogKind;
using zr::platform::DialogStatus;

FileDialogAnswer shapeFileDialogAnswer(FileDialogKind kind, bool accepted, std::vector<std::string> paths) {
    FileDialogAnswer answer;
    answer.status = accepted ? DialogStatus::Accepted : DialogStatus::Cancelled;
    if (kind == FileDialogKind::OpenFiles) {
        if (accepted && paths.empty())
            answer.status = DialogStatus::Cancelled;
        if (accepted)
            answer.paths = std::move(paths);
        return answer;
    }
    // The one path exists before the outcome is looked at, so a cancelled dialog still carries an
    // empty string. Accepting "/a" and "/b" here keeps "/a" alone.
    answer.paths.resize(1);
    if (accepted && !paths.empty())
        answer.paths[0] = std::move(paths.front());
    return answer;
}

FileDialogAnswer runFileDialog(const zr::platform::FileDialogParams& params, const std::string& displayName,
                               int cancelFd) {
    // Kinds are checked by their numeric place between the two, so a new kind has to lie within
    // that range to be shown.
    if (params.kind < FileDialogKind::OpenFile || params.kind > FileDialogKind::ChooseFolder)
        return {};
    PortalAnswer portal = runPortalFileChooser(params, cancelFd);
    // Cancelling in the portal is an answer too: zenity is tried only for Unavailable, or the user
    // would be asked twice.
    if (portal.outcome != PortalOutcome::Unavailable)
        return shapeFileDialogAnswer(params.kind, portal.outcome == PortalOutcome::Accepted, std::move(portal.paths));
    ZenityAnswer zenity = runZenityFileChooser(params, displayName, cancelFd);
    if (zenity.outcome != ZenityOutcome::Missing)
        return shapeFileDialogAnswer(params.kind, zenity.outcome == ZenityOutcome::Accepted, std::move(zenity.paths));
    // Nothing can show a dialog here.
    return {};
}

void showFileDialog(WindowHandle handle, const zr::platform::FileDialogParams& params) {
    Context* context = Context::current();
    if (!context || handle == kNoWindow)
        return;
    std::string displayName = context->getDisplayName();
    // The worker can outlast this call, so it holds its own copies of the parameters and the
    // display name; the Context is held by pointer and has to outlive the worker.
    context->dialogWorkers.start([context, handle, params, displayName](int cancelFd) {
        FileDialogAnswer answer = runFileDialog(params, displayName, cancelFd);
        auto* event = new FileDialogEvent(handle);
        event->dialogKind = params.kind;
        event->status = answer.status;
        event->paths = std::move(answer.paths);
        // Taken only once the user has answered, as holding the mutex during the dialog would
        // block every other producer. The queue owns the record after the post.
        std::lock_guard lock(context->mutex);
        context->eventQueue.post(event);
    });
}

} // namespace detached
