// Preloaded into Ardour's session program by the real-host tests: its JACK
// requests to the server go one at a time.
//
// Ardour 7.3 makes requests from two threads of one client at once: its
// main thread (ports registered as a track is made, latencies) and its
// auto-connect thread (ports that went, links to the master bus, port
// names). libjack 1.9.21 writes a request in several pieces and reads its
// answer without a lock of its own, so on a busy machine one thread's
// pieces land inside the other's; jackd reads requests it does not know
// ("CheckSize error", "Unknown request"), closes the client, and the host's
// ports are gone before the test looks for them. Here each request takes a
// turn of the whole process, as if one thread made them all. Nothing of the
// bundle goes through here: it makes no JACK calls.
//
// Ardour finds libjack by dlopen("libjack.so.0") and looks its functions up
// in that handle; it is given this library's handle instead, whose lookups
// find the functions below first and all others in libjack, which this
// library links.

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/uuid.h>

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace {

// Recursive: libjack may come back to a function of its own API.
std::recursive_mutex& requestTurn() {
    static std::recursive_mutex turn;
    return turn;
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

#define ZRTEST_IN_TURN(result, name, params, args)                                                                   \
    extern "C" result name params {                                                                                  \
        static const auto call = next<result(*) params>(#name);                                                     \
        std::lock_guard<std::recursive_mutex> hold(requestTurn());                                                   \
        return call args;                                                                                            \
    }

// Every call that asks the server something over the client's request
// channel; the rest read shared memory or stay in the client.
ZRTEST_IN_TURN(int, jack_activate, (jack_client_t * c), (c))
ZRTEST_IN_TURN(int, jack_deactivate, (jack_client_t * c), (c))
ZRTEST_IN_TURN(int, jack_client_close, (jack_client_t * c), (c))
ZRTEST_IN_TURN(jack_port_t*, jack_port_register,
               (jack_client_t * c, const char* name, const char* type, unsigned long flags, unsigned long size),
               (c, name, type, flags, size))
ZRTEST_IN_TURN(int, jack_port_unregister, (jack_client_t * c, jack_port_t* port), (c, port))
ZRTEST_IN_TURN(int, jack_port_rename, (jack_client_t * c, jack_port_t* port, const char* name), (c, port, name))
ZRTEST_IN_TURN(int, jack_port_set_name, (jack_port_t * port, const char* name), (port, name))
ZRTEST_IN_TURN(int, jack_connect, (jack_client_t * c, const char* from, const char* to), (c, from, to))
ZRTEST_IN_TURN(int, jack_disconnect, (jack_client_t * c, const char* from, const char* to), (c, from, to))
ZRTEST_IN_TURN(int, jack_port_disconnect, (jack_client_t * c, jack_port_t* port), (c, port))
ZRTEST_IN_TURN(int, jack_set_buffer_size, (jack_client_t * c, jack_nframes_t frames), (c, frames))
ZRTEST_IN_TURN(int, jack_set_freewheel, (jack_client_t * c, int on), (c, on))
ZRTEST_IN_TURN(int, jack_recompute_total_latencies, (jack_client_t * c), (c))
ZRTEST_IN_TURN(int, jack_release_timebase, (jack_client_t * c), (c))
ZRTEST_IN_TURN(int, jack_set_timebase_callback,
               (jack_client_t * c, int conditional, JackTimebaseCallback callback, void* arg),
               (c, conditional, callback, arg))
ZRTEST_IN_TURN(int, jack_set_property,
               (jack_client_t * c, jack_uuid_t subject, const char* key, const char* value, const char* type),
               (c, subject, key, value, type))
ZRTEST_IN_TURN(int, jack_remove_property, (jack_client_t * c, jack_uuid_t subject, const char* key),
               (c, subject, key))
ZRTEST_IN_TURN(int, jack_remove_properties, (jack_client_t * c, jack_uuid_t subject), (c, subject))
ZRTEST_IN_TURN(int, jack_remove_all_properties, (jack_client_t * c), (c))
ZRTEST_IN_TURN(char*, jack_get_uuid_for_client_name, (jack_client_t * c, const char* name), (c, name))
ZRTEST_IN_TURN(char*, jack_get_client_name_by_uuid, (jack_client_t * c, const char* uuid), (c, uuid))

extern "C" void* dlopen(const char* file, int mode) {
    static const auto open = next<void* (*)(const char*, int)>("dlopen");
    Dl_info self{};
    if (file != nullptr && std::strcmp(file, "libjack.so.0") == 0 &&
        ::dladdr(reinterpret_cast<void*>(&requestTurn), &self) != 0 && self.dli_fname != nullptr)
        return open(self.dli_fname, mode);
    return open(file, mode);
}
