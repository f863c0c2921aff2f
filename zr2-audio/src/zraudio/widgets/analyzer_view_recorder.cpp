// The analyzer view's recorder: its card, the recording pill in the toolbar
// and the move-to-trash confirmation.
#include "zraudio/widgets/zr_analyzer_view.h"

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/widget/widget_event.h"
#include "zraudio/widgets/analyzer_backdrop.h"
#include "zraudio/widgets/analyzer_card.h"
#include "zraudio/widgets/analyzer_card_layer.h"
#include "zraudio/widgets/analyzer_stage.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_recorder_panel.h"

#include <cmath>
#include <string>

namespace zr {

namespace {

using Icon = ZRIconButton::Icon;

void append(ZRWidget* parent, ZRWidget* child) { parent->addChildRelative(child, WidgetZRel::Before, nullptr); }

// The button takes no focus; the keyboard answers come through onConfirmEvent instead.
ZRButton* makeKey(ZRWidget* parent, const char* text, const char* cssClass) {
    auto* button = new ZRButton();
    button->setText(text);
    button->addCSSClass(makeZRID(cssClass));
    button->setIsFocusable(false);
    append(parent, button);
    return button;
}

// "takes/a.wav" gives "a.wav", and a path without a slash is returned whole. The result points
// into the caller's string.
std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

// setRecordingFolder calls this when the first folder that isn't empty arrives. Until then
// widgets.recorder is null, which is why other methods test it.
void ZRAnalyzerView::buildRecorderUi() {
    widgets.recorderCard = new ZRAnalyzerCard();
    widgets.recorder = new ZRRecorderPanel();
    widgets.recorder->setAudioSource(source);
    append(widgets.recorderCard, widgets.recorder);
    append(widgets.stage, widgets.recorderCard);
    widgets.backdrop = new ZRAnalyzerBackdrop();
    append(widgets.stage, widgets.backdrop);

    widgets.confirmCard = new ZRAnalyzerCard();
    auto* box = new ZRBoxLayout(LayoutAxis::Y);
    box->addCSSClass(makeZRID("analyzer-confirm"));
    box->setCrossAxisAlign(CrossAxisAlign::Gravity);
    append(widgets.confirmCard, box);
    widgets.confirmText = new ZRLabel();
    widgets.confirmText->addCSSClass(makeZRID("analyzer-confirm-text"));
    widgets.confirmText->setGravity(Gravity::LeftRight);
    append(box, widgets.confirmText);
    auto* keys = new ZRBoxLayout(LayoutAxis::X);
    keys->addCSSClass(makeZRID("analyzer-confirm-keys"));
    keys->setGravity(Gravity::LeftRight);
    append(box, keys);
    auto* spacer = new ZRWidget();
    spacer->setGravity(Gravity::LeftRight);
    append(keys, spacer);
    widgets.confirmNo = makeKey(keys, "CANCEL", "analyzer-confirm-no");
    widgets.confirmYes = makeKey(keys, "MOVE TO TRASH", "analyzer-confirm-yes");
    // While the panels float they live in the card layer.
    ZRWidget* home = cardLayer() != nullptr ? static_cast<ZRWidget*>(cardLayer()) : widgets.stage;
    // The confirm card goes in first because the two widgets below are placed relative to it and
    // need it as a child of the same parent.
    append(home, widgets.confirmCard);
    // The recorder card and backdrop were put on the stage above, so they have to leave it before
    // the card layer can take them.
    if (home != widgets.stage) {
        widgets.stage->removeChild(widgets.recorderCard);
        widgets.stage->removeChild(widgets.backdrop);
        home->addChildRelative(widgets.recorderCard, WidgetZRel::Before, widgets.confirmCard);
        home->addChildRelative(widgets.backdrop, WidgetZRel::Before, widgets.confirmCard);
    }
}

// The folder also becomes the default that encode compares with and loadSettings falls back to.
// The widgets are built first, so that a new panel receives the folder in the same call.
void ZRAnalyzerView::setRecordingFolder(const qk::ImmutableString& folder) {
    if (!folder.empty() && widgets.recorder == nullptr) buildRecorderUi();
    defaultRecordingFolder = folder;
    if (widgets.recorder != nullptr) widgets.recorder->setFolder(folder.view());
    // Without a folder the record button is hidden, so an open panel is closed as well.
    if (folder.empty() && widgets.recorder != nullptr && recorderOpen) closeRecorderPanel();
    syncRecordIndicator();
}

// Uses the recorder card without a test, so the recorder widgets must have been built.
void ZRAnalyzerView::closeRecorderPanel() {
    recorderOpen = false;
    revealLayer(widgets.recorderCard, false, true);
    syncRecordIndicator();
    invalidateLayout(1);
}

// Does nothing before the recorder is built or when the state is already as asked, so it can be
// called repeatedly.
void ZRAnalyzerView::setRecorderOpen(bool open) {
    if (widgets.recorder == nullptr || open == recorderOpen) return;
    recorderOpen = open;
    if (open) {
        // The settings panel makes way first, and the takes are read and the cards placed before
        // the reveal, so the panel appears with a current list.
        if (settingsOpen) closeSettingsPanel(true);
        widgets.recorder->refreshTakes();
        placeCards();
    }
    revealLayer(widgets.recorderCard, open, true);
    syncRecordIndicator();
    invalidateLayout(1);
}

// Shows the record button when idle and the pill while recording or playing, never both. With no
// panel, or when idle without a folder, neither shows. Recording takes precedence if both are
// reported.
void ZRAnalyzerView::syncRecordIndicator() {
    ZRRecorderPanel* panel = widgets.recorder;
    const bool recording = panel != nullptr && panel->isRecording();
    const bool playing = panel != nullptr && panel->isPlaying();
    const bool idle = panel != nullptr && !panel->folderPath().empty() && !recording && !playing;
    widgets.rec->setVisibility(idle ? Visibility::Visible : Visibility::Gone);
    widgets.pill->setVisibility(recording || playing ? Visibility::Visible : Visibility::Gone);
    if (!recording && !playing) {
        // No clock second equals -1, so the next run sets the text even when it starts at 0.
        lastClockSecond = -1;
        return;
    }
    const Icon icon = recording ? Icon::Record : Icon::Play;
    // The dot's icon serves as the memory of the last state, so tooltips and the CSS class are
    // touched only when recording and playing change over.
    if (widgets.dot->getIcon() != icon) {
        widgets.dot->setIcon(icon);
        const char* tip = recording ? "Recording - show the recorder" : "Playing - show the recorder";
        widgets.dot->setTooltipText(tip);
        widgets.clock->setTooltipText(tip);
        if (recording)
            widgets.pill->removeCSSClass(makeZRID("playing"));
        else
            widgets.pill->addCSSClass(makeZRID("playing"));
    }
    // Fractions are dropped, so 12.9 seconds counts as 12 and the label is rewritten only when the
    // whole second changes, however often this is called.
    const int s = int(recording ? panel->recordingSeconds() : panel->playbackSeconds());
    if (s != lastClockSecond) {
        lastClockSecond = s;
        widgets.clock->setText(ZRRecorderPanel::formatClock(s));
    }
}

// Needs a selected take, and does nothing while a question is already open.
void ZRAnalyzerView::openConfirm() {
    ZRRecorderPanel* panel = widgets.recorder;
    if (panel == nullptr || panel->selectedIndex() < 0 || confirmOpen) return;
    const std::string text = "Move \"" + std::string(fileNameOf(panel->currentPath().view())) + "\" to the trash?";
    widgets.confirmText->setText(qk::ImmutableString(text));
    confirmOpen = true;
    placeCards();
    revealLayer(widgets.backdrop, true, true);
    revealLayer(widgets.confirmCard, true, true);
    // The toolbar is dimmed and ignores input while the question stands; answerConfirm undoes
    // both, whichever way it is answered.
    widgets.bar->setOpacity(0.35f);
    widgets.bar->setIgnoreInput(true);
}

void ZRAnalyzerView::answerConfirm(bool yes) {
    // The flag is cleared at once, so a second answer, such as a click after Enter, has no effect
    // and one question deletes at most one take.
    if (!confirmOpen) return;
    confirmOpen = false;
    revealLayer(widgets.backdrop, false, true);
    revealLayer(widgets.confirmCard, false, true);
    widgets.bar->setOpacity(1.0f);
    widgets.bar->setIgnoreInput(false);
    if (yes) widgets.recorder->deleteTake(widgets.recorder->selectedIndex());
}

// Enter counts as yes and Esc as no, the same as the two buttons. True tells the caller that the
// event was used up; other events return false.
bool ZRAnalyzerView::onConfirmEvent(const WidgetEvent& event) {
    if (event.type == EventType::KeyDown && (event.key == Key::Esc || event.key == Key::Enter)) {
        answerConfirm(event.key == Key::Enter);
        return true;
    }
    if (event.type == EventType::Click && (event.target == widgets.confirmYes || event.target == widgets.confirmNo)) {
        answerConfirm(event.target == widgets.confirmYes);
        return true;
    }
    return false;
}

bool ZRAnalyzerView::onClick(ZRWidget* target) {
    // Widget pointers can be null before the recorder is built, and a null target would compare
    // equal to them.
    if (target == nullptr) return false;
    // The record button and both parts of the pill act as one toggle, so the panel can be reached
    // in each state of the indicator.
    if (target == widgets.rec || target == widgets.dot || target == widgets.clock) {
        setRecorderOpen(!recorderOpen);
        return true;
    }
    if (widgets.recorder != nullptr && target == widgets.recorder->parts().hide) {
        setRecorderOpen(false);
        return true;
    }
    return false;
}

} // namespace zr
