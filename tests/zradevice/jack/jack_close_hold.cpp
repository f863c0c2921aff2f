#include <jack/jack.h>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// libjack's client close as a test can hold it, the way libjack was seen to
// hang inside it: while the file that ZRTEST_JACK_CLOSE_HOLD names exists,
// the next close takes the file and waits the milliseconds written in it
// before it closes, or for ever when it holds no number. Each close that
// takes it adds a line to the same path with ".held" appended. Linked into
// a test program, or preloaded into another one (as a library of its own).

namespace {

// The wait a taken file asks for; negative for ever.
long takeHold(const std::string& path) {
    const std::string taken = path + ".taken." + std::to_string(long(::syscall(SYS_gettid)));
    if (std::rename(path.c_str(), taken.c_str()) != 0) return 0;
    long wait = -1;
    if (std::FILE* file = std::fopen(taken.c_str(), "r")) {
        if (std::fscanf(file, "%ld", &wait) != 1) wait = -1;
        std::fclose(file);
    }
    std::remove(taken.c_str());
    if (std::FILE* note = std::fopen((path + ".held").c_str(), "a")) {
        std::fprintf(note, "%ld\n", wait);
        std::fclose(note);
    }
    return wait;
}

} // namespace

extern "C" int jack_client_close(jack_client_t* client) {
    using Close = int (*)(jack_client_t*);
    static Close const real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "jack_client_close"));
    if (const char* path = std::getenv("ZRTEST_JACK_CLOSE_HOLD")) {
        const long wait = takeHold(path);
        while (wait < 0) std::this_thread::sleep_for(std::chrono::hours(1));
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return real(client);
}
