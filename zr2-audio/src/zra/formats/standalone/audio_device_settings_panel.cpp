/*
 * Builds the controls for the audio device and keeps them in step with it in both directions. A
 * user's choice enters through onEvent and goes to carryOut as a closure, which runs at once or on
 * the device worker; showOutcome then reads the device back into the controls. Each frame
 * onProcess collects a finished worker result, compares change counts and moves the meters. While
 * the code itself refills or selects items it holds the updating flag, so that Changed events
 * arriving meanwhile are not taken for a user's choice.
 */
#include "zra/formats/standalone/audio_device_settings_panel.h"

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_separator.h"
#include "zr/controls/zr_slider.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/widget/widget_event.h"
#include "zra/formats/standalone/audio_device_lists.h"
#include "zraudio/device/audio_device.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace zr {

namespace {

constexpr int kRowSpacing = 10;
constexpr int kColumnSpacing = 15;
// Room for the longest rate text: an int of up to 11 characters, " Hz" and " (preferred)" make 26
// bytes plus the terminator.
constexpr int kRateText = 64;
constexpr int kTabsWidth = 500;
constexpr int kTabsHeight = 350;

ZRBoxLayout* box(LayoutAxis axis, int spacing) {
    auto* b = new ZRBoxLayout(axis);
    b->setSpacing(spacing);
    return b;
}

// A box whose gaps the user drags to share its length out anew.
ZRBoxLayout* resizableBox(int spacing) {
    ZRBoxLayout* b = box(LayoutAxis::Y, spacing);
    b->setGapDragMode(LayoutGapDrag::Adaptive);
    return b;
}

// The rows take the size they need: nothing to scroll, no bars.
ScrollAxisOptions fittedAxis() {
    return ScrollAxisOptions()
        .withScrollbar(ScrollbarMode::Off)
        .withAlignContent(AlignContent::Start)
        .withAdaptToContent(AdaptToContent::All);
}

ZRLabel* label(const char* text) {
    auto* l = new ZRLabel();
    l->setText(qk::ImmutableString(text));
    l->setTextAlign(TextAlign::Left);
    return l;
}

void append(ZRWidget* parent, ZRWidget* child) {
    parent->addChildRelative(child, WidgetZRel::Before, nullptr);
}

// One row of the two-column grid: a caption, then the control.
ZRListRow* gridRow(ZRListBox* grid, ZRWidget* caption, ZRWidget* control) {
    auto* row = new ZRListRow();
    append(row, caption);
    // A null control leaves the caption as the row's only child, as the separator row needs.
    if (control != nullptr) append(row, control);
    append(&grid->getListLayout(), row);
    return row;
}

// Left-aligned in its column, and narrower than its text when it must be.
ZRComboBox* comboRow(ZRListBox* grid, const char* caption, ZRID id, const char* firstItem) {
    auto* combo = new ZRComboBox();
    combo->setID(id);
    combo->getItems().addStringItem(new StringItem(qk::ImmutableString(firstItem), ZRID(0)));
    combo->setGravity(Gravity::Left);
    combo->setSqueezable(true);
    gridRow(grid, label(caption), combo);
    return combo;
}

// The tag carries the value behind the text: selectItemTag finds an item by it, and getSelectedTag
// hands it back when the user chooses.
void addTaggedItem(ZRComboBox* combo, const char* text, int tag) {
    auto* item = new StringItem(qk::ImmutableString(text), ZRID(0));
    item->tag.setInt(tag);
    combo->getItems().addStringItem(item);
}

// Id 0 means no device and is never looked up. The result points into `list`, so it is valid only
// as long as that vector lives and stays unchanged.
const AudioDeviceInfo* findInfo(const std::vector<AudioDeviceInfo>& list, uint32_t id) {
    if (id == 0) return nullptr;
    for (const AudioDeviceInfo& d : list)
        if (d.id == id) return &d;
    return nullptr;
}

} // namespace

ZRAudioDeviceSettingsPanel::ZRAudioDeviceSettingsPanel(AudioDevice& audioDevice) : device(audioDevice) {
    // The combo boxes exist only after build, and everything below uses them without a null check.
    build();
    updating = true;
    apiSelect->getItems().deleteAllItems();
    // The driver list is filled only here; apiChanged later just moves its selection.
    for (const AudioAPIName& api : device.getAvailableAudioAPIs())
        addTaggedItem(apiSelect, api.name.c_str(), int(api.api));
    updating = false;
    apiChanged();
}

ZRAudioDeviceSettingsPanel::~ZRAudioDeviceSettingsPanel() = default;

void ZRAudioDeviceSettingsPanel::build() {
    // The outer box fills the panel; its sheet's padding keeps the rest off
    // the window's edges.
    ZRBoxLayout* outer = box(LayoutAxis::Y, kRowSpacing);
    outer->setCSSClassString(qk::ImmutableString("padding"));
    outer->setGravity(Gravity::All);
    outer->setPaintParentBackground(true);
    ZRBoxLayout* body = resizableBox(kRowSpacing);
    body->setGravity(Gravity::All);
    append(outer, body);
    auto* tabs = new ZRTabContainer();
    tabs->setGravity(Gravity::All);
    LayoutParams size;
    size.prefWidth = kTabsWidth;
    size.prefHeight = kTabsHeight;
    tabs->setLayoutParams(size);
    tabs->getContentRootWidget().setCSSClassString(qk::ImmutableString("ZRBox"));
    append(body, tabs);
    ZRBoxLayout* devicePage = resizableBox(kRowSpacing);
    tabs->addPage(devicePage, qk::ImmutableString("Audio Device"));
    // MIDI has nothing to choose on JACK: the port is ours and joins by itself.
    ZRBoxLayout* midiPage = box(LayoutAxis::Y, 0);
    ZRBoxLayout* midiRows = box(LayoutAxis::Y, 0);
    midiRows->setCSSClassString(qk::ImmutableString("padding"));
    append(midiPage, midiRows);
    tabs->addPage(midiPage, qk::ImmutableString("Midi"));
    statusLabel = label("");
    statusLabel->setID(makeZRID("driver_status"));
    append(devicePage, statusLabel);
    for (int line = 0; line < 2; ++line) {
        serversLabels[line] = label(jackServersLine(line).c_str());
        append(devicePage, serversLabels[line]);
    }
    // Captions share one column and controls the next, so the controls line up.
    auto* grid = new ZRListBox();
    grid->setCSSClassString(qk::ImmutableString("padding"));
    grid->setScrollAxisOptions(fittedAxis());
    grid->setColumnSpacing(kColumnSpacing);
    grid->setRowSpacing(kRowSpacing);
    grid->setGravity(Gravity::All);
    apiSelect = comboRow(grid, "Driver Type", kApiSelectId, "");
    ZRSeparator* rule = new ZRSeparator();
    gridRow(grid, rule, nullptr)->setChildColumnSpan(rule, 0);
    outputSelect = comboRow(grid, "Output Device", kOutputSelectId, "No Device");
    inputSelect = comboRow(grid, "Input Device", kInputSelectId, "No Device");
    rateSelect = comboRow(grid, "Samplerate", kRateSelectId, "44100 Hz");
    ZRBoxLayout* meterColumn = box(LayoutAxis::Y, 2);
    const char* meterIds[4] = {"vuin_left", "vuin_right", "vuout_left", "vuout_right"};
    // Input left, input right, output left, output right: onProcess fills its peaks array in the
    // same order, so the two must change together.
    for (int i = 0; i < 4; ++i) {
        meters[i] = new ZRSlider();
        meters[i]->setID(makeZRID(meterIds[i]));
        // The sliders serve as displays only; their values come from onProcess.
        meters[i]->setIgnoreInput(true);
        meters[i]->setRange({0.0, 1.0});
        // As wide as the controls above.
        meters[i]->setGravity(Gravity::LeftRight);
        append(meterColumn, meters[i]);
    }
    gridRow(grid, label(""), meterColumn);
    append(devicePage, grid);
    outer->setRect(getPaddingRect());
    append(this, outer);
}

// When the device is busy nothing shown changes and the next frame asks again. Otherwise the
// labels are touched only if the text differs or statusShown was cleared. apiChanged clears it
// because the same text under another driver still needs the servers lines shown or hidden anew.
void ZRAudioDeviceSettingsPanel::showDriverStatus() {
    std::string text;
    statusStale = !device.tryGetDriverStatus(text);
    if (statusStale || (statusShown && text == shownStatus)) return;
    statusShown = true;
    shownStatus = text;
    const qk::ImmutableString status(text);
    statusLabel->setText(status);
    // Without a reason to give it takes no room above the rows.
    statusLabel->setVisibility(status.empty() ? Visibility::Gone : Visibility::Visible);
    const bool onJack = device.getAudioAPI().api == kAudioApiJack;
    for (ZRLabel* line : serversLabels)
        line->setVisibility(status.empty() || !onJack ? Visibility::Gone : Visibility::Visible);
}

// jackd has a socket libjack finds; PipeWire's JACK is reached through its
// own libjack, which pw-jack puts in the program's library path. Short
// lines: the page is narrow.
std::string ZRAudioDeviceSettingsPanel::jackServersLine(int line) {
    if (line == 0) return "JACK servers: jackd, or PipeWire's JACK;";
    // glibc's program_invocation_short_name is the program's name without its directory, so a
    // program run as /usr/bin/host shows "pw-jack host".
    return std::string("on PipeWire start as \"pw-jack ") + program_invocation_short_name + "\"";
}

void ZRAudioDeviceSettingsPanel::apiChanged() {
    updating = true;
    // The count is read before the lists. A change that lands while they are being built leaves
    // the stored count behind, and the next frame rebuilds them; read afterwards, that change
    // would be missed.
    changeCount = device.getChangeCount();
    selectItemTag(apiSelect, int(device.getAudioAPI().api));
    buildAudioOutputList(device, outputSelect->getItems());
    buildAudioInputList(device, inputSelect->getItems());
    statusShown = false; // the servers lines follow the driver too
    showDriverStatus();
    updating = false;
    // Called last because devicesChanged sets and clears the updating flag itself, and its
    // selections need the lists built above.
    devicesChanged();
}

void ZRAudioDeviceSettingsPanel::devicesChanged() {
    updating = true;
    const AudioStreamParameters params = device.getStreamParameters();
    selectItemTag(inputSelect, audioDeviceTag(params, false));
    selectItemTag(outputSelect, audioDeviceTag(params, true));
    updateSampleRateList(params);
    updating = false;
}

// Refills the rate list without setting the updating flag; devicesChanged holds it around the
// call.
void ZRAudioDeviceSettingsPanel::updateSampleRateList(const AudioStreamParameters& params) {
    const std::vector<AudioDeviceInfo> list = device.getAudioDevices();
    const AudioDeviceInfo* in = findInfo(list, params.inputDeviceId);
    const AudioDeviceInfo* out = findInfo(list, params.outputDeviceId);
    // The input's preferred rate wins when there is an input device. With an input preferring
    // 48000 and an output preferring 44100, only "48000 Hz (preferred)" is marked. With neither
    // device the value is 0.
    const uint32_t preferred = in != nullptr ? in->preferredSampleRate : out != nullptr ? out->preferredSampleRate : 0;
    rateSelect->getItems().deleteAllItems();
    for (uint32_t rate : device.getSampleRates()) {
        char text[kRateText] = {};
        std::snprintf(text, sizeof(text), "%d Hz%s", int(rate), rate == preferred ? " (preferred)" : "");
        addTaggedItem(rateSelect, text, int(rate));
    }
    // A rate the device runs at but does not list has no item to select, so its text is set
    // directly, for example "22050 Hz".
    if (!selectItemTag(rateSelect, int(params.sampleRate))) {
        char text[kRateText] = {};
        std::snprintf(text, sizeof(text), "%d Hz", int(params.sampleRate));
        rateSelect->setText(qk::ImmutableString(text));
    }
}

void ZRAudioDeviceSettingsPanel::startSide(bool isOutput) {
    // Starting from the current parameters keeps the other side and the rate as they are; only the
    // chosen side is altered.
    AudioStreamParameters params = device.getStreamParameters();
    ZRComboBox* combo = isOutput ? outputSelect : inputSelect;
    applyAudioDeviceTag(params, isOutput, combo->getSelectedTag().getInt());
    carryOut([&audio = device, params]() mutable { return audio.start(params); }, false);
}

// Without a worker the change runs inside this call and its result is shown before returning. With
// one, the result comes back through a shared atomic that starts at 0, meaning not finished. A
// newer choice replaces pendingChange; the older job still holds its own atomic and can store into
// it after the panel has let go.
void ZRAudioDeviceSettingsPanel::carryOut(std::function<bool()> change, bool listsToo) {
    if (!deviceWork) {
        showOutcome(change(), listsToo);
        return;
    }
    auto outcome = std::make_shared<std::atomic<int>>(0);
    pendingChange = outcome;
    pendingListsToo = listsToo;
    // The job captures no pointer to the panel. The release store pairs with the acquire load in
    // takeFinishedChange, so what the job wrote before it is visible to the frame that sees the
    // outcome.
    deviceWork([change = std::move(change), outcome] { outcome->store(change() ? 1 : 2, std::memory_order_release); });
}

void ZRAudioDeviceSettingsPanel::showOutcome(bool took, bool listsToo) {
    // A failed choice refreshes everything, which puts the selections back to what the device
    // reports.
    if (listsToo || !took) apiChanged();
    else devicesChanged();
}

void ZRAudioDeviceSettingsPanel::takeFinishedChange() {
    if (pendingChange == nullptr) return;
    const int outcome = pendingChange->load(std::memory_order_acquire);
    if (outcome == 0) return;
    // Cleared before showing, so the outcome is taken once and changePending already answers
    // false.
    pendingChange.reset();
    showOutcome(outcome == 1, pendingListsToo);
}

bool ZRAudioDeviceSettingsPanel::onEvent(const WidgetEvent& event) {
    const bool ours = event.target == apiSelect || event.target == outputSelect || event.target == inputSelect ||
                      event.target == rateSelect;
    // Events from other widgets, other event types and changes made by the panel's own refills go
    // on to the base class.
    if (event.type != EventType::Changed || updating || !ours) return ZRWindowPanel::onEvent(event);
    if (event.target == apiSelect) {
        // The selection is read here, on the frame's thread, so that the job needs no widget.
        const AudioAPI api = AudioAPI(apiSelect->getSelectedTag().getInt());
        carryOut(
            [&audio = device, api] {
                audio.setAudioAPI(api, 3);
                return audio.start();
            },
            true);
    } else if (event.target == inputSelect || event.target == outputSelect) {
        startSide(event.target == outputSelect);
    } else {
        AudioStreamParameters params = device.getStreamParameters();
        params.sampleRate = uint32_t(rateSelect->getSelectedTag().getInt());
        carryOut(
            [&audio = device, params]() mutable {
                // The result of start is not passed on: either way devicesChanged reads the rate
                // back from the device and selects that one, without rebuilding the device lists.
                audio.start(params);
                return true;
            },
            false);
    }
    return true;
}

void ZRAudioDeviceSettingsPanel::onProcess(const ProcessProps& props) {
    // Taken before the counts are compared: if showing the outcome already ran apiChanged, the
    // stored count is fresh and the lists are not built twice in one frame.
    takeFinishedChange();
    if (device.getChangeCount() != changeCount) apiChanged();
    else showDriverStatus(); // the sound system may stop answering at any time
    const float peaks[4] = {device.getInputPeak(0), device.getInputPeak(1), device.getOutputPeak(0),
                            device.getOutputPeak(1)};
    for (int i = 0; i < 4; ++i) meters[i]->setValueDouble(meterPosition(peaks[i]));
    invalidateLayout(3, true);
    ZRWindowPanel::onProcess(props);
}

} // namespace zr
