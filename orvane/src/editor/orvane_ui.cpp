#include "editor/orv_plate.h"
#include "editor/orv_root.h"
#include "editor/slot_factory.h"
#include "engine/orvane_dsp.h"
#include "engine/value_texts.h"
#include "qk/memory/temp_buffer.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/device_buttons.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/presets/preset_manager.h"
#include "zra/widgets/cpu_meter.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/icon_cap.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/strip_choice_button.h"
#include "zra/widgets/svg_panel_builder.h"
#include "zra/widgets/zoom_panel.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr const char* kPanelPath = "/resources/orvane/orvane-render.svg";
constexpr double kDesignWidth = 2618, kPanelHeight = 785;
constexpr double kBaseX = -17, kBaseY = -5;
constexpr unsigned kOversampleParam = 42;
// The load readout's cell; while it says why no sound plays or which file
// was refused and why, it takes the strip's whole free middle.
constexpr double kMeterWidth = 110;

constexpr const char* kKeysTip =
    "Typing keyboard: A..L are the white keys from C, W E T Y U the blacks, Z and X shift the octave";
constexpr const char* kOversampleTip = "Oversampling: the circuits run at this multiple of the host's sample rate";
constexpr const char* kMeterTip =
    "DSP load - the share of each audio block's deadline this instrument spends\n"
    "solving its circuits. 100% is the edge of dropping out, and it is a fraction of\n"
    "ONE callback rather than of the machine. Lower the oversampling factor or turn\n"
    "HI PREC off to buy room.";

zra::SvgPanelStyle panelStyle() {
    zra::SvgPanelStyle style;
    style.knobStyle.face = qk::Color(0xCC, 0xCC, 0xCC);
    style.knobStyle.ring = qk::Color(0x22, 0x22, 0x22);
    style.knobStyle.pointer = qk::Color(0x2A, 0x2A, 0x2A);
    style.knobStyle.track = qk::Color(0x3A, 0x3A, 0x3A);
    style.knobStyle.value = qk::Color(0xD0, 0xD0, 0xD0);
    style.knobStyle.thickness = 0.16f;
    style.proceduralKnobs = true;
    style.knobScale = 1.0f;
    style.hiddenClasses = "no-render";
    style.cacheBitmap = true;
    return style;
}

void append(zr::ZRWidget* parent, zr::ZRWidget* child) {
    parent->addChildRelative(child, zr::WidgetZRel::Before, nullptr);
}

// "<path>: <reason>" without the path's folders. Reasons hold no '/', so
// the last one ends the folders.
std::string fileAndReason(const std::string& problem) {
    return problem.substr(problem.rfind('/') + 1);
}

std::string readWhole(const char* path) {
    qk::TempBuffer file;
    if (!file.appendFile(path)) return {};
    return std::string(file.view());
}

// The instrument's editor: an OrvRoot holding the zoomable panel and the
// strip, driven once per frame.
class OrvaneUI : public zra::Editor {
public:
    zr::ZRWidget* createContent(zra::EditorContext& context) override;
    void destroyContent() override;
    void update() override;

    static zr::ZRWidget* slotFactory(void* user, const zra::SvgSlot& slot, int index);

private:
    void buildStripControls();
    void fitDesign();
    void showStreamStatus();
    void reportProblems();
    void addMeter();
    void publishAspect();

    orvane::OrvPlate* plate = nullptr;
    zra::SvgPanel* svgPanel = nullptr;
    kvui::StatusStrip* strip = nullptr;
    kvui::StripChoiceButton* oversamplingButton = nullptr;
    kvui::ZoomPanel* zoomPanel = nullptr;
    orvane::OrvRoot* root = nullptr;
    zra::PluginInstance* instance = nullptr;
    std::string svgText;
    // The refusals handed to the meter so far, each one once.
    std::vector<std::string> reportedProblems;
};

zr::ZRWidget* OrvaneUI::slotFactory(void* user, const zra::SvgSlot& slot, int index) {
    auto* self = static_cast<OrvaneUI*>(user);
    orvane::SlotFactoryUser factoryUser;
    factoryUser.instance = self->instance;
    // Every instance of this instrument runs its own processor.
    if (self->instance != nullptr)
        factoryUser.processor = static_cast<const orvane::OrvaneDSP*>(self->instance->processor);
    factoryUser.framePoll = self->root->framePolls;
    factoryUser.svgText = self->svgText;
    return orvane::slotFactory(&factoryUser, slot, index);
}

zr::ZRWidget* OrvaneUI::createContent(zra::EditorContext& context) {
    instance = context.instance;
    svgText = readWhole(kPanelPath);

    root = new orvane::OrvRoot;
    root->setGravity(zr::Gravity::All);
    root->setIsFocusable(true);
    root->instance = instance;
    root->keyboard.setInstance(instance);

    svgPanel = zra::buildSvgPanel(context, qk::ImmutableString(kPanelPath), panelStyle(), &OrvaneUI::slotFactory, this);
    if (svgPanel == nullptr) {
        delete root;
        root = nullptr;
        return nullptr;
    }
    svgPanel->setGravity(zr::Gravity::All);
    zoomPanel = new kvui::ZoomPanel;
    zoomPanel->setGravity(zr::Gravity::All);
    zoomPanel->setFitWidth(true);
    zoomPanel->getCanvas().setScaleToWidth(true);
    zoomPanel->getCanvas().applyWidthScale();
    append(root, zoomPanel);

    plate = new orvane::OrvPlate;
    plate->setIsFocusable(false);
    plate->setPaintNoBackground(true);
    plate->addCSSClass(zr::makeZRID("orv-plate"));
    append(&zoomPanel->getCanvas(), plate);
    append(&zoomPanel->getCanvas(), svgPanel);

    strip = new kvui::StatusStrip;
    strip->setPaintNoBackground(true);
    append(zoomPanel, strip);
    buildStripControls();

    root->buildBrowser(strip, &zoomPanel->getPopupRegion());
    // A preset file the strip stepped over or could not delete is named in
    // the meter's cell like a refused settings file.
    root->presets.onProblem = [this](const std::string& problem) {
        if (root != nullptr && root->cpuMeter != nullptr) root->cpuMeter->addNotice(fileAndReason(problem), problem);
    };
    root->configureLibrary();
    root->buildManager(strip);

    fitDesign();
    publishAspect();
    return root;
}

void OrvaneUI::buildStripControls() {
    auto* keys = new kvui::StripKeysToggle("zra-keys", 0.64f);
    keys->setToggleMode(true);
    keys->setIsFocusable(false);
    keys->addCSSClass(zr::makeZRID("strip-icon"));
    keys->setTooltipText(qk::ImmutableString(kKeysTip));
    // In a host the typing keys stay the host's until the user turns them on.
    const bool inHost = zra::PluginApp::pluginForm();
    keys->setValue(inHost ? 0 : 1);
    strip->addRight(keys, 52, 22);
    root->keyboard.setToggleButton(keys);

    oversamplingButton = new kvui::StripChoiceButton;
    oversamplingButton->style = &kvui::kStripMenu;
    oversamplingButton->firstItemId = 1445;
    oversamplingButton->setup(instance, kOversampleParam, "OS ", orvane::kFactorNames, 3, kOversampleTip);
    oversamplingButton->menuArea = &zoomPanel->getPopupRegion();
    strip->addRight(oversamplingButton, 90, 22);
    // Without a menu bar this is the way to the audio devices; in a host the
    // button makes itself hidden, and as the row's last cell it leaves no gap.
    auto* audio = new zra::AudioSettingsButton;
    audio->setIsFocusable(false);
    audio->addCSSClass(zr::makeZRID("strip-text"));
    strip->addRight(audio, 190, 22);
    // The host shows its own load. Last in the row, the meter's cell can
    // widen for a status without moving the others.
    if (!inHost) addMeter();
}

void OrvaneUI::addMeter() {
    auto* meter = new kvui::CpuMeter;
    meter->instance = instance;
    meter->normalColor = qk::Color(0x8A, 0x87, 0x7E);
    meter->alertColor = qk::Color(0xE0, 0x4A, 0x2A);
    meter->setIsFocusable(false);
    if (instance != nullptr) instance->measureLoad = 1;
    meter->textSizeFactor = 0.6842105f;
    meter->setPaintNoBackground(true);
    // The text stays written down here; the meter shows no tooltip.
    meter->setTooltipText(qk::ImmutableString(kMeterTip));
    meter->setTooltipText(qk::ImmutableString());
    root->cpuMeter = meter;
    strip->addRight(meter, kMeterWidth, 22);
}

// Without a stream the load means nothing: the meter's cell says why
// instead.
void OrvaneUI::showStreamStatus() {
    const zra::PluginApp* app = zra::PluginApp::current();
    std::string status;
    if (app == nullptr || !app->tryGetStreamStatus(status)) return;
    root->cpuMeter->setStatus(status);
}

// A settings or metadata file that was there but not used: the meter names
// it and says why for a moment; its path is in the tooltip and the log. So
// does a device's notice (the MIDI input opened again).
void OrvaneUI::reportProblems() {
    auto report = [this](const std::string& problem) {
        if (problem.empty() ||
            std::find(reportedProblems.begin(), reportedProblems.end(), problem) != reportedProblems.end())
            return;
        reportedProblems.push_back(problem);
        root->cpuMeter->addNotice(fileAndReason(problem), problem);
    };
    if (const zra::PluginApp* app = zra::PluginApp::current())
        for (const std::string& problem : app->getSettingsProblems()) report(problem);
    report(root->library.metaProblem());
    // Each of the devices' notices comes once, and again when it happens again.
    if (zra::PluginApp* app = zra::PluginApp::current())
        for (const std::string& notice : app->takeDeviceNotices()) root->cpuMeter->addNotice(notice, notice);
}

void OrvaneUI::fitDesign() {
    const double stripH = 64 * strip->heightFactor;
    const double designH = kPanelHeight + stripH;
    if (zoomPanel->designWidth() != kDesignWidth || zoomPanel->designHeight() != designH) {
        zoomPanel->setDesignSize(kDesignWidth, designH);
        zoomPanel->getCanvas().setDesignSize(kDesignWidth, designH);
        zoomPanel->getCanvas().applyWidthScale();
        zoomPanel->invalidateLayout(2);
    }
    const qk::RectT<double> base{kBaseX, kBaseY, svgPanel->designWidth(), svgPanel->designHeight()};
    zoomPanel->getCanvas().setChildBaseRect(svgPanel, base);
    zoomPanel->getCanvas().setChildBaseRect(plate, base);
    zoomPanel->setStrip(strip);
    zoomPanel->setStripDesignHeight(stripH);
    zoomPanel->placeStrip();
}

void OrvaneUI::publishAspect() {
    if (instance == nullptr) return;
    const float aspect = std::max(float(kDesignWidth / (kPanelHeight + 64 * strip->heightFactor)), 0.0f);
    if (instance->editorAspect == aspect && instance->editorFixedWidth == 0 && instance->editorFixedHeight == 0)
        return;
    instance->editorAspect = aspect;
    instance->editorFixedWidth = 0;
    instance->editorFixedHeight = 0;
    instance->sizeConstraintsChanged.store(1, std::memory_order_release);
}

void OrvaneUI::destroyContent() {
    if (root != nullptr) root->detachInstance();
    plate = nullptr;
    svgPanel = nullptr;
    strip = nullptr;
    oversamplingButton = nullptr;
    zoomPanel = nullptr;
    root = nullptr;
    svgText.clear();
    reportedProblems.clear();
}

void OrvaneUI::update() {
    if (root == nullptr) return;
    root->framePolls->pollAll();
    if (kvui::CpuMeter* meter = root->cpuMeter; meter != nullptr && meter->instance != nullptr) {
        const double now = zr::ZRSystem::getTime();
        showStreamStatus();
        reportProblems();
        meter->pollNotices(now);
        strip->setCellWidth(meter, meter->showsMessage() ? std::max(strip->roomFor(meter), kMeterWidth) : kMeterWidth);
        meter->updateText(now);
    }
    root->presets.poll();
    root->pollPanels();
    if (oversamplingButton != nullptr) oversamplingButton->poll();
}

} // namespace

zra::Editor* zra::createEditor() {
    return new OrvaneUI;
}
