/*
 * Records takes from an audio source into a folder and plays them back, with the slow work done by
 * a worker job. The panel methods set the flags recording and playing at once, then post a whole
 * wish through ask() or seek(); reconcile() on the worker compares the wish with what is running
 * and ends or starts things to match. Each wish carries a generation number, and follow() trusts
 * the worker's state over the flags only once the newest generation is handled. The request and
 * the finished take's name are shared under requestMutex. Operations that need a file or source
 * released call settle() first.
 */
#include "zraudio/widgets/zr_recorder_panel.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/device/multi_client_thread.h"
#include "zraudio/device/visualizer_audio_source.h"
#include "zraudio/file/audio_browse.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_reader.h"
#include "zraudio/file/audio_file_source.h"
#include "zraudio/file/audio_recorder.h"
#include "zraudio/file/audio_transport_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace zr {

namespace {

int roundedRate(VisualizerAudioSource const* source) { return int(std::lround(source->getSampleRate())); }

// Tests the rounded rate because that is what the recorder is given: 0.4 Hz rounds to 0 and is
// refused, 44099.6 Hz counts as 44100.
bool canRecordFrom(VisualizerAudioSource const* source) {
    return source != nullptr && roundedRate(source) >= 1 && source->getNumChannels() > 0;
}

// Local time with the year first, so names with the same prefix sort by time. The time of day has
// no colons, which cleanTakeName() would refuse in a file name.
std::string timeStamp() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    size_t const n = std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local);
    return std::string(text, n);
}

// A take name as typed, trimmed; empty when it cannot name a file.
std::string_view cleanTakeName(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
    // The cast to uint8_t matters where char is signed: bytes of UTF-8 letters would otherwise be
    // negative and count as control characters. A single bad character rejects the whole name, so
    // "a/b" gives an empty result.
    for (char const c : name)
        if (uint8_t(c) < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return {};
    return name;
}

// The most numbered names tried for one take before giving up.
constexpr int kMaxTakeNumber = 10000;

// Makes an empty file for a take at path, or at path with "_2", "_3" and so
// on before its extension while those exist. The name is taken by creating
// the file exclusively: another recorder starting in the same second, in
// this process or another, can never be given the same file. Empty when no
// file could be made (the folder cannot be written).
qk::ImmutableString claimTakeFile(std::string_view path) {
    FilePath const parent(FilePath(path).getParent());
    if (!parent.empty()) makeDirTree(parent);
    size_t const slash = path.find_last_of('/');
    size_t const dot = path.rfind('.');
    // A dot counts only inside the last path component and not as its first character after a
    // slash. "/a.b/take" and "/a/.take" have no extension, so the number goes at the very end,
    // while "/a/take.wav" becomes "/a/take_2.wav".
    bool const hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
    std::string_view const stem = hasExtension ? path.substr(0, dot) : path;
    std::string_view const extension = hasExtension ? path.substr(dot) : std::string_view();
    VirtualFileSystem& files = VirtualFileSystem::instance();
    std::string candidate(path);
    for (int n = 2; n <= kMaxTakeNumber; ++n) {
        if (std::unique_ptr<FileSystemFileI> made{files.openWriteNew(candidate)}) return qk::ImmutableString(candidate);
        // Anything but a name in use ends the search.
        if (!files.fileExists(candidate)) return {};
        // Built from the stem each time, so the numbers do not pile up: "_2" is followed by "_3",
        // not by "_2_3".
        candidate = std::string(stem) + "_" + std::to_string(n) + std::string(extension);
    }
    return {};
}

std::string_view fileNameOf(std::string_view path) {
    size_t const slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The extension with its dot, from the last dot of the file name: "/rec/a.b.wav" gives ".wav". A
// name that only starts with a dot has none.
std::string_view extensionOf(std::string_view path) {
    std::string_view const name = fileNameOf(path);
    size_t const dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

} // namespace

// The read-ahead thread and the transport exist before the worker starts, because the worker uses
// both without checking for null.
ZRRecorderPanel::ZRRecorderPanel() : ZRBoxLayout(LayoutAxis::Y) {
    setSpacing(0);
    setCrossAxisAlign(CrossAxisAlign::Gravity);
    readAheadThread = std::make_unique<MultiClientThread>();
    readAheadThread->start();
    transport = std::make_unique<AudioTransportSource>();
    worker.start(&ZRRecorderPanel::workerJob, this);
    build();
    sync();
}

// Posts a last idle wish, stops the worker and then runs reconcile() on this thread, so a running
// take or playback is ended even if the worker never picked the wish up. Users go before what they
// use: the transport before its source, the source before the open file, and the read-ahead thread
// is stopped last.
ZRRecorderPanel::~ZRRecorderPanel() {
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        request.running = Running::Idle;
        request.path = qk::ImmutableString();
        request.generation = ++requestedGeneration;
    }
    worker.stop();
    reconcile();
    transport.reset();
    fileSource.reset();
    playFileHandle.reset();
    recorder.reset();
    readAheadThread->stop();
}

void ZRRecorderPanel::workerJob(void* panel) { static_cast<ZRRecorderPanel*>(panel)->reconcile(); }

// Replaces the whole wish. Wishes posted before the worker gets to them are not queued; only the
// newest counts. The cue travels along as the start fraction, and any seek not yet taken is
// dropped because it belonged to the earlier wish.
void ZRRecorderPanel::ask(Running running, qk::ImmutableString const& path) {
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        request.running = running;
        request.path = path;
        request.source = audioSource;
        request.seekSeconds = -1.0;
        request.startFraction = cue;
        request.generation = ++requestedGeneration;
    }
    worker.request();
}

// Changes only the position of the current wish; what should run, its path and its source stay as
// they were.
void ZRRecorderPanel::seek(double seconds) {
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        request.seekSeconds = seconds;
        request.generation = ++requestedGeneration;
    }
    worker.request();
}

// Reads requestedGeneration without the lock because the worker never touches it; the worker sees
// only the copy inside the request. The acquire pairs with the release at the end of reconcile(),
// so a true result also makes the worker's earlier writes visible.
bool ZRRecorderPanel::requestsHandled() const {
    return handledGeneration.load(std::memory_order_acquire) == requestedGeneration;
}

// Moves the worker from what runs to what is wished, ending first and starting second, so one pass
// can finish a take and begin playback. A failed start is not reported here: the state stays idle,
// the generation still counts as handled, and follow() then clears the panel's flag.
void ZRRecorderPanel::reconcile() {
    Request wish;
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        wish = request;
        // A seek is taken once; left in place, it would be repeated by the next pass.
        request.seekSeconds = -1.0;
    }
    if (workerState() == Running::Recording && (wish.running != Running::Recording || wish.source != runningSource))
        endTake();
    if (workerState() == Running::Playing &&
        (wish.running != Running::Playing || wish.path.view() != runningPath.view() || wish.source != runningSource))
        endPlayback();
    if (workerState() == Running::Idle && wish.source != nullptr) {
        if (wish.running == Running::Recording)
            startTakeNow(wish.path, wish.source);
        else if (wish.running == Running::Playing)
            startPlaybackNow(wish.path, wish.source, wish.startFraction);
    } else if (workerState() == Running::Playing && wish.seekSeconds >= 0.0) {
        transport->setPosition(std::min(wish.seekSeconds, lengthSeconds.load()));
    }
    // Stored last, so that the panel does not read the state as settled while something is still
    // being ended or started.
    handledGeneration.store(wish.generation, std::memory_order_release);
}

void ZRRecorderPanel::endTake() {
    // Goes idle before anything is taken down, so that recordingSeconds() stops asking the
    // recorder for its time.
    setWorkerState(Running::Idle);
    // The source lets go of the recorder before the recording is closed, so no more audio is
    // handed to it from there.
    runningSource->setRecorder(nullptr);
    recorder->stopRecording();
    runningSource = nullptr;
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        finishedTake = runningPath;
    }
    runningPath = qk::ImmutableString();
    // The name is stored before this flag is raised; follow() lowers the flag first and then reads
    // the name.
    takeFinished.store(1, std::memory_order_release);
}

void ZRRecorderPanel::endPlayback() {
    setWorkerState(Running::Idle);
    // Takes the transport off the source before stopping it, then clears the transport's source
    // before that source and its file are destroyed, since the transport holds only a raw pointer.
    if (runningSource != nullptr) runningSource->setPlayback(nullptr);
    transport->stop();
    transport->setSource(nullptr);
    fileSource.reset();
    playFileHandle.reset();
    runningPath = qk::ImmutableString();
    runningSource = nullptr;
}

// Sets up the recorder, claims a file, starts writing and only then attaches to the source. The
// state becomes Recording last, after the path and source that endTake() relies on are set. The
// recorder object is kept for later takes.
bool ZRRecorderPanel::startTakeNow(qk::ImmutableString const& path, VisualizerAudioSource* source) {
    if (!canRecordFrom(source)) return false;
    if (!recorder) recorder = std::make_unique<AudioRecorder>();
    recorder->onAudioStart(roundedRate(source), int(source->getNumChannels()));
    qk::ImmutableString const claimed = claimTakeFile(path.view());
    if (claimed.empty()) return false;
    FilePath file(claimed);
    bool const started = recorder->startRecording(file);
    if (!started || !source->setRecorder(recorder.get())) {
        if (started) recorder->stopRecording();
        // Only this take ever had the file, and it holds nothing yet.
        File::deleteFile(claimed.view());
        return false;
    }
    // The claimed name can differ from the requested one by a number, and this is the name the
    // panel later selects.
    runningPath = claimed;
    runningSource = source;
    setWorkerState(Running::Recording);
    return true;
}

bool ZRRecorderPanel::startPlaybackNow(qk::ImmutableString const& path, VisualizerAudioSource* source, double start) {
    // Written as a negation so that a NaN rate is refused as well as zero and negative ones.
    if (!(source->getSampleRate() > 0.0)) return false;
    playFileHandle = std::make_unique<File>();
    AudioFileReader* reader = playFileHandle->openRead(FilePath(path)) ? createAudioFileReader(playFileHandle.get()) : nullptr;
    if (reader == nullptr) {
        playFileHandle.reset();
        return false;
    }
    fileSource = std::make_unique<AudioFileSource>(reader, true);
    transport->setSource(fileSource.get(), 32768, readAheadThread.get(), reader->sampleRate, 2);
    unsigned const block = source->getMaxBlockFrames();
    transport->prepareToPlay(int(block == 0 ? 4096 : block), source->getSampleRate());
    double const length = transport->getLengthInSeconds();
    // The start is a fraction of the length: 0.25 of an 80 second file begins at 20 seconds.
    if (start > 0.0) transport->setPosition(start * length);
    transport->start();
    // Attached last, when the transport is already prepared, positioned and started. On refusal
    // everything is undone in the order endPlayback() uses.
    if (!source->setPlayback(transport.get())) {
        transport->stop();
        transport->setSource(nullptr);
        fileSource.reset();
        playFileHandle.reset();
        return false;
    }
    runningPath = path;
    runningSource = source;
    // The length is stored before the state turns to Playing, because the panel reads it only in
    // that state.
    lengthSeconds.store(length);
    setWorkerState(Running::Playing);
    return true;
}

// Brings the panel's flags in line with the worker. A finished take is picked up even while newer
// requests are pending, so it appears in the list without waiting for them.
void ZRRecorderPanel::follow() {
    if (takeFinished.exchange(0, std::memory_order_acq_rel) != 0) {
        {
            // The worker's name for the take: the one asked for, or a numbered one.
            std::lock_guard<std::mutex> lock(requestMutex);
            if (!finishedTake.empty()) takePath = finishedTake;
        }
        refreshTakes();
        selectPath(takePath);
    }
    // Until the newest request is handled the flags are ahead of the worker. Comparing them now
    // would cancel a recording that was just asked for but has not started.
    if (!requestsHandled()) return;
    Running const now = workerState();
    bool corrected = false;
    if (playing && now != Running::Playing) {
        playing = false;
        if (now != Running::Recording) recording = false;
        corrected = true;
    } else if (recording && now != Running::Recording) {
        recording = false;
        corrected = true;
    }
    // The worker has handled the seek by now, so the transport's own position can be shown again.
    pendingSeek = -1.0;
    if (corrected) sync();
}

// Blocks the caller until the worker has caught up, for at most ten seconds, and then applies the
// result with follow().
void ZRRecorderPanel::settle() {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!requestsHandled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    follow();
}

// Stops and settles while audioSource still names the old source, so the worker can detach from it
// before the new one is put in place.
void ZRRecorderPanel::setAudioSource(VisualizerAudioSource* source) {
    if (source == audioSource) return;
    stopRecording();
    stopPlayback();
    settle();
    audioSource = source;
    sync();
}

void ZRRecorderPanel::setFolder(std::string_view path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    if (path == folder.view()) return;
    stopPlayback();
    folder = qk::ImmutableString(path);
    // With nothing selected, refreshTakes() has no take to keep and picks the last one in the new
    // folder.
    selected = -1;
    refreshTakes();
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRRecorderPanel::refreshTakes() {
    // Copied before the list is cleared, because the index means nothing in the new list. If the
    // kept path is gone, the last take is selected, or -1 when the list is empty.
    qk::ImmutableString const kept = selected >= 0 ? takes[size_t(selected)] : qk::ImmutableString();
    takes.clear();
    if (!folder.empty()) {
        std::vector<qk::ImmutableString> folders;
        listAudioFolder(folder.toString().c_str(), folders, takes, list_audio_folder::kAudioFiles);
    }
    selected = int32_t(takes.size()) - 1;
    for (size_t i = 0; i < takes.size(); ++i)
        if (!kept.empty() && takes[i].view() == kept.view()) selected = int32_t(i);
    sync();
}

bool ZRRecorderPanel::startRecording() {
    if (recording || playing || folder.empty() || !canRecordFrom(audioSource)) return false;
    // The worker makes the file when the take starts, numbering the name
    // when this one is taken by then.
    takePath = qk::ImmutableString(folder.toString() + "/" + takePrefix.toString() + " " + timeStamp() + ".wav");
    recording = true;
    ask(Running::Recording, takePath);
    sync();
    invalidateLayout(1);
    return true;
}

void ZRRecorderPanel::stopRecording() {
    if (!recording) return;
    recording = false;
    ask(Running::Idle, qk::ImmutableString());
    sync();
    invalidateLayout(1);
}

void ZRRecorderPanel::stopPlayback() {
    if (!playing) return;
    double const length = lengthSeconds.load();
    if (workerState() == Running::Playing && length > 0.0) {
        // Keeps the stopping point as a fraction, so the next play() resumes there: 30 seconds of
        // 120 gives 0.25. A seek still on its way wins over the transport, which may not have
        // moved yet.
        double const at = pendingSeek >= 0.0 ? pendingSeek : transport->getCurrentPosition();
        cue = std::clamp(at / length, 0.0, 1.0);
    }
    playing = false;
    ask(Running::Idle, qk::ImmutableString());
    sync();
}

bool ZRRecorderPanel::play() {
    qk::ImmutableString const path = currentPath();
    if (playing || recording || audioSource == nullptr || path.empty() || !(audioSource->getSampleRate() > 0.0))
        return false;
    playing = true;
    ask(Running::Playing, path);
    sync();
    invalidateLayout(1);
    return true;
}

// Plays a file that need not be in the list. The path overrides the selected take until a take is
// selected again. The cue is reset after stopPlayback(), which may have just set it.
bool ZRRecorderPanel::playFile(std::string_view path) {
    if (!isAudioFileName(path) || recording || audioSource == nullptr || !(audioSource->getSampleRate() > 0.0))
        return false;
    stopPlayback();
    externalPath = qk::ImmutableString(path);
    cue = 0.0;
    rewindTimeline();
    return play();
}

// Clamps the index, so stepping past either end stays on the last or first take. If something was
// playing, the newly selected take starts from its beginning.
void ZRRecorderPanel::selectTake(int32_t index) {
    if (takes.empty()) return;
    index = std::clamp(index, 0, int32_t(takes.size()) - 1);
    if (index == selected && externalPath.empty()) return;
    bool const wasPlaying = playing;
    stopPlayback();
    selected = index;
    externalPath = qk::ImmutableString();
    cue = 0.0;
    if (!wasPlaying) rewindTimeline();
    if (wasPlaying) play();
    sync();
}

void ZRRecorderPanel::stepTake(int32_t delta) {
    if (!recording) selectTake(selected + delta);
}

void ZRRecorderPanel::selectPath(std::string_view path) {
    externalPath = qk::ImmutableString();
    for (size_t i = 0; i < takes.size(); ++i)
        if (takes[i].view() == path) selected = int32_t(i);
    sync();
}

bool ZRRecorderPanel::renameTake(int32_t index, std::string_view name) {
    if (recording || index < 0 || size_t(index) >= takes.size()) return false;
    std::string_view const clean = cleanTakeName(name);
    if (clean.empty()) return false;
    qk::ImmutableString const old = takes[size_t(index)];
    std::string const renamed = folder.toString() + "/" + std::string(clean) + std::string(extensionOf(old.view()));
    // The same name counts as success and leaves playback running.
    if (renamed == old.view()) return true;
    if (index == selected) {
        stopPlayback();
        // Waits for the worker to close the file before it is renamed.
        settle();
    }
    if (!File::rename(old.view(), renamed, false)) return false;
    refreshTakes();
    selectPath(renamed);
    return true;
}

bool ZRRecorderPanel::deleteTake(int32_t index) {
    if (recording || index < 0 || size_t(index) >= takes.size()) return false;
    if (index == selected) {
        stopPlayback();
        settle();
    }
    if (!File::moveToTrash(FilePath(takes[size_t(index)]))) return false;
    refreshTakes();
    // Selects what moved into the deleted place, or the new last take: deleting index 4 of five
    // selects index 3.
    selected = takes.empty() ? -1 : std::min(index, int32_t(takes.size()) - 1);
    sync();
    return true;
}

qk::ImmutableString ZRRecorderPanel::currentPath() const {
    if (!externalPath.empty()) return externalPath;
    return selected >= 0 ? takes[size_t(selected)] : qk::ImmutableString();
}

bool ZRRecorderPanel::copyFilePath() {
    qk::ImmutableString const path = currentPath();
    if (path.empty()) return false;
    ZRSystem::setClipboardText(path.view());
    return true;
}

void ZRRecorderPanel::pickFolder() {
    FileDialog dialog(FileDialogKind::Folder);
    dialog.setTitle("Recordings Folder");
    dialog.setDefaultPath(folder);
    dialog.open(this, qk::Function<void(qk::ImmutableString const&)>(
                          [this](qk::ImmutableString const& path) { setFolder(path.view()); }));
}

bool ZRRecorderPanel::showInFileManager() {
    if (folder.empty()) return false;
    makeDirTree(FilePath(folder));
    qk::ImmutableString const path = currentPath();
    return File::revealInFileManager(FilePath(path.empty() ? folder : path));
}

void ZRRecorderPanel::setCue(double fraction) { cue = std::clamp(fraction, 0.0, 1.0); }

double ZRRecorderPanel::recordingSeconds() const {
    return workerState() == Running::Recording ? recorder->currentTime() : 0.0;
}

// A pending seek is shown at once, so the clock does not jump back to the old position while the
// worker catches up.
double ZRRecorderPanel::playbackSeconds() const {
    if (!playing) return 0.0;
    if (pendingSeek >= 0.0) return pendingSeek;
    return workerState() == Running::Playing ? transport->getCurrentPosition() : 0.0;
}

double ZRRecorderPanel::playbackLength() const {
    return playing && workerState() == Running::Playing ? lengthSeconds.load() : 0.0;
}

// Fractions are cut off and hours appear from 3600 on: 75.9 gives "1:15", 3599 gives "59:59" and
// 3600 gives "1:00:00".
qk::ImmutableString ZRRecorderPanel::formatClock(double seconds) {
    // NaN and negatives read as 0; the cap keeps the conversion defined.
    int64_t const s = seconds > 0.0 ? int64_t(std::min(seconds, 1e15)) : 0;
    char text[32];
    if (s < 3600)
        std::snprintf(text, sizeof text, "%d:%02d", int(s / 60), int(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", (long long)(s / 3600), int(s / 60 % 60), int(s % 60));
    return qk::ImmutableString(text);
}

void ZRRecorderPanel::onProcess(const ProcessProps& props) {
    ZRBoxLayout::onProcess(props);
    follow();
    bool const handled = requestsHandled();
    // The worker still counts as playing but the transport has stopped by itself, as at the end of
    // the file. Requiring handled requests keeps a start or stop in progress from being mistaken
    // for that. The cue is cleared after stopPlayback(), which would leave it at the end.
    if (workerState() == Running::Playing && playing && handled && !transport->isPlaying()) {
        stopPlayback();
        cue = 0.0;
        rewindTimeline();
    }
    // A take keeps the rate it was started with, so it is ended when the source's rounded rate
    // changes.
    if (workerState() == Running::Recording && recording && audioSource != nullptr &&
        roundedRate(audioSource) != recorder->sampleRate())
        stopRecording();
    if (recording || playing) syncClocks();
    if (!requestsHandled() || takeFinished.load(std::memory_order_acquire) != 0 || recording || playing)
        invalidateLayout(1);
}


} // namespace zr
