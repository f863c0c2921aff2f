#include "jack_call_hold.h"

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

// libjack's client close as a test can hold it, the way libjack was seen to
// hang inside it: while the file that ZRTEST_JACK_CLOSE_HOLD names exists,
// the next close takes the file and waits the milliseconds written in it
// before it closes, for ever when it holds nothing, or, when it holds
// "release", until the file of the same path with ".release" appended is
// there (which it takes in turn). Each close that
// takes it adds a line to the same path with ".held" appended. While the
// file named by ZRTEST_JACK_CLOSE_SLOW exists and holds "N MS", every Nth
// close from then on waits MS milliseconds before it closes (as a loaded
// machine slows a close), each such wait also noted in ".held". While the
// file named by ZRTEST_JACK_ACTIVATE_FAIL exists, jack_activate fails as it
// does when the server goes between the open and the activation. Linked into
// a test program, or preloaded into another one (as a library of its own),
// with the other calls held in jack_call_hold.cpp.

namespace {

// What takeHold answers for a hold that lasts until the test lets it go.
constexpr long kUntilReleased = -2;

// The wait a taken file asks for; -1 for ever.
long takeHold(const std::string& path) {
    const std::string taken = path + ".taken." + std::to_string(long(::syscall(SYS_gettid)));
    if (std::rename(path.c_str(), taken.c_str()) != 0) return 0;
    long wait = -1;
    if (std::FILE* file = std::fopen(taken.c_str(), "r")) {
        char word[16] = {};
        if (std::fscanf(file, "%15s", word) == 1)
            wait = std::strcmp(word, "release") == 0 ? kUntilReleased : std::strtol(word, nullptr, 10);
        std::fclose(file);
    }
    std::remove(taken.c_str());
    if (std::FILE* note = std::fopen((path + ".held").c_str(), "a")) {
        std::fprintf(note, "%ld\n", wait);
        std::fclose(note);
    }
    return wait;
}

// The wait of this close in the slow mode, or 0.
long slowWait(const char* path) {
    static std::atomic<long> closes{0};
    long every = 0, wait = 0;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    const bool read = std::fscanf(file, "%ld %ld", &every, &wait) == 2;
    std::fclose(file);
    if (!read || every <= 0 || (closes.fetch_add(1) + 1) % every != 0) return 0;
    if (std::FILE* note = std::fopen((std::string(path) + ".held").c_str(), "a")) {
        std::fprintf(note, "%ld\n", wait);
        std::fclose(note);
    }
    return wait;
}

// Waits until the test puts the release file there, and takes it.
void awaitRelease(const std::string& path) {
    const std::string release = path + ".release";
    while (std::remove(release.c_str()) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

extern "C" int jack_client_close(jack_client_t* client) {
    using Close = int (*)(jack_client_t*);
    static Close const real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "jack_client_close"));
    const std::string name = client != nullptr ? jack_get_client_name(client) : "";
    zrtestLogCall('>', "jack_client_close", name.c_str());
    zrtestHoldCall("jack_client_close");
    if (const char* path = std::getenv("ZRTEST_JACK_CLOSE_HOLD")) {
        const long wait = takeHold(path);
        if (wait == kUntilReleased) awaitRelease(path);
        while (wait == -1) std::this_thread::sleep_for(std::chrono::hours(1));
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    if (const char* path = std::getenv("ZRTEST_JACK_CLOSE_SLOW"))
        if (const long wait = slowWait(path); wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const int result = real(client);
    zrtestLogCall('<', "jack_client_close", name.c_str());
    return result;
}

extern "C" int jack_activate(jack_client_t* client) {
    using Activate = int (*)(jack_client_t*);
    static Activate const real = reinterpret_cast<Activate>(::dlsym(RTLD_NEXT, "jack_activate"));
    zrtestHoldCall("jack_activate");
    if (const char* path = std::getenv("ZRTEST_JACK_ACTIVATE_FAIL"); path && ::access(path, F_OK) == 0) return -1;
    return real(client);
}
