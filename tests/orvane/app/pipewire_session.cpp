/*
 * Runs a private PipeWire and WirePlumber for tests and reads back what JACK programs see and
 * record on it. The constructor lays out the folders, the sink's configuration, the session bus
 * and the environment; start() then brings up the two daemons in order, polling with ports() until
 * the sink shows. JACK programs go through launch(), and run() adds the wait and returns their
 * output, which listedPorts() turns into records for findPort() to search. After stop(), start()
 * may be called again on the same folders and bus.
 */
#include "pipewire_session.h"

#include "session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvane::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Where pw-jack puts PipeWire's libjack ("/usr/${LIB}/pipewire-0.3/jack").
const char* const kLibjackFolders[] = {"/usr/lib/x86_64-linux-gnu/pipewire-0.3/jack",
                                       "/usr/lib/aarch64-linux-gnu/pipewire-0.3/jack",
                                       "/usr/lib64/pipewire-0.3/jack", "/usr/lib/pipewire-0.3/jack"};

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A path that does not exist yet counts as no socket, so this can be polled while a server starts.
bool isSocket(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The time is checked only between calls, so a slow condition can overrun the limit. The last call
// after the deadline catches a condition that came true during the final sleep.
template <typename F> bool within(std::chrono::milliseconds limit, F&& condition) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Reads little-endian whatever the machine's own order: bytes 34 12 (hex) give 0x12, then 0x1234.
// At most four bytes fit the result.
uint32_t little(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

} // namespace

PipeWireSession::PipeWireSession(const std::string& where) : folder(where) {
    const std::string runtime = folder + "/runtime";
    const std::string config = folder + "/pipewire-config";
    std::filesystem::create_directories(config + "/pipewire/pipewire.conf.d");
    std::filesystem::create_directories(folder + "/bus");
    // mkdir makes one level only, so it relies on the calls above having created the parent
    // folder. The mode keeps the runtime folder to its owner.
    mkdir(runtime.c_str(), 0700);
    // A null sink stands in for the sound card; WirePlumber makes it the
    // default and sets its format, so its ports show once both run.
    std::ofstream(config + "/pipewire/pipewire.conf.d/test-sink.conf")
        << "context.objects = [\n"
           "  { factory = adapter\n"
           "    args = { factory.name = support.null-audio-sink node.name = \""
        << kSink
        << "\"\n"
           "             media.class = \"Audio/Sink\" audio.position = [ FL FR ] } }\n"
           "]\n";
    bus = std::make_unique<detached::test::SessionBus>(folder + "/bus");
    variables = {"XDG_RUNTIME_DIR=" + runtime, "PIPEWIRE_RUNTIME_DIR=" + runtime, "PIPEWIRE_REMOTE=pipewire-0",
                 "DBUS_SESSION_BUS_ADDRESS=" + (bus->isRunning() ? bus->address() : std::string("disabled:"))};
}

PipeWireSession::~PipeWireSession() { stop(); }

std::string PipeWireSession::missing() {
    std::string absent;
    for (const char* program : {"pipewire", "wireplumber", "pw-jack"})
        if (!onPath(program)) absent += std::string(absent.empty() ? "" : ", ") + program;
    bool libjack = false;
    // Finding the library in one of the folders is enough.
    for (const char* f : kLibjackFolders) libjack = libjack || access((std::string(f) + "/libjack.so.0").c_str(), R_OK) == 0;
    if (!libjack) absent += std::string(absent.empty() ? "" : ", ") + "PipeWire's libjack (pipewire-jack)";
    return absent;
}

bool PipeWireSession::start() {
    if (!bus->isRunning()) return false;
    // A copy, so the two XDG folders added below reach the daemons but not the JACK programs,
    // which get the plain list.
    std::vector<std::string> own = variables;
    // Its configuration, and WirePlumber's remembered defaults, stay here.
    own.push_back("XDG_CONFIG_HOME=" + folder + "/pipewire-config");
    own.push_back("XDG_STATE_HOME=" + folder + "/state");
    pipewire = std::make_unique<AppProcess>(std::vector<std::string>{"pipewire"}, own, folder + "/pipewire.log");
    const std::string socket = folder + "/runtime/pipewire-0";
    // The wait also ends when pipewire exits, so a failed start does not use up the ten seconds;
    // the check after it tells the two outcomes apart.
    if (!within(std::chrono::seconds(10), [&] { return isSocket(socket) || !pipewire->isRunning(); }) ||
        !pipewire->isRunning())
        return false;
    wireplumber = std::make_unique<AppProcess>(std::vector<std::string>{"wireplumber"}, own,
                                               folder + "/wireplumber.log");
    const std::string sinkPort = std::string(kSink) + ":playback_FL";
    // Each poll runs a whole jack_lsp, so seeing the port proves that a JACK client can connect,
    // not just that the daemons live.
    return within(std::chrono::seconds(20), [&] {
        return !wireplumber->isRunning() || findPort(ports(), sinkPort) != nullptr;
    }) && wireplumber->isRunning();
}

// A stopped process acts on SIGTERM only once it is continued, so let it go on before expecting an
// orderly end.
void PipeWireSession::hold(bool held) const {
    if (pipewire && pipewire->isRunning()) ::kill(pipewire->processId(), held ? SIGSTOP : SIGCONT);
}

// The client goes before its server. With both pointers cleared, a second call, such as the
// destructor's, does nothing, and log() is empty from here on: read it first.
void PipeWireSession::stop() {
    if (wireplumber) wireplumber->stop();
    if (pipewire) pipewire->stop();
    wireplumber.reset();
    pipewire.reset();
}

std::string PipeWireSession::log() const {
    std::string text;
    if (pipewire) text += "pipewire:\n" + pipewire->log();
    if (wireplumber) text += "wireplumber:\n" + wireplumber->log();
    return text;
}

std::unique_ptr<AppProcess> PipeWireSession::launch(std::vector<std::string> args, const std::string& tag) const {
    args.insert(args.begin(), "pw-jack");
    return std::make_unique<AppProcess>(std::move(args), variables, folder + "/" + tag + ".log");
}

// The counter gives each run a log of its own (run-1.log, run-2.log), so the returned text holds
// no other run's output.
std::string PipeWireSession::run(std::vector<std::string> args, int* status, int seconds) const {
    std::unique_ptr<AppProcess> program = launch(std::move(args), "run-" + std::to_string(++runs));
    const int code = program->waitExit(seconds);
    if (status != nullptr) *status = code;
    return program->log();
}

std::vector<ListedPort> PipeWireSession::ports() const { return listedPorts(run({"jack_lsp", "-c"})); }

std::vector<ListedPort> listedPorts(const std::string& jackLspOutput) {
    std::stringstream lines(jackLspOutput);
    std::vector<ListedPort> listed;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // An indented line belongs to the port above it: "a:out" followed by "   b:in" gives one
        // port, a:out, with the connection b:in.
        if (line[0] == ' ' || line[0] == '\t') {
            if (!listed.empty()) listed.back().connections.push_back(line.substr(line.find_first_not_of(" \t")));
        } else {
            listed.push_back({line, {}});
        }
    }
    return listed;
}

// The result points into the given vector and is valid only as long as that stays alive and
// unchanged.
const ListedPort* findPort(const std::vector<ListedPort>& ports, const std::string& suffix) {
    for (const ListedPort& p : ports)
        if (p.name.size() >= suffix.size() && p.name.compare(p.name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &p;
    return nullptr;
}

double wavPeak(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
    uint32_t bits = 0;
    // Walks the chunks after the 12-byte header, skipping unknown ones. The format chunk has to
    // come before the data, or bits is still 0 there and the answer is -1.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = little(data + at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) return -1;
        if (id == "fmt " && size >= 16) bits = little(data + body + 14, 2);
        if (id == "data") {
            if (bits != 16) return -1;
            double peak = 0;
            // Channels are not told apart: the peak is over all samples. A sample of -16384 gives
            // 0.5, and -32768 gives exactly 1; an empty data chunk gives 0, not -1.
            for (size_t i = body; i + 1 < body + size; i += 2)
                peak = std::max(peak, std::fabs(double(int16_t(little(data + i, 2)))) / 32768.0);
            return peak;
        }
        // Chunks are padded to even length: after one of 5 bytes the next starts 6 bytes on.
        at = body + size + (size & 1);
    }
    return -1;
}

} // namespace orvane::e2e
