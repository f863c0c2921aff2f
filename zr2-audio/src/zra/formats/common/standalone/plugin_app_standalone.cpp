#include "zra/formats/common/plugin_app.h"
#include "zra/formats/common/css_install.h"
#include "zr/styling/css/style_context.h"

#include "zr/containers/zr_base_window.h"
#include "zr/platform/platform_monitor.h"
#include "zr/platform/platform_window_props.h"
#include "zr/runtime/context.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/channel_layout.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/process_setup.h"
#include "zra/core/state_blob.h"
#include "zra/formats/standalone/application_entry.h"
#include "zra/formats/standalone/audio_device_settings_panel.h"
#include "zra/formats/standalone/audio_device_settings_window.h"
#include "zra/formats/standalone/audio_settings.h"
#include "zra/formats/standalone/jack_log_route.h"
#include "zra/formats/standalone/link_settings.h"
#include "zra/formats/standalone/midi_device.h"
#include "zra/formats/standalone/settings_files.h"
#include "zra/core/window_fit.h"
#include "zra/formats/standalone/window_settings.h"
#include "zra/widgets/editor.h"
#include "zradevice/jack_clients.h"
#include "zraudio/widgets/wire_visualizers.h"
#include "zradevice/jack_audio_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// The standalone program's form of the application object, which owns the
// instance, and its host: settings files, the audio and MIDI devices, the
// main window's geometry and the per-block call into the instance.
namespace zra {

namespace {

// Fixed list sizes of the audio callback; the descriptor stays within them.
constexpr unsigned kMaxListChannels = 16;
constexpr unsigned kMaxOutputList = kMaxListChannels + 2 * 8;
// The audio settings window's sheet, from the plug-in layer's resources.
constexpr const char* kAudioSettingsSheet = "/resources/zra/audio_settings.css";
// While the stream is down or MIDI lost its server, frames come this often
// (milliseconds) to retry, however still the window is: half the device's
// retry delay, so no retry waits more than a second past its time.
constexpr int32_t kRetryFrameMs = int32_t(zr::AudioDevice::kRetryNs / 2'000'000);
// How long the program's end waits for the device round under way.
constexpr int kDeviceStopMs = 1500;
// What the status strip says of a MIDI input the server stopped running.
constexpr const char* kMidiRestarted = "The MIDI input had stopped; it was opened again";
constexpr const char* kMidiNotRestarted = "The MIDI input has stopped and could not be opened again";

zr::ViewportMgr* viewportsOf(zr::Context* context) {
    return context != nullptr ? zr::ViewportMgr::instance(context) : zr::ViewportMgr::current();
}

const char* pluginName(const PluginInstance& instance) {
    return instance.descriptor != nullptr && instance.descriptor->name != nullptr ? instance.descriptor->name : "";
}

// The settings files live in the plug-in's folder, whose name may differ from the title.
const char* settingsName(const PluginInstance& instance) {
    return instance.descriptor != nullptr ? dataFolderName(*instance.descriptor) : "";
}

// An instrument always listens; an effect only when it asks to.
bool wantsMidiInput(const PluginDescriptor& d) {
    return d.mainInputs > 0 ? d.wantsMidiInput != 0 : true;
}

} // namespace

PluginApp::PluginApp(zr::Context* ctx) : zr::BaseApplication(ctx) {}

PluginApp::~PluginApp() = default;

bool PluginApp::pluginForm() {
    return false;
}

void PluginApp::onInitialize() {
    zr::resumeJackCalls(); // an earlier application object may have ended them
    registerClasses();
    initOk = false;
    ownInstance = std::make_unique<PluginInstance>();
    if (!ownInstance->init(thisPlugin())) return;
    instance = ownInstance.get();
    loadResourcesOnce();
    initOk = standaloneInit();
}

void PluginApp::onShutdown() {
    onStandaloneDisplayLost(nullptr, nullptr);
    // From here on the sound system is waited for a bounded time only.
    zr::endJackCalls();
    // No device round may reach the instance while it and the editor go.
    // A round that stays inside a JACK call that never comes back holds
    // the devices: the state is saved and the process ends without them.
    const bool devicesFree = deviceThread.stopWithin(kDeviceStopMs);
    releaseEditor();
    binder.shutdown();
    if (zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot()) zr::wireVisualizers(root->getContentRoot(), nullptr);
    if (!devicesFree) {
        standaloneSaveState();
        zr::leaveJackClientsBehind();
        endStandaloneNow();
    }
    standaloneShutdown();
    bool& loaded = resourcesLoaded();
    if (loaded) {
        loaded = false;
        onUnloadResources();
    }
    if (instance != nullptr) instance->shutdown();
    instance = nullptr;
}

void PluginApp::onSuspend() {
    if (instance != nullptr) standaloneSaveState();
}

void PluginApp::onFrame() {
    if (instance == nullptr) return;
    frameEditor();
    standaloneFrame();
}

void standaloneSizeConstraint(void* context, int* width, int* height) {
    auto* app = static_cast<PluginApp*>(context);
    const PluginInstance* instance = app != nullptr ? app->instance : nullptr;
    if (instance == nullptr || instance->descriptor == nullptr || !instance->descriptor->editorResizable) return;
    if (width != nullptr && height != nullptr)
        instance->applyEditorSizeConstraints(*width, *height, app->windowScale.load(std::memory_order_relaxed));
}

zr::ZRBaseWindow* PluginApp::getAudioSettingsWindow() const {
    return zr::typedCast<zr::ZRBaseWindow>(audioSettingsWindow.get());
}

bool PluginApp::standaloneInit() {
    PluginInstance& inst = *instance;
    // Before the editor exists, so that the editor state in the blob is in
    // place when it is built.
    std::string problem;
    if (!restoreStateFile(inst, &problem)) noteSettingsProblem(problem);

    zr::ViewportMgr* viewports = viewportsOf(context);
    zr::Viewport* viewport = viewports != nullptr ? viewports->getMainViewport() : nullptr;
    const bool resizable = viewports != nullptr && viewport != nullptr && viewports->canResizeWindow();
    if (resizable) restoreWindowSettings();
    lastTopMost = viewport != nullptr && viewport->staysOnTop() ? 1 : 0;

    if (zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot()) createEditorContent(root->getContentRoot());
    if (resizable) placeMainWindow();

    zra::routeJackMessagesTo(&zr::ZRSystem::getLogger());
    makeMidiDevice();
    audioDevice.setWakeFunction(&zr::ZRSystem::wakeMsgLoop);
    audioDevice.setStartCallback([this](const zr::AudioStreamParameters& p) { onStreamStart(p); });
    audioDevice.setAudioCallback([this](const zr::BufferView<const float>& in, zr::BufferView<float>& out, double,
                                        zr::AudioStreamStatus) { standaloneAudioCallback(in, out); });
    std::optional<AudioSettings> saved = loadAudioSettingsFile(settingsName(inst), &problem);
    if (!saved) noteSettingsProblem(problem);
    std::vector<zr::ClientLinks> links = loadLinkSettingsFile(settingsName(inst), pluginName(inst), &problem);
    noteSettingsProblem(problem);
    // Every JACK call may wait on a server that never answers: the window
    // comes up at once and the sound follows when JACK answers.
    deviceThread.start([this] { standaloneDeviceRound(); });
    onDeviceThread([this, saved, links] { standaloneStartDevices(saved, links); });
    onStandaloneDisplayLost([](void* app) { static_cast<PluginApp*>(app)->standaloneDisplayLost(); }, this);
    return true;
}

void PluginApp::standaloneStartDevices(const std::optional<AudioSettings>& saved,
                                       const std::vector<zr::ClientLinks>& links) {
    const PluginDescriptor& d = *instance->descriptor;
    const bool hasInputs = d.mainInputs > 0;
    // The JACK client, and so its ports, bear the plug-in's name (another
    // copy's numbered); the links the user made last time under the name
    // it gets are made again as their other ends come.
    zr::AudioDriver* driver = zr::createJackAudioDriver(pluginName(*instance));
    driver->rememberLinks(links);
    linksSaved.store(driver->rememberedLinksChanges());
    audioDevice.initialize(hasInputs ? 7 : 5, driver);
    openMidiDevice();
    zr::AudioStreamParameters params = audioDevice.getStreamParameters();
    if (hasInputs && d.systemAudioInputByDefault) {
        for (const zr::AudioDeviceInfo& info : audioDevice.getAudioDevices()) {
            if (info.id != zr::kLoopbackDeviceId) continue;
            params.inputDeviceId = zr::kLoopbackDeviceId;
            params.inputChannels = 0;
            params.useDefaultInput = false;
            break;
        }
    }
    if (saved) applyAudioSettings(audioDevice, params, *saved, hasInputs);
    audioDevice.start(params);
    midiRetrying.store(midiDevice && midiDevice->needsReopen(), std::memory_order_release);
}

void PluginApp::onDeviceThread(std::function<void()> job) {
    deviceThread.post([job = std::move(job)] {
        job();
        zr::ZRSystem::wakeMsgLoop();
    });
}

void PluginApp::restoreWindowSettings() {
    zr::ViewportMgr* viewports = viewportsOf(context);
    zr::Viewport* viewport = viewports->getMainViewport();
    viewports->platformSetWindowTitle(viewport, pluginName(*instance));
    std::string problem;
    if (std::optional<bool> onTop = loadWindowSettingsFile(settingsName(*instance), &problem))
        viewports->platformSetWindowTopMost(viewport, *onTop);
    else
        noteSettingsProblem(problem);
}

void PluginApp::noteSettingsProblem(const std::string& problem) {
    if (problem.empty()) return;
    zr::ZRSystem::getLogger().log(zr::LogLevel::Warning, qk::ImmutableString("Settings file " + problem));
    if (std::find(settingsProblems.begin(), settingsProblems.end(), problem) == settingsProblems.end())
        settingsProblems.push_back(problem);
}

namespace {

// What a copy saved, for its log: which copy's links went where is read
// from it when a link goes missing after a restart.
std::string savedLinksLine(const zr::ClientLinks& saved) {
    std::string line = "Links of \"" + saved.client + "\" saved:";
    if (saved.links.empty()) line += " none";
    for (const zr::PortLink& link : saved.links)
        line += " " + link.port + (link.leftEmpty() ? " left empty;" : " to " + link.peer.front() + ";");
    return line;
}

// The part of a monitor windows may use, in its pixels.
qk::RectT<int> usableArea(const zr::PlatformMonitor& monitor) {
    return monitor.workRect.w >= 1 && monitor.workRect.h >= 1 ? monitor.workRect : monitor.rect;
}

qk::RectT<int> inPoints(const qk::RectT<int>& pixels, float scale) {
    return {int(pixels.x / scale), int(pixels.y / scale), int(pixels.w / scale), int(pixels.h / scale)};
}

int toPixels(int points, float scale) {
    return int(std::lround(double(points) * double(scale)));
}

} // namespace

// The window manager's limits and the program's own snapping of sizes
// asked from outside are both the editor's limits at `scale`.
void PluginApp::limitMainWindow(zr::ViewportMgr* viewports, zr::Viewport* viewport, float scale) {
    const PluginDescriptor& d = *instance->descriptor;
    windowScale.store(scale, std::memory_order_relaxed);
    if (!d.editorResizable) return;
    zr::PlatformWindowProps props;
    props.minSize = {toPixels(d.editorMinWidth, scale), toPixels(d.editorMinHeight, scale)};
    props.maxSize = {toPixels(d.editorMaxWidth, scale), toPixels(d.editorMaxHeight, scale)};
    props.focusable = true;
    props.ignoreMouse = false;
    props.owner = nullptr;
    viewports->platformSetWindowProps(viewport, props);
}

void PluginApp::placeMainWindow() {
    const PluginDescriptor& d = *instance->descriptor;
    zr::ViewportMgr* viewports = viewportsOf(context);
    zr::Viewport* viewport = viewports->getMainViewport();
    const zr::PlatformMonitor* monitor = viewports->platformGetMonitor(viewport);
    // The editor's sizes are points; the window's and the monitor's are
    // pixels, so the editor is placed in the monitor's points and scaled.
    const float monitorScale = monitor != nullptr && monitor->dpiScale > 0 ? monitor->dpiScale : 1.0f;
    const float scale =
        monitor != nullptr ? fittingEditorScale(*instance, usableArea(*monitor), monitorScale) : monitorScale;
    limitMainWindow(viewports, viewport, scale);
    if (d.editorResizable) viewports->platformSetWindowSizeConstraint(viewport, this, &standaloneSizeConstraint);
    qk::RectT<int> area;
    if (monitor != nullptr) area = inPoints(usableArea(*monitor), scale);
    const MainWindowPlacement placement = zra::placeMainWindow(*instance, monitor != nullptr ? &area : nullptr);
    if (placement.hasSize) {
        sizedScale = monitorScale;
        chosenSize = {d.editorWidth, d.editorHeight};
        fittedSize = {toPixels(placement.width, scale), toPixels(placement.height, scale)};
        viewports->platformSetWindowSize(viewport, fittedSize);
    }
    if (placement.hasPosition)
        viewports->platformSetWindowPos(viewport, {toPixels(placement.x, scale), toPixels(placement.y, scale)});
}

void PluginApp::makeMidiDevice() {
    const PluginDescriptor& d = *instance->descriptor;
    if (!wantsMidiInput(d) && d.emitsNoteEvents == 0) return;
    midiDevice = std::make_unique<zr::MidiDevice>();
    midiBuffer = std::make_unique<MidiBuffer>();
}

void PluginApp::openMidiDevice() {
    if (!midiDevice) return;
    const PluginDescriptor& d = *instance->descriptor;
    midiRetriedAt = streamStarts.load(std::memory_order_acquire);
    // The ports go on the audio client, so that a note plays in the period
    // it came in; the name is for a client of its own, where the audio is
    // not on JACK.
    midiDevice->setCycleHost(audioDevice.getCycleHost());
    midiDevice->open((std::string(pluginName(*instance)) + " MIDI").c_str(), wantsMidiInput(d), d.emitsNoteEvents != 0);
}

// A server that went away took the MIDI client with it, and without a server
// at start-up nothing opened. A new stream means a server is there again; a
// server that refused the MIDI client once is asked again while the stream
// runs, as often as the audio device retries and no more.
void PluginApp::reopenFailedMidiDevice() {
    if (!midiDevice || !midiDevice->needsReopen()) return;
    const uint32_t starts = streamStarts.load(std::memory_order_acquire);
    const int64_t now = audioDevice.clockNow();
    const bool newStream = starts != midiRetriedAt;
    if (!newStream && (!audioDevice.isRunning() || now < nextMidiRetryNs)) return;
    midiRetriedAt = starts;
    nextMidiRetryNs = now + zr::AudioDevice::kRetryNs;
    midiDevice->reopen();
}

// The server ran the sound but no longer the MIDI client, and notes would
// be lost without a word: the client is closed and opened again, joined as
// it was. The watch on the audio thread raised the flag.
void PluginApp::restartStalledMidiInput() {
    if (!midiStalled.exchange(false, std::memory_order_acq_rel) || !midiDevice) return;
    if (!midiDevice->isInputOpen()) return; // let go meanwhile; the retry reopens it
    const bool restarted = midiDevice->restart();
    // The context's own logger: this thread has no current context.
    if (context != nullptr)
        context->logger.log(zr::LogLevel::Warning,
                            qk::ImmutableString(std::string("MIDI: the input's JACK client has not run for ") +
                                                std::to_string(zr::MidiInputWatch::kStallSeconds) +
                                                " s while the sound played; " +
                                                (restarted ? "it was opened again" : "opening it again failed")));
    tellDeviceNotice(restarted ? kMidiRestarted : kMidiNotRestarted);
}

void PluginApp::tellDeviceNotice(const std::string& text) {
    {
        std::lock_guard lock(noticeMutex);
        deviceNotices.push_back(text);
    }
    zr::ZRSystem::wakeMsgLoop();
}

// Without a running stream the title says why ("No JACK server is
// running"), so a program started before its server tells the user so.
void PluginApp::standaloneStatusTick() {
    zr::ViewportMgr* viewports = viewportsOf(context);
    zr::Viewport* viewport = viewports != nullptr ? viewports->getMainViewport() : nullptr;
    if (viewport == nullptr || instance == nullptr) return;
    std::string title = pluginName(*instance);
    std::string status;
    if (!tryGetStreamStatus(status)) return; // the device is being changed
    if (!status.empty()) title += " - " + status;
    if (title == shownTitle) return;
    shownTitle = title;
    viewports->platformSetWindowTitle(viewport, title);
}

// A call into the sound system that does not come back is said whether the
// stream runs or not: a stream whose server went away meanwhile still counts
// as running until the device round that holds its lock is over.
bool PluginApp::tryGetStreamStatus(std::string& out) const {
    if (!audioDevice.isRunning() || zr::audioDriverNotAnswering() != nullptr)
        return audioDevice.tryGetDriverStatus(out);
    out.clear();
    return true;
}

void PluginApp::onStreamStart(const zr::AudioStreamParameters& p) {
    audioSettingsDirty.store(1, std::memory_order_release);
    streamStarts.fetch_add(1, std::memory_order_acq_rel);
    const PluginDescriptor& d = *instance->descriptor;
    const int layout =
        findMainLayout(d, d.mainInputs > 0 ? layout::Stereo : layout::None, layout::Stereo);
    // Ready for the longest block the stream may bring: a server that
    // changes its period keeps the stream running.
    const uint32_t frames = std::max(p.bufferFrames, p.largestBlockFrames);
    const ProcessSetup setup = makeProcessSetup(d, uint16_t(std::max(0, layout)), double(p.sampleRate), frames, false);
    instance->prepare(setup);
    streamRate = p.sampleRate;
    silentInput = std::make_unique<float[]>(frames);
    maxBlockFrames = frames;
    spareOutput.reset();
    const unsigned spare = unsigned(std::max(0, int(setup.mainOutputs) - 2)) + 2u * setup.auxOutputBuses;
    if (spare > 0) spareOutput.reset(new float[size_t(spare) * frames]);
}

void PluginApp::standaloneAudioCallback(const zr::BufferView<const float>& input, zr::BufferView<float>& output) {
    const unsigned frames = output.numFrames;
    if (frames > maxBlockFrames) {
        output.clearIfHasData();
        return;
    }
    if (output.numChannels == 0 || instance == nullptr) return;
    PluginInstance& inst = *instance;
    inst.setAudioWorkgroup(audioDevice.getWorkgroup());

    const PluginDescriptor& d = *inst.descriptor;
    const unsigned ins = std::min<unsigned>(inst.setup.mainInputs, kMaxListChannels);
    const unsigned outs = std::min<unsigned>(inst.setup.mainOutputs, kMaxListChannels);
    const unsigned sidechain = std::min<unsigned>(d.sidechainChannels, kMaxListChannels);
    const unsigned auxIn = d.auxInputBuses;
    const unsigned auxOut = d.auxOutputBuses;
    const unsigned deviceIns = input.numChannels;

    const float* inputs[kMaxListChannels] = {};
    for (unsigned i = 0; i < ins; ++i) inputs[i] = i < deviceIns ? input.channels[i] : silentInput.get();

    if (sidechain > 0) {
        const float* side[kMaxListChannels] = {};
        const bool present = deviceIns >= ins + sidechain;
        for (unsigned i = 0; present && i < sidechain; ++i) side[i] = input.channels[ins + i];
        inst.processSidechain(present ? side : nullptr, uint16_t(sidechain));
    }
    for (unsigned k = 0; k < auxIn; ++k) {
        const unsigned first = ins + sidechain + 2 * k;
        const float* pair[2] = {};
        const bool present = first + 2 <= deviceIns;
        if (present) {
            pair[0] = input.channels[first];
            pair[1] = input.channels[first + 1];
        }
        inst.processAuxInput(uint16_t(k), present ? pair : nullptr);
    }

    const unsigned taken = std::min<unsigned>(output.numChannels, zr::BufferView<float>::kMaxChannels);
    float* outputs[kMaxOutputList] = {};
    const unsigned listed = std::min<unsigned>(outs + 2 * auxOut, kMaxOutputList);
    for (unsigned i = 0; i < outs && i < listed; ++i) {
        if (i == 0) outputs[i] = output.channels[0];
        else if (i == 1) outputs[i] = output.channels[taken > 1 ? 1 : 0];
        else if (i < taken) outputs[i] = output.channels[i];
        else outputs[i] = spareOutput.get() + size_t(i - 2) * frames;
    }
    for (unsigned k = 0; outs + k < listed; ++k)
        outputs[outs + k] = spareOutput.get() + size_t(unsigned(std::max(0, int(outs) - 2)) + k) * frames;

    const TransportInfo transport; // stopped, 120 BPM, 4/4
    unsigned messages = 0;
    if (midiDevice) {
        messages = midiDevice->pollInput(*midiBuffer);
        watchMidiInput(frames);
    }
    inst.process(inputs, outputs, frames, transport, nullptr, 0, messages > 0 ? midiBuffer->messages : nullptr,
                 messages);
    output.hasData = true;
    if (midiDevice) midiDevice->sendOutput(inst);
}

void PluginApp::watchMidiInput(unsigned frames) {
    if (!midiWatch.onBlock(frames, streamRate, midiDevice->inputCycles(), midiDevice->isInputOpen())) return;
    midiStalled.store(true, std::memory_order_release);
    zr::ZRSystem::wakeMsgLoop(); // the frame asks for the device round
}

void PluginApp::standaloneFrame() {
    applyStandaloneSizeConstraints();
    audioDevice.pumpDeferredStop();
    // The rest of the devices' work may wait on the sound system, which may
    // not answer at all: the frame only asks for it.
    deviceThread.request();
    standaloneStatusTick();
    standaloneAudioSettingsTick();
    standaloneWindowSettingsTick();
    standaloneAutoSaveTick();
    // A link the user undid is saved as forgotten once it counts.
    const bool retrying = !audioDevice.isRunning() || midiRetrying.load(std::memory_order_acquire) ||
                          audioDevice.areRememberedLinksSettling();
    if (retrying) zr::ProcessFrameState::instance().wakeWithin(kRetryFrameMs);
}

void PluginApp::standaloneDeviceRound() {
    const bool wasRunning = audioDevice.isRunning();
    const bool wasRetrying = midiRetrying.load(std::memory_order_acquire);
    if (midiDevice) midiDevice->releaseIfFailed(); // before the audio reopens on a new server
    audioDevice.pumpDeviceChanges();
    restartStalledMidiInput();
    reopenFailedMidiDevice();
    const bool retrying = midiDevice && midiDevice->needsReopen();
    midiRetrying.store(retrying, std::memory_order_release);
    // A frame shows what changed (the title's status, the retry timer) and
    // saves the links the user made or undid.
    const bool linksChanged = audioDevice.getRememberedLinksChanges() != linksSaved.load();
    if (audioDevice.isRunning() != wasRunning || retrying != wasRetrying || linksChanged) zr::ZRSystem::wakeMsgLoop();
}

// The scale a window reports comes with its first size; until then it is
// the default. Once known and different from the scale the window's size was
// chosen at (the monitor was not known yet, the window moved, the desktop's
// scale changed), the window takes the size in points it had, fitted to the
// monitor it is now on as a first window is, and moves to keep its title bar
// on that monitor. Called only once the window has answered the last size
// asked for, so its size is the current one.
bool PluginApp::rescaleToViewport(zr::ViewportMgr* viewports, zr::Viewport* viewport) {
    const float monitorScale = viewport->dpiScale;
    if (viewport->framebufferSize.x <= 0 || monitorScale <= 0 || sizedScale <= 0) return false;
    if (std::fabs(monitorScale - sizedScale) < 1e-3f) return false;
    sizedScale = monitorScale;
    const zr::PlatformMonitor* monitor = viewports->platformGetMonitor(viewport);
    const float scale =
        monitor != nullptr ? fittingEditorScale(*instance, usableArea(*monitor), monitorScale) : monitorScale;
    limitMainWindow(viewports, viewport, scale);
    int w = chosenSize.x, h = chosenSize.y;
    qk::RectT<int> area;
    if (monitor != nullptr) area = inPoints(usableArea(*monitor), scale);
    fitToArea(*instance, w, h, monitor != nullptr ? &area : nullptr);
    fittedSize = {toPixels(w, scale), toPixels(h, scale)};
    // Moved before the resize, whose answer then comes last: a size at
    // the old place could lie on another monitor for a moment.
    if (monitor != nullptr) {
        const qk::Vec2T<int> at = viewports->platformGetWindowPos(viewport);
        const qk::Vec2T<int> kept = keepInArea(at, fittedSize, usableArea(*monitor));
        if (kept != at) viewports->platformSetWindowPos(viewport, kept);
    }
    viewports->platformSetWindowSize(viewport, fittedSize);
    return true;
}

void PluginApp::applyStandaloneSizeConstraints() {
    if (instance == nullptr || instance->descriptor == nullptr || !instance->descriptor->editorResizable) return;
    zr::ViewportMgr* viewports = viewportsOf(context);
    const bool canResize = viewports != nullptr && viewports->canResizeWindow();
    zr::Viewport* viewport = viewports != nullptr ? viewports->getMainViewport() : nullptr;
    // Until the window answers the last size asked for, it reports an older
    // one, which must not be clamped over the request; new limits wait too.
    if (canResize && viewport != nullptr && viewports->platformIsWindowSizePending(viewport)) return;
    const bool changed = instance->sizeConstraintsChanged.exchange(0, std::memory_order_acq_rel) != 0;
    if (!canResize || viewport == nullptr) return;
    if (rescaleToViewport(viewports, viewport)) return;
    const qk::Vec2T<int> size = viewports->platformGetWindowSize(viewport);
    int w = size.x;
    int h = size.y;
    // The window's size is in pixels, the editor's limits in points.
    const float scale = windowScale.load(std::memory_order_relaxed);
    instance->applyEditorSizeConstraints(w, h, scale);
    if (w == size.x && h == size.y) {
        lastForcedSize[0] = lastForcedSize[1] = 0;
        // A size the user chose is the one kept through scale changes.
        if (size != fittedSize && size.x > 0 && scale > 0) {
            fittedSize = size;
            chosenSize = {int(std::lround(size.x / scale)), int(std::lround(size.y / scale))};
        }
        return;
    }
    if (!changed && w == lastForcedSize[0] && h == lastForcedSize[1]) return;
    lastForcedSize[0] = w;
    lastForcedSize[1] = h;
    viewports->platformSetWindowSize(viewport, {w, h});
}

void PluginApp::standaloneAudioSettingsTick() {
    if (instance == nullptr) return;
    if (audioSettingsDirty.exchange(0, std::memory_order_acq_rel) != 0) saveAudioSettings();
    saveLinksIfChanged();
}

void PluginApp::saveLinksIfChanged() {
    const uint64_t changes = audioDevice.getRememberedLinksChanges();
    if (changes == linksSaved.load()) return;
    linksSaved.store(changes);
    const zr::ClientLinks links = audioDevice.getRememberedLinks();
    if (links.client.empty()) return; // not this copy's to save
    std::string problem;
    if (saveLinkSettingsFile(settingsName(*instance), pluginName(*instance), links, &problem))
        zr::ZRSystem::getLogger().log(zr::LogLevel::Info, qk::ImmutableString(savedLinksLine(links)));
    noteSettingsProblem(problem); // a failure, or an unreadable file set aside
}

void PluginApp::standaloneWindowSettingsTick() {
    if (instance == nullptr) return;
    zr::ViewportMgr* viewports = viewportsOf(context);
    zr::Viewport* viewport = viewports != nullptr ? viewports->getMainViewport() : nullptr;
    if (viewport == nullptr) return;
    const uint8_t onTop = viewport->staysOnTop() ? 1 : 0;
    if (onTop == lastTopMost) return;
    lastTopMost = onTop;
    std::string problem;
    if (!saveWindowSettingsFile(settingsName(*instance), onTop != 0, &problem)) noteSettingsProblem(problem);
}

// The state is saved at suspend and shut-down only.
void PluginApp::standaloneAutoSaveTick() {}

void PluginApp::standaloneSaveState() {
    if (instance == nullptr) return;
    saveState();
    saveAudioSettings();
}

void PluginApp::saveState() {
    std::string problem;
    if (!saveStateFile(*instance, &problem)) noteSettingsProblem(problem);
}

// The links are saved with the rest (at a stream's start, suspend and the end).
void PluginApp::saveAudioSettings() {
    std::string problem;
    if (!saveAudioSettingsFile(*instance, audioDevice, &problem)) noteSettingsProblem(problem);
    linksSaved.store(~uint64_t(0));
    saveLinksIfChanged();
}

void PluginApp::standaloneShutdown() {
    zr::ViewportMgr* viewports = viewportsOf(context);
    if (zr::Viewport* viewport = viewports != nullptr ? viewports->getMainViewport() : nullptr)
        viewports->platformSetWindowSizeConstraint(viewport, nullptr, nullptr);
    // A link undone just before counts, or is kept where its program went,
    // as it would have while running.
    audioDevice.settleRememberedLinks();
    if (instance != nullptr) saveAudioSettings(); // while the stream still runs
    audioDevice.stop();
    audioDevice.setWakeFunction(nullptr);
    if (instance != nullptr) saveState();
    midiDevice.reset();
    zra::routeJackMessagesTo(nullptr);
    midiBuffer.reset();
    silentInput.reset();
    spareOutput.reset();
    maxBlockFrames = 0;
}

// Nothing can be shown any more, but the state and the settings need no
// display: they are saved as at a close. The windows, their surfaces and
// the tables the UI leaves to the exit handlers went with the server, and
// the devices' threads would run on under those handlers.
void PluginApp::standaloneDisplayLost() {
    zr::endJackCalls();
    if (deviceThread.stopWithin(kDeviceStopMs))
        standaloneShutdown();
    else
        standaloneSaveState();
    endStandaloneNow(1);
}

void PluginApp::openAudioSettings() {
    if (zr::ZRBaseWindow* open = getAudioSettingsWindow()) {
        open->close();
        return;
    }
    zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
    if (root == nullptr) return;
    // Its own look, above any theme: opaque over the editor (installed once).
    if (context != nullptr && context->styleContext != nullptr)
        installCssProvider(kAudioSettingsSheet, context->styleContext, zr::css::kPriorityApp);
    auto* window = new zr::ZRAudioDeviceSettingsWindow(audioDevice);
    window->getPanel()->setDeviceWork([this](std::function<void()> job) { onDeviceThread(std::move(job)); });
    root->addChildRelative(window, zr::WidgetZRel::Before, nullptr);
    window->setRect(window->getResizeToFitContentRect(0));
    window->keepInsideParent(); // no taller than a small editor window
    audioSettingsWindow = window;
}

} // namespace zra
