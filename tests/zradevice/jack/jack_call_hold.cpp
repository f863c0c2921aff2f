#include "jack_call_hold.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// libjack's calls as a test holds them, the way libjack was seen to stop
// inside them. While the file that ZRTEST_JACK_CALL_HOLD names exists and
// reads "NAME" or "NAME MS", the next call of libjack's function NAME takes
// the file and waits MS milliseconds before it goes on, or for ever without
// a number; each taking adds NAME to the same path with ".held" appended.
// NAME is one of jack_client_open, jack_activate, jack_get_ports,
// jack_connect and jack_client_close (whose wrapper, with jack_activate's,
// lives in jack_close_hold.cpp). Opens and closes of clients are noted in
// the file that ZRTEST_JACK_CALL_LOG names, where it is set.
//
// While the file that ZRTEST_JACK_SYNCHRO_SLOW names reads "CLIENT PART MS
// LAG", libjack's unmapping of the wake-up object of a client whose name
// holds PART waits MS milliseconds before it closes the object, when it runs
// on a thread that libjack started while it opened a client whose name holds
// CLIENT; each such wait is noted in ".held" too. And each read on a thread
// libjack started for any other client waits LAG milliseconds first, so
// CLIENT's thread is the one that comes to the unmapping. libjack unmaps it
// on a client's notification thread, under a lock of the whole library, as
// the client takes note that the other one went: as a server ends, its own
// client "system" goes after the server has told its clients of its end.

namespace {

// The client being opened on this thread, and the one that the thread was
// started for when libjack started it while opening one.
thread_local const char* tOpening = nullptr;
thread_local const char* tStartedFor = nullptr;

// Client names kept for the life of the process, each once: the threads'
// marks point at them. A name that finds the table full marks nothing.
const char* keptClientName(const char* name) {
    static char names[64][64];
    static int count = 0;
    static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    if (name == nullptr) return nullptr;
    const char* kept = nullptr;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < count && kept == nullptr; ++i)
        if (std::strncmp(names[i], name, sizeof names[i] - 1) == 0) kept = names[i];
    if (kept == nullptr && count < 64) {
        std::snprintf(names[count], sizeof names[count], "%s", name);
        kept = names[count++];
    }
    pthread_mutex_unlock(&lock);
    return kept;
}

template <typename F> F realJackFunction(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void noteHeldCall(const std::string& path, const char* line) {
    if (std::FILE* file = std::fopen((path + ".held").c_str(), "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

void holdFor(long ms) {
    while (ms < 0) std::this_thread::sleep_for(std::chrono::hours(1));
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The wait the hold file asks of a call of `name`; 0 when it asks none.
long takeCallHold(const char* name, bool& taken) {
    taken = false;
    const char* path = std::getenv("ZRTEST_JACK_CALL_HOLD");
    if (path == nullptr || ::access(path, F_OK) != 0) return 0;
    char wanted[64] = {};
    long wait = -1;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    const int read = std::fscanf(file, "%63s %ld", wanted, &wait);
    std::fclose(file);
    if (read < 1 || std::strcmp(wanted, name) != 0) return 0;
    if (read < 2) wait = -1;
    const std::string mine = std::string(path) + ".taken." + std::to_string(long(::syscall(SYS_gettid)));
    if (std::rename(path, mine.c_str()) != 0) return 0; // another call took it
    std::remove(mine.c_str());
    noteHeldCall(path, name);
    taken = true;
    return wait;
}

} // namespace

void zrtestLogCall(char direction, const char* function, const char* client) {
    const char* path = std::getenv("ZRTEST_JACK_CALL_LOG");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%c %s %s\n", direction, function, client != nullptr ? client : "");
        std::fclose(file);
    }
}

void zrtestHoldCall(const char* name) {
    bool taken = false;
    const long wait = takeCallHold(name, taken);
    if (taken) holdFor(wait);
}

extern "C" jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status, ...) {
    using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
    static Open const real = realJackFunction<Open>("jack_client_open");
    zrtestLogCall('>', "jack_client_open", name);
    zrtestHoldCall("jack_client_open");
    const char* server = nullptr;
    if ((options & JackServerName) != 0) {
        va_list more;
        va_start(more, status);
        server = va_arg(more, const char*);
        va_end(more);
    }
    // The threads libjack starts for the client are known by its name.
    tOpening = keptClientName(name);
    jack_client_t* const client = server != nullptr ? real(name, options, status, server) : real(name, options, status);
    tOpening = nullptr;
    zrtestLogCall('<', "jack_client_open", name);
    return client;
}

extern "C" const char** jack_get_ports(jack_client_t* client, const char* namePattern, const char* typePattern,
                                       unsigned long flags) {
    using Ports = const char** (*)(jack_client_t*, const char*, const char*, unsigned long);
    static Ports const real = realJackFunction<Ports>("jack_get_ports");
    zrtestHoldCall("jack_get_ports");
    return real(client, namePattern, typePattern, flags);
}

extern "C" int jack_connect(jack_client_t* client, const char* source, const char* destination) {
    using Connect = int (*)(jack_client_t*, const char*, const char*);
    static Connect const real = realJackFunction<Connect>("jack_connect");
    zrtestHoldCall("jack_connect");
    return real(client, source, destination);
}

namespace {

struct Start {
    void* (*routine)(void*);
    void* argument;
    const char* client;
};

void* startFor(void* given) {
    const Start start = *static_cast<Start*>(given);
    delete static_cast<Start*>(given);
    tStartedFor = start.client;
    return start.routine(start.argument);
}

// The wake-up objects open now: descriptor and name, in fixed slots (a
// slot whose descriptor is -1 is free).
struct WakeObject {
    int fd = -1;
    char name[160] = {};
};
WakeObject gWakeObjects[64];
pthread_mutex_t gWakeLock = PTHREAD_MUTEX_INITIALIZER;

void keepWakeObject(int fd, const char* name) {
    pthread_mutex_lock(&gWakeLock);
    for (WakeObject& object : gWakeObjects) {
        if (object.fd != -1) continue;
        object.fd = fd;
        std::snprintf(object.name, sizeof object.name, "%s", name);
        break;
    }
    pthread_mutex_unlock(&gWakeLock);
}

// The name of the wake-up object `fd`, forgotten; false when it is none.
bool takeWakeObject(int fd, char (&name)[160]) {
    bool found = false;
    pthread_mutex_lock(&gWakeLock);
    for (WakeObject& object : gWakeObjects) {
        if (object.fd != fd) continue;
        std::snprintf(name, sizeof name, "%s", object.name);
        object.fd = -1;
        found = true;
        break;
    }
    pthread_mutex_unlock(&gWakeLock);
    return found;
}

struct SynchroSlowness {
    char client[128] = {};
    char part[128] = {};
    long wait = 0;
    long lag = 0;
};

// What the slow file asks now, on a thread libjack started; false without.
bool readSynchroSlowness(SynchroSlowness& slowness) {
    const char* path = std::getenv("ZRTEST_JACK_SYNCHRO_SLOW");
    if (path == nullptr || tStartedFor == nullptr) return false;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    const bool read = std::fscanf(file, "%127s %127s %ld %ld", slowness.client, slowness.part, &slowness.wait,
                                  &slowness.lag) == 4;
    std::fclose(file);
    return read;
}

// The wait the slow file asks of closing the wake-up object `name` here.
long synchroWait(const char* name) {
    SynchroSlowness slowness;
    if (!readSynchroSlowness(slowness) || std::strstr(tStartedFor, slowness.client) == nullptr ||
        std::strstr(name, slowness.part) == nullptr)
        return 0;
    noteHeldCall(std::getenv("ZRTEST_JACK_SYNCHRO_SLOW"), name);
    return slowness.wait;
}

// The wait the slow file asks of a read here.
long readLag() {
    SynchroSlowness slowness;
    if (!readSynchroSlowness(slowness) || std::strstr(tStartedFor, slowness.client) != nullptr) return 0;
    return slowness.lag;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static Create const real = realJackFunction<Create>("pthread_create");
    if (tOpening == nullptr) return real(thread, attributes, routine, argument);
    auto* start = new Start{routine, argument, tOpening};
    const int result = real(thread, attributes, &startFor, start);
    if (result != 0) delete start;
    return result;
}

extern "C" int shm_open(const char* name, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, mode_t);
    static Open const real = realJackFunction<Open>("shm_open");
    const int fd = real(name, flags, mode);
    if (fd >= 0 && name != nullptr && std::strstr(name, "jack_sem") != nullptr) keepWakeObject(fd, name);
    return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static Read const real = realJackFunction<Read>("read");
    if (tStartedFor != nullptr) holdFor(readLag());
    return real(fd, buffer, size);
}

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static Close const real = realJackFunction<Close>("close");
    char name[160];
    if (takeWakeObject(fd, name)) holdFor(synchroWait(name));
    return real(fd);
}
