#pragma once

#include "qk/string/immutable_string.h"
#include "zr/layout/zr_box_layout.h"
#include "zraudio/widgets/background_worker.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zr {

class AudioFileSource;
class ZRButton;
class ZRIconButton;
class ZRLabel;
class ZRRecorderTimeline;
class ZRTakeNameField;
class AudioRecorder;
class AudioTransportSource;
class File;
class MultiClientThread;
class VisualizerAudioSource;

// Records takes from an instance's audio source into WAV files of a folder,
// lists them, plays one back into the same source, renames and trashes them.
// Starting and stopping touches files and waits for the audio thread, so the
// UI thread only writes a request; the worker thread carries it out and the
// UI thread picks up the outcome once per frame (follow).
class ZRRecorderPanel : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRRecorderPanel, ZRBoxLayout)

public:
    enum class Running : uint8_t { Idle = 0, Playing = 1, Recording = 2 };
    // Sent (a custom event) when the bin is clicked; unless a host consumes
    // it to ask first, the panel trashes the take itself.
    static constexpr ZRID kConfirmDeleteEvent = makeZRID("recorder-confirm-delete");

    ZRRecorderPanel();
    ~ZRRecorderPanel() override;
    std::string_view cssTypeName() const override { return "ZRRecorderPanel"; }

    void setAudioSource(VisualizerAudioSource* source);
    void setFolder(std::string_view path);
    void refreshTakes();

    bool startRecording();
    void stopRecording();
    bool play();
    void stopPlayback();
    bool playFile(std::string_view path);

    void selectTake(int32_t index);
    void stepTake(int32_t delta);
    void selectPath(std::string_view path);
    bool renameTake(int32_t index, std::string_view name);
    bool deleteTake(int32_t index);
    qk::ImmutableString currentPath() const;
    bool copyFilePath();
    bool showInFileManager();
    void pickFolder();

    void seek(double seconds);
    void setCue(double fraction);
    double recordingSeconds() const;
    double playbackSeconds() const;
    double playbackLength() const;
    static qk::ImmutableString formatClock(double seconds);

    void settle();
    void follow();

    bool isRecording() const { return recording; }
    bool isPlaying() const { return playing; }
    int32_t selectedIndex() const { return selected; }
    std::vector<qk::ImmutableString> const& takeList() const { return takes; }
    qk::ImmutableString const& folderPath() const { return folder; }
    double cuePosition() const { return cue; }
    Running workerState() const { return Running(state.load(std::memory_order_acquire)); }

    // The children made at construction, for the host and for tests.
    struct Parts {
        ZRLabel* title = nullptr;
        ZRIconButton* hide = nullptr;
        ZRLabel* clock = nullptr;
        ZRLabel* length = nullptr;
        ZRLabel* status = nullptr;
        ZRRecorderTimeline* timeline = nullptr;
        ZRTakeNameField* takeName = nullptr;
        ZRLabel* count = nullptr;
        ZRIconButton* copy = nullptr;
        ZRIconButton* bin = nullptr;
        ZRIconButton* previous = nullptr;
        ZRIconButton* play = nullptr;
        ZRIconButton* stop = nullptr;
        ZRIconButton* record = nullptr;
        ZRIconButton* next = nullptr;
        ZRLabel* folderLabel = nullptr;
        ZRButton* folder = nullptr;
        ZRButton* show = nullptr;
    };
    Parts const& parts() const { return widgets; }

    void sync();
    void syncClocks();

    // Whether a press on the widget may start dragging the take out.
    bool isDragHandle(ZRWidget const* widget) const;
    void startFileDrag();
    bool handleDrop(const WidgetEvent& event);

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;

private:
    struct Request {
        Running running = Running::Idle;
        qk::ImmutableString path;
        VisualizerAudioSource* source = nullptr;
        double seekSeconds = -1.0;
        double startFraction = 0.0;
        uint32_t generation = 0;
    };

    void ask(Running running, qk::ImmutableString const& path);
    bool requestsHandled() const;
    static void workerJob(void* panel);
    void reconcile();
    void endTake();
    void endPlayback();
    bool startTakeNow(qk::ImmutableString const& path, VisualizerAudioSource* source);
    bool startPlaybackNow(qk::ImmutableString const& path, VisualizerAudioSource* source, double start);
    void setWorkerState(Running running) { state.store(uint8_t(running), std::memory_order_release); }
    void build();
    bool onClick(ZRWidget* target);
    bool onDragOutEvent(const WidgetEvent& event);
    void onTimelineMoved();
    void rewindTimeline();

    // UI thread.
    VisualizerAudioSource* audioSource = nullptr;
    qk::ImmutableString folder;
    qk::ImmutableString takePrefix{"Recording"};
    std::vector<qk::ImmutableString> takes;
    int32_t selected = -1;
    qk::ImmutableString externalPath;
    bool recording = false;
    bool playing = false;
    double cue = 0.0;
    double pendingSeek = -1.0;
    qk::ImmutableString takePath;
    uint32_t requestedGeneration = 0;
    int32_t shownSeconds = -1;
    bool dragArmed = false;
    int32_t pressX = 0, pressY = 0, dragMoved = 0;
    Parts widgets;

    // Shared with the worker.
    std::mutex requestMutex;
    Request request;
    std::atomic<uint8_t> state{0};
    std::atomic<uint32_t> handledGeneration{0};
    std::atomic<uint8_t> takeFinished{0};
    // The file of the take the worker closed last (under requestMutex).
    qk::ImmutableString finishedTake;
    std::atomic<double> lengthSeconds{0.0};

    // Owned by the worker while it runs a job. The path of the take or
    // the file played.
    qk::ImmutableString runningPath;
    VisualizerAudioSource* runningSource = nullptr;
    std::unique_ptr<AudioRecorder> recorder;
    std::unique_ptr<MultiClientThread> readAheadThread;
    std::unique_ptr<AudioTransportSource> transport;
    std::unique_ptr<AudioFileSource> fileSource;
    std::unique_ptr<File> playFileHandle;
    zra::BackgroundWorker worker;
};

} // namespace zr
