#include <jack/jack.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A client's process thread stopped inside the server's cycle, the way the
// server was seen to leave one client of a program waiting for ever while
// it ran the others: when ZRTEST_JACK_PROCESS_STALL names a file and
// ZRTEST_JACK_STALL_CLIENT a client, the process callbacks of clients of
// that name are watched, and the first cycle of one of them that finds the
// file takes it (adding a line to the same path with ".held" appended) and
// never returns. A client opened later runs freely until the file is put
// there again. Linked into a test program, or preloaded into another one.

namespace {

struct Watched {
    JackProcessCallback callback = nullptr;
    void* arg = nullptr;
};

// Clients are not many in a test; a slot is never reused, since a closed
// client's thread may still be inside its callback.
constexpr int kSlots = 256;
Watched gWatched[kSlots];
std::atomic<int> gUsed{0};

bool takeStall(const char* path) {
    const std::string taken = std::string(path) + ".taken";
    if (std::rename(path, taken.c_str()) != 0) return false;
    std::remove(taken.c_str());
    if (std::FILE* note = std::fopen((std::string(path) + ".held").c_str(), "a")) {
        std::fputs("stopped\n", note);
        std::fclose(note);
    }
    return true;
}

int watchedProcess(jack_nframes_t frames, void* slot) {
    auto* watched = static_cast<Watched*>(slot);
    const char* path = std::getenv("ZRTEST_JACK_PROCESS_STALL");
    if (path != nullptr && ::access(path, F_OK) == 0 && takeStall(path))
        for (;;) ::pause();
    return watched->callback(frames, watched->arg);
}

bool isStallTarget(jack_client_t* client) {
    const char* wanted = std::getenv("ZRTEST_JACK_STALL_CLIENT");
    if (wanted == nullptr || std::getenv("ZRTEST_JACK_PROCESS_STALL") == nullptr) return false;
    const char* name = jack_get_client_name(client);
    return name != nullptr && std::strcmp(name, wanted) == 0;
}

} // namespace

extern "C" int jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* arg) {
    using Set = int (*)(jack_client_t*, JackProcessCallback, void*);
    static Set const real = reinterpret_cast<Set>(::dlsym(RTLD_NEXT, "jack_set_process_callback"));
    if (callback == nullptr || !isStallTarget(client)) return real(client, callback, arg);
    const int slot = gUsed.fetch_add(1);
    if (slot >= kSlots) return real(client, callback, arg);
    gWatched[slot] = {callback, arg};
    return real(client, &watchedProcess, &gWatched[slot]);
}
