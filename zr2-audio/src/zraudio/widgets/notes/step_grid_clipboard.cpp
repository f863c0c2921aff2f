#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/runtime/zr_system.h"

#include <string>

// The step grid's exchange with the system clipboard.

namespace zr {

namespace {

// The longest text the model writes for kMaxCells cells: its tag, four
// header numbers and fourteen numbers a cell, none over three characters
// and a space. A read takes up to sixteen times that (1 MiB), room for the
// same cells spaced otherwise; a longer text is no copy of a grid's cells,
// and no more of it is kept.
constexpr size_t kLongestCellsText = 12 + 4 * 8 + size_t(seq::StepEditModel::kMaxCells) * 14 * 4;
constexpr size_t kClipboardReadBytes = size_t(1) << 20;
static_assert(kLongestCellsText * 16 <= kClipboardReadBytes);

// Whether the system clipboard's answer leaves the model anything to
// paste: its step cells, loaded into the model's clipboard; the model's own
// when the system's is empty or could not be read; nothing for other text
// or a read cut short.
bool takeAnswer(seq::StepEditModel& model, const ClipboardTextResult& result) {
    switch (result.status) {
    case ClipboardTextStatus::Failed: return !model.clipboard.empty();
    case ClipboardTextStatus::Cut: return false;
    case ClipboardTextStatus::Whole: break;
    }
    if (result.text.empty()) return !model.clipboard.empty();
    return model.clipboardFromText(result.text.data(), result.text.size());
}

} // namespace

void ZRStepGrid::publishClipboard() {
    const std::string text = model->clipboardText();
    if (!text.empty()) ZRSystem::setClipboardText(text);
}

void ZRStepGrid::readSystemClipboard(qk::Function<void(bool)> then) {
    if (model == nullptr) return;
    const std::weak_ptr<int> alive = clipboardAlive;
    seq::StepEditModel* const asked = model;
    const uint32_t loads = model->loads;
    auto answered = [this, alive, asked, loads, then](const ClipboardTextResult& result) mutable {
        if (alive.expired() || model != asked || model->loads != loads) return;
        then(takeAnswer(*model, result));
    };
    ZRSystem::requestClipboardText(kClipboardReadBytes, std::move(answered));
}

void ZRStepGrid::pasteSystemClipboardAt(int step, int row) {
    readSystemClipboard([this, step, row](bool pasteable) {
        if (!pasteable) return;
        model->pasteAt(step, row);
        noticeModelChanges();
    });
}

} // namespace zr
