#include <jack/jack.h>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// A client's word that its server went away, as a test holds it back: on a
// loaded machine one client of a program hears it long after another.
// Clients that set their shutdown callback while ZRTEST_JACK_SHUTDOWN_HOLD
// names a file are watched; when the word comes to one whose name holds
// what the file says, it takes the file (adding "held" to the same path with
// ".held" appended) and calls the callback only once the file of the same
// path with ".release" appended is there, adding "went on" once it returned.
// Linked into a test program.

namespace {

struct WatchedShutdown {
    JackShutdownCallback callback = nullptr;
    void* arg = nullptr;
    char client[128] = {};
};

// A slot is never reused: libjack may call a closed client's callback late.
constexpr int kShutdownSlots = 256;
WatchedShutdown gWatchedShutdowns[kShutdownSlots];
std::atomic<int> gShutdownsUsed{0};

void noteShutdownHold(const char* path, const char* line) {
    if (std::FILE* file = std::fopen((std::string(path) + ".held").c_str(), "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

bool takeShutdownHold(const char* path, const char* client) {
    char part[128] = {};
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    const bool read = std::fscanf(file, "%127s", part) == 1;
    std::fclose(file);
    if (!read || std::strstr(client, part) == nullptr) return false;
    const std::string taken = std::string(path) + ".taken." + std::to_string(long(::syscall(SYS_gettid)));
    if (std::rename(path, taken.c_str()) != 0) return false; // another client took it
    std::remove(taken.c_str());
    noteShutdownHold(path, "held");
    return true;
}

void watchedShutdown(void* slot) {
    auto* watched = static_cast<WatchedShutdown*>(slot);
    const char* path = std::getenv("ZRTEST_JACK_SHUTDOWN_HOLD");
    const bool held = path != nullptr && takeShutdownHold(path, watched->client);
    if (held) {
        const std::string release = std::string(path) + ".release";
        while (std::remove(release.c_str()) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    watched->callback(watched->arg);
    if (held) noteShutdownHold(path, "went on");
}

} // namespace

extern "C" void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    using Set = void (*)(jack_client_t*, JackShutdownCallback, void*);
    static Set const real = reinterpret_cast<Set>(::dlsym(RTLD_NEXT, "jack_on_shutdown"));
    if (callback == nullptr || std::getenv("ZRTEST_JACK_SHUTDOWN_HOLD") == nullptr) return real(client, callback, arg);
    const int slot = gShutdownsUsed.fetch_add(1);
    if (slot >= kShutdownSlots) return real(client, callback, arg);
    WatchedShutdown& watched = gWatchedShutdowns[slot];
    watched.callback = callback;
    watched.arg = arg;
    std::snprintf(watched.client, sizeof watched.client, "%s", jack_get_client_name(client));
    real(client, &watchedShutdown, &watched);
}
