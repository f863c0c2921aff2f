#pragma once

#include "zr/runtime/base_application.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/audio_settings.h"
#include "zra/formats/standalone/device_thread.h"
#include "zra/formats/standalone/midi_input_watch.h"
#include "zra/widgets/param_binder.h"
#include "zraudio/device/audio_device.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zr {
class MidiDevice;
class ZRBaseWindow;
class ViewportMgr;
} // namespace zr

namespace zra {

class Editor;

// The framework's application object: builds the instrument's editor inside
// its context and drives it once per frame. It comes in two forms, chosen by
// the library a deliverable links: the standalone program's owns the
// instance and the program's host (zra_app_standalone); the plug-in
// libraries' takes the instance a shell put on its context and leaves state,
// sizes and devices to the host (zra_app_plugin). All calls on the
// context's UI thread.
class PluginApp : public zr::BaseApplication {
    ZR_TYPED_OBJECT(PluginApp, zr::BaseApplication)

public:
    explicit PluginApp(zr::Context* context);
    ~PluginApp() override;

    // The current thread's context's application object when it is a
    // PluginApp, else null.
    static PluginApp* current();

    void onInitialize() override;
    void onShutdown() override;
    void onClose(bool& cancel) override;
    void onSuspend() override;
    void onFrame() override;
    // Once per process (the process environment's resources-loaded flag).
    virtual void onLoadResources();
    virtual void onUnloadResources();

    // Makes the editor and builds its content under parent; the content
    // root, or null (the editor object remains either way).
    zr::ZRWidget* createEditorContent(zr::ZRWidget* parent);
    void openResourceEditor();
    void openAudioSettings();

    PluginInstance* getInstance() const { return instance; }
    ParamBinder& getBinder() { return binder; }
    Editor* getEditor() const { return editor.get(); }
    zr::ZRWidget* getContent() const { return content.get(); }
    // The last onInitialize's answer (the framework ignores it). The
    // standalone's devices start after it, on the device thread.
    bool initialized() const { return initOk; }
    // Whether the linked form is the plug-in libraries' one.
    static bool pluginForm();

    // The standalone host's devices; the audio device may be initialised
    // with another driver before onInitialize (tests). The plug-in form
    // leaves them unused.
    zr::AudioDevice& getAudioDevice() { return audioDevice; }
    zr::MidiDevice* getMidiDevice() const { return midiDevice.get(); }
    zr::ZRBaseWindow* getAudioSettingsWindow() const;
    // Why no sound plays: "" while the stream runs and the sound system
    // answers (and always in the plug-in form), else the driver's reason.
    // Never waits on the device.
    bool tryGetStreamStatus(std::string& out) const;
    // Each settings file refused at start or not written, as
    // "<path>: <reason>" (also in the log), in the order they came; a
    // problem met again is not listed twice.
    const std::vector<std::string>& getSettingsProblems() const { return settingsProblems; }
    // What the devices have told the user since the last call, oldest first
    // (the MIDI input stopped and was opened again); any thread. The
    // plug-in form tells nothing.
    std::vector<std::string> takeDeviceNotices();

    // The device's per-block call: the instance on fixed lists, nothing
    // allocated, no lock taken (audio thread).
    void standaloneAudioCallback(const zr::BufferView<const float>& input, zr::BufferView<float>& output);

    // The standalone host's share of start-up, frames, saving and shutdown,
    // in the order the frame runs them.
    bool standaloneInit();
    // The devices' start-up, the first work of the device thread: the JACK
    // clients opened, the saved choice of devices applied, the stream
    // started.
    void standaloneStartDevices(const std::optional<AudioSettings>& saved, const std::vector<zr::ClientLinks>& links);
    void standaloneFrame();
    // The devices' part of a frame, on the device thread: a failed MIDI
    // client let go, the audio device's changes and retries, MIDI reopened.
    void standaloneDeviceRound();
    // No device round asked for and none under way (tests wait for it).
    bool devicesIdle() { return deviceThread.idle(); }
    void applyStandaloneSizeConstraints();
    bool rescaleToViewport(zr::ViewportMgr* viewports, zr::Viewport* viewport);
    void limitMainWindow(zr::ViewportMgr* viewports, zr::Viewport* viewport, float scale);
    void standaloneStatusTick();
    void standaloneAudioSettingsTick();
    void standaloneWindowSettingsTick();
    void standaloneAutoSaveTick();
    void standaloneSaveState();
    void standaloneShutdown();
    // The X server went away under the standalone program: its files saved
    // and its devices stopped, the process ends (status 1) without taking
    // the UI down.
    [[noreturn]] void standaloneDisplayLost();

protected:
    // What both forms share: the widget classes, the GUI driver and the
    // text snap option; the once-per-process resources; releasing the
    // editor; and the editor's part of a frame.
    void registerClasses();
    static bool& resourcesLoaded();
    void loadResourcesOnce();
    void releaseEditor();
    void frameEditor();

    PluginInstance* instance = nullptr; // not owned through this pointer
    ParamBinder binder;
    std::unique_ptr<Editor> editor;
    zr::WidgetSafePtr content; // owned by the widget tree
    std::unique_ptr<PluginInstance> ownInstance; // the standalone form's
    bool initOk = false;

private:
    void restoreWindowSettings();
    void placeMainWindow();
    // Made on the frame's thread before the stream may start, opened on
    // the device thread: the audio callback reads the pointer unguarded.
    void makeMidiDevice();
    void openMidiDevice();
    // Runs `job` on the device thread, then wakes the frame loop.
    void onDeviceThread(std::function<void()> job);
    void reopenFailedMidiDevice();
    // A MIDI input the server stopped running is opened again, and the user
    // told so (device thread).
    void restartStalledMidiInput();
    // Audio thread: one block played; raises the flag when the MIDI input
    // has stopped running. Never waits.
    void watchMidiInput(unsigned frames);
    void tellDeviceNotice(const std::string& text);
    void onStreamStart(const zr::AudioStreamParameters& params);
    void noteSettingsProblem(const std::string& problem);
    void saveState();
    void saveAudioSettings();
    void saveLinksIfChanged();

    // Declared after the instance: the stream stops before it goes.
    zr::AudioDevice audioDevice;
    std::unique_ptr<zr::MidiDevice> midiDevice;
    std::unique_ptr<MidiBuffer> midiBuffer;
    std::unique_ptr<float[]> silentInput;
    std::unique_ptr<float[]> spareOutput;
    uint32_t maxBlockFrames = 0;
    std::atomic<uint8_t> audioSettingsDirty{0};
    // The remembered links' change count last saved in "connections.zra".
    std::atomic<uint64_t> linksSaved{0};
    std::atomic<uint32_t> streamStarts{0};
    uint32_t midiRetriedAt = 0; // streamStarts at the last MIDI open
    int64_t nextMidiRetryNs = 0; // on the audio device's clock
    // The audio thread watches the MIDI input's cycles and raises the flag.
    zr::MidiInputWatch midiWatch;
    std::atomic<bool> midiStalled{false};
    uint32_t streamRate = 0;
    // Runs the device rounds; declared after the devices, so it ends first.
    DeviceThread deviceThread;
    // Set by the device round while MIDI waits to be reopened.
    std::atomic<bool> midiRetrying{false};
    uint8_t lastTopMost = 0;
    int32_t lastForcedSize[2] = {0, 0};
    // The monitor's scale the window's size was last chosen at: a window
    // that learns another scale keeps its size in points.
    float sizedScale = 0.0f;
    // The size in points the window keeps through scale changes (the
    // editor's default, or what the user last made it), and the size in
    // pixels it was last given to fit its monitor.
    qk::Vec2T<int> chosenSize{0, 0};
    qk::Vec2T<int> fittedSize{0, 0};
    // The main window's pixels per point (the editor's scale, below the
    // monitor's where the editor would not fit it at that), for its size
    // constraint, which runs on the platform's thread.
    std::atomic<float> windowScale{1.0f};
    friend void standaloneSizeConstraint(void* context, int* width, int* height);
    std::string shownTitle;
    std::vector<std::string> settingsProblems;
    std::mutex noticeMutex; // held for a copy only
    std::vector<std::string> deviceNotices;
    zr::WidgetSafePtr audioSettingsWindow;
};

// The main window's size-constraint callback; context is the application
// object.
void standaloneSizeConstraint(void* context, int* width, int* height);

// A new application object (the instrument's) on context; the caller owns it.
PluginApp* createApplication(zr::Context* context);

// The registered factory; the framework asks the first one.
class PluginAppFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override;
};

// Registered when the program starts. It lives in a static library: a program
// names it (or any other PluginApp function) so that the linker keeps it.
extern PluginAppFactory s_pluginAppFactory;

} // namespace zra
